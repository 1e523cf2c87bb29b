// The directory reader on bytes in memory: which result and which fault each kind of archive
// gives, as the command-line tool reports them.
#include <gtest/gtest.h>

#include "DirectoryReader.h"
#include "PodWriter.h"
#include "TempFolder.h"
#include "Unpacked.h"

namespace {

// Gives ReadDirectory archives that are whole, cut short or patched, and compares the result and
// fault it returns. The table's rows start from one good archive of two entries, holding 3 and 4
// bytes, and the checks after a successful load rely on those names and sizes. The last test reads
// by path instead of from memory, for the file's stamp and for a file that is not there.
PodSpec Two() {
    PodSpec s;
    s.volume = "TWO";
    s.entries = {{"A\\ONE.BIN", "one"}, {"TWO.BIN", "two!"}};
    return s;
}

// Only the count field changes after the archive is built, so the rest still describes two entries
// and the two disagree.
std::string WithCount(int32_t count) {
    std::string b = BuildPod(Two());
    PatchInt32(b, CountPos(), count);
    return b;
}

TEST(DirectoryReaderTest, EachKindOfArchiveGivesItsResultAndFault) {
    const std::string good = BuildPod(Two());
    struct Case {
        const char* what;
        // Cuts are placed to the byte: 95 bytes leave the header one short, and stopping one byte
        // before the first entry's data drops just the zero that ends the last name.
        std::string bytes;
        // The limit is inclusive: with two entries, 2 loads and 1 gives TooManyEntries. INT32_MAX
        // leaves the limit out of play.
        int32_t maxEntries;
        DirectoryResult result;
        // A wrong tag is a result of its own and carries no fault.
        DirectoryFault fault;
    } cases[] = {
        {"a good archive", good, INT32_MAX, DirectoryResult::Loaded, DirectoryFault::None},
        {"exactly as many entries as allowed", good, 2, DirectoryResult::Loaded,
         DirectoryFault::None},
        {"nothing", "", INT32_MAX, DirectoryResult::Damaged, DirectoryFault::NoTag},
        {"three bytes", "POD", INT32_MAX, DirectoryResult::Damaged, DirectoryFault::NoTag},
        {"another tag", "POD3" + good.substr(4), INT32_MAX, DirectoryResult::WrongTag,
         DirectoryFault::None},
        {"the tag alone", "POD2", INT32_MAX, DirectoryResult::Damaged, DirectoryFault::HeaderCut},
        {"header one byte short", good.substr(0, 95), INT32_MAX, DirectoryResult::Damaged,
         DirectoryFault::HeaderCut},
        {"negative count", WithCount(-5), INT32_MAX, DirectoryResult::Damaged,
         DirectoryFault::NegativeCount},
        {"count the file cannot hold", WithCount(1000), INT32_MAX, DirectoryResult::Damaged,
         DirectoryFault::CountTooLarge},
        {"more entries than allowed", good, 1, DirectoryResult::Damaged,
         DirectoryFault::TooManyEntries},
        {"last name without its zero", good.substr(0, size_t(DataOffset(Two(), 1)) - 1), INT32_MAX,
         DirectoryResult::Damaged, DirectoryFault::NamesCut},
    };
    for (const Case& c : cases) {
        MemorySource source(c.bytes.data(), c.bytes.size());
        ReadHooks hooks;
        hooks.maxEntries = [&c] { return c.maxEntries; };
        const DirectoryRead read = ReadDirectory(source, hooks);
        EXPECT_EQ(read.result, c.result) << c.what;
        EXPECT_EQ(read.fault, c.fault) << c.what;
        // Checked for loaded rows too, so DescribeFault needs a text even for None.
        EXPECT_NE(std::string(DescribeFault(read.fault)), "") << c.what;
        if (read.result != DirectoryResult::Loaded) {
            // A failed read hands out nothing half done, even where only the last name is cut.
            EXPECT_TRUE(read.directory.names.empty() && read.directory.sizes.empty()) << c.what;
            continue;
        }
        EXPECT_EQ(read.directory.format, "POD2");
        EXPECT_EQ(read.directory.count, 2);
        EXPECT_EQ(Unpacked(read.directory.names),
                  (std::vector<std::string>{"A\\ONE.BIN", "TWO.BIN"}));
        EXPECT_EQ(read.directory.sizes, (std::vector<int32_t>{3, 4}));
        // offsets counts from 0 and DataOffset from 1, so both mean the second entry.
        EXPECT_EQ(read.directory.offsets[1], DataOffset(Two(), 2));
    }
}

TEST(DirectoryReaderTest, AFileIsReadWithItsStampAndAMissingOneCannotBeOpened) {
    TempFolder folder;
    const std::string path = folder.Child("TWO.POD").string();
    ASSERT_TRUE(SaveFile(path, BuildPod(Two())));
    const DirectoryRead read = ReadDirectory(path);
    EXPECT_EQ(read.result, DirectoryResult::Loaded);
    EXPECT_EQ(read.stamp.size, int64_t(BuildPod(Two()).size()));

    // A file that cannot be opened counts as Damaged; only the fault tells it from bad contents.
    const DirectoryRead missing = ReadDirectory(folder.Child("NONE.POD").string());
    EXPECT_EQ(missing.result, DirectoryResult::Damaged);
    EXPECT_EQ(missing.fault, DirectoryFault::CannotOpen);
}

}  // namespace
