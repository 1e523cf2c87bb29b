// Loading an archive's directory into PodData and the entry lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <set>

#include "archive/Pod2Format.h"
#include "tests/form/ArchiveFixture.h"
#include "tests/support/ArchiveRecipes.h"
#include "tests/support/Unpacked.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

// Gives the names as the recipe holds them, uncut. They equal the list rows just for recipes whose
// names have at most 32 bytes.
std::vector<std::string> Names(const PodRecipe& s) {
    std::vector<std::string> v;
    for (const PodEntry& e : s.entries) v.push_back(e.name);
    return v;
}

// GoogleTest builds a new fixture for each test, so tests share no folder, form or archive. Tests
// that need a fresh state for each case of a loop make their own ArchiveFixture inside it.
class LoadPodTest : public ::testing::Test, public ArchiveFixture {};

TEST_F(LoadPodTest, ShowsTheDirectoryOfAGoodArchive) {
    PodRecipe recipe = ThreeCars();
    PutPod("CARS.POD", recipe);
    archive.LoadPod("CARS.POD");

    const PodData& pod = archive.Data();
    // The path is joined with a backslash on every platform, so the expected text is built by hand
    // and not with std::filesystem.
    EXPECT_EQ(pod.PodPath, folder.Path() + "\\CARS.POD");
    EXPECT_EQ(pod.PodFormat, "POD2");
    // PodData keeps the whole 80-byte field, 11 bytes of text and 69 zeros, while the label
    // further down ends at the first zero.
    EXPECT_EQ(pod.VolumeName, std::string("CARS VOLUME") + std::string(69, '\0'));
    EXPECT_EQ(pod.TotalFiles, 3);
    EXPECT_EQ(Unpacked(pod.FileName), Names(recipe));
    EXPECT_EQ(pod.FileSize, (std::vector<int32_t>{13, 3, 0}));
    // FileOffset counts from 0 and DataOffset counts entries from 1.
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(pod.FileOffset[size_t(i - 1)], DataOffset(recipe, i));
    EXPECT_TRUE(archive.DirectoryDescribesPodPath());

    EXPECT_EQ(form.lblFormat.caption, "Format: POD2");
    EXPECT_EQ(form.lblVolumeName.caption, "Volume Name: CARS VOLUME");
    EXPECT_EQ(form.lblTotalFile.caption, "Total Files: 3");
    EXPECT_EQ(form.lstName.Rows(), Names(recipe));
    EXPECT_EQ(form.lstSize.Rows(), (std::vector<std::string>{"13", "3", "0"}));
    EXPECT_EQ(form.lstOffset.Rows()[2], std::to_string(DataOffset(recipe, 3)));
    EXPECT_EQ(form.txtResFile.text, "CARS.lst");
}

TEST_F(LoadPodTest, ReportsProgressAndLeavesTheCommandsReady) {
    PutPod("CARS.POD", ThreeCars());
    // Switched on by hand first, so the check below proves that the load disables it. After a load
    // no row is selected, and there is nothing for Extract Selected to work on.
    form.cmdExtractSel.enabled = true;
    archive.LoadPod("CARS.POD");

    EXPECT_EQ(form.shell.statusHistory, (std::vector<std::string>{"Loading - CARS.POD", "Ready"}));
    EXPECT_EQ(form.shell.busyHistory, (std::vector<bool>{true, false}));
    EXPECT_TRUE(form.shell.errors.empty());
    EXPECT_FALSE(form.cmdExtractSel.enabled);
    EXPECT_TRUE(form.cmdExtractAll.enabled);
    EXPECT_TRUE(form.cmdFind.enabled);
    EXPECT_TRUE(form.txtFind.enabled);
    EXPECT_TRUE(form.cmdMakeResFile.enabled);
    EXPECT_TRUE(form.txtResFile.enabled);
}

