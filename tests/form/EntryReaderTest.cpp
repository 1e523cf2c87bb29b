// Reading one entry's bytes for the viewer: the same ranges and archive checks as extraction,
// with a cut entry giving what is there instead of nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "form/EntryReader.h"
#include "tests/form/ArchiveFixture.h"

namespace fs = std::filesystem;

namespace {

// Writes an archive into the fixture's folder, loads it, asks PlaceOfEntry where an entry lies and
// reads it through an EntryReader built from that place. The load must come first, since the
// reader holds the file to what was loaded and refuses one replaced since. Entries are numbered
// from 1. The tests share this archive of three entries; the last, 40 bytes long, ends the file,
// which the range cases count on.
PodRecipe ThreeEntries() {
    PodRecipe s;
    s.entries = {{"A.BIN", Pattern(300, 1)}, {"DIR\\B.TXT", "hello"}, {"C.BIN", Pattern(40, 3)}};
    return s;
}

// Asks for Size() bytes, the readable part, so a cut entry gives what is there. A failed read
// returns a marker text that matches no expected data. Where Size() is 0, the read of no bytes
// must still succeed.
std::string ReadAll(EntryReader& reader) {
    std::string bytes(size_t(reader.Size()), '\0');
    if (!reader.ReadAt(0, bytes.data(), bytes.size())) return "<read failed>";
    return bytes;
}

struct EntryReaderTest : ::testing::Test {
    ArchiveFixture f;
    std::string pod = BuildPod(ThreeEntries());

