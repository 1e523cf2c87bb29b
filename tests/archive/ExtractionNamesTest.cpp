// The engine's names: names Windows cannot hold are refused alike everywhere, an entry named
// like its archive does not replace it, and nothing is written through a link or a junction.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>
#include <cstring>
#include <iterator>
#include <set>

#include "tests/support/EngineRun.h"
#include "tests/support/Links.h"
#include "tests/support/PodWriter.h"
#include "tests/support/TempFolder.h"

#ifdef _WIN32
#include <windows.h>
#include <winioctl.h>
#endif

namespace fs = std::filesystem;

namespace {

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
    const FolderPlan folders = FoldersFor(run.Directory());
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
        const FolderPlan folders = FoldersFor(run.Directory());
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