// The dot stays and just the extension's three letters go: "A.B.POD" becomes "A.B." and then
// "A.B.lst". The case of the remaining letters is kept.
TEST_F(LoadPodTest, ResponseFileNameDropsTheLastThreeCharacters) {
    struct Case {
        std::string archive, expected;
    };
    const Case cases[] = {{"CARS.POD", "CARS.lst"},
                          {"cars.pod", "cars.lst"},
                          {"A.B.POD", "A.B.lst"},
                          {"X.POD", "X.lst"}};
    for (const Case& c : cases) {
        PutPod(c.archive, ThreeCars());
        archive.LoadPod(c.archive);
        EXPECT_EQ(form.txtResFile.text, c.expected) << c.archive;
    }
}

TEST_F(LoadPodTest, NamesAreCutTo32Characters) {
    const std::string n32 = "FOLDER\\" + std::string(21, 'A') + ".BIN";  // 32 bytes
    const std::string n40 = "FOLDER\\" + std::string(29, 'B') + ".BIN";  // 40 bytes
    const std::string n33 = n32 + "X";
    ASSERT_EQ(n32.size(), 32u);
    ASSERT_EQ(n40.size(), 40u);
    PodRecipe recipe;
    // Cut to 32 bytes, n33 becomes equal to n32, and both must keep their own row. The empty name
    // keeps a row too, and LAST shows that the cut parts of earlier names do not shift the names
    // after them.
    recipe.entries = {{n40, "1"}, {n32, "2"}, {n33, "3"}, {"", "4"}, {"LAST", "5"}};
    PutPod("CUT.POD", recipe);
    archive.LoadPod("CUT.POD");

    const std::vector<std::string> expected = {n40.substr(0, 32), n32, n32, "", "LAST"};
    EXPECT_EQ(Unpacked(archive.Data().FileName), expected);
    EXPECT_EQ(form.lstName.Rows(), expected);
    // Five sizes in step with five names show that neither the duplicate nor the empty name was
    // dropped.
    EXPECT_EQ(archive.Data().FileSize, (std::vector<int32_t>{1, 1, 1, 1, 1}));
}

TEST_F(LoadPodTest, NamesComeFromTheNameTableInOrderWhateverTheRecordsHold) {
    PodRecipe recipe;
    recipe.entries = {{"FIRST", "a"}, {"SECOND", "b"}, {"THIRD", "c"}};
    std::string bytes = BuildPod(recipe);
    // The records' first fields claim other names' positions; they must not matter.
    const int64_t names = pod2::NameTableOffset(3);
    // FIRST and its closing zero take 6 bytes, so this value points at SECOND. A loader that
    // followed the field would show SECOND in the first row.
    PatchInt32(bytes, RecordPos(1), int32_t(names + 6));
    PatchInt32(bytes, RecordPos(2), 0);
    PatchInt32(bytes, RecordPos(3), -1);
    Put("ORDER.POD", bytes);
    archive.LoadPod("ORDER.POD");
    EXPECT_EQ(form.lstName.Rows(), (std::vector<std::string>{"FIRST", "SECOND", "THIRD"}));
}

// A directory without entries is a valid archive: it loads with no error box and ends "Ready",
// unlike a damaged one, which also shows zero files.
TEST_F(LoadPodTest, ZeroEntriesGiveEmptyLists) {
    PutPod("EMPTY.POD", PodRecipe{});
    archive.LoadPod("EMPTY.POD");
    EXPECT_EQ(form.lblTotalFile.caption, "Total Files: 0");
    EXPECT_EQ(form.lstName.ListCount(), 0);
    EXPECT_EQ(form.lstSize.ListCount(), 0);
    EXPECT_EQ(form.lstOffset.ListCount(), 0);
    EXPECT_EQ(form.shell.status, "Ready");
    EXPECT_TRUE(form.shell.errors.empty());
}

