#include "FileSizeLimit.h"

#include <cstdlib>

#ifdef _WIN32

FileSizeLimit::FileSizeLimit(int64_t) {
    if (const char* set = std::getenv("DARVEX_FILE_SIZE_LIMIT")) bytes_ = std::atoll(set);
}

FileSizeLimit::~FileSizeLimit() = default;

#else

#include <csignal>
#include <sys/resource.h>

FileSizeLimit::FileSizeLimit(int64_t bytes) {
    rlimit r;
    if (getrlimit(RLIMIT_FSIZE, &r) != 0) return;
    oldSoft_ = r.rlim_cur;
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // a failed write, not a killed process
    r.rlim_cur = rlim_t(bytes);
    if (setrlimit(RLIMIT_FSIZE, &r) == 0) bytes_ = bytes;
}

FileSizeLimit::~FileSizeLimit() {
    if (!Active()) return;
    rlimit r;
    getrlimit(RLIMIT_FSIZE, &r);
    r.rlim_cur = rlim_t(oldSoft_);
    setrlimit(RLIMIT_FSIZE, &r);
    std::signal(SIGXFSZ, oldHandler_);
}

#endif
