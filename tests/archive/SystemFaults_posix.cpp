/*
 * Wraps close and openat: the linker leads the program's calls to the __wrap_ functions, which
 * hand them on to the __real_ ones and report a made-up failure only while a flag is set. The two
 * classes just set and clear these flags, which the whole process shares.
 */
#ifndef _WIN32

#include "tests/archive/SystemFaults.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

extern "C" int __real_close(int fd);
extern "C" int __real_openat(int dir, const char* path, int flags, ...);

namespace {

std::string failingFolder;  // canonical, ending in '/'
std::atomic<bool> closesFail{false};
std::atomic<bool> noUnnamed{false};

// readlink adds no NUL, so lengths are compared first. With "/t/a/" as the folder, "/t/a/x"
// matches but "/t/ab/x" does not.
bool Below(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t size = ::readlink(link, target, sizeof target);
    return size > 0 && size_t(size) > failingFolder.size() &&
           std::memcmp(target, failingFolder.data(), failingFolder.size()) == 0;
}

}  // namespace

extern "C" int __wrap_close(int fd) {
    // Asked before the real close, after which the descriptor names no file.
    const bool fail = closesFail.load() && Below(fd);
    const int closed = __real_close(fd);
    if (!fail || closed != 0) return closed;
    errno = EIO;
    return -1;
}

extern "C" int __wrap_openat(int dir, const char* path, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list rest;
        va_start(rest, flags);
        mode = mode_t(va_arg(rest, int));
        va_end(rest);
    }
    // O_TMPFILE includes the O_DIRECTORY bit, so all its bits are compared; otherwise opening a
    // plain folder would fail too.
    if (noUnnamed.load() && (flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return __real_openat(dir, path, flags, mode);
}

FailingClose::FailingClose(const std::string& folder) {
    failingFolder = std::filesystem::canonical(folder).string() + "/";
    closesFail = true;
}

FailingClose::~FailingClose() { closesFail = false; }

NoUnnamedFiles::NoUnnamedFiles() { noUnnamed = true; }

NoUnnamedFiles::~NoUnnamedFiles() { noUnnamed = false; }

#endif
