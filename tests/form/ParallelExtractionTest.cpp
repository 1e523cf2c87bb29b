// Extraction on several worker threads leaves exactly what writing the entries one after
// another leaves: the same files with the same bytes, the same closing status. Every test runs
// Extract All with many workers, whatever the number of processors of the machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "archive/FileSystem.h"
#include "tests/form/ArchiveFixture.h"
#include "tests/support/MemorySqueeze.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace fs = std::filesystem;

namespace {

const unsigned kManyWorkers = 8;

// Every file under `root` with its bytes, folders with a trailing '/'.
std::map<std::string, std::string> Contents(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (const std::string& rel : Tree(root))
        out[rel] = rel.back() == '/' ? "" : LoadFile((root / rel).string());
    return out;
}

// Loads `bytes` as an archive into a fresh application folder and extracts it all with
// `workers` threads; returns the folder's contents (without the archive) and the status.
struct Extracted {
    std::map<std::string, std::string> files;
    std::string status;
};

Extracted ExtractAllWith(const std::string& bytes, unsigned workers,
                         const std::map<std::string, std::string>& before = {}) {
    ArchiveFixture f;
    f.Put("TEST.POD", bytes);
    for (const auto& [name, content] : before) {
        fs::create_directories(f.folder.Child(name).parent_path());
        f.Put(name, content);
    }
    f.archive.SetExtractionThreads(workers);
    f.archive.LoadPod("TEST.POD");
    f.archive.ExtractAll();
    Extracted out{Contents(f.folder.Path()), f.form.shell.status};
    out.files.erase("TEST.POD");
    return out;
}

// Names that lead to one file in many ways, bad ranges among them, hostile names, and plenty
// of ordinary entries between them, so that workers meet the same file at the same time.
PodRecipe Crowded(int rounds) {
    PodRecipe s;
    for (int r = 0; r < rounds; ++r) {
        const unsigned seed = unsigned(r * 16);
        s.entries.push_back({"SAME\\DUP.BIN", Pattern(size_t(100 + r * 37), seed + 1)});
        s.entries.push_back(
            {"FILE" + std::to_string(r) + ".BIN", Pattern(size_t(r % 50), seed + 2)});
        s.entries.push_back(
            {r % 2 ? "same\\dup.bin" : "Same\\Dup.Bin", Pattern(size_t(90 + r), seed + 3)});
        s.entries.push_back({"EMPTY\\E" + std::to_string(r % 7), ""});
        s.entries.push_back({"..\\OUT" + std::to_string(r), "hostile"});
        s.entries.push_back({"SAME\\.\\LAST.BIN", Pattern(size_t(r + 1), seed + 4)});
        s.entries.push_back({"SAME\\LAST.BIN", Pattern(size_t(3 * r + 2), seed + 5)});
    }
    return s;
}

// The same archive with every "SAME\LAST.BIN" of an odd round, the last one among them,
// reaching beyond the end: that entry is not written, and the file keeps the bytes of the
// entry before it.
std::string CrowdedWithBadRanges(int rounds) {
    const PodRecipe s = Crowded(rounds);
    std::string bytes = BuildPod(s);
    for (int i = 1; i <= int(s.entries.size()); ++i) {
        if (s.entries[size_t(i - 1)].name == "SAME\\LAST.BIN" && (i / 7) % 2 == 0)
            PatchInt32(bytes, OffsetFieldPos(i), int32_t(bytes.size()));
    }
    return bytes;
}

TEST(ParallelExtractionTest, ManyWorkersLeaveWhatOneLeaves) {
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"the same file under many names", BuildPod(Crowded(150))},
        {"later duplicates beyond the end", CrowdedWithBadRanges(150)},
    };
    for (const Case& c : cases) {
        const Extracted one = ExtractAllWith(c.bytes, 1);
        const Extracted many = ExtractAllWith(c.bytes, kManyWorkers);
        EXPECT_EQ(many.status, one.status) << c.what;
        EXPECT_EQ(many.files.size(), one.files.size()) << c.what;
        for (const auto& [name, content] : one.files) {
            auto found = many.files.find(name);
            ASSERT_NE(found, many.files.end()) << c.what << ": " << name;
            EXPECT_TRUE(found->second == content) << c.what << ": " << name << " differs";
        }
    }
}