TEST_F(LoadPodTest, ASecondLoadReplacesTheRows) {
    PutPod("CARS.POD", ThreeCars());
    PodRecipe other;
    other.volume = "OTHER";
    other.entries = {{"ONLY.TXT", "x"}};
    PutPod("OTHER.POD", other);
    archive.LoadPod("CARS.POD");
    // Row 1 exists in the first archive but not in the second, which has one row. The load must
    // reset the selection to -1, or it would point past the end of the list.
    form.lstName.SetListIndex(1);
    archive.LoadPod("OTHER.POD");
    EXPECT_EQ(form.lstName.Rows(), (std::vector<std::string>{"ONLY.TXT"}));
    EXPECT_EQ(form.lstSize.Rows(), (std::vector<std::string>{"1"}));
    EXPECT_EQ(form.lstOffset.ListCount(), 1);
    EXPECT_EQ(form.lstName.ListIndex(), -1);
    EXPECT_EQ(archive.Data().TotalFiles, 1);
    EXPECT_EQ(form.lblVolumeName.caption, "Volume Name: OTHER");
}

TEST_F(LoadPodTest, ZeroBytesInTagAndVolumeEndTheLabelsButStayInPodData) {
    std::string bytes = BuildPod(ThreeCars());
    // The volume name starts at byte 8 and "CARS" takes four bytes, so this overwrites the space
    // between the two words.
    bytes[8 + 4] = '\0';  // "CARS" then a zero, then " VOLUME"
    Put("ZERO.POD", bytes);
    archive.LoadPod("ZERO.POD");
    EXPECT_EQ(form.lblVolumeName.caption, "Volume Name: CARS");
    // The explicit length 11 is needed, because a std::string built from the literal alone would
    // stop at the zero and hold just "CARS".
    EXPECT_EQ(archive.Data().VolumeName.substr(0, 11), std::string("CARS\0VOLUME", 11));
    EXPECT_EQ(archive.Data().VolumeName.size(), 80u);

    PodRecipe badTag = ThreeCars();
    // The length of 4 keeps the zero and the D in the tag. The label shows "PO", while PodFormat
    // keeps all four bytes.
    badTag.tag = std::string("PO\0D", 4);
    PutPod("TAG.POD", badTag);
    archive.LoadPod("TAG.POD");
    EXPECT_EQ(form.lblFormat.caption, "Format: PO");
    EXPECT_EQ(archive.Data().PodFormat, std::string("PO\0D", 4));
    EXPECT_EQ(form.shell.status, "Invalid POD file! Not POD2 Format.");
}

