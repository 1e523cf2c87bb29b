#include "AddressSpace_win.h"

#include <windows.h>

#include <vector>

FreeAddressSpace MeasureFreeAddressSpace() {
    FreeAddressSpace free;
    std::vector<void*> taken;
    taken.reserve(8192);
    // Largest pieces first: each reservation takes the largest that still fits, down to 1 MiB.
    for (SIZE_T piece = SIZE_T(1) << 30; piece >= (SIZE_T(1) << 20);) {
        void* at = taken.size() < taken.capacity()
                       ? VirtualAlloc(nullptr, piece, MEM_RESERVE, PAGE_NOACCESS)
                       : nullptr;
        if (!at) {
            piece /= 2;
            continue;
        }
        if (free.largest == 0) free.largest = piece;
        free.total += piece;
        taken.push_back(at);
    }
    for (void* at : taken) VirtualFree(at, 0, MEM_RELEASE);
    return free;
}
