// How much of the process's address space is free now, and in which pieces. Wine reports the
// same free figure whatever is in use, so it is measured: reserved (never committed) piece by
// piece until nothing more can be had, then given back.
#pragma once

#include <cstdint>
#include <vector>

struct FreeAddressSpace {
    uint64_t total = 0;    // bytes that could be reserved, all regions together (within 1 MiB
                           // of each free region)
    uint64_t largest = 0;  // the largest region
    std::vector<uint64_t> regions;  // each run of free address space, largest first
};

FreeAddressSpace MeasureFreeAddressSpace();