    // Each call overwrites TEST.POD and loads it again. The check is an EXPECT because ASSERT
    // cannot be used in a function that returns a value; value_or then lets a missing place go on
    // as an empty one instead of being dereferenced.
    EntryReader Load(const std::string& bytes, int32_t entry) {
        f.Put("TEST.POD", bytes);
        f.archive.LoadPod("TEST.POD");
        const std::optional<EntryPlace> place = PlaceOfEntry(f.archive, entry);
        EXPECT_TRUE(place.has_value());
        return EntryReader(place.value_or(EntryPlace{}));
    }
};

TEST_F(EntryReaderTest, EveryEntryReadsAsItsBytesAnywhereInIt) {
    const PodRecipe s = ThreeEntries();
    for (int32_t entry = 1; entry <= 3; ++entry) {
        EntryReader reader = Load(pod, entry);
        const std::string& data = s.entries[size_t(entry - 1)].data;
        EXPECT_EQ(reader.Access(), EntryAccess::Whole);
        EXPECT_EQ(reader.Size(), int64_t(data.size()));
        EXPECT_EQ(ReadAll(reader), data) << entry;
        char two[2];
        ASSERT_TRUE(reader.ReadAt(reader.Size() - 2, two, 2));
        EXPECT_EQ(std::string(two, 2), data.substr(data.size() - 2));
        // One byte is left but two are asked for: the read is refused whole, not shortened.
        EXPECT_FALSE(reader.ReadAt(reader.Size() - 1, two, 2)) << "past the entry's end";
        EXPECT_FALSE(reader.ReadAt(-1, two, 1));
    }
}

TEST_F(EntryReaderTest, ARangeBeyondTheArchivesEndGivesWhatIsThereAndSaysItIsCut) {
    // The third entry's data starts here, so last + 40 is the end of the file. A size of 50 from
    // here is Cut with 40 readable, while an empty entry at the end is Whole, as nothing of it is
    // missing.
    const int64_t last = DataOffset(ThreeEntries(), 3);
    const struct {
        const char* what;
        int32_t size, offset;
        EntryAccess access;
        int64_t readable;
    } cases[] = {
        {"reaches 10 bytes past the end", 50, int32_t(last), EntryAccess::Cut, 40},
        {"starts at the end", 8, int32_t(last + 40), EntryAccess::Cut, 0},
        {"starts past the end", 8, int32_t(last + 1000), EntryAccess::Cut, 0},
        {"empty, at the end", 0, int32_t(last + 40), EntryAccess::Whole, 0},
        {"negative size", -1, int32_t(last), EntryAccess::BadRange, 0},
        {"negative offset", 4, -4, EntryAccess::BadRange, 0},
    };
    for (const auto& c : cases) {
        std::string bytes = pod;
        PatchInt32(bytes, SizeFieldPos(3), c.size);
        PatchInt32(bytes, OffsetFieldPos(3), c.offset);
        EntryReader reader = Load(bytes, 3);
        EXPECT_EQ(reader.Access(), c.access) << c.what;
        EXPECT_EQ(reader.Size(), c.readable) << c.what;
        // EntrySize stays what the directory claims, even -1, while Size is what can be read.
        EXPECT_EQ(reader.EntrySize(), c.size) << c.what;
        EXPECT_EQ(ReadAll(reader), ThreeEntries().entries[2].data.substr(0, size_t(c.readable)))
            << c.what;
    }
}

TEST_F(EntryReaderTest, AnArchiveChangedSinceItsLoadIsNotReadBeforeOrWhileItsBytesAreShown) {
    PodRecipe other = ThreeEntries();
    other.entries[0].data = Pattern(300, 9);  // the same layout, other bytes
    const std::string replacement = BuildPod(other);
    const fs::path archive = f.folder.Child("TEST.POD");
    // Swaps in a file with the same length and the same modification time, so neither gives the
    // change away. The time is copied before the rename, while the old file is still there to ask.
    auto replace = [&] {
        const fs::path next = archive.string() + ".NEW";
        SaveFile(next.string(), replacement);
        fs::last_write_time(next, fs::last_write_time(archive));
        fs::rename(next, archive);
    };

    // Changed before the entry is opened.
    f.Put("TEST.POD", pod);
    f.archive.LoadPod("TEST.POD");
    replace();
    // The place comes from the loaded directory, so it exists although the file has been replaced;
    // the reader finds the change when it is built.
    EntryReader before(*PlaceOfEntry(f.archive, 1));
    EXPECT_EQ(before.Access(), EntryAccess::ArchiveChanged);
    EXPECT_EQ(before.Size(), 0);

    // Changed while it is open: the next read fails and says why.
    f.Put("TEST.POD", pod);
    f.archive.LoadPod("TEST.POD");
    EntryReader during(*PlaceOfEntry(f.archive, 1));
    char byte;
    // Shows that the reader worked before the swap, so the failure below comes from the change
    // alone.
    ASSERT_TRUE(during.ReadAt(0, &byte, 1));
    replace();
    EXPECT_FALSE(during.ReadAt(0, &byte, 1));
    EXPECT_EQ(during.Access(), EntryAccess::ArchiveChanged);

    // Gone.
    f.archive.LoadPod("TEST.POD");
    // The load just above took the replaced file as the current one, so this reader meets only the
    // removal and reports ArchiveUnreadable, not ArchiveChanged.
    EntryReader gone(*PlaceOfEntry(f.archive, 1));
    fs::remove(archive);
    EXPECT_FALSE(gone.ReadAt(0, &byte, 1));
    EXPECT_EQ(gone.Access(), EntryAccess::ArchiveUnreadable);
}

TEST_F(EntryReaderTest, NoPlaceForAMissingEntryOrAfterARejectedFile) {
    f.Put("TEST.POD", pod);
    f.archive.LoadPod("TEST.POD");
    EXPECT_FALSE(PlaceOfEntry(f.archive, 0));
    EXPECT_FALSE(PlaceOfEntry(f.archive, 4));
    // Stops the test if there is no place, since the lines below dereference it.
    ASSERT_TRUE(PlaceOfEntry(f.archive, 3));
    EXPECT_EQ(PlaceOfEntry(f.archive, 3)->offset, DataOffset(ThreeEntries(), 3));
    EXPECT_EQ(PlaceOfEntry(f.archive, 2)->name, "DIR\\B.TXT");
    EXPECT_EQ(PlaceOfEntry(f.archive, 2)->entry, 2);

    f.Put("NOT.POD", "POD3 and more");
    f.archive.LoadPod("NOT.POD");  // the directory still holds TEST.POD's entries
    // Entry 1 is still within the old directory's range, so a check of the number alone would
    // wrongly give a place.
    EXPECT_FALSE(PlaceOfEntry(f.archive, 1));
}

TEST(AccessNoticeTest, SaysWhyAnEntryIsNotShownWhole) {
    // The numbers are the readable bytes, then the entry's size. A whole entry gets an empty
    // notice, and only the Cut text quotes them.
    EXPECT_EQ(AccessNotice(EntryAccess::Whole, 10, 10), "");
    EXPECT_EQ(AccessNotice(EntryAccess::Cut, 40, 50),
              "The entry is cut: the archive ends after 40 bytes of its 50.");
    EXPECT_EQ(AccessNotice(EntryAccess::ArchiveChanged, 0, 50),
              "The archive changed since it was loaded. Load it again first.");
    EXPECT_EQ(AccessNotice(EntryAccess::ArchiveUnreadable, 0, 50), "The archive cannot be opened.");
    EXPECT_EQ(AccessNotice(EntryAccess::BadRange, 0, -5),
              "The entry's size or offset is negative: there is nothing to show.");
}

}  // namespace
