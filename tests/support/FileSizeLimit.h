// Makes writes beyond a file size fail, so a test can see what a full disk leaves behind.
//
// The test process lowers its own limit for as long as a FileSizeLimit lives, and the programs
// it starts meanwhile get it too. A Windows program cannot do that itself: under Wine it asks
// scripts/wine-run.sh, which started it (DARVEX_FILE_SIZE_LIMITS in the environment); anywhere
// else the limit is not Active() and the tests that need it skip themselves.
#pragma once

#include <cstdint>

class FileSizeLimit {
public:
    explicit FileSizeLimit(int64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool Active() const { return bytes_ > 0; }
    int64_t Bytes() const { return bytes_; }  // writes beyond this fail; 0 when not Active()

private:
    int64_t bytes_ = 0;
#ifndef _WIN32
    uint64_t oldSoft_ = 0;
    void (*oldHandler_)(int) = nullptr;
#endif
};
