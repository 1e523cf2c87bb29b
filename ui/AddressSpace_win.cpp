#include "ui/AddressSpace_win.h"

#include <windows.h>

#include <algorithm>
#include <functional>
#include <utility>

FreeAddressSpace MeasureFreeAddressSpace() {
    FreeAddressSpace free;
    std::vector<std::pair<uintptr_t, uint64_t>> taken;  // where and how large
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
        free.total += piece;
        taken.emplace_back(reinterpret_cast<uintptr_t>(at), piece);
    }
    for (const auto& t : taken) VirtualFree(reinterpret_cast<void*>(t.first), 0, MEM_RELEASE);

    // Pieces that lie end to end were one free region.
    std::sort(taken.begin(), taken.end());
    for (size_t k = 0; k < taken.size(); ++k) {
        if (k > 0 && taken[k - 1].first + taken[k - 1].second == taken[k].first)
            free.regions.back() += taken[k].second;
        else free.regions.push_back(taken[k].second);
    }
    std::sort(free.regions.begin(), free.regions.end(), std::greater<uint64_t>());
    if (!free.regions.empty()) free.largest = free.regions.front();
    return free;
}