TEST_F(LoadPodTest, AWrongTagIsRejectedAndKeepsTheEarlierDirectoryApart) {
    struct Case {
        std::string tag, label;
    };
    // The lower-case "pod2" is here because the tag must match in case as well.
    const Case cases[] = {{"pod2", "Format: pod2"},
                          {"POD1", "Format: POD1"},
                          {"POD3", "Format: POD3"},
                          {"PK\x03\x04", "Format: PK\x03\x04"}};
    for (const Case& c : cases) {
        ArchiveFixture f;
        f.PutPod("CARS.POD", ThreeCars());
        PodRecipe bad = ThreeCars();
        bad.tag = c.tag;
        bad.volume = "BAD VOLUME";
        // The fourth entry and the other volume name make the two archives tell apart: a total of
        // 3 and "CARS VOLUME" below can come just from the earlier load.
        bad.entries.push_back({"EXTRA", "e"});
        f.PutPod("BAD.POD", bad);
        f.archive.LoadPod("CARS.POD");
        f.form.shell.statusHistory.clear();
        f.form.shell.busyHistory.clear();
        f.archive.LoadPod("BAD.POD");

        const PodData& pod = f.archive.Data();
        // After a wrong tag PodData is a mixture: PodPath and PodFormat belong to the rejected
        // file, the rest to the earlier one. DirectoryDescribesPodPath returning false is what
        // tells callers not to combine them.
        EXPECT_EQ(pod.PodPath, f.folder.Path() + "\\BAD.POD");
        EXPECT_EQ(pod.PodFormat, c.tag);
        EXPECT_EQ(pod.TotalFiles, 3) << "the earlier directory stays in PodData";
        EXPECT_EQ(pod.VolumeName.substr(0, 11), "CARS VOLUME");
        EXPECT_FALSE(f.archive.DirectoryDescribesPodPath()) << c.tag;

        EXPECT_EQ(f.form.lblFormat.caption, c.label);
        EXPECT_EQ(f.form.lblVolumeName.caption, "Volume Name: CARS VOLUME");
        EXPECT_EQ(f.form.lblTotalFile.caption, "Total Files: 3");
        // The lists are emptied although the labels and PodData still show the earlier archive's
        // three files, so the row count and TotalFiles differ in this state.
        EXPECT_EQ(f.form.lstName.ListCount(), 0);
        EXPECT_EQ(f.form.lstSize.ListCount(), 0);
        EXPECT_EQ(f.form.lstOffset.ListCount(), 0);
        EXPECT_EQ(f.form.txtResFile.text, "BAD.lst");
        EXPECT_TRUE(f.form.cmdExtractAll.enabled);
        EXPECT_TRUE(f.form.cmdFind.enabled);
        EXPECT_TRUE(f.form.cmdMakeResFile.enabled);
        EXPECT_FALSE(f.form.cmdExtractSel.enabled);
        // No "Ready" follows, so the reason stays in the status line. A wrong tag is reported
        // there and not in an error box, which is kept for files that cannot be read as an
        // archive.
        EXPECT_EQ(
            f.form.shell.statusHistory,
            (std::vector<std::string>{"Loading - BAD.POD", "Invalid POD file! Not POD2 Format."}));
        EXPECT_EQ(f.form.shell.busyHistory, (std::vector<bool>{true, false}));
        EXPECT_TRUE(f.form.shell.errors.empty());

        // A good load afterwards makes the directory belong to PodPath again.
        f.archive.LoadPod("CARS.POD");
        EXPECT_TRUE(f.archive.DirectoryDescribesPodPath());
        EXPECT_EQ(f.form.lstName.ListCount(), 3);
    }
}

// --- Damaged archives

struct Damage {
    const char* what;
    // A plain function pointer, so a lambda in the table must not capture anything. Each archive
    // is built when its case runs.
    std::string (*make)();
};

std::string Good() { return BuildPod(ThreeCars()); }
// Changes the count alone. The bytes still hold three records and three names, so any n other than
// 3 contradicts the rest of the archive.
std::string WithCount(int32_t n) {
    std::string b = Good();
    PatchInt32(b, CountPos(), n);
    return b;
}

// Archives cut short are tried at every length (see EveryCutLength below).
const Damage kDamaged[] = {
    {"empty file", [] { return std::string(); }},
    {"negative count", [] { return WithCount(-1); }},
    {"most negative count", [] { return WithCount(INT32_MIN); }},
    {"count of 2,000,000,000", [] { return WithCount(2000000000); }},
    {"largest count", [] { return WithCount(INT32_MAX); }},
    {"count one too many for the names", [] { return WithCount(4); }},
};

