// The loaded-archive record shared by every archive procedure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/PackedNames.h"

struct PodData {
    std::string PodPath;              // application folder + "\" + archive file name
    std::string PodFormat;            // the archive's first 4 bytes, unchanged
    std::string VolumeName;           // bytes 8 to 87, unchanged (80 bytes)
    int32_t TotalFiles = 0;           // entry count
    std::vector<int32_t> FileSize;    // per entry, entry 1 at index 0
    std::vector<int32_t> FileOffset;  // per entry
    PackedNames FileName;             // per entry, at most 32 bytes, folders separated by '\'
    std::vector<char> FileData;       // copy buffer used while extracting
};
