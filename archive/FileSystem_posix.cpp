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

OutputFolders::~OutputFolders() {
    for (const auto& folder : open_) ::close(folder.second);
}

int OutputFolders::Open(const std::string& folder) {
    auto found = open_.find(folder);
    if (found != open_.end()) return found->second;
    const size_t kMostOpen = 256;  // stays well inside the usual limit of 1024 descriptors
    if (open_.size() >= kMostOpen) {
        for (const auto& held : open_) ::close(held.second);
        open_.clear();
    }
    int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) open_.emplace(folder, fd);
    return fd;
}

bool OutputFile::Create(const std::string& path) {
    Discard();
    dir_ = AT_FDCWD;
    target_ = Native(path);
    size_t slash = target_.rfind('/');
    return CreateIn(slash == std::string::npos ? "." : target_.substr(0, slash + 1));
}

bool OutputFile::Create(const std::string& path, OutputFolders& folders) {
    Discard();
    std::string native = Native(path);
    size_t slash = native.rfind('/');
    dir_ = folders.Open(slash == std::string::npos ? "." : native.substr(0, slash + 1));
    if (dir_ < 0) return false;
    target_ = native.substr(slash + 1);
    return CreateIn(".");
}

// The temporary file is made without a name in the target's folder where the system allows
// it (O_TMPFILE), and gets the target's name only once it is complete: nothing is left behind
// if the program stops part-way, and a new file costs one name, not two.
bool OutputFile::CreateIn(const std::string& folder) {
    temp_ = target_ + kTempSuffix;
    failed_ = false;
    fd_ = ::openat(dir_, folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
    unnamed_ = fd_ >= 0;
    if (!unnamed_) fd_ = ::openat(dir_, temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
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

// Gives the unnamed temporary file `name` in its folder: through the descriptor itself where the
// system permits it (AT_EMPTY_PATH), else through its entry in /proc/self/fd.
bool OutputFile::LinkAs(const std::string& name) {
    if (::linkat(fd_, "", dir_, name.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (errno == EEXIST) return false;
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    return ::linkat(AT_FDCWD, self.c_str(), dir_, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Gives the unnamed temporary file the target's name, replacing a file already there through
// a named temporary file. Where the system cannot name it (no /proc), its bytes are copied to
// a named temporary file instead. The named temporary file, if any, is left for Commit.
bool OutputFile::LinkUnnamed() {
    if (LinkAs(target_)) {
        temp_.clear();
        return true;
    }
    if (errno == EEXIST) {
        ::unlinkat(dir_, temp_.c_str(), 0);  // a leftover of an earlier run
        return LinkAs(temp_);
    }
    struct stat st;
    int named = ::openat(dir_, temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (named < 0) return false;
    bool ok = ::fstat(fd_, &st) == 0;
    off_t from = 0;
    while (ok && from < st.st_size) {
        ssize_t put = ::copy_file_range(fd_, &from, named, nullptr, size_t(st.st_size - from), 0);
        if (put < 0 && errno == EINTR) continue;
        ok = put > 0;
    }
    if (::close(named) != 0 || !ok) {
        ::unlinkat(dir_, temp_.c_str(), 0);
        return false;
    }
    return true;
}

bool OutputFile::Commit() {
    if (fd_ < 0) return false;
    bool ok = !failed_;
    if (unnamed_) {
        ok = ok && LinkUnnamed();
        bool closed = ::close(fd_) == 0;
        fd_ = -1;
        if (!closed && ok) {  // what was linked may not hold what was written
            ::unlinkat(dir_, temp_.empty() ? target_.c_str() : temp_.c_str(), 0);
            ok = false;
        }
        if (ok && temp_.empty()) return true;  // linked straight in as the target
    } else {
        ok = ::close(fd_) == 0 && ok;
        fd_ = -1;
    }
    ok = ok && ::renameat(dir_, temp_.c_str(), dir_, target_.c_str()) == 0;
    if (!ok && !temp_.empty()) ::unlinkat(dir_, temp_.c_str(), 0);
    temp_.clear();
    return ok;
}

void OutputFile::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        if (!unnamed_) ::unlinkat(dir_, temp_.c_str(), 0);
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