TEST_F(LoadPodTest, DamagedArchivesShowTheErrorBoxAndAnEmptyDirectory) {
    for (const Damage& d : kDamaged) {
        ArchiveFixture f;
        // A good archive is loaded first so that anything left over from it would show in the
        // checks below.
        f.PutPod("CARS.POD", ThreeCars());
        f.archive.LoadPod("CARS.POD");
        f.Put("DAMAGED.POD", d.make());
        f.form.shell.statusHistory.clear();
        f.form.shell.busyHistory.clear();
        f.archive.LoadPod("DAMAGED.POD");

        const PodData& pod = f.archive.Data();
        const std::string path = f.folder.Path() + "\\DAMAGED.POD";
        ASSERT_EQ(f.form.shell.errors.size(), 1u) << d.what;
        EXPECT_EQ(f.form.shell.errors[0].first, "An Unknown Error Occured While Opening: " + path);
        EXPECT_EQ(f.form.shell.errors[0].second, "Error");
        EXPECT_EQ(pod.PodPath, path);
        EXPECT_EQ(pod.TotalFiles, 0) << d.what;
        EXPECT_TRUE(pod.FileName.empty() && pod.FileSize.empty() && pod.FileOffset.empty());
        // Unlike a wrong tag, damage replaces the earlier directory with an empty one. That one
        // does belong to the damaged file, so the commands may run on it and find nothing.
        EXPECT_TRUE(f.archive.DirectoryDescribesPodPath())
            << "an empty directory that belongs to PodPath";
        EXPECT_EQ(f.form.lstName.ListCount(), 0) << d.what;
        EXPECT_EQ(f.form.lstSize.ListCount(), 0) << d.what;
        EXPECT_EQ(f.form.lstOffset.ListCount(), 0) << d.what;
        EXPECT_EQ(f.form.lblTotalFile.caption, "Total Files: 0");
        EXPECT_EQ(f.form.shell.status, "Ready") << d.what;
        EXPECT_EQ(f.form.shell.busyHistory.back(), false);
        EXPECT_FALSE(f.form.shell.busy);
    }
}

TEST_F(LoadPodTest, AMissingFileShowsTheErrorBox) {
    archive.LoadPod("MISSING.POD");
    ASSERT_EQ(form.shell.errors.size(), 1u);
    EXPECT_EQ(form.shell.errors[0].first,
              "An Unknown Error Occured While Opening: " + folder.Path() + "\\MISSING.POD");
    EXPECT_EQ(form.shell.status, "Ready");
    EXPECT_FALSE(form.shell.busy);
    // The response file name follows from the archive's name alone, so it is set even though the
    // file could not be opened.
    EXPECT_EQ(form.txtResFile.text, "MISSING.lst");
    EXPECT_EQ(archive.Data().TotalFiles, 0);
}

// The archive cut at every length: inside its header, its records and its name table, the load
// refuses it whole; from the end of the name table on it loads, and the entries whose bytes are
// cut are not extracted. After each load, Extract All, Find and Make Response File write only
// what the load showed.
TEST(LoadPodCutTest, EveryCutLengthLoadsWholeOrNotAtAllAndWritesNothingWrong) {
    const PodRecipe recipe = ThreeCars();
    const std::string good = BuildPod(recipe);
    // The first entry's data starts right where the name table ends, so this is the shortest
    // length that holds the whole directory.
    const size_t namesEnd = size_t(DataOffset(recipe, 1));
    for (size_t length = 0; length < good.size(); ++length) {
        SCOPED_TRACE("cut to " + std::to_string(length) + " bytes");
        ArchiveFixture f;
        f.Put("CUT.POD", good.substr(0, length));
        f.archive.LoadPod("CUT.POD");
        EXPECT_EQ(f.form.shell.status, "Ready");
        EXPECT_FALSE(f.form.shell.busy);
        // The tag takes four bytes. With fewer the label stays empty, while a file cut after the
        // tag still shows its format although the load fails.
        EXPECT_EQ(f.form.lblFormat.caption, length >= 4 ? "Format: POD2" : "Format: ");

        // CUT.lst is expected at every length, since Make Response File writes an empty file when
        // there are no entries.
        std::set<std::string> expected = {"CUT.POD", "CUT.lst"};
        std::string lines;
        if (length < namesEnd) {
            EXPECT_EQ(f.form.shell.errors.size(), 1u);
            EXPECT_EQ(f.archive.Data().TotalFiles, 0);
            EXPECT_EQ(f.form.lblTotalFile.caption, "Total Files: 0");
            EXPECT_EQ(f.form.lstName.ListCount(), 0);
            EXPECT_EQ(f.form.lstSize.ListCount(), 0);
            EXPECT_EQ(f.form.lstOffset.ListCount(), 0);
        } else {
            EXPECT_TRUE(f.form.shell.errors.empty());
            EXPECT_EQ(f.form.lstName.ListCount(), 3);
            // Folders are made for all names in the directory, so TRUCK/ appears even when the cut
            // leaves none of its entries whole.
            expected.insert("TRUCK/");
            for (int i = 1; i <= 3; ++i) {
                const PodEntry& e = recipe.entries[size_t(i - 1)];
                lines += e.name + "\r\n";
                // An entry is extracted when its whole range lies within the cut file. The sizes
                // are 13, 3 and 0, so a cut 14 bytes into the data keeps the first entry and loses
                // the second. The third is empty but starts behind both, so it is lost as well.
                // Its line in the response file is added before this check, because the directory
                // still lists it.
                if (DataOffset(recipe, i) + int64_t(e.data.size()) > int64_t(length)) continue;
                std::string native = e.name;
                std::replace(native.begin(), native.end(), '\\', '/');
                expected.insert(native);
            }
        }
        f.archive.ExtractAll();
        f.archive.FindFile("RAM");
        f.archive.MakeResponseFile(f.form.txtResFile.text);
        EXPECT_EQ(Tree(f.folder.Path()), expected);
        EXPECT_EQ(f.Get("CUT.lst"), lines);
        for (int i = 1; i <= 3; ++i) {
            const PodEntry& e = recipe.entries[size_t(i - 1)];
            // Whatever was written must be complete, so a shortened entry file fails here even if
            // its name was expected.
            if (f.Exists(e.name)) {
                EXPECT_TRUE(f.Get(e.name) == e.data) << e.name;
            }
        }
    }
}

