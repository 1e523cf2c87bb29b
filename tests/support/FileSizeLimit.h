// Makes writes beyond a file size fail, so a test can see what a full disk leaves behind.
//
// Natively the test process lowers its own limit for as long as a FileSizeLimit lives. A
// Windows program cannot, so the test command runs the Windows tests that need it once more
// under `ulimit -f`, with DARVEX_FILE_SIZE_LIMIT saying the limit in bytes; in the ordinary run
// those tests skip themselves.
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
