// The thin file-system layer: the only code that differs between Windows and POSIX.
// Paths are in the program's own form, folders separated by '\'; natively every '\'
// is taken as a folder separator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "archive/ByteSource.h"
#include "archive/Sweeper.h"

#ifdef _WIN32
struct _BY_HANDLE_FILE_INFORMATION;
#else
struct stat;
#endif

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
    friend class OutputFile;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

// The folders that files are written into, below one root folder (the output folder), each
// opened once for the length of one command, so that writing many files into the same folders
// does not walk each folder's path again for every file. Nothing is ever made or written
// through a link below the root: natively each folder is opened from the one above it without
// following a symbolic link; on Windows a folder that is a reparse point (a junction or a
// symbolic link) is not entered, and the folders in use are held open so that none can be
// swapped for one meanwhile. The root itself is taken as it is. Files created through it must
// be committed or discarded before it goes, one after another. One thread at a time.
//
// The output folders hold a note of this process's sweeper (Sweeper::Note) while they live,
// where one runs: the names their files could leave behind at a kill are noted in it.
//
// Relative folders are components separated by '\' (or '/'), "" for the root itself.
class OutputFolders {
public:
    // Without `swept`, no note is taken: the files are written as where no sweeper runs.
    explicit OutputFolders(std::string root, bool swept = true);
    ~OutputFolders();
    OutputFolders(const OutputFolders&) = delete;
    OutputFolders& operator=(const OutputFolders&) = delete;

    enum class Made { Made, Failed, ThroughLink };
    // Makes one folder inside folders that are there; Failed when it cannot (it exists, say).
    Made MakeFolder(std::string_view relative);
    // Made when the folder `relative` is there, a folder reached through no link; else
    // ThroughLink, or Failed with the system's reason (LastError).
    Made Enter(std::string_view relative);
    // Whether a sweeper's note covers the files made here.
    bool Swept() const { return note_.Held(); }

private:
    friend class OutputFile;
    struct Held;
    // The folder `relative`, opened; null when it cannot be, with `throughLink` set when a link
    // stood in the way. It stays open for the files that follow, until kMostOpen folders are
    // open and all of them are closed.
    Held* Open(std::string_view relative, bool& throughLink);
    Held* OpenAnew(std::string_view relative, bool& throughLink);  // each platform its own way
    void CloseAll();
    static const size_t kMostOpen;

    std::string root_;
    std::unordered_map<std::string, Held*> open_;
    std::string key_;  // the folder being looked up, reused
    Sweeper::Note note_;
#ifndef _WIN32
    int rootFd_ = -1;
    bool emptyPathLinks_ = true;  // linkat names a file by its descriptor alone, until it says no
#endif
};

// What happens when a file is already at the output path.
enum class ExistingFile { Replace, Keep };

// The name of a temporary file beside the file named `target` (a bare name), number 0, 1, ...
// of the names there are: never longer than `target`, so a path that fits fits with its
// temporary file too; "" when `number` is beyond the names that fit.
using TempNamer = std::function<std::string(std::string_view target, unsigned attempt)>;
std::string DefaultTempName(std::string_view target, unsigned number);

struct OutputOptions {
    ExistingFile existing = ExistingFile::Replace;
    // The temporary names to try, in order, when a file there is replaced.
    TempNamer tempName = DefaultTempName;
    // The content's size when it is known, -1 otherwise. A content of up to kOneWrite bytes is
    // written by one Write call.
    int64_t size = -1;
    // A file that is never replaced, whatever its name (the archive being read); null for none.
    const FileStamp* keepIntact = nullptr;
};

// A new content for a file, made so that the file at the output path is only ever the old one
// or the whole new one, even after a kill, and no temporary file is left behind where the
// platform allows it:
// - A new file appears at its path only when whole. Natively it is made without a name
//   (O_TMPFILE) and named when whole; on Windows it is marked to go when its handle closes until
//   it is whole. Where the output folders hold a sweeper's note, one that takes one write is
//   made directly at its path natively, and the sweeper, told of it until it is closed, removes
//   it should a kill cut that write short; so is any new file where the system makes no unnamed
//   files.
// - Where a file is there, the content is written to a temporary file of its own (unnamed
//   natively until whole, marked on Windows) that Commit moves over it, once every error the
//   system gives for it (at the close too) is known: a failure leaves the old file as it was.
//   Only the short step between naming the whole temporary file and moving it can leave it
//   behind, and the sweeper deletes it then.
// Temporary files are made only under names that are free, so they never replace anyone's file.
class OutputFile {
public:
    enum class Result {
        Done,
        Kept,  // a file is there and ExistingFile::Keep
        Failed,
        ThroughLink,  // the path meets a link: a folder or the file itself
        KeptIntact,   // the file there is OutputOptions::keepIntact
    };
    static constexpr int64_t kOneWrite = int64_t(1) << 20;