#ifndef _WIN32
// A FIFO named like an archive would hold an open that waits for a writer; the load refuses
// it at once instead.
TEST_F(LoadPodTest, AFifoNamedLikeAnArchiveIsRefusedAtOnce) {
    // Nothing in the test opens the other end, so a load that used a blocking open would hang here
    // instead of failing.
    ASSERT_EQ(mkfifo(folder.Child("PIPE.POD").c_str(), 0600), 0);
    archive.LoadPod("PIPE.POD");
    ASSERT_EQ(form.shell.errors.size(), 1u);
    EXPECT_EQ(form.shell.status, "Ready");
    EXPECT_EQ(archive.Data().TotalFiles, 0);
}
#endif

TEST_F(LoadPodTest, EntryBytesBeyondTheEndDoNotStopTheLoad) {
    // Only the directory is read at load time; an archive cut inside its data still lists.
    std::string bytes = Good();
    // The three entries hold 13, 3 and 0 bytes, 16 in all, so dropping 5 cuts their data and
    // leaves the name table whole.
    Put("SHORT.POD", bytes.substr(0, bytes.size() - 5));
    archive.LoadPod("SHORT.POD");
    EXPECT_TRUE(form.shell.errors.empty());
    EXPECT_EQ(form.lstName.ListCount(), 3);
}

// A window whose lists cannot hold the entries refuses the archive as damaged, whichever of
// the three lists is the smallest; a directory that fits exactly still loads.
TEST_F(LoadPodTest, MoreEntriesThanTheListsCanHoldAreRefusedAsDamaged) {
    PutPod("CARS.POD", ThreeCars());
    for (MemoryList* list : {&form.lstName, &form.lstSize, &form.lstOffset}) {
        form.shell.errors.clear();
        // Two rows are one too few for the three entries. The limit is raised to 3 below and stays
        // there, so in the next round just the next list is too small.
        list->maxRows = 2;
        archive.LoadPod("CARS.POD");
        ASSERT_EQ(form.shell.errors.size(), 1u);
        EXPECT_EQ(form.lstName.ListCount(), 0);
        EXPECT_EQ(form.lblTotalFile.caption, "Total Files: 0");
        EXPECT_EQ(archive.Data().TotalFiles, 0);

        list->maxRows = 3;
        archive.LoadPod("CARS.POD");
        // The one error is the box from the refused load above, since the vector is cleared once
        // per round. A second box would mean that an exact fit was refused.
        EXPECT_EQ(form.shell.errors.size(), 1u) << "three rows fit";
        EXPECT_EQ(form.lstName.ListCount(), 3);
    }
}