// What one worker leaves, spelled out: the last entry that leads to a file wins, unless it
// fails, and then the one before it stays.
TEST(ParallelExtractionTest, TheLastEntryOfAFileWinsAndAFailingOneLeavesTheOneBefore) {
    const int rounds = 150;
    const PodRecipe s = Crowded(rounds);
    const Extracted got = ExtractAllWith(CrowdedWithBadRanges(rounds), kManyWorkers);

    std::string lastDup, lastGood;
    for (int i = 1; i <= int(s.entries.size()); ++i) {
        const PodEntry& e = s.entries[size_t(i - 1)];
        if (e.name == "SAME\\DUP.BIN" || e.name == "same\\dup.bin" || e.name == "Same\\Dup.Bin")
            lastDup = e.data;
        const bool cut = e.name == "SAME\\LAST.BIN" && (i / 7) % 2 == 0;
        if ((e.name == "SAME\\LAST.BIN" || e.name == "SAME\\.\\LAST.BIN") && !cut)
            lastGood = e.data;
    }
#ifdef _WIN32
    EXPECT_TRUE(got.files.at("SAME/DUP.BIN") == lastDup) << "one file, whatever the letter case";
#else
    // Natively letter case makes other files; each holds its own last entry.
    EXPECT_TRUE(got.files.at("SAME/DUP.BIN") == s.entries[size_t(7 * (rounds - 1))].data);
#endif
    EXPECT_TRUE(got.files.at("SAME/LAST.BIN") == lastGood);
    EXPECT_EQ(got.status, "Ready - " + std::to_string(rounds + rounds / 2) + " of " +
                              std::to_string(s.entries.size()) + " files could not be extracted.");
}

// Entries named like the temporary files that replacing other entries needs, in the same
// folder, written while those replacements are under way: each keeps its own bytes, and so
// does a user's file that has such a name. The replaced files are large enough that workers
// take few at a time. (The '~' in the temporary-looking names makes their folder keep to entry
// order, since Windows may take such a name for a short "NAME~1" form of another.)
TEST(ParallelExtractionTest, TemporaryFilesNeverMeetEntriesOrTheUsersFiles) {
    PodRecipe s;
    std::map<std::string, std::string> before;
    for (int i = 0; i < 64; ++i) {
        const std::string target =
            "T\\B" + std::string(i < 10 ? "00" : "0") + std::to_string(i) + ".TXT";
        before[target] = "the user's old file";
        s.entries.push_back({target, Pattern(size_t(256 << 10) + size_t(i), unsigned(i))});
        if (i % 8 == 7) {
            const std::string temp = files::DefaultTempName("B000.TXT", unsigned(i / 8));
            s.entries.push_back({"T\\" + temp, Pattern(size_t(100 + i), unsigned(100 + i))});
        }
    }
    const std::string usersOwn = files::DefaultTempName("B000.TXT", 8);
    before["T\\" + usersOwn] = "a user's file";
    std::map<std::string, std::string> expected = {{"T/", ""}, {"T/" + usersOwn, "a user's file"}};
    for (const PodEntry& e : s.entries) expected["T/" + e.name.substr(2)] = e.data;

    for (unsigned workers : {1u, kManyWorkers, kManyWorkers, kManyWorkers}) {
        const Extracted got = ExtractAllWith(BuildPod(s), workers, before);
        EXPECT_EQ(got.status, "Ready") << workers;
        EXPECT_EQ(got.files.size(), expected.size()) << workers;
        for (const auto& [name, content] : expected) {
            auto found = got.files.find(name);
            ASSERT_NE(found, got.files.end()) << name;
            EXPECT_TRUE(found->second == content) << name << " with " << workers;
        }
    }
}

// A folder that holds every one-letter name already (and others): the one-letter temporary
// names are all taken, on Windows whatever their letter case, yet every entry is replaced by
// whichever worker writes it.
TEST(ParallelExtractionTest, OneLetterNamesAreReplacedInAFolderFullOfThem) {
    PodRecipe s;
    std::map<std::string, std::string> before;
    for (int i = 0; i < 300; ++i) {  // enough entries for every worker to write in the folder
        const std::string name = "D\\OTHER" + std::to_string(i) + ".TXT";
        before[name] = "other";
        s.entries.push_back({name, "new other"});
    }
    for (const char letter : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")) {
        const std::string name = std::string("D\\") + letter;
        before[name] = "old";
        s.entries.push_back({name, std::string("new ") + letter});
    }
    std::map<std::string, std::string> expected;
    for (const auto& [name, content] : before) expected["D/" + name.substr(2)] = content;
    for (const PodEntry& e : s.entries) expected["D/" + e.name.substr(2)] = e.data;
    expected["D/"] = "";
    const Extracted got = ExtractAllWith(BuildPod(s), kManyWorkers, before);
    EXPECT_EQ(got.status, "Ready");
    EXPECT_TRUE(got.files == expected);
}

// --- The archive changed between the load and the extraction

