// How many entries a load admits into address spaces of known shape: whole, fragmented, or
// too small, against what the directory and Extract All then need.
#include <gtest/gtest.h>

#include <vector>

#include "archive/ExtractionEngine.h"
#include "form/AdmittedEntries.h"

namespace {

constexpr uint64_t kMiB = uint64_t(1) << 20;
// The names at their longest, a size, an offset, where the name ends; Extract All's entry
// numbers, twice, its plan and its folder plan.
constexpr uint64_t kEntryBytes = 32 + 4 + 4 + 4 + 8 + kPlanBytesPerEntry + kFolderPlanBytesPerEntry;

std::vector<uint64_t> Regions(size_t count, uint64_t size) {
    return std::vector<uint64_t>(count, size);
}

TEST(AdmittedEntriesTest, AWholeRegionAdmitsWhatItHoldsOfTheDirectoryAndThePlan) {
    const uint64_t region = 1024 * kMiB;
    const int32_t admitted = AdmittedEntries({region});
    EXPECT_LE(uint64_t(admitted) * kEntryBytes, region - 64 * kMiB)
        << "room for the rest of the program";
    EXPECT_GT(uint64_t(admitted) * kEntryBytes, region - 66 * kMiB) << "no more kept back";
}

// Each table and the plan are one block each, and a block needs a free region that holds it
// whole: however much is free in all, small regions hold no large block.
TEST(AdmittedEntriesTest, AFragmentedAddressSpaceAdmitsOnlyWhatItsRegionsHoldWhole) {
    struct Case {
        const char* what;
        std::vector<uint64_t> regions;
        uint64_t atMost;  // entries
    } cases[] = {
        // 2 GiB free, but the names of more than 16 MiB / 32 entries fit nowhere.
        {"128 regions of 16 MiB", Regions(128, 16 * kMiB), 16 * kMiB / 32},
        // One region holds the names, but then not the other tables as well, and 1 MiB
        // regions hold none of them.
        {"512 MiB and 512 regions of 1 MiB",
         [] {
             std::vector<uint64_t> r = Regions(512, kMiB);
             r.push_back(512 * kMiB);
             return r;
         }(),
         512 * kMiB / kEntryBytes},
    };
    for (const Case& c : cases) {
        const int32_t admitted = AdmittedEntries(c.regions);
        EXPECT_LE(uint64_t(admitted), c.atMost) << c.what;
        EXPECT_GT(uint64_t(admitted), c.atMost * 9 / 10) << c.what;
    }
}

TEST(AdmittedEntriesTest, TooLittleFreeSpaceAdmitsNothing) {
    EXPECT_EQ(AdmittedEntries({}), 0);
    EXPECT_EQ(AdmittedEntries(Regions(60, kMiB)), 0);
    EXPECT_EQ(AdmittedEntries({63 * kMiB}), 0);
}

}  // namespace