TEST_F(LoadPodTest, ANameLongerThanTheReadChunkIsCutAndTheNextNameFollows) {
    PodRecipe recipe;
    // The first name has 3145728 bytes. The loader keeps 32 of them and must skip the rest across
    // several reads up to the closing zero, or the second row would hold more of the L's instead
    // of NEXT.
    recipe.entries = {{std::string(3 << 20, 'L'), "x"}, {"NEXT", "y"}};
    PutPod("LONG.POD", recipe);
    archive.LoadPod("LONG.POD");
    EXPECT_EQ(form.lstName.Rows(), (std::vector<std::string>{std::string(32, 'L'), "NEXT"}));
}

}  // namespace

// Stopped while it reads, the load leaves the directory of an empty archive that belongs to no
// file: nothing to extract, find or list, and the commands that work on a directory disabled
// until the next load.
TEST_F(LoadPodTest, AStoppedLoadLeavesAnEmptyDirectoryOfNoFileAndTheCommandsDisabled) {
    PutPod("CARS.POD", ThreeCars());
    PutPod("OTHER.POD", ThreeCars());
    archive.LoadPod("CARS.POD");
    form.shell.statusHistory.clear();
    // The flag stays set until the test clears it, so the next load is told to stop when it asks.
    // The check on stopAsked proves that it did ask.
    form.shell.stopRequested = true;
    archive.LoadPod("OTHER.POD");

    EXPECT_GE(form.shell.stopAsked, 1);
    EXPECT_EQ(form.shell.statusHistory, (std::vector<std::string>{"Loading - OTHER.POD", "Ready"}));
    EXPECT_FALSE(form.shell.busy);
    EXPECT_TRUE(form.shell.errors.empty());
    const PodData& pod = archive.Data();
    EXPECT_EQ(pod.PodPath, folder.Path() + "\\OTHER.POD");
    EXPECT_EQ(pod.TotalFiles, 0);
    EXPECT_TRUE(pod.FileName.empty() && pod.FileSize.empty() && pod.FileOffset.empty());
    // An empty directory alone does not tell a stopped load from an empty or damaged archive.
    // There this is true, and here it is false because the directory was not read to its end.
    EXPECT_FALSE(archive.DirectoryDescribesPodPath());
    for (MemoryList* list : {&form.lstName, &form.lstSize, &form.lstOffset})
        EXPECT_EQ(list->ListCount(), 0);
    // The format is already on show when the load stops, but the volume name and total are those
    // of the empty directory.
    EXPECT_EQ(form.lblFormat.caption, "Format: POD2");
    EXPECT_EQ(form.lblVolumeName.caption, "Volume Name: ");
    EXPECT_EQ(form.lblTotalFile.caption, "Total Files: 0");
    EXPECT_EQ(form.txtResFile.text, "OTHER.lst");
    for (bool enabled :
         {form.cmdExtractSel.enabled, form.cmdExtractAll.enabled, form.cmdFind.enabled,
          form.txtFind.enabled, form.cmdMakeResFile.enabled, form.txtResFile.enabled})
        EXPECT_FALSE(enabled);

    // Run all the same, the commands write and find nothing.
    archive.ExtractAll();
    archive.ExtractFile(1);
    archive.FindFile("RAM");
    EXPECT_EQ(form.shell.status, "RAM was not found.");
    EXPECT_EQ(Tree(folder.Path()), (std::set<std::string>{"CARS.POD", "OTHER.POD"}));

    // A stop leaves nothing behind that blocks later work: the same archive then loads fully and
    // the commands are enabled again.
    form.shell.stopRequested = false;
    archive.LoadPod("OTHER.POD");
    EXPECT_EQ(form.lstName.Rows(), Names(ThreeCars()));
    EXPECT_TRUE(form.cmdExtractAll.enabled && form.cmdMakeResFile.enabled);
}

