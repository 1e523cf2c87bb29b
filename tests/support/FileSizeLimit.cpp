#include "tests/support/FileSizeLimit.h"

#include <cstdlib>

#ifdef _WIN32

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Asks scripts/wine-run.sh to limit this process's files to `bytes` (0: no limit) and waits,
// at most half a minute, until it says the limit holds.
bool AskForLimit(int64_t bytes) {
    const char* folder = std::getenv("DARVEX_FILE_SIZE_LIMITS");
    if (!folder) return false;
    const std::string base = std::string(folder) + "\\";
    const std::string request = base + "request", answer = base + "answer";
    const std::string wanted = std::to_string(bytes);
    std::remove(answer.c_str());  // one left by a request that was given up on
    {
        std::ofstream out(request + ".tmp", std::ios::binary | std::ios::trunc);
        out << wanted << "\n";
        if (!out.flush()) return false;
    }
    if (std::rename((request + ".tmp").c_str(), request.c_str()) != 0) return false;
    for (int waited = 0; waited < 30000; waited += 5) {
        std::string said;
        if (std::ifstream(answer) >> said) {
            std::remove(answer.c_str());
            return said == wanted;
        }
        Sleep(5);
    }
    return false;
}

}  // namespace

FileSizeLimit::FileSizeLimit(int64_t bytes) {
    if (bytes > 0 && AskForLimit(bytes)) bytes_ = bytes;
}

FileSizeLimit::~FileSizeLimit() {
    if (Active()) AskForLimit(0);
}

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
