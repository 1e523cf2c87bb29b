// Hostile entry names: nothing is made outside the application folder, nothing is made for
// the hostile entries inside it, and the safe entries of the same archive are extracted.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>
#include <cstring>
#include <iterator>
#include <set>

#include "archive/Pod2Format.h"
#include "archive/SafeName.h"
#include "form/PodArchive.h"
#include "tests/form/ArchiveFixture.h"
#include "tests/form/MemoryControls.h"
#include "tests/support/PodWriter.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Names that would reach outside the folder they are joined to, or open a device, with
// both separators; several carry folders, so a folder made for them would show.
const char* const kHostile[] = {
    "..\\OUT1.TXT",
    "../OUT2.TXT",
    "..\\EVIL1\\X.TXT",
    "../EVIL2/X.TXT",
    "A\\..\\..\\OUT3.TXT",
    "A/../../EVIL3\\X.TXT",
    "A\\B\\..\\..\\..\\OUT4",
    "...\\OUT5.TXT",
    ". .\\EVIL4\\X.TXT",
    "\\OUT6.TXT",
    "/OUT7.TXT",
    "\\\\SERVER\\SHARE\\X",
    "//SERVER/SHARE/X",
    "\\\\?\\C:\\OUT8.TXT",
    "\\\\.\\NUL",
    "C:OUT9.TXT",
    "C:\\OUT10.TXT",
    "C:/EVIL5/X.TXT",
    "Z:..\\OUT11.TXT",
    "SAFE.TXT:STREAM",
    "SAFE.TXT::$DATA",
    "CON",
    "con.txt",
    "Aux.Bin",
    "NUL",
    "PRN.",
    "NUL .TXT",
    "COM1",
    "com9.log",
    "LPT1.TXT",
    "lpt9",
    "CONIN$",
    "CONOUT$.X",
    "DEV\\NUL",
    "DEV/CON.TXT",
    "COM3\\EVIL6.TXT",
    "LPT2/EVIL7.TXT",
    "DEV\\AUX\\EVIL8.TXT",
    "",
    "TRAIL.TXT.",
    "SPACE \\EVIL9.TXT",
    "DOT.\\EVIL10.TXT",
};

// Safe names that look like hostile ones; they must still be extracted.
const char* const kSafe[] = {
    "PLAIN.TXT",      "SAFE\\ONE.TXT", "SAFE\\\\TWO.TXT", "..A\\B.TXT",    "A.B\\C.TXT",
    "CONSOLE.TXT",    "NULL.BIN",      "X.CON",           "COMA\\LPT.TXT", "AUXILIARY",
    "SAFE\\.\\D.TXT", "DOTS...X.TXT",  "SAFE\\PRNX",
};

// The application folder is a sub-folder of the test's folder, so anything written beside
// or above it shows in the parent.
class ExtractionSafetyTest : public ::testing::Test {
protected:
    ExtractionSafetyTest() : app(outer.Child("app")) { fs::create_directory(app); }

    TempFolder outer;
    fs::path app;
    MemoryForm form;
    PodArchive archive{app.string(), form.controls};
};

PodRecipe Mixed() {
    PodRecipe recipe;
    unsigned n = 0;
    for (const char* name : kHostile)
        recipe.entries.push_back({name, "hostile " + std::to_string(++n)});
    for (const char* name : kSafe) recipe.entries.push_back({name, std::string("safe ") + name});
    return recipe;
}

TEST_F(ExtractionSafetyTest, HostileNamesAreNotExtractedAndSafeOnesAre) {
    const PodRecipe recipe = Mixed();
    SaveFile((app / "MIXED.POD").string(), BuildPod(recipe));
    archive.LoadPod("MIXED.POD");
    ASSERT_EQ(archive.Data().TotalFiles, int32_t(recipe.entries.size()));

    archive.ExtractAll();
    for (const char* name : kSafe) {
        std::string native = name;
        for (char& c : native)
            if (c == '\\') c = '/';
        bool ok = false;
        EXPECT_EQ(LoadFile((app / native).string(), &ok), std::string("safe ") + name) << name;
        EXPECT_TRUE(ok) << name;
    }
    const std::string expectedStatus = "Ready - " + std::to_string(std::size(kHostile)) + " of " +
                                       std::to_string(recipe.entries.size()) +
                                       " files could not be extracted.";
    EXPECT_EQ(form.shell.status, expectedStatus);

    // Only the safe entries and their folders, inside the application folder.
    const std::set<std::string> expected = {
        "app/",          "app/MIXED.POD",    "app/PLAIN.TXT",
        "app/SAFE/",     "app/SAFE/ONE.TXT", "app/SAFE/TWO.TXT",
        "app/..A/",      "app/..A/B.TXT",    "app/A.B/",
        "app/A.B/C.TXT", "app/CONSOLE.TXT",  "app/NULL.BIN",
        "app/X.CON",     "app/COMA/",        "app/COMA/LPT.TXT",
        "app/AUXILIARY", "app/SAFE/D.TXT",   "app/DOTS...X.TXT",
        "app/SAFE/PRNX",
    };
    EXPECT_EQ(Tree(outer.Path()), expected);
}

