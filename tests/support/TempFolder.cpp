/*
 * Gives a test a folder of its own under the system's temporary directory and removes it with the
 * object. Child resolves names against the inner folder where one was asked for, but removal
 * starts at the root above it.
 */
#include "tests/support/TempFolder.h"

#include <atomic>
#include <chrono>
#include <system_error>

namespace fs = std::filesystem;

TempFolder::TempFolder(const std::string& inner) {
    static std::atomic<unsigned> serial{0};
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    std::error_code ec;
    for (;;) {
        fs::path p = fs::temp_directory_path() /
                     ("darvex-test-" + std::to_string(stamp) + "-" + std::to_string(serial++));
        // False when the name is already taken; the next round then tries a higher serial.
        if (fs::create_directory(p, ec)) {
            root_ = fs::absolute(p);
            path_ = root_;
            if (!inner.empty()) {
                path_ = root_ / inner;
                fs::create_directory(path_);
            }
            return;
        }
    }
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // The error code keeps a failed removal from throwing out of the destructor.
    fs::remove_all(root_, ec);
}

fs::path TempFolder::Child(const std::string& relative) const {
    std::string r = relative;
    for (char& c : r)
        if (c == '\\') c = '/';
    return path_ / fs::path(r);
}

std::set<std::string> Tree(const fs::path& root) {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        std::string rel = fs::relative(e.path(), root).generic_string();
        // The slash tells an empty folder "A/" from a file "A".
        out.insert(e.is_directory() ? rel + "/" : rel);
    }
    return out;
}
