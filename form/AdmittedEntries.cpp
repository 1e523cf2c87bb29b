#include "form/AdmittedEntries.h"

#include <algorithm>
#include <functional>

#include "archive/ExtractionEngine.h"
#include "archive/Pod2Format.h"

namespace {

// What the rest of the program may take while a huge directory is loaded and extracted: the
// workers' stacks and buffers, the reader's piece, the window's own memory.
constexpr uint64_t kSpare = uint64_t(64) << 20;
// What an allocator adds to a block: its header, rounded to the system's allocation unit.
constexpr uint64_t kBlockOverhead = uint64_t(64) << 10;

// The blocks `count` entries take, in bytes, largest first.
std::vector<uint64_t> BlocksFor(uint64_t count) {
    std::vector<uint64_t> blocks = {
        count * pod2::kMaxNameLength,  // the names, each at its longest
        count * kPlanBytesPerEntry,    // Extract All's plan and outcomes
        count * sizeof(uint32_t),      // the folder plan, kept with the directory
        count * (kFolderPlanBytesPerEntry - sizeof(uint32_t)),  // its table while it is made
        count * sizeof(int32_t),   // the entry numbers Extract All asks for
        count * sizeof(int32_t),   // and the job's copy of them
        count * sizeof(int32_t),   // sizes
        count * sizeof(int32_t),   // offsets
        count * sizeof(uint32_t),  // where each name ends
    };
    for (uint64_t& b : blocks) b += kBlockOverhead;
    std::sort(blocks.begin(), blocks.end(), std::greater<uint64_t>());
    return blocks;
}

// Whether the blocks of `count` entries fit, each into a region with room for it (the largest
// first, each into the region with the least room left that takes it), and the spare room
// is left over.
bool Fits(uint64_t count, std::vector<uint64_t> room) {
    for (uint64_t block : BlocksFor(count)) {
        auto best = room.end();
        for (auto r = room.begin(); r != room.end(); ++r)
            if (*r >= block && (best == room.end() || *r < *best)) best = r;
        if (best == room.end()) return false;
        *best -= block;
    }
    uint64_t left = 0;
    for (uint64_t r : room) left += r;
    return left >= kSpare;
}

}  // namespace

int32_t AdmittedEntries(const std::vector<uint64_t>& freeRegions) {
    // More entries never fit where fewer do not: the largest count that fits, by halving.
    uint64_t low = 0, high = uint64_t(INT32_MAX) + 1;  // fits(low), not fits(high)
    if (!Fits(0, freeRegions)) return 0;
    while (high - low > 1) {
        const uint64_t mid = low + (high - low) / 2;
        if (Fits(mid, freeRegions)) low = mid;
        else high = mid;
    }
    return int32_t(low);
}
