#include "TempFolder.h"

#include <atomic>
#include <chrono>
#include <system_error>

namespace fs = std::filesystem;

TempFolder::TempFolder() {
    static std::atomic<unsigned> serial{0};
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    std::error_code ec;
    for (;;) {
        fs::path p = fs::temp_directory_path() /
                     ("darvex-test-" + std::to_string(stamp) + "-" + std::to_string(serial++));
        if (fs::create_directory(p, ec)) {
            path_ = fs::absolute(p);
            return;
        }
    }
}

TempFolder::~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

fs::path TempFolder::Child(const std::string& relative) const {
    std::string r = relative;
    for (char& c : r)
        if (c == '\\') c = '/';
    return path_ / fs::path(r);
}
