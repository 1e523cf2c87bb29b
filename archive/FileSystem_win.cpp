#ifdef _WIN32

#include "FileSystem.h"

#include <windows.h>

#include <algorithm>

namespace files {

namespace {

const char kTempSuffix[] = ".dvxtmp";

HANDLE H(void* h) { return static_cast<HANDLE>(h); }

}  // namespace

InputFile::~InputFile() { Close(); }

bool InputFile::Open(const std::string& path) {
    Close();
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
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

bool InputFile::ReadAt(int64_t offset, void* buffer, size_t size) {
    if (!handle_ || offset < 0) return false;
    char* out = static_cast<char*>(buffer);
    while (size > 0) {
        DWORD want = size > 0x40000000 ? 0x40000000 : DWORD(size);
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

bool OutputFile::Create(const std::string& path) {
    Discard();
    target_ = path;
    temp_ = path + kTempSuffix;
    failed_ = false;
    HANDLE h = CreateFileA(temp_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    if (GetFileType(h) != FILE_TYPE_DISK) {  // a device name slipped through: refuse it
        CloseHandle(h);
        return false;
    }
    handle_ = h;
    return true;
}

bool OutputFile::Create(const std::string& path, OutputFolders&) { return Create(path); }

bool OutputFile::Write(const void* data, size_t size) {
    if (!handle_ || failed_) return false;
    const char* in = static_cast<const char*>(data);
    while (size > 0) {
        DWORD want = size > 0x40000000 ? 0x40000000 : DWORD(size);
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

bool OutputFile::CopyFrom(InputFile& in, int64_t offset, int64_t size, std::vector<char>& buffer) {
    if (!handle_ || failed_ || !in.IsOpen() || offset < 0 || size < 0) return false;
    while (size > 0) {
        size_t piece = size_t(std::min<int64_t>(size, int64_t(buffer.size())));
        if (piece == 0 || !in.ReadAt(offset, buffer.data(), piece)) return false;
        if (!Write(buffer.data(), piece)) return false;
        offset += int64_t(piece);
        size -= int64_t(piece);
    }
    return true;
}

bool OutputFile::Commit() {
    if (!handle_) return false;
    bool ok = !failed_ && CloseHandle(H(handle_));
    handle_ = nullptr;
    ok = ok && MoveFileExA(temp_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING);
    if (!ok) DeleteFileA(temp_.c_str());
    temp_.clear();
    return ok;
}

void OutputFile::Discard() {
    if (handle_) {
        CloseHandle(H(handle_));
        handle_ = nullptr;
        DeleteFileA(temp_.c_str());
    }
    temp_.clear();
}

bool CreateFolder(const std::string& path) { return CreateDirectoryA(path.c_str(), nullptr) != 0; }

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
