// An application folder that nothing may be written outside of, for the runs that feed the
// archive procedures or darvex.exe hostile archives (the fuzzer, the soaks).
//
// The folder lies kSandboxDepth folders below a fresh top folder that also holds a sentinel
// file. A name is cut to 32 bytes, which spell at most ten "..\" steps, so every escape
// through ".." stays inside the top folder. Afterwards, anything in the top folder but the
// chain of folders down to the application folder and the unchanged sentinel was written
// outside.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "tests/support/TempFolder.h"

constexpr int kSandboxDepth = 11;

class Sandbox {
public:
    Sandbox();

    const std::filesystem::path& Top() const { return top_; }
    const std::filesystem::path& App() const { return app_; }
    std::filesystem::path Sentinel() const;

    // Removes everything inside the application folder, for the next run.
    void EmptyApp() const;
    // What was written outside the application folder: the sentinel when it changed, then
    // every file or folder beside the chain down to the application folder.
    std::vector<std::filesystem::path> WritesOutside() const;
    // Prints each write outside ("  outside: PATH", "  changed: PATH"), removes it with
    // `remove` (the sentinel is written again instead) and returns how many there were.
    int ClearWritesOutside(const std::function<void(const std::filesystem::path&)>& remove) const;

private:
    TempFolder folder_;
    std::filesystem::path top_;
    std::filesystem::path app_;
};
