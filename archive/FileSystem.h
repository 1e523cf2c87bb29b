// The thin file-system layer: the only code that differs between Windows and POSIX.
// Paths are in the program's own form, folders separated by '\'; natively every '\'
// is taken as a folder separator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ByteSource.h"

namespace files {

// `folder` + "\" + `relative`: how every path of the program is made.
inline std::string JoinPath(const std::string& folder, const std::string& relative) {
    return folder + "\\" + relative;
}

// A file's size, last-write time and identity: what shows that it was changed or replaced
// between two looks at it.
struct FileStamp {
    int64_t size = -1;
    int64_t modified = 0;  // the platform's own time units
    int64_t identity = 0;  // which file of its volume it is
    bool operator==(const FileStamp& other) const {
        return size == other.size && modified == other.modified && identity == other.identity;
    }
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

// A plain file opened for binary reading at any position. Positional reads do not move a
// shared position, so several threads may read through one InputFile.
class InputFile : public ByteSource {
public:
    InputFile() = default;
    ~InputFile() override;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // False for anything but a plain file; never waits (a FIFO or a device is refused).
    bool Open(const std::string& path);
    bool IsOpen() const;
    int64_t Size() const override;  // -1 when unknown
    FileStamp Stamp() const;        // size -1 when unknown
    bool ReadAt(int64_t offset, void* buffer, size_t size) override;
    void Close();

private:
    friend class OutputFile;  // copies straight from the file where the platform can
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

// The folders that files are written into, each opened once for the length of one command, so
// that writing many files into the same folders does not walk each folder's path again for
// every file. Natively a small set of folder descriptors; on Windows it holds nothing. Files
// created through it must be committed or discarded before it goes. One thread at a time.
class OutputFolders {
public:
    OutputFolders() = default;
    ~OutputFolders();
    OutputFolders(const OutputFolders&) = delete;
    OutputFolders& operator=(const OutputFolders&) = delete;

private:
    friend class OutputFile;
#ifndef _WIN32
    int Open(const std::string& folder);  // a descriptor of `folder` (native), -1 on failure
    std::unordered_map<std::string, int> open_;
#endif
};

// What happens when a file is already at the output path.
enum class ExistingFile { Replace, Keep };

// The name of a temporary file beside the file named `target` (a bare name), for attempt 0, 1,
// ... of finding one that is free: never longer than `target`, so a path that fits fits with
// its temporary file too; "" once there are no more names to try.
using TempNamer = std::function<std::string(const std::string& target, unsigned attempt)>;
std::string DefaultTempName(const std::string& target, unsigned attempt);

struct OutputOptions {
    ExistingFile existing = ExistingFile::Replace;
    TempNamer tempName = DefaultTempName;
    // The content's size when it is known, -1 otherwise. A content of up to kOneWrite bytes is
    // written by one Write call.
    int64_t size = -1;
};

// A new content for a file, made so that the file at the output path is only ever the old one
// or the whole new one. Where nothing is at the path, the file is made there directly (and goes
// again if the content is not finished); where a file is there, the content is written to a
// temporary file beside it that Commit moves over it. Where the platform allows it, a file that
// is not finished disappears even when the process is killed; only a new file that takes one
// write may then be left empty, never half written (marking it would cost a third of the time
// of writing a small file on Windows). Temporary files are made only under names that are free,
// so they never replace anyone's file.
class OutputFile {
public:
    enum class Result { Done, Kept, Failed };  // Kept: a file is there and ExistingFile::Keep
    static constexpr int64_t kOneWrite = int64_t(1) << 20;

    OutputFile() = default;
    ~OutputFile();  // discards what was not committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Done when the content can be written.
    Result Create(const std::string& path, OutputFolders& folders,
                  const OutputOptions& options = {});
    bool Create(const std::string& path);  // replaces any file there
    bool Write(const void* data, size_t size);
    // Appends `size` bytes of `in` read from `offset`. Where the platform cannot copy file to
    // file itself, the bytes pass through `buffer` in pieces of `bufferSize` (not 0), so memory
    // stays bounded whatever `size` is. False when `in` holds fewer bytes there or a write
    // fails (then WriteFailed()).
    bool CopyFrom(InputFile& in, int64_t offset, int64_t size, char* buffer, size_t bufferSize);
    bool WriteFailed() const { return failed_; }
    // Done when the output path now holds exactly what was written.
    Result Commit();
    void Discard();

private:
    std::string target_;  // the output path (native: relative to dir_)
    std::string temp_;    // the temporary file's path, "" when the content goes to target_
    bool failed_ = false;
    OutputOptions options_;
#ifdef _WIN32
    bool OpenNew(const std::string& path, bool markToGo);
    void* handle_ = nullptr;
    bool deleteOnClose_ = false;  // the file goes when its handle closes, until Commit
#else
    Result CreateIn(const std::string& folder, const std::string& name);
    Result OpenNamed();
    bool LinkUnderTempName();
    Result CommitUnnamed();
    int fd_ = -1;
    int dir_ = -1;          // what the paths are relative to: a folder or the working one
    std::string folder_;    // the target's folder relative to dir_, "" or ending in '/'
    std::string name_;      // the target's bare name
    bool unnamed_ = false;  // the file has no name until Commit links it in
#endif
};

// How many threads writing files side by side still make the writing faster here: beyond this
// they mostly wait on one another in the file system, and each costs its memory.
unsigned UsefulWriters();

// Creates one folder; false when it cannot be made (it exists, say).
bool CreateFolder(const std::string& path);
// True when `path` is a folder.
bool IsFolder(const std::string& path);

// The names of the plain files in `folder` (no folders), in no particular order.
std::vector<std::string> ListFiles(const std::string& folder);

}  // namespace files
