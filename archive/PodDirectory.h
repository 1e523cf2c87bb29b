// An archive's directory: its tag, volume name and entry count, and every entry's size, offset
// and name. The loaded-archive record PodData is one, and the fields bear its names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/PackedNames.h"

struct PodDirectory {
    std::string PodFormat;            // the tag: the archive's first 4 bytes, unchanged
    std::string VolumeName;           // bytes 8 to 87, unchanged (80 bytes)
    int32_t TotalFiles = 0;           // entry count
    std::vector<int32_t> FileSize;    // per entry, entry 1 at index 0
    std::vector<int32_t> FileOffset;  // per entry
    PackedNames FileName;             // per entry, at most 32 bytes, folders separated by '\'
};
