// Hostile entry names: nothing is made outside the application folder, nothing is made for
// the hostile entries inside it, and the safe entries of the same archive are extracted.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>
#include <cstring>
#include <iterator>
#include <set>

#include "EngineRun.h"
#include "Links.h"
#include "MemoryControls.h"
#include "PodArchive.h"
#include "PodWriter.h"
#include "TempFolder.h"

#ifdef _WIN32
#include <windows.h>
#include <winioctl.h>
#endif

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

#ifdef _WIN32
// Makes `link` a folder link (a symbolic link, or else a junction) to the folder `target`;
// false where the system makes neither.
bool MakeJunction(const std::string& link, const std::string& target) {
    if (CreateSymbolicLinkA(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) &&
        (GetFileAttributesA(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return true;
    RemoveDirectoryA(link.c_str());
    if (!CreateDirectoryA(link.c_str(), nullptr)) return false;
    HANDLE h = CreateFileA(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    // A mount-point reparse buffer: the target in NT form, then an empty printable name.
    const std::string nt = std::string("\\?") + "?\\" + target;
    std::vector<WCHAR> name(nt.begin(), nt.end());
    const USHORT bytes = USHORT(name.size() * sizeof(WCHAR));
    std::vector<BYTE> buffer(8 + 8 + bytes + 2 * sizeof(WCHAR), 0);
    auto put16 = [&](size_t at, USHORT v) { std::memcpy(&buffer[at], &v, 2); };
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    std::memcpy(&buffer[0], &tag, 4);
    put16(4, USHORT(buffer.size() - 8));       // data length
    put16(8, 0);                               // substitute name offset
    put16(10, bytes);                          // substitute name length
    put16(12, USHORT(bytes + sizeof(WCHAR)));  // print name offset
    put16(14, 0);                              // print name length
    std::memcpy(&buffer[16], name.data(), bytes);
    DWORD returned = 0;
    const bool made = DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, buffer.data(),
                                      DWORD(buffer.size()), nullptr, 0, &returned, nullptr) != 0;
    CloseHandle(h);
    if (!made) RemoveDirectoryA(link.c_str());
    return made && (GetFileAttributesA(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}
#endif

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

// Names Windows cannot hold as written are refused on every platform, for the same reason,
// before anything is made for them.
TEST(ExtractionNamesTest, NamesWindowsCannotHoldAreRefusedAlikeEverywhere) {
    const std::string notHeld[] = {"A<B.TXT",       "A>B.TXT",    "SAY\"HI\".TXT", "PIPE|.TXT",
                                   "WHAT?.TXT",     "STAR*.TXT",  "TAB\tNAME.TXT", "DIR\x01\\X.TXT",
                                   "NEWLINE\n.TXT", "DOT.\\X.TXT"};
    PodRecipe s;
    for (const std::string& name : notHeld) s.entries.push_back({name, "refused"});
    s.entries.push_back({"FINE.TXT", "fine"});
    EngineRun run(s);
    const FolderPlan folders = FoldersFor(run.Tables());
    run.job.folders = &folders;
    const std::vector<EntryOutcome> outcomes = run.Run();
    for (size_t k = 0; k < std::size(notHeld); ++k)
        EXPECT_EQ(outcomes[k], EntryOutcome::NameNotHeld) << notHeld[k];
    EXPECT_EQ(outcomes.back(), EntryOutcome::Extracted);
    EXPECT_STREQ(DescribeOutcome(EntryOutcome::NameNotHeld), "a name Windows cannot hold");
    EXPECT_EQ(Tree(run.Out()), (std::set<std::string>{"FINE.TXT"}));
}

// An entry whose path is the archive being read leaves the archive as it is, on every
// platform; the other entries are extracted from it.
TEST(ExtractionNamesTest, AnEntryNamedLikeItsArchiveDoesNotReplaceIt) {
    PodRecipe s;
    s.entries = {{"BEFORE.TXT", "before"}, {"A.POD", "not the archive"}, {"AFTER.TXT", "after"}};
    EngineRun run(s);
    // The archive in the output folder itself, as in the application folder.
    fs::rename(run.folder.Child("A.POD"), run.Out("A.POD"));
    run.Stamp("OUT/A.POD");
    const std::string archive = LoadFile(run.Out("A.POD").string());
    EXPECT_EQ(run.Run(),
              (std::vector<EntryOutcome>{EntryOutcome::Extracted, EntryOutcome::IsTheArchive,
                                         EntryOutcome::Extracted}));
    EXPECT_TRUE(LoadFile(run.Out("A.POD").string()) == archive);
    EXPECT_EQ(LoadFile(run.Out("AFTER.TXT").string()), "after");
    EXPECT_EQ(Tree(run.Out()), (std::set<std::string>{"A.POD", "AFTER.TXT", "BEFORE.TXT"}));
}

// A link inside the output folder, to a folder or to a file outside it, is never written
// through, however it was made: the entries whose paths meet a folder link are refused for it
// and no folder is made through it; a file there that is a link is kept with -k, and otherwise
// refused where the system shows it as a link (Wine shows a Unix link to a file as the file it
// leads to: the link is then replaced, never what it leads to). The link and what it leads to
// stay as they were.
TEST(ExtractionNamesTest, NothingIsWrittenThroughALink) {
    PodRecipe s;
    s.entries = {{"A\\B.TXT", "through a folder link"},
                 {"A\\SUB\\C.TXT", "deeper through it"},
                 {"F.TXT", "through a file link"},
                 {"OK.TXT", "fine"}};
    for (const LinkWay way : {LinkWay::System, LinkWay::Unix}) {
        EngineRun run(s);
        const fs::path outside = run.folder.Child("OUTSIDE");
        fs::create_directory(outside);
        SaveFile((outside / "F.TXT").string(), "outside file");
        if (!MakeLink(run.Out("A"), "../OUTSIDE", true, way) ||
            !MakeLink(run.Out("F.TXT"), "../OUTSIDE/F.TXT", false, way)) {
            std::printf("[ skipped  ] %s: this system makes none\n", LinkWayName(way));
            RemoveLink(run.Out("A"));
            continue;
        }
        const FolderPlan folders = FoldersFor(run.Tables());
        run.job.folders = &folders;
        for (files::ExistingFile existing :
             {files::ExistingFile::Keep, files::ExistingFile::Replace}) {
            const bool keep = existing == files::ExistingFile::Keep;
            run.job.existing = existing;
            const std::vector<EntryOutcome> outcomes = run.Run();
            EXPECT_EQ(outcomes[0], EntryOutcome::ThroughLink) << LinkWayName(way);
            EXPECT_EQ(outcomes[1], EntryOutcome::ThroughLink) << LinkWayName(way);
            if (keep || !UnderWine() || way == LinkWay::System) {
                EXPECT_EQ(outcomes[2], keep ? EntryOutcome::Kept : EntryOutcome::ThroughLink)
                    << LinkWayName(way);
            }
            EXPECT_EQ(outcomes[3], EntryOutcome::Extracted);
            EXPECT_EQ(Tree(outside), (std::set<std::string>{"F.TXT"})) << LinkWayName(way);
            EXPECT_EQ(LoadFile((outside / "F.TXT").string()), "outside file") << LinkWayName(way);
        }
        RemoveLink(run.Out("A"));
        RemoveLink(run.Out("F.TXT"));
    }
    EXPECT_STREQ(DescribeOutcome(EntryOutcome::ThroughLink), "path goes through a link");
}

#ifdef _WIN32
// A folder link (a reparse point) inside the application folder is a folder Darvex does not
// enter.
TEST(ExtractionNamesTest, NothingIsWrittenThroughAJunction) {
    PodRecipe s;
    s.entries = {{"A\\B.TXT", "through a junction"}, {"OK.TXT", "fine"}};
    EngineRun run(s);
    const fs::path outside = run.folder.Child("OUTSIDE");
    fs::create_directory(outside);
    if (!MakeJunction(run.Out("A").string(), fs::absolute(outside).string()))
        GTEST_SKIP() << "no junctions here";
    // Wine makes the link, and may then not even see it as a folder: it is not entered then
    // either, for want of a folder.
    const DWORD seen = GetFileAttributesA(run.Out("A").string().c_str());
    const bool seenAsLink =
        seen != INVALID_FILE_ATTRIBUTES && (seen & FILE_ATTRIBUTE_REPARSE_POINT);
    const std::vector<EntryOutcome> outcomes = run.Run();
    if (seenAsLink) {
        EXPECT_EQ(outcomes[0], EntryOutcome::ThroughLink);
    }
    EXPECT_NE(outcomes[0], EntryOutcome::Extracted);
    EXPECT_EQ(outcomes[1], EntryOutcome::Extracted);
    EXPECT_TRUE(fs::is_empty(outside));
}
#endif

}  // namespace
