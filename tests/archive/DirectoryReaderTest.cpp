// The directory reader on bytes in memory: which result and which fault each kind of archive
// gives, as the command-line tool reports them; the packed directory against the byte-by-byte
// reference; and what the caller's hooks can do to a read.
#include <gtest/gtest.h>

#include <set>

#include "archive/DirectoryReader.h"
#include "tests/support/ArchiveRecipes.h"
#include "tests/support/PodWriter.h"
#include "tests/support/ReferenceReader.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Unpacked.h"

namespace {

PodRecipe Two() {
    PodRecipe s;
    s.volume = "TWO";
    s.entries = {{"A\\ONE.BIN", "one"}, {"TWO.BIN", "two!"}};
    return s;
}

std::string WithCount(const std::string& archive, int32_t count) {
    std::string b = archive;
    PatchInt32(b, CountPos(), count);
    return b;
}

DirectoryRead Read(const std::string& bytes, const ReadHooks& hooks = {}) {
    MemorySource source(bytes.data(), bytes.size());
    return ReadDirectory(source, hooks);
}

ReadHooks AtMost(int32_t entries) {
    ReadHooks hooks;
    hooks.maxEntries = [entries] { return entries; };
    return hooks;
}

// The reader agrees with the byte-by-byte reference on everything it reads.
void ExpectAsTheReference(const std::string& bytes, const DirectoryRead& read) {
    const ReferenceDirectory ref =
        ReadByteByByte(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_EQ(read.result == DirectoryResult::Loaded, ref.usable);
    EXPECT_EQ(read.result == DirectoryResult::WrongTag, ref.wrongTag);
    EXPECT_EQ(read.directory.PodFormat, ref.PodFormat);
    if (!ref.usable) {
        EXPECT_TRUE(read.directory.FileName.empty() && read.directory.FileSize.empty() &&
                    read.directory.FileOffset.empty());
        return;
    }
    EXPECT_EQ(read.directory.VolumeName, ref.VolumeName);
    EXPECT_EQ(read.directory.TotalFiles, ref.TotalFiles);
    EXPECT_EQ(read.directory.FileSize, ref.FileSize);
    EXPECT_EQ(read.directory.FileOffset, ref.FileOffset);
    EXPECT_EQ(Unpacked(read.directory.FileName), ref.FileName);
}

TEST(DirectoryReaderTest, EachKindOfArchiveGivesItsResultAndFault) {
    const std::string good = BuildPod(Two());
    // A file whose records for 4 entries end it: no room for the zero bytes of their names.
    const std::string recordsOnly = WithCount(good + std::string(15, 'x'), 4);
    ASSERT_EQ(recordsOnly.size(), size_t(96 + 20 * 4));
    struct Case {
        const char* what;
        std::string bytes;
        int32_t maxEntries;
        DirectoryResult result;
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
        {"negative count", WithCount(good, -5), INT32_MAX, DirectoryResult::Damaged,
         DirectoryFault::NegativeCount},
        {"count the file cannot hold", WithCount(good, 1000), INT32_MAX, DirectoryResult::Damaged,
         DirectoryFault::CountTooLarge},
        {"records that fit, names that do not", recordsOnly, INT32_MAX, DirectoryResult::Damaged,
         DirectoryFault::CountTooLarge},
        {"more entries than allowed", good, 1, DirectoryResult::Damaged,
         DirectoryFault::TooManyEntries},
        {"last name without its zero", good.substr(0, size_t(DataOffset(Two(), 1)) - 1), INT32_MAX,
         DirectoryResult::Damaged, DirectoryFault::NamesCut},
    };
    for (const Case& c : cases) {
        const DirectoryRead read = Read(c.bytes, AtMost(c.maxEntries));
        EXPECT_EQ(read.result, c.result) << c.what;
        EXPECT_EQ(read.fault, c.fault) << c.what;
        ExpectAsTheReference(c.bytes, Read(c.bytes));
        if (read.result != DirectoryResult::Loaded) {
            EXPECT_TRUE(read.directory.FileName.empty() && read.directory.FileSize.empty())
                << c.what;
            continue;
        }
        EXPECT_EQ(read.directory.PodFormat, "POD2");
        EXPECT_EQ(read.directory.TotalFiles, 2);
        EXPECT_EQ(Unpacked(read.directory.FileName),
                  (std::vector<std::string>{"A\\ONE.BIN", "TWO.BIN"}));
        EXPECT_EQ(read.directory.FileSize, (std::vector<int32_t>{3, 4}));
        EXPECT_EQ(read.directory.FileOffset[1], DataOffset(Two(), 2));
    }
}

// darvex-cli prints "the archive " and the description: each says what is wrong, and no two
// faults read alike.
TEST(DirectoryReaderTest, EachFaultHasADescriptionOfItsOwn) {
    const struct {
        DirectoryFault fault;
        const char* text;
    } cases[] = {
        {DirectoryFault::CannotOpen, "cannot be opened as a file"},
        {DirectoryFault::NoTag, "is shorter than a format tag"},
        {DirectoryFault::HeaderCut, "ends inside its header"},
        {DirectoryFault::NegativeCount, "has a negative entry count"},
        {DirectoryFault::CountTooLarge, "has more entries than it can hold"},
        {DirectoryFault::TooManyEntries, "has more entries than can be shown"},
        {DirectoryFault::RecordsCut, "ends inside its entry records"},
        {DirectoryFault::NamesCut, "ends inside its name table"},
        {DirectoryFault::OutOfMemory, "is too large to read into memory"},
    };
    std::set<std::string> seen;
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(DescribeFault(c.fault)), c.text);
        EXPECT_TRUE(seen.insert(DescribeFault(c.fault)).second) << c.text;
    }
}

