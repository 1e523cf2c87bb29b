// Faults of a file system that the tests cannot meet on the one they run on, made natively by
// wrapping the program's calls to close and openat (archive_tests is linked with
// -Wl,--wrap=close,--wrap=openat): a close that fails after the writes, as NFS, CIFS and FUSE
// file systems report a write that did not land, and a file system that makes no unnamed files
// (O_TMPFILE), as FAT or NTFS through ntfs-3g. Natively only.
#pragma once

#ifndef _WIN32

#include <string>

// While it lives, closing a file below `folder` closes it and fails with EIO.
class FailingClose {
public:
    explicit FailingClose(const std::string& folder);
    ~FailingClose();
    FailingClose(const FailingClose&) = delete;
    FailingClose& operator=(const FailingClose&) = delete;
};

// While it lives, no file is opened with O_TMPFILE (EOPNOTSUPP).
class NoUnnamedFiles {
public:
    NoUnnamedFiles();
    ~NoUnnamedFiles();
    NoUnnamedFiles(const NoUnnamedFiles&) = delete;
    NoUnnamedFiles& operator=(const NoUnnamedFiles&) = delete;
};

#endif
