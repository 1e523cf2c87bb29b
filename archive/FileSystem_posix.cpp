#ifndef _WIN32

#include "FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace files {

namespace {

std::string Native(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

const char kTempSuffix[] = ".dvxtmp";

}  // namespace

InputFile::~InputFile() { Close(); }

bool InputFile::Open(const std::string& path) {
    Close();
    fd_ = ::open(Native(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return false;
    struct stat st;
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        Close();
        return false;
    }
    return true;
}

bool InputFile::IsOpen() const { return fd_ >= 0; }

int64_t InputFile::Size() const {
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
    return int64_t(st.st_size);
}

bool InputFile::ReadAt(int64_t offset, void* buffer, size_t size) {
    if (fd_ < 0 || offset < 0) return false;
    char* out = static_cast<char*>(buffer);
    while (size > 0) {
        ssize_t got = ::pread(fd_, out, size, off_t(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        out += got;
        offset += got;
        size -= size_t(got);
    }
    return true;
}

void InputFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

OutputFile::~OutputFile() { Discard(); }

bool OutputFile::Create(const std::string& path) {
    Discard();
    target_ = Native(path);
    temp_ = target_ + kTempSuffix;
    failed_ = false;
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return fd_ >= 0;
}

bool OutputFile::Write(const void* data, size_t size) {
    if (fd_ < 0 || failed_) return false;
    const char* in = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t put = ::write(fd_, in, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            failed_ = true;
            return false;
        }
        in += put;
        size -= size_t(put);
    }
    return true;
}

// The kernel copies file to file without the bytes passing through the program; where it
// cannot (an old kernel, a file system without support), the bytes go through `buffer`.
bool OutputFile::CopyFrom(InputFile& in, int64_t offset, int64_t size, std::vector<char>& buffer) {
    if (fd_ < 0 || failed_ || in.fd_ < 0 || offset < 0 || size < 0) return false;
    bool direct = true;
    while (size > 0) {
        if (direct) {
            off_t from = off_t(offset);
            ssize_t put = ::copy_file_range(in.fd_, &from, fd_, nullptr, size_t(size), 0);
            if (put > 0) {
                offset += put;
                size -= put;
                continue;
            }
            if (put < 0 && errno == EINTR) continue;
            if (put == 0) return false;  // the input ends early
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
                failed_ = true;
                return false;
            }
            direct = false;
        }
        size_t piece = size_t(std::min<int64_t>(size, int64_t(buffer.size())));
        if (piece == 0 || !in.ReadAt(offset, buffer.data(), piece)) return false;
        if (!Write(buffer.data(), piece)) return false;
        offset += int64_t(piece);
        size -= int64_t(piece);
    }
    return true;
}

bool OutputFile::Commit() {
    if (fd_ < 0) return false;
    bool ok = !failed_ && ::close(fd_) == 0;
    fd_ = -1;
    ok = ok && ::rename(temp_.c_str(), target_.c_str()) == 0;
    if (!ok) ::unlink(temp_.c_str());
    temp_.clear();
    return ok;
}

void OutputFile::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        ::unlink(temp_.c_str());
    }
    temp_.clear();
}

bool CreateFolder(const std::string& path) { return ::mkdir(Native(path).c_str(), 0777) == 0; }

std::vector<std::string> ListFiles(const std::string& folder) {
    std::vector<std::string> names;
    std::string dir = Native(folder);
    DIR* d = ::opendir(dir.c_str());
    if (!d) return names;
    while (dirent* e = ::readdir(d)) {
        struct stat st;
        std::string full = dir + "/" + e->d_name;
        if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(e->d_name);
    }
    ::closedir(d);
    return names;
}

}  // namespace files

#endif