TEST(ParallelExtractionTest, AnArchiveChangedSinceItsLoadIsNotExtractedFrom) {
    PodRecipe s;
    s.entries = {{"DIR\\A.BIN", Pattern(300, 1)},
                 {"B.BIN", Pattern(20, 2)},
                 {"DIR\\SUB\\C.BIN", Pattern(9, 3)}};
    const std::string good = BuildPod(s);
    PodRecipe other = s;
    other.entries[0].data = Pattern(300, 9);  // the same layout with other bytes
    const std::string replacement = BuildPod(other);

    struct Case {
        const char* what;
        void (*change)(const fs::path& archive, const std::string& good, const std::string& other);
    } cases[] = {
        {"cut", [](const fs::path& a, const std::string& g,
                   const std::string&) { SaveFile(a.string(), g.substr(0, g.size() - 5)); }},
        {"grown", [](const fs::path& a, const std::string& g,
                     const std::string&) { SaveFile(a.string(), g + "more"); }},
        {"rewritten in place with other bytes of the same size",
         [](const fs::path& a, const std::string&, const std::string& o) {
             const auto then = fs::last_write_time(a);
             SaveFile(a.string(), o);
             fs::last_write_time(a, then + std::chrono::seconds(2));
         }},
        {"replaced by another file",
         [](const fs::path& a, const std::string&, const std::string& o) {
             const fs::path next = a.string() + ".NEW";
             SaveFile(next.string(), o);
             fs::last_write_time(next, fs::last_write_time(a));
             fs::rename(next, a);
         }},
    };
    for (const Case& c : cases) {
        ArchiveFixture f;
        f.Put("TEST.POD", good);
        f.archive.SetExtractionThreads(kManyWorkers);
        f.archive.LoadPod("TEST.POD");
        c.change(f.folder.Child("TEST.POD"), good, replacement);

        f.archive.ExtractAll();
        EXPECT_EQ(f.form.shell.status, "Ready - 3 of 3 files could not be extracted.") << c.what;
        f.archive.ExtractFile(2);
        EXPECT_EQ(f.form.shell.status, "Ready - 1 of 1 files could not be extracted.") << c.what;
        EXPECT_EQ(Tree(f.folder.Path()), (std::set<std::string>{"TEST.POD"}))
            << c.what << ": wrote something";

        f.archive.LoadPod("TEST.POD");  // read again, it extracts as what it now is
        f.archive.ExtractAll();
        EXPECT_NE(f.form.shell.status.find("Ready"), std::string::npos) << c.what;
        EXPECT_TRUE(f.Exists("B.BIN")) << c.what << ": " << f.form.shell.status;
    }
}

// --- The engine on its own, as the command-line tool uses it

// Without the memory to plan the folders (a few bytes a name), Extract Selected and Extract
// All write nothing and say why.
TEST(ParallelExtractionTest, WithoutMemoryForTheFoldersNothingIsWrittenAndTheStatusSaysSo) {
    PodRecipe s;
    for (int i = 0; i < 200000; ++i)
        s.entries.push_back({"D" + std::to_string(i % 997) + "\\F" + std::to_string(i), "x"});
    ArchiveFixture f;
    f.Put("TEST.POD", BuildPod(s));
    f.archive.LoadPod("TEST.POD");
    ASSERT_EQ(f.form.shell.status, "Ready");
#ifdef __GLIBC__
    // What the load gave back stays in the heap, where the plan would find room: large blocks
    // are to come from the system, as the squeeze limits them.
    mallopt(M_MMAP_THRESHOLD, 64 << 10);
    malloc_trim(0);
#endif
    for (bool all : {false, true}) {
        bool squeezed = false;
        {
            MemorySqueeze squeeze(1 << 20);  // less than the plan of 200000 names
            squeezed = squeeze.Active();
            if (squeezed && all) f.archive.ExtractAll();
            else if (squeezed) f.archive.ExtractFile(1);
        }
        if (!squeezed) GTEST_SKIP() << "memory cannot be squeezed in this run";
        EXPECT_EQ(f.form.shell.status,
                  all ? "Not enough memory - 200000 of 200000 files could not be extracted."
                      : "Not enough memory - 1 of 1 files could not be extracted.");
        EXPECT_EQ(Tree(f.folder.Path()), (std::set<std::string>{"TEST.POD"}));
    }
    // With the memory, both write.
    f.archive.ExtractFile(1);
    EXPECT_EQ(f.form.shell.status, "Ready");
    EXPECT_EQ(LoadFile(f.folder.Child("D0/F0").string()), "x");
}

#ifdef _WIN32
#endif

}  // namespace