// Extract Selected of each hostile entry on its own: nothing is made, not even the folders of
// its name, and the status says it was not extracted.
TEST_F(ExtractionSafetyTest, ExtractSelectedOfAHostileEntryMakesNothing) {
    PodRecipe recipe;
    for (const char* name : kHostile) recipe.entries.push_back({name, "hostile"});
    SaveFile((app / "HOSTILE.POD").string(), BuildPod(recipe));
    archive.LoadPod("HOSTILE.POD");
    for (int i = 1; i <= int(recipe.entries.size()); ++i) {
        archive.ExtractFile(i);
        EXPECT_EQ(form.shell.status, "Ready - 1 of 1 files could not be extracted.")
            << recipe.entries[size_t(i - 1)].name;
    }
    EXPECT_EQ(Tree(outer.Path()), (std::set<std::string>{"app/", "app/HOSTILE.POD"}));
}

// The window takes names as darvex-cli does: a name that ends in '\' is extracted as its folder,
// one in which a '/' ends a part is refused by name (its folder is never made) and nothing is
// made for it, and a '/' after a '\' or a "." is no harm.
TEST_F(ExtractionSafetyTest, AFolderNameIsItsFolderAndASlashAfterAPartIsRefused) {
    PodRecipe recipe;
    for (const char* name : {"Q/A.TXT", "EMPTYDIR\\", "C\\D/E.TXT", "F\\/G.TXT", "./H.TXT"})
        recipe.entries.push_back({name, "x"});
    SaveFile((app / "DIRS.POD").string(), BuildPod(recipe));
    archive.LoadPod("DIRS.POD");
    archive.ExtractAll();
    EXPECT_EQ(form.shell.status, "Ready - 2 of 5 files could not be extracted.");
    ASSERT_EQ(archive.LastFailures().size(), 2u);
    for (const auto& failure : archive.LastFailures())
        EXPECT_EQ(failure.outcome, EntryOutcome::SlashInName) << failure.entry;
    EXPECT_EQ(Tree(outer.Path()), (std::set<std::string>{"app/", "app/DIRS.POD", "app/EMPTYDIR/",
                                                         "app/F/", "app/F/G.TXT", "app/H.TXT"}));
    archive.ExtractFile(2);
    EXPECT_EQ(form.shell.status, "Ready");
}

#ifdef _WIN32
#endif

}  // namespace

// The name check sees each name as the load cut it to its 32 bytes, not as the archive holds it.
TEST(CutNameTest, TheNameCheckSeesTheNameAsTheLoadCutIt) {
    const std::string whole = std::string(29, 'A') + "\\..X.TXT";
    const std::string cut = std::string(29, 'A') + "\\..";
    ASSERT_EQ(cut.size(), pod2::kMaxNameLength);
    ASSERT_TRUE(IsSafeRelativeName(whole));

    ArchiveFixture f;
    PodRecipe recipe;
    recipe.entries = {{whole, "cut"}, {"SAFE.TXT", "safe"}};
    f.PutPod("CUT.POD", recipe);
    f.archive.LoadPod("CUT.POD");
    ASSERT_FALSE(f.archive.Data().FileName.empty());
    ASSERT_EQ(f.archive.Data().FileName[0], cut);
    EXPECT_FALSE(IsSafeRelativeName(std::string(f.archive.Data().FileName[0])));

    f.archive.ExtractAll();
    EXPECT_EQ(f.Get("SAFE.TXT"), "safe");
    EXPECT_FALSE(f.Exists(std::string(29, 'A'))) << "a folder was made for the cut name";
    EXPECT_FALSE(f.Exists(std::string(29, 'A') + "\\..X.TXT"));
}
