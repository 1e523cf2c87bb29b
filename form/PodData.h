// The loaded-archive record shared by every archive procedure: the directory of the archive
// loaded last (PodFormat, VolumeName, TotalFiles, FileSize, FileOffset, FileName), the path it
// was loaded from, and the buffer an entry passes through while it is extracted.
#pragma once

#include <string>
#include <vector>

#include "archive/PodDirectory.h"

struct PodData : PodDirectory {
    std::string PodPath;         // application folder + "\" + archive file name
    std::vector<char> FileData;  // copy buffer used while extracting
};
