// Builds POD2 archives in memory for tests and benchmarks (TestFiles.h saves them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TestFiles.h"

struct PodEntry {
    std::string name;  // stored as given, even beyond 32 bytes
    std::string data;
};

// The recipe of an archive: its tag, volume name and entries, in order.
struct PodRecipe {
    std::string tag = "POD2";  // written as its first 4 bytes, padded with zeros
    std::string volume = "TEST VOLUME";
    std::vector<PodEntry> entries;
};

// Header, records, name table, then each entry's bytes in order; every record holds the
// entry's real size and offset.
std::string BuildPod(const PodRecipe& recipe);

// Byte positions in an archive built by BuildPod, for damaging it on purpose.
int64_t CountPos();
int64_t RecordPos(int entry);  // the record of entry 1, 2, ...
int64_t SizeFieldPos(int entry);
int64_t OffsetFieldPos(int entry);
void PatchInt32(std::string& bytes, int64_t pos, int32_t value);

// Offset of entry `entry`'s bytes in an archive built by BuildPod from `recipe`.
int64_t DataOffset(const PodRecipe& recipe, int entry);

// Writes to `path` a directory of `count` entries of zeros (empty names, no bytes), the file as
// long as the directory: cheap to write whatever the count, and long to load when it is large.
// False on failure.
bool SaveZerosPod(const std::string& path, int32_t count);
