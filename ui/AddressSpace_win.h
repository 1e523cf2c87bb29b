// How much of the process's address space is free now. Wine reports the same free figure
// whatever is in use, so it is measured: reserved (never committed) piece by piece until
// nothing more can be had, then given back.
#pragma once

#include <cstdint>

struct FreeAddressSpace {
    uint64_t total = 0;    // bytes that could be reserved, all pieces together (within 1 MiB
                           // of each free region)
    uint64_t largest = 0;  // the largest piece reserved: at least half the largest free region
};

FreeAddressSpace MeasureFreeAddressSpace();