// Lists of the window's own kind, each with one thing to show about the load.
struct ProbingList : MemoryList {
    // Called at the moment the load asks how many rows fit, which lets a test look at the
    // archive's state in the middle of a load. By default it sets no practical limit.
    std::function<int()> onMaxRows = [] { return INT32_MAX; };
    bool failToShow = false;
    int MaxRows() const override { return onMaxRows(); }
    void ShowRows(int count, RowText text) override {
        // Thrown before the base class sees the rows, as if memory ran out while the list was
        // being filled.
        if (failToShow) throw std::bad_alloc();
        MemoryList::ShowRows(count, std::move(text));
    }
};

struct ProbedForm {
    MemoryForm form;
    ProbingList lstName;
    // The probing list takes the place of form.lstName, so tests read the names from
    // ProbedForm::lstName and find the other controls in form. It and form are declared first
    // because members are initialized in that order and this one is built from them.
    MainControls controls{lstName,
                          form.lstSize,
                          form.lstOffset,
                          form.lblFormat,
                          form.lblVolumeName,
                          form.lblTotalFile,
                          form.txtResFile,
                          form.txtFind,
                          form.cmdExtractSel,
                          form.cmdExtractAll,
                          form.cmdFind,
                          form.cmdMakeResFile,
                          form.shell};
};

// The earlier directory goes before the new one is sized, so a huge archive after another
// never needs room for both; a file that is no POD2 archive keeps it.
TEST_F(LoadPodTest, TheEarlierDirectoryIsGoneBeforeTheNewOneIsSized) {
    ProbedForm probed;
    // Uses the fixture's folder, where PutPod writes, but the probed controls. The fixture's own
    // archive and form play no part in this test.
    PodArchive loaded(folder.Path(), probed.controls);
    PutPod("CARS.POD", ThreeCars());
    loaded.LoadPod("CARS.POD");
    // Starts at -1 so that a load which did not ask for the row limit fails the check too, instead
    // of passing as 0.
    int entriesHeldWhenAsked = -1;
    probed.lstName.onMaxRows = [&] {
        entriesHeldWhenAsked = int(loaded.Data().FileName.size() + loaded.Data().FileSize.size());
        return INT32_MAX;
    };
    loaded.LoadPod("CARS.POD");
    EXPECT_EQ(entriesHeldWhenAsked, 0);
    EXPECT_EQ(loaded.Data().TotalFiles, 3);
}

// Memory that runs out after the directory is read ends the load as a damaged archive does,
// with the error box and "Ready", never with an exception out of the load.
TEST_F(LoadPodTest, MemoryThatRunsOutWhileTheRowsAreShownEndsWithTheErrorBox) {
    ProbedForm probed;
    PodArchive loaded(folder.Path(), probed.controls);
    PutPod("CARS.POD", ThreeCars());
    // The directory has been read by the time the rows are shown, so the failure comes late and
    // the load has to undo work that had already succeeded.
    probed.lstName.failToShow = true;
    ASSERT_NO_THROW(loaded.LoadPod("CARS.POD"));
    ASSERT_EQ(probed.form.shell.errors.size(), 1u);
    EXPECT_EQ(probed.form.shell.errors[0].first,
              "An Unknown Error Occured While Opening: " + folder.Path() + "\\CARS.POD");
    EXPECT_EQ(probed.form.shell.status, "Ready");
    EXPECT_FALSE(probed.form.shell.busy);
    // The three entries already read are dropped again, and the size list is empty too, so no
    // control shows part of the archive.
    EXPECT_EQ(loaded.Data().TotalFiles, 0);
    EXPECT_EQ(probed.form.lstSize.ListCount(), 0);
    EXPECT_EQ(probed.form.lblTotalFile.caption, "Total Files: 0");

    probed.lstName.failToShow = false;
    loaded.LoadPod("CARS.POD");
    EXPECT_EQ(probed.lstName.Rows(), Names(ThreeCars()));
}
