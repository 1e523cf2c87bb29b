// Writes POD2 archives straight to disk, entry by entry, for archives too large to build in
// memory (benchmarks). The layout is the one BuildPod makes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct PodFileEntry {
    std::string name;
    int64_t size = 0;
};

// Fills `out` with `size` bytes of entry `entry` (from 0) starting `at` bytes into the entry.
using PodFileFill = std::function<void(size_t entry, int64_t at, char* out, size_t size)>;

// Writes the archive to `path` (a native path); false when it cannot be written whole.
bool WritePodFile(const std::string& path, const std::vector<PodFileEntry>& entries,
                  const PodFileFill& fill, const std::string& volume = "BENCH VOLUME");
