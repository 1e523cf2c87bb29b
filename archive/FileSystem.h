// The thin file-system layer: the only code that differs between Windows and POSIX.
// Paths are in the program's own form, folders separated by '\'; natively every '\'
// is taken as a folder separator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace files {

// `folder` + "\" + `relative`: how every path of the program is made.
inline std::string JoinPath(const std::string& folder, const std::string& relative) {
    return folder + "\\" + relative;
}

// A file opened for binary reading at any position.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool Open(const std::string& path);
    bool IsOpen() const;
    int64_t Size() const;  // -1 when unknown
    // Reads exactly `size` bytes at `offset`; false when the file holds fewer there.
    bool ReadAt(int64_t offset, void* buffer, size_t size);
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
// created through it must be committed or discarded before it goes.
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

// A new content for a file: written to a temporary file beside the target and moved over
// the target only by Commit, so a failure part-way leaves the old file as it was.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();  // discards what was not committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool Create(const std::string& path);
    bool Create(const std::string& path, OutputFolders& folders);  // its folder from `folders`
    bool Write(const void* data, size_t size);
    // Appends `size` bytes of `in` read from `offset`. Where the platform cannot copy file to
    // file itself, the bytes pass through `buffer` (not empty; its size is the piece size), so
    // memory stays bounded whatever `size` is. False when `in` holds fewer bytes there or a
    // write fails.
    bool CopyFrom(InputFile& in, int64_t offset, int64_t size, std::vector<char>& buffer);
    bool Commit();  // true when the target now holds exactly what was written
    void Discard();

private:
    std::string target_;
    std::string temp_;
    bool failed_ = false;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
    int dir_ = -1;          // what target_ and temp_ are relative to: a folder or the working one
    bool unnamed_ = false;  // the temporary file has no name until Commit links it in
    bool CreateIn(const std::string& folder);
    bool LinkAs(const std::string& name);
    bool LinkUnnamed();
#endif
};

// Creates one folder; false when it cannot be made (it exists, say).
bool CreateFolder(const std::string& path);

// The names of the plain files in `folder` (no folders), in no particular order.
std::vector<std::string> ListFiles(const std::string& folder);

}  // namespace files
