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

}  // namespace

InputFile::~InputFile() { Close(); }

// Opening without waiting: a FIFO or a device with an archive's name would otherwise hold the
// open until a writer comes. Only a plain file is kept.
bool InputFile::Open(const std::string& path) {
    Close();
    fd_ = ::open(Native(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) return false;
    struct stat st;
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        Close();
        return false;
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    return true;
}

bool InputFile::IsOpen() const { return fd_ >= 0; }

int64_t InputFile::Size() const {
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
    return int64_t(st.st_size);
}

FileStamp InputFile::Stamp() const {
    struct stat st;
    FileStamp stamp;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return stamp;
    stamp.size = int64_t(st.st_size);
    stamp.modified = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.identity = int64_t(st.st_ino) ^ (int64_t(st.st_dev) << 40);
    return stamp;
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

OutputFile::Result OutputFile::Create(const std::string& path, OutputFolders& folders,
                                      const OutputOptions& options) {
    Discard();
    options_ = options;
    const std::string native = Native(path);
    const size_t slash = native.rfind('/');
    dir_ = folders.Open(slash == std::string::npos ? "." : native.substr(0, slash + 1));
    if (dir_ < 0) return Result::Failed;
    return CreateIn("", native.substr(slash + 1));
}

bool OutputFile::Create(const std::string& path) {
    Discard();
    options_ = OutputOptions();
    dir_ = AT_FDCWD;
    const std::string native = Native(path);
    const size_t slash = native.rfind('/');
    return CreateIn(slash == std::string::npos ? "" : native.substr(0, slash + 1),
                    native.substr(slash + 1)) == Result::Done;
}

// The file is made without a name in the target's folder where the system allows it
// (O_TMPFILE) and gets its name only once it is complete, so nothing is left behind if the
// program stops part-way, and a new file costs one name. Elsewhere it is made under its name.
OutputFile::Result OutputFile::CreateIn(const std::string& folder, const std::string& name) {
    folder_ = folder;
    name_ = name;
    target_ = folder + name;
    temp_.clear();
    failed_ = false;
    fd_ = ::openat(dir_, folder.empty() ? "." : folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC,
                   0666);
    unnamed_ = fd_ >= 0;
    return unnamed_ ? Result::Done : OpenNamed();
}

// Makes the target anew, or where a file is already there and may be replaced, a temporary
// file beside it under the first free name.
OutputFile::Result OutputFile::OpenNamed() {
    const int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
    fd_ = ::openat(dir_, target_.c_str(), kFlags, 0666);
    if (fd_ >= 0) return Result::Done;
    if (errno != EEXIST) return Result::Failed;
    if (options_.existing == ExistingFile::Keep) return Result::Kept;
    for (unsigned attempt = 0;; ++attempt) {
        const std::string candidate = options_.tempName(name_, attempt);
        if (candidate.empty()) return Result::Failed;
        fd_ = ::openat(dir_, (folder_ + candidate).c_str(), kFlags, 0666);
        if (fd_ >= 0) {
            temp_ = folder_ + candidate;
            return Result::Done;
        }
        if (errno != EEXIST) return Result::Failed;
    }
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
bool OutputFile::CopyFrom(InputFile& in, int64_t offset, int64_t size, char* buffer,
                          size_t bufferSize) {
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
        size_t piece = size_t(std::min<int64_t>(size, int64_t(bufferSize)));
        if (piece == 0 || !in.ReadAt(offset, buffer, piece)) return false;
        if (!Write(buffer, piece)) return false;
        offset += int64_t(piece);
        size -= int64_t(piece);
    }
    return true;
}

namespace {

// Gives the unnamed file `fd` the name `path` relative to `dir`: through the descriptor itself
// where the system permits it (AT_EMPTY_PATH), else through its entry in /proc/self/fd. Fails
// with EEXIST when something has that name.
bool LinkAs(int fd, int dir, const std::string& path) {
    if (::linkat(fd, "", dir, path.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (errno == EEXIST) return false;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), dir, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

}  // namespace

bool OutputFile::LinkUnderTempName() {
    for (unsigned attempt = 0;; ++attempt) {
        const std::string candidate = options_.tempName(name_, attempt);
        if (candidate.empty()) return false;
        if (LinkAs(fd_, dir_, folder_ + candidate)) {
            temp_ = folder_ + candidate;
            return true;
        }
        if (errno != EEXIST) return false;
    }
}

// Names the unnamed file: the target's name where that is free, else a temporary name that
// the caller moves over the target. Where the system cannot name such a file at all (no
// /proc), its bytes are copied to a named file instead.
OutputFile::Result OutputFile::CommitUnnamed() {
    if (LinkAs(fd_, dir_, target_)) return Result::Done;
    if (errno == EEXIST) {
        if (options_.existing == ExistingFile::Keep) return Result::Kept;
        return LinkUnderTempName() ? Result::Done : Result::Failed;
    }
    const int unnamed = fd_;
    fd_ = -1;
    Result named = OpenNamed();
    bool ok = named == Result::Done;
    struct stat st;
    off_t from = 0;
    ok = ok && ::fstat(unnamed, &st) == 0;
    while (ok && from < st.st_size) {
        ssize_t put = ::copy_file_range(unnamed, &from, fd_, nullptr, size_t(st.st_size - from), 0);
        if (put < 0 && errno == EINTR) continue;
        ok = put > 0;
    }
    ::close(unnamed);
    unnamed_ = false;
    if (named != Result::Done) return named;
    failed_ = !ok;
    return ok ? Result::Done : Result::Failed;
}

OutputFile::Result OutputFile::Commit() {
    if (fd_ < 0) return Result::Failed;
    Result result = failed_ ? Result::Failed : unnamed_ ? CommitUnnamed() : Result::Done;
    if (result != Result::Done) {
        Discard();
        return result;
    }
    // What was named holds the content from here on; it goes again if the close shows that a
    // write did not land.
    const std::string written = temp_.empty() ? target_ : temp_;
    unnamed_ = false;
    bool ok = ::close(fd_) == 0;
    fd_ = -1;
    if (ok && !temp_.empty()) ok = ::renameat(dir_, temp_.c_str(), dir_, target_.c_str()) == 0;
    if (!ok) ::unlinkat(dir_, written.c_str(), 0);
    temp_.clear();
    return ok ? Result::Done : Result::Failed;
}

void OutputFile::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        if (!unnamed_) ::unlinkat(dir_, (temp_.empty() ? target_ : temp_).c_str(), 0);
    }
    unnamed_ = false;
    temp_.clear();
}

// Measured on Linux (ext4): eight writers make 200,000 small files 2.8 times as fast as two,
// twelve only a little faster again.
unsigned UsefulWriters() { return 8; }

bool CreateFolder(const std::string& path) { return ::mkdir(Native(path).c_str(), 0777) == 0; }

bool IsFolder(const std::string& path) {
    struct stat st;
    return ::stat(Native(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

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
