// Files for tests and benchmarks: saving and reading them whole, making them long cheaply, and
// bytes that show a byte lost, added or reordered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Writes `bytes` to `path` (a native path), replacing it; false on failure.
bool SaveFile(const std::string& path, const std::string& bytes);
// Makes the file at `path` `size` bytes long. What it gains reads as zeros and is not written
// (a hole, where the file system has them): the bytes a directory claims, cheap to make however
// many. False on failure.
bool ResizeFile(const std::string& path, int64_t size);

// `size` bytes of every value, the same for the same `seed`, so that a byte lost, added or
// reordered shows.
std::string Pattern(size_t size, unsigned seed);
// The whole file at `path`, or "" with `ok` false when it cannot be read.
std::string LoadFile(const std::string& path, bool* ok = nullptr);
