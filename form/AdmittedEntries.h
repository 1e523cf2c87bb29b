// How many entries a load may admit into the free address space of a 32-bit process, so that
// loading and then Extract All of what loaded never run out of it: the directory's tables
// (sizes, offsets, the packed names at their longest and where each ends) and what Extract
// All needs per entry (the entry numbers of its job, kPlanBytesPerEntry, and the folder plan's
// kFolderPlanBytesPerEntry), each a block that
// needs one free region of its own, with room to spare for the rest of the program. The entry
// lists cost nothing per entry.
#pragma once

#include <cstdint>
#include <vector>

// Free regions, in bytes, any order. The most entries whose blocks all fit; 0 when none do.
int32_t AdmittedEntries(const std::vector<uint64_t>& freeRegions);
