#ifdef _WIN32

#include "FileSystem.h"

#include <windows.h>

#include <algorithm>

namespace files {

namespace {

HANDLE H(void* h) { return static_cast<HANDLE>(h); }

const DWORD kMostPerCall = 0x40000000;  // bytes per ReadFile or WriteFile

// A file marked so goes when its last handle closes, as when the process is killed; the mark
// is cleared once the file is whole. Where the system refuses the mark, the file is deleted
// by name instead, which a killed process cannot do.
bool SetDeleteOnClose(HANDLE h, bool on) {
    FILE_DISPOSITION_INFO info = {};
    info.DeleteFile = on ? TRUE : FALSE;
    return SetFileInformationByHandle(h, FileDispositionInfo, &info, sizeof info) != 0;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

InputFile::~InputFile() { Close(); }

bool InputFile::Open(const std::string& path) {
    Close();
    HANDLE h =
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        return false;
    }
    handle_ = h;
    return true;
}

bool InputFile::IsOpen() const { return handle_ != nullptr; }

int64_t InputFile::Size() const {
    LARGE_INTEGER size;
    if (!handle_ || !GetFileSizeEx(H(handle_), &size)) return -1;
    return int64_t(size.QuadPart);
}

FileStamp InputFile::Stamp() const {
    BY_HANDLE_FILE_INFORMATION info;
    FileStamp stamp;
    if (!handle_ || !GetFileInformationByHandle(H(handle_), &info)) return stamp;
    stamp.size = int64_t(uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow);
    stamp.modified = int64_t(uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32 |
                             info.ftLastWriteTime.dwLowDateTime);
    stamp.identity = int64_t(uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow) ^
                     int64_t(uint64_t(info.dwVolumeSerialNumber) << 48);
    return stamp;
}

bool InputFile::ReadAt(int64_t offset, void* buffer, size_t size) {
    if (!handle_ || offset < 0) return false;
    char* out = static_cast<char*>(buffer);
    while (size > 0) {
        DWORD want = size > kMostPerCall ? kMostPerCall : DWORD(size);
        OVERLAPPED at = {};
        at.Offset = DWORD(uint64_t(offset));
        at.OffsetHigh = DWORD(uint64_t(offset) >> 32);
        DWORD got = 0;
        if (!ReadFile(H(handle_), out, want, &got, &at) || got == 0) return false;
        out += got;
        offset += got;
        size -= got;
    }
    return true;
}

void InputFile::Close() {
    if (handle_) CloseHandle(H(handle_));
    handle_ = nullptr;
}

OutputFolders::~OutputFolders() = default;

OutputFile::~OutputFile() { Discard(); }

// Makes `path` anew; fails when anything is there. Devices are refused.
bool OutputFile::OpenNew(const std::string& path, bool markToGo) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    if (GetFileType(h) != FILE_TYPE_DISK) {  // a device name slipped through
        CloseHandle(h);
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    handle_ = h;
    deleteOnClose_ = markToGo && SetDeleteOnClose(h, true);
    return true;
}

OutputFile::Result OutputFile::Create(const std::string& path, OutputFolders&,
                                      const OutputOptions& options) {
    Discard();
    target_ = path;
    temp_.clear();
    failed_ = false;
    options_ = options;
    const bool oneWrite = options.size >= 0 && options.size <= kOneWrite;
    if (OpenNew(path, !oneWrite)) return Result::Done;
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return Result::Failed;
    if (options.existing == ExistingFile::Keep) return Result::Kept;

    // A temporary file is always marked: none may be left behind.
    const std::string folder = FolderOf(path), name = NameOf(path);
    for (unsigned attempt = 0;; ++attempt) {
        const std::string candidate = options.tempName(name, attempt);
        if (candidate.empty()) return Result::Failed;
        if (OpenNew(folder + candidate, true)) {
            temp_ = folder + candidate;
            return Result::Done;
        }
        const DWORD e = GetLastError();
        if (e != ERROR_FILE_EXISTS && e != ERROR_ALREADY_EXISTS && e != ERROR_ACCESS_DENIED)
            return Result::Failed;
    }
}

bool OutputFile::Create(const std::string& path) {
    OutputFolders none;
    return Create(path, none) == Result::Done;
}

bool OutputFile::Write(const void* data, size_t size) {
    if (!handle_ || failed_) return false;
    const char* in = static_cast<const char*>(data);
    while (size > 0) {
        DWORD want = size > kMostPerCall ? kMostPerCall : DWORD(size);
        DWORD put = 0;
        if (!WriteFile(H(handle_), in, want, &put, nullptr) || put == 0) {
            failed_ = true;
            return false;
        }
        in += put;
        size -= put;
    }
    return true;
}

bool OutputFile::CopyFrom(InputFile& in, int64_t offset, int64_t size, char* buffer,
                          size_t bufferSize) {
    if (!handle_ || failed_ || !in.IsOpen() || offset < 0 || size < 0) return false;
    while (size > 0) {
        size_t piece = size_t(std::min<int64_t>(size, int64_t(bufferSize)));
        if (piece == 0 || !in.ReadAt(offset, buffer, piece)) return false;
        if (!Write(buffer, piece)) return false;
        offset += int64_t(piece);
        size -= int64_t(piece);
    }
    return true;
}

OutputFile::Result OutputFile::Commit() {
    if (!handle_) return Result::Failed;
    if (failed_ || (deleteOnClose_ && !SetDeleteOnClose(H(handle_), false))) {
        Discard();
        return Result::Failed;
    }
    deleteOnClose_ = false;
    const bool closed = CloseHandle(H(handle_)) != 0;
    handle_ = nullptr;
    const std::string& written = temp_.empty() ? target_ : temp_;
    bool ok = closed;
    if (ok && !temp_.empty())
        ok = MoveFileExA(temp_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    if (!ok) DeleteFileA(written.c_str());
    temp_.clear();
    return ok ? Result::Done : Result::Failed;
}

void OutputFile::Discard() {
    if (handle_) {
        CloseHandle(H(handle_));  // with the mark, closing deletes the file
        handle_ = nullptr;
        if (!deleteOnClose_) DeleteFileA((temp_.empty() ? target_ : temp_).c_str());
    }
    deleteOnClose_ = false;
    temp_.clear();
}

// Measured under Wine: four writers are as fast as eight (file creation is serialised there),
// and each writer thread holds about 2 MiB.
unsigned UsefulWriters() { return 4; }

bool CreateFolder(const std::string& path) { return CreateDirectoryA(path.c_str(), nullptr) != 0; }

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::string> ListFiles(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA(JoinPath(folder, "*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileA(h, &found));
    FindClose(h);
    return names;
}

}  // namespace files

#endif