// The cut-archive table: an archive cut at every length reads as the reference reads it.
TEST(DirectoryReaderTest, AnArchiveCutAtEveryLengthIsWhatTheReferenceReads) {
    const std::string good = BuildPod(ThreeCars());
    for (size_t length = 0; length <= good.size(); ++length) {
        SCOPED_TRACE(length);
        const std::string cut = good.substr(0, length);
        ExpectAsTheReference(cut, Read(cut));
    }
}

// Records and names that straddle the pieces the tables are read in, and names of every length
// up to and beyond the cut, read as the reference reads them; so is the same archive cut short
// at lengths around each piece's end.
TEST(DirectoryReaderTest, APackedDirectoryOfManyPiecesIsWhatTheReferenceReads) {
    PodRecipe s;
    for (int i = 0; i < 60000; ++i)
        s.entries.push_back({std::string(size_t(i % 41), char('A' + i % 26)), ""});
    s.entries[30000].name = std::string(3 << 20, 'L');  // longer than a piece
    const std::string bytes = BuildPod(s);
    const DirectoryRead read = Read(bytes);
    ASSERT_EQ(read.result, DirectoryResult::Loaded);
    ASSERT_EQ(read.directory.FileName.size(), s.entries.size());
    EXPECT_EQ(read.directory.FileName[30000], std::string(32, 'L'));
    EXPECT_EQ(read.directory.FileName[30001], s.entries[30001].name);
    ExpectAsTheReference(bytes, read);

    const size_t namesEnd = size_t(DataOffset(s, 1));
    for (size_t length : {size_t(96 + 20 * 52428), size_t(96 + 20 * 52429), namesEnd - 1, namesEnd,
                          size_t(96 + 20 * 60000 + (1 << 20)) - 1}) {
        SCOPED_TRACE(length);
        const std::string cut = bytes.substr(0, length);
        ExpectAsTheReference(cut, Read(cut));
    }
}

TEST(DirectoryReaderTest, TheCallerIsAskedAfterEachPieceAndCanStopTheRead) {
    PodRecipe s;
    for (int i = 0; i < 150000; ++i) s.entries.push_back({"N" + std::to_string(i), ""});
    const std::string bytes = BuildPod(s);  // 3 MiB of records, 1 MiB of names

    int asked = 0;
    ReadHooks hooks;
    hooks.stop = [&asked] {
        ++asked;
        return false;
    };
    EXPECT_EQ(Read(bytes, hooks).result, DirectoryResult::Loaded);
    EXPECT_GE(asked, 4);

    for (int stopAt : {1, 3, 4}) {
        SCOPED_TRACE(stopAt);
        asked = 0;
        hooks.stop = [&asked, stopAt] { return ++asked == stopAt; };
        const DirectoryRead read = Read(bytes, hooks);
        EXPECT_EQ(read.result, DirectoryResult::Stopped);
        EXPECT_EQ(read.fault, DirectoryFault::None);
        EXPECT_EQ(asked, stopAt) << "nothing more is read once stopped";
        EXPECT_TRUE(read.directory.FileName.empty() && read.directory.FileSize.empty() &&
                    read.directory.FileOffset.empty());
        EXPECT_EQ(read.directory.TotalFiles, 150000);
    }
}

// The caller's limit is asked for only once the count is one the file can hold, and never for
// a file that is not a POD2 archive.
TEST(DirectoryReaderTest, TheLimitIsAskedForOnlyForACountTheFileCanHold) {
    const std::string good = BuildPod(Two());
    const struct {
        const char* what;
        std::string bytes;
        bool asked;
    } cases[] = {
        {"good", good, true},
        {"another tag", "POD3" + good.substr(4), false},
        {"negative count", WithCount(good, -1), false},
        {"count the file cannot hold", WithCount(good, 1000), false},
    };
    for (const auto& c : cases) {
        bool asked = false;
        ReadHooks hooks;
        hooks.maxEntries = [&asked] {
            asked = true;
            return INT32_MAX;
        };
        Read(c.bytes, hooks);
        EXPECT_EQ(asked, c.asked) << c.what;
    }
}

TEST(DirectoryReaderTest, AFileIsReadWithItsStampAndAMissingOneCannotBeOpened) {
    TempFolder folder;
    const std::string path = folder.Child("TWO.POD").string();
    ASSERT_TRUE(SaveFile(path, BuildPod(Two())));
    const DirectoryRead read = ReadDirectory(path);
    EXPECT_EQ(read.result, DirectoryResult::Loaded);
    EXPECT_EQ(read.stamp.size, int64_t(BuildPod(Two()).size()));

    const DirectoryRead missing = ReadDirectory(folder.Child("NONE.POD").string());
    EXPECT_EQ(missing.result, DirectoryResult::Damaged);
    EXPECT_EQ(missing.fault, DirectoryFault::CannotOpen);
}

}  // namespace
