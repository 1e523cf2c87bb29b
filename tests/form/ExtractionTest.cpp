// Extract Selected and Extract All: output files, folders, status texts and failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "tests/form/ArchiveFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/PodFileWriter.h"

namespace fs = std::filesystem;

namespace {

// Tests refer to these entries by 1-based number in this order, so 2 is the 3-byte RAM.BIN, 3 is
// GT.BIN three folders deep, and 4 is the empty file. Adding or moving an entry breaks those
// numbers, the expected folder trees and the test that takes 7 as the first number past the end.
PodRecipe Garage() {
    PodRecipe s;
    s.entries = {{"TRUCK\\BIGFOOT.BIN", Pattern(5000, 1)},
                 {"TRUCK\\RAM.BIN", Pattern(3, 2)},
                 {"CAR\\SPORT\\FAST\\GT.BIN", Pattern(700, 3)},
                 {"EMPTY.BIN", ""},
                 {"ROOT.TXT", "root bytes"},
                 // more than one copy buffer, so a large entry is copied in pieces
                 {"BIG\\HUGE.BIN", Pattern((size_t(3) << 20) + 17, 4)}};
    return s;
}

class ExtractionTest : public ::testing::Test, public ArchiveFixture {
protected:
    // Both histories are cleared after the load, so a test sees just what its own commands report.
    // A failed ASSERT_TRUE leaves this function but not the calling test, which then runs on with
    // the load's entries still in the histories.
    void Load(const PodRecipe& recipe, const std::string& name = "GARAGE.POD") {
        PutPod(name, recipe);
        archive.LoadPod(name);
        ASSERT_TRUE(archive.DirectoryDescribesPodPath());
        form.shell.statusHistory.clear();
        form.shell.busyHistory.clear();
    }
    // The entry number counts from 1, as in ExtractFile, and is turned into an index here. Get
    // reports through ok whether the file could be read, which tells a missing file from an empty
    // one such as EMPTY.BIN.
    void ExpectEntry(const PodRecipe& recipe, int entry) {
        bool ok = false;
        const PodEntry& e = recipe.entries[size_t(entry - 1)];
        const std::string got = Get(e.name, &ok);
        EXPECT_TRUE(ok) << e.name;
        EXPECT_EQ(got.size(), e.data.size()) << e.name;
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings on a mismatch,
        // and HUGE.BIN holds 3145745 bytes.
        EXPECT_TRUE(got == e.data) << e.name << ": the bytes differ";
    }
};

TEST_F(ExtractionTest, ExtractAllWritesEveryEntryByteForByteWithItsFolders) {
    PodRecipe recipe = Garage();
    Load(recipe);
    archive.ExtractAll();

    for (int i = 1; i <= int(recipe.entries.size()); ++i) ExpectEntry(recipe, i);
    EXPECT_EQ(
        Tree(folder.Path()),
        (std::set<std::string>{"GARAGE.POD", "TRUCK/", "TRUCK/BIGFOOT.BIN", "TRUCK/RAM.BIN", "CAR/",
                               "CAR/SPORT/", "CAR/SPORT/FAST/", "CAR/SPORT/FAST/GT.BIN",
                               "EMPTY.BIN", "ROOT.TXT", "BIG/", "BIG/HUGE.BIN"}));
    // The first entry's name shows at once, later ones as the workers reach them, "Ready" last.
    const std::vector<std::string>& history = form.shell.statusHistory;
    // An ASSERT, since front() and back() below need a history that is not empty.
    ASSERT_GE(history.size(), 2u);
    EXPECT_EQ(history.front(), "Extracting - " + recipe.entries[0].name);
    EXPECT_EQ(history.back(), "Ready");
    std::set<std::string> names;
    for (const PodEntry& e : recipe.entries) names.insert("Extracting - " + e.name);
    // The bound leaves out the last text, "Ready". Each earlier text must name some entry of the
    // recipe, but neither the order nor the number of texts is fixed, because workers report them
    // as they get there.
    for (size_t i = 0; i + 1 < history.size(); ++i)
        EXPECT_EQ(names.count(history[i]), 1u) << history[i];
    EXPECT_EQ(form.shell.busyHistory, (std::vector<bool>{true, false}));
}

TEST_F(ExtractionTest, NamesWithoutABackslashMakeNoFolders) {
    PodRecipe recipe;
    recipe.entries = {{"A.TXT", "a"}, {"B.BIN", Pattern(40, 9)}};
    Load(recipe);
    archive.ExtractAll();
    EXPECT_EQ(Tree(folder.Path()), (std::set<std::string>{"GARAGE.POD", "A.TXT", "B.BIN"}));
    ExpectEntry(recipe, 2);
}

// The list counts rows from 0 and the archive counts entries from 1, so row 2 becomes entry 3.
// Extracting one entry still makes the folders of the whole directory, which is why TRUCK/ and
// BIG/ are expected although no file is written into them.
TEST_F(ExtractionTest, ExtractSelectedOfRowThreeWritesEntryThreeAndMakesAllFolders) {
    PodRecipe recipe = Garage();
    Load(recipe);
    form.lstName.SetListIndex(2);
    archive.ExtractFile(form.lstName.ListIndex() + 1);

    ExpectEntry(recipe, 3);
    EXPECT_EQ(Tree(folder.Path()),
              (std::set<std::string>{"GARAGE.POD", "TRUCK/", "CAR/", "CAR/SPORT/",
                                     "CAR/SPORT/FAST/", "CAR/SPORT/FAST/GT.BIN", "BIG/"}));
    EXPECT_EQ(form.shell.statusHistory,
              (std::vector<std::string>{"Extracting - CAR\\SPORT\\FAST\\GT.BIN", "Ready"}));
    EXPECT_EQ(form.shell.busyHistory, (std::vector<bool>{true, false}));
}

TEST_F(ExtractionTest, ALongerFileAtTheOutputPathIsReplacedWholeAndTwiceGivesTheSameFile) {
    PodRecipe recipe = Garage();
    Load(recipe);
    Put("TRUCK\\RAM.BIN", std::string(10000, 'x'));  // the folder comes from the first run
    archive.ExtractAll();
    // The old file has 10000 bytes and the entry has 3. Writing over it without replacing it whole
    // would leave 9997 old bytes behind, which the size check in ExpectEntry would show.
    Put("TRUCK\\RAM.BIN", std::string(10000, 'x'));
    Put("EMPTY.BIN", "not empty");

    archive.ExtractFile(2);
    ExpectEntry(recipe, 2);
    archive.ExtractFile(2);
    ExpectEntry(recipe, 2);
    // Entry 4 holds no bytes, so a copy loop that runs zero times must still replace "not empty"
    // with an empty file.
    archive.ExtractFile(4);
    ExpectEntry(recipe, 4);
    EXPECT_EQ(form.shell.status, "Ready");
    // Listing the folder as well shows that replacing a file twice leaves no temporary file beside
    // it.
    EXPECT_EQ(Tree(folder.Child("TRUCK")), (std::set<std::string>{"BIGFOOT.BIN", "RAM.BIN"}));
}

// With no entries there is no "Extracting" text at all, yet the command still turns busy on and
// off and ends with "Ready".
TEST_F(ExtractionTest, ZeroEntriesMakeNothingAndEndReady) {
    Load(PodRecipe{});
    archive.ExtractAll();
    EXPECT_EQ(Tree(folder.Path()), (std::set<std::string>{"GARAGE.POD"}));
    EXPECT_EQ(form.shell.statusHistory, (std::vector<std::string>{"Ready"}));
    EXPECT_EQ(form.shell.busyHistory, (std::vector<bool>{true, false}));
}

TEST_F(ExtractionTest, EntryNumbersBeyond32767Work) {
    PodRecipe recipe;
    // Each entry's data is its own number, so reading the wrong record shows in the contents. Cut
    // to a signed 16-bit number, 40000 would turn into -25536.
    for (int i = 1; i <= 40000; ++i)
        recipe.entries.push_back({"E" + std::to_string(i), std::to_string(i)});
    Load(recipe);
    archive.ExtractFile(40000);
    EXPECT_EQ(Get("E40000"), "40000");
    EXPECT_EQ(form.shell.statusHistory, (std::vector<std::string>{"Extracting - E40000", "Ready"}));
}

TEST_F(ExtractionTest, AnEntryNumberOutsideTheDirectoryWritesNothing) {
    PodRecipe recipe = Garage();
    Load(recipe);
    // The folders are made first because extracting a single entry makes them too. With them
    // already in the tree, any difference found at the end would be something the refused calls
    // left behind.
    archive.MakeFolders();
    const std::set<std::string> before = Tree(folder.Path());
    // Garage has six entries, so 7 is the first number past the end and 0 the first below the
    // start. The history must hold the final text alone, since there is no entry whose name could
    // follow "Extracting".
    for (int32_t entry : {0, -1, 7, 70000}) {
        form.shell.statusHistory.clear();
        archive.ExtractFile(entry);
        EXPECT_EQ(form.shell.statusHistory,
                  (std::vector<std::string>{"Ready - 1 of 1 files could not be extracted."}))
            << entry;
    }
    EXPECT_EQ(Tree(folder.Path()), before);
}

// The benchmark's archives are written to disk piece by piece; they extract like built ones.
TEST_F(ExtractionTest, AnArchiveWrittenPieceByPieceExtractsTheSameBytes) {
    PodRecipe recipe;
    recipe.entries = {{"S\\ONE.BIN", Pattern((size_t(5) << 19) + 3, 11)},
                      {"S\\TWO.BIN", ""},
                      {"THREE.BIN", Pattern(999, 12)}};
    std::vector<PodFileEntry> layout;
    // The layout carries just names and sizes. The bytes are asked for later through the callback,
    // which gets a 0-based entry index, a position within that entry and the size of the piece
    // wanted.
    for (const PodEntry& e : recipe.entries) layout.push_back({e.name, int64_t(e.data.size())});
    ASSERT_TRUE(WritePodFile(folder.Child("STREAM.POD").string(), layout,
                             [&](size_t entry, int64_t at, char* out, size_t size) {
                                 // The third argument is where copying starts in the entry.
                                 // Without it each later piece of the 2621443-byte ONE.BIN would
                                 // repeat the entry's beginning.
                                 recipe.entries[entry].data.copy(out, size, size_t(at));
                             }));
    archive.LoadPod("STREAM.POD");
    ASSERT_EQ(archive.Data().TotalFiles, 3);
    archive.ExtractAll();
    for (int i = 1; i <= 3; ++i) ExpectEntry(recipe, i);
    EXPECT_EQ(form.shell.status, "Ready");
}

// Records whose size or offset is negative or whose range leaves the archive: the entry is
// not written, the file already at its path is kept, and the other entries are extracted.
TEST_F(ExtractionTest, RangesBeyondTheEndAndNegativeValuesAreNotWritten) {
    PodRecipe recipe;
    recipe.entries = {
        {"FIRST.BIN", Pattern(100, 5)}, {"BAD.BIN", Pattern(50, 6)}, {"LAST.BIN", Pattern(30, 7)}};
    const std::string good = BuildPod(recipe);
    const int32_t fileSize = int32_t(good.size());
    const int32_t badOffset = int32_t(DataOffset(recipe, 2));
    struct Case {
        const char* what;
        int32_t size, offset;
    };
    // Each case defeats a different shortcut. Size 60 at offset -10 ends at 50, inside the file,
    // so checking the end alone would accept it. INT32_MAX twice adds up to 4294967294, which is
    // -2 in 32 bits, so the sum needs a wider type. An empty range at fileSize + 1 copies nothing
    // but still starts outside the archive.
    const Case cases[] = {
        {"negative size", -1, badOffset},
        {"most negative size", INT32_MIN, badOffset},
        {"negative offset", 50, -10},
        {"negative offset, size reaching into the file", 60, -10},
        {"one byte past the end", fileSize - badOffset + 1, badOffset},
        {"starts at the end", 1, fileSize},
        {"starts beyond the end", 50, fileSize + 1000},
        {"empty beyond the end", 0, fileSize + 1},
        {"sum beyond 32 bits", INT32_MAX, INT32_MAX},
    };
    for (const Case& c : cases) {
        // Every case patches a fresh copy of the good archive, so one case's values cannot leak
        // into the next.
        std::string bytes = good;
        PatchInt32(bytes, SizeFieldPos(2), c.size);
        PatchInt32(bytes, OffsetFieldPos(2), c.offset);
        Put("BAD.POD", bytes);
        Put("BAD.BIN", "old contents");
        archive.LoadPod("BAD.POD");
        ASSERT_TRUE(archive.DirectoryDescribesPodPath()) << c.what;

        archive.ExtractAll();
        EXPECT_EQ(Get("BAD.BIN"), "old contents") << c.what;
        ExpectEntry(recipe, 1);
        ExpectEntry(recipe, 3);  // ends exactly at the end of the archive
        EXPECT_EQ(form.shell.status, "Ready - 1 of 3 files could not be extracted.") << c.what;

        // The same record is tried through the single-entry command, which must refuse it by
        // itself and counts it as 1 of 1.
        archive.ExtractFile(2);
        EXPECT_EQ(Get("BAD.BIN"), "old contents") << c.what;
        EXPECT_EQ(form.shell.status, "Ready - 1 of 1 files could not be extracted.") << c.what;
        // The exact listing also rules out a temporary file left by either command in this or an
        // earlier case.
        EXPECT_EQ(Tree(folder.Path()),
                  (std::set<std::string>{"BAD.POD", "BAD.BIN", "FIRST.BIN", "LAST.BIN"}))
            << c.what;
    }
}

// The last entry starts where the archive ends, with size 0, and that range is valid. One byte
// further on it is refused, as the "empty beyond the end" case above shows, so the limit on the
// offset is inclusive.
TEST_F(ExtractionTest, AnEmptyEntryAtTheVeryEndIsAnEmptyFile) {
    PodRecipe recipe;
    recipe.entries = {{"DATA.BIN", Pattern(10, 8)}, {"NOTHING.BIN", ""}};
    Load(recipe);
    Put("NOTHING.BIN", "old");
    archive.ExtractAll();
    ExpectEntry(recipe, 2);
    EXPECT_EQ(form.shell.status, "Ready");
}

// A rejected file after a good archive: PodPath names the rejected file while the directory
// still describe the earlier one. Nothing may be written from that mix.
TEST_F(ExtractionTest, AfterARejectedFileNothingIsWritten) {
    PodRecipe recipe = Garage();
    Load(recipe);
    PodRecipe other = recipe;
    other.tag = "POD3";  // same layout, so the old records would find bytes in it
    PutPod("OTHER.POD", other);
    archive.LoadPod("OTHER.POD");
    ASSERT_FALSE(archive.DirectoryDescribesPodPath());
    form.shell.statusHistory.clear();
    form.shell.busyHistory.clear();

    // The two commands report the mismatch differently. Extract All acts as if there were no
    // entries and ends with a plain "Ready", while extracting entry 1 counts one failure.
    archive.ExtractAll();
    EXPECT_EQ(form.shell.statusHistory, (std::vector<std::string>{"Ready"}));
    archive.ExtractFile(1);
    EXPECT_EQ(form.shell.status, "Ready - 1 of 1 files could not be extracted.");
    EXPECT_EQ(Tree(folder.Path()), (std::set<std::string>{"GARAGE.POD", "OTHER.POD"}));
    // Two commands ran since the history was cleared, and each must turn busy off again even
    // though it wrote nothing.
    EXPECT_EQ(form.shell.busyHistory, (std::vector<bool>{true, false, true, false}));

    archive.LoadPod("GARAGE.POD");  // a good load makes the commands work again
    archive.ExtractFile(1);
    ExpectEntry(recipe, 1);
}

TEST_F(ExtractionTest, AnOutputThatCannotReplaceWhatIsThereLeavesItAndNoDebris) {
    PodRecipe recipe;
    recipe.entries = {
        {"A.BIN", Pattern(20, 1)}, {"TAKEN", Pattern(20, 2)}, {"C.BIN", Pattern(20, 3)}};
    Load(recipe);
    fs::create_directory(folder.Child("TAKEN"));  // a non-empty folder where a file should go
    Put("TAKEN\\KEEP.TXT", "keep");

    archive.ExtractAll();
    EXPECT_EQ(Get("TAKEN\\KEEP.TXT"), "keep");
    // The failing entry stands between these two, so both being whole shows that one failure does
    // not stop the rest.
    ExpectEntry(recipe, 1);
    ExpectEntry(recipe, 3);
    EXPECT_EQ(form.shell.status, "Ready - 1 of 3 files could not be extracted.");
    EXPECT_EQ(Tree(folder.Path()),
              (std::set<std::string>{"GARAGE.POD", "A.BIN", "C.BIN", "TAKEN/", "TAKEN/KEEP.TXT"}));
}

TEST_F(ExtractionTest, AWriteFailingPartWayLeavesTheOldFileIntact) {
    PodRecipe recipe;
    recipe.entries = {{"SMALL.BIN", Pattern(100, 1)}, {"LARGE.BIN", Pattern(200000, 2)}};
    // The archive is written and loaded before the limit starts, because with more than 200000
    // bytes of data it could not be written under a limit of 50000.
    Load(recipe);
    Put("LARGE.BIN", "the old large file");
    {
        // SMALL.BIN with 100 bytes stays below the limit and LARGE.BIN with 200000 runs into it
        // part way. The limit object lives in this inner block, so it is gone before the results
        // are checked.
        FileSizeLimit limit(50000);
        if (!limit.Active()) GTEST_SKIP() << "writes cannot be limited in this run";
        archive.ExtractAll();
    }
    EXPECT_EQ(Get("LARGE.BIN"), "the old large file");
    ExpectEntry(recipe, 1);
    EXPECT_EQ(form.shell.status, "Ready - 1 of 2 files could not be extracted.");
    EXPECT_EQ(Tree(folder.Path()), (std::set<std::string>{"GARAGE.POD", "SMALL.BIN", "LARGE.BIN"}));
}

// A new file written in one write, cut short by a full disk, goes again: no part is left.
TEST_F(ExtractionTest, ANewFileOfOneWriteFailingHalfWayLeavesNoFile) {
    PodRecipe recipe;
    recipe.entries = {{"SMALL.BIN", Pattern(100, 1)}, {"PART.BIN", Pattern(800000, 2)}};
    Load(recipe);
    {
        // 524288 of the 800000 bytes fit, so the write stops after real data has reached the disk.
        // PART.BIN did not exist before, so the listing below must not contain it at all.
        FileSizeLimit limit(524288);
        if (!limit.Active()) GTEST_SKIP() << "writes cannot be limited in this run";
        archive.ExtractAll();
    }
    ExpectEntry(recipe, 1);
    EXPECT_EQ(form.shell.status, "Ready - 1 of 2 files could not be extracted.");
    EXPECT_EQ(Tree(folder.Path()), (std::set<std::string>{"GARAGE.POD", "SMALL.BIN"}));
}

}  // namespace