    OutputFile() = default;
    ~OutputFile();  // discards what was not committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The file `name` in the folder `folder` of `folders`. Done when the content can be written.
    Result Create(OutputFolders& folders, std::string_view folder, std::string_view name,
                  const OutputOptions& options = {});
    bool Create(const std::string& path);  // replaces any file there
    bool Write(const void* data, size_t size);
    // Appends `size` bytes of `in` read from `offset`, passing them through `buffer` (of
    // `bufferSize` bytes, not 0) in pieces of kCopyPiece at most, so memory stays bounded
    // whatever `size` is. False when `in` holds fewer bytes there or a write fails (then
    // WriteFailed()).
    bool CopyFrom(InputFile& in, int64_t offset, int64_t size, char* buffer, size_t bufferSize);
    // The piece that copies a large file fastest on the platform, as measured: natively 128 KiB,
    // which stays in the processor's cache between the read and the write even on a busy
    // machine (about twice as fast here as the kernel's own copy_file_range and sendfile); under
    // Wine, whose every call costs more, 1 MiB.
    static const size_t kCopyPiece;
    bool WriteFailed() const { return failed_; }
    // Done when the output path now holds exactly what was written.
    Result Commit();
    void Discard();

private:
    bool IsOpen() const;
    // Create's own work, each platform its own way, once the folder is open and the name known.
    Result CreateIn(OutputFolders::Held& held, std::string_view folder);
    // A file is at the target: what may be done about it, with `replacing` the folder's note
    // that files tend to be there.
    Result Existing(bool& replacing);
    // The file named `name` beside the target (of the file `identity` where not 0; empty, with
    // `onlyIfEmpty`) may be left behind from here until ClearNote: the sweeper, if any, is told.
    void Note(const std::string& name, uint64_t identity = 0, bool onlyIfEmpty = false);
    void ClearNote();
    bool Swept() const { return folders_ && folders_->Swept(); }
    bool MadeAtItsName() const;  // natively a new file is made at its path as it is written
    uint64_t Identity() const;   // of the file being written, as the sweeper notes it; 0 unknown
    // What became of one temporary name tried: the file is made under it, the name is someone
    // else's, or the try failed otherwise (with the system's reason).
    enum class Attempt { Made, Taken, Failed };
    // Gives the content a temporary name beside the target: the names of options_.tempName in
    // turn, each noted for the sweeper before `make` tries it (as the file `identity`, or with
    // `onlyIfEmpty` as an empty one, and then as the file made), until one is Made (temp_ holds
    // it) or a try Failed. Taken when every name there is, or kMostTempNames of them, was taken.
    Attempt TryTempNames(uint64_t identity, bool onlyIfEmpty,
                         const std::function<Attempt(const std::string&)>& make);

    OutputFolders* folders_ = nullptr;
    std::unique_ptr<OutputFolders> ownFolders_;  // for Create(path): the path's own folder
    std::string name_;                           // the target's bare name
    std::string folder_;  // the target's folder below the root, where a sweeper is told
    std::string temp_;    // the temporary file's name beside it, "" when there is none
    bool failed_ = false;
    bool replace_ = false;  // a file is there: the content goes to a temporary file first
    OutputOptions options_;
#ifdef _WIN32
    bool OpenNew(const std::string& path, bool markToGo);
    bool OpenTarget(const std::string& path);
    Result MoveOver();
    std::string folderPath_;  // the target's folder, ending in '\'
    void* handle_ = nullptr;
    bool deleteOnClose_ = false;  // the file goes when its handle closes, until Commit
#else
    static Attempt AttemptOf(bool made);  // a name is taken when errno says it exists
    Result CreateNew(bool& replacing);
    Result CreateReplacement();
    bool MakeAtName();
    Result Decide(const struct stat& st);
    Result OpenNamedTemp();
    Result CopyToNamed();
    bool LinkAs(const std::string& name);
    bool LinkUnderTempName();
    Result NameUnnamed();
    Result MoveTemp();
    void RemoveNamed();
    int fd_ = -1;
    int dir_ = -1;          // the target's folder
    bool unnamed_ = false;  // the file has no name until Commit links it in
    bool atName_ = false;   // the file has the target's name (temp_ is then "")
#endif
};

// Which file of which volume `st` (`info`) describes, as FileStamp::identity holds it.
#ifdef _WIN32
int64_t FileIdentity(const ::_BY_HANDLE_FILE_INFORMATION& info);
#else
int64_t FileIdentity(const struct stat& st);
#endif

// How many threads writing files side by side still make the writing faster here: beyond this
// they mostly wait on one another in the file system, and each costs its memory.
unsigned UsefulWriters();

// The system's code for the last call of this thread that failed (errno, GetLastError()): what
// a caller tells the user after a failure, before anything else fails.
int LastError();
// How many processors this process may run on (its affinity), at least 1.
unsigned ProcessorsToUse();

// Creates one folder; false when it cannot be made (it exists, say).
bool CreateFolder(const std::string& path);
// True when `path` is a folder.
bool IsFolder(const std::string& path);

// The names of the plain files in `folder` (no folders), in no particular order.
std::vector<std::string> ListFiles(const std::string& folder);

}  // namespace files
