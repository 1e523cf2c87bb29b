/*
 * Builds a chain of nested folders with the application folder at its end, and finds stray writes
 * by walking that chain again from the top. A run is followed by ClearWritesOutside, which reports
 * and undoes what WritesOutside finds, and EmptyApp, which clears the inside.
 */
#include "tests/support/Sandbox.h"

#include <cstdio>
#include <string>

#include "tests/support/PodWriter.h"

namespace fs = std::filesystem;

namespace {

const char kSentinelName[] = "SENTINEL";
const char kSentinelBytes[] = "written before the first run; must never change";

}  // namespace

Sandbox::Sandbox() : top_(folder_.Path()), app_(top_) {
    for (int level = 1; level <= kSandboxDepth; ++level) app_ /= "D" + std::to_string(level);
    app_ /= "APP";
    fs::create_directories(app_);
    SaveFile(Sentinel().string(), kSentinelBytes);
}

fs::path Sandbox::Sentinel() const { return top_ / kSentinelName; }

void Sandbox::EmptyApp() const {
    for (const fs::directory_entry& e : fs::directory_iterator(app_)) fs::remove_all(e.path());
}

std::vector<fs::path> Sandbox::WritesOutside() const {
    std::vector<fs::path> found;
    bool ok = false;
    // A sentinel that is missing or can't be read counts as changed too.
    if (LoadFile(Sentinel().string(), &ok) != kSentinelBytes || !ok) found.push_back(Sentinel());

    fs::path level = top_;
    // The steps are D1, D2 and so on to APP. Each folder is listed before stepping into the next,
    // so the application folder's own contents are never looked at.
    for (const fs::path& next : app_.lexically_relative(top_)) {
        for (const fs::directory_entry& e : fs::directory_iterator(level)) {
            const fs::path name = e.path().filename();
            // The sentinel's name is excused only in the top folder; deeper down it is reported.
            if (name == next || (level == top_ && name == kSentinelName)) continue;
            found.push_back(e.path());
        }
        level /= next;
    }
    return found;
}

int Sandbox::ClearWritesOutside(const std::function<void(const fs::path&)>& remove) const {
    const std::vector<fs::path> found = WritesOutside();
    for (const fs::path& p : found) {
        if (p == Sentinel()) {
            std::printf("  changed: %s\n", p.string().c_str());
            SaveFile(p.string(), kSentinelBytes);
        } else {
            std::printf("  outside: %s\n", p.string().c_str());
            remove(p);
        }
    }
    return int(found.size());
}
