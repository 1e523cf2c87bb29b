// Extraction on several worker threads leaves exactly what writing the entries one after
// another leaves: the same files with the same bytes, the same closing status. Every test runs
// the engine with many workers, whatever the number of processors of the machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>

#include "ArchiveFixture.h"
#include "EngineRun.h"
#include "ExtractionEngine.h"
#include "FileSystem.h"
#include "MemorySqueeze.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#endif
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

// `folders` folders D00, D01, ... of `perFolder` small entries each, folder by folder; the
// files are E00000.BIN, E00001.BIN, ... in entry order.
PodRecipe Spread(int folders, int perFolder) {
    PodRecipe s;
    char name[32];
    for (int f = 0; f < folders; ++f) {
        for (int i = 0; i < perFolder; ++i) {
            const int entry = f * perFolder + i;
            std::snprintf(name, sizeof name, "D%02d\\E%05d.BIN", f, entry);
            s.entries.push_back({name, Pattern(8, unsigned(entry))});
        }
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

// While other folders still have entries to hand out, no two workers write into one folder
// (they would queue on its lock). Each worker is held at the name of every entry until all of
// them are, a round; the folders they are in then must be as many as the workers. The rounds
// go through several batches of each folder, and end while every worker could still have a
// folder of its own.
TEST(ParallelExtractionTest, NoTwoWorkersShareAFolderWhileOthersHaveWorkLeft) {
    const int kFolders = 12, kPerFolder = 400, kRounds = 300;
    EngineRun run(Spread(kFolders, kPerFolder), kManyWorkers);
    for (int f = 0; f < kFolders; ++f)
        fs::create_directory(run.Out(run.names[size_t(f * kPerFolder)].substr(0, 3)));
    std::atomic<bool> stop{false};
    run.job.stop = &stop;
    std::mutex lock;
    std::condition_variable roundDone;
    std::vector<std::string> here;                 // the folders of the workers held now
    std::vector<std::vector<std::string>> rounds;  // the folders of each whole round
    bool broken = false;                           // a worker never came
    // Each worker's folder, as it starts an entry.
    struct Watch : WrittenNames {
        std::function<void(const std::string&)> folderOf;
        void Path(std::string_view name, std::string& folder, std::string& leaf) const override {
            WrittenNames::Path(name, folder, leaf);
            folderOf(folder);
        }
    } watch;
    watch.folderOf = [&](const std::string& name) {
        std::unique_lock<std::mutex> hold(lock);
        if (broken || rounds.size() == size_t(kRounds)) return;
        here.emplace_back(name);
        const size_t mine = rounds.size();
        if (here.size() == kManyWorkers) {
            rounds.push_back(std::move(here));
            here.clear();
            if (rounds.size() == size_t(kRounds)) stop = true;  // the rest tells nothing more
            roundDone.notify_all();
        } else if (!roundDone.wait_for(hold, std::chrono::seconds(60),
                                       [&] { return broken || rounds.size() != mine; })) {
            broken = true;
            stop = true;
            roundDone.notify_all();
        }
    };
    run.job.names = &watch;
    run.Run();
    ASSERT_FALSE(broken) << "only " << here.size() << " workers came in round "
                         << rounds.size() + 1;
    ASSERT_EQ(rounds.size(), size_t(kRounds));
    for (size_t r = 0; r < rounds.size(); ++r) {
        const std::set<std::string> folders(rounds[r].begin(), rounds[r].end());
        ASSERT_EQ(folders.size(), size_t(kManyWorkers)) << "round " << r + 1;
    }
}

// --- The engine on its own, as the command-line tool uses it

TEST(ExtractionEngineTest, KeepLeavesFilesThatAreThereAndSaysSo) {
    PodRecipe s;
    s.entries = {{"A.BIN", "new a"}, {"B.BIN", "new b"}, {"A.BIN", "second a"}};
    EngineRun run(s);
    SaveFile(run.folder.Child("OUT/B.BIN").string(), "old b");
    run.job.existing = files::ExistingFile::Keep;
    const std::vector<EntryOutcome> outcomes = run.Run();
    EXPECT_EQ(outcomes, (std::vector<EntryOutcome>{EntryOutcome::Extracted, EntryOutcome::Kept,
                                                   EntryOutcome::Kept}));
    EXPECT_EQ(LoadFile(run.folder.Child("OUT/A.BIN").string()), "new a");
    EXPECT_EQ(LoadFile(run.folder.Child("OUT/B.BIN").string()), "old b");
}

TEST(ExtractionEngineTest, EveryOutcomeIsReportedPerEntryAndProgressAddsUp) {
    PodRecipe s;
    s.entries = {{"OK.BIN", Pattern(10, 1)},
                 {"..\\UP.BIN", "up"},
                 {"RANGE.BIN", Pattern(5, 2)},
                 {"SUB\\DEEP.BIN", Pattern(7, 3)}};
    EngineRun run(s);
    run.offsets[2] = 1 << 30;
    std::vector<ExtractionProgress> seen;
    const std::vector<EntryOutcome> outcomes =
        run.Run([&](const ExtractionProgress& p) { seen.push_back(p); });
    EXPECT_EQ(outcomes,
              (std::vector<EntryOutcome>{EntryOutcome::Extracted, EntryOutcome::UnsafeName,
                                         EntryOutcome::BadRange, EntryOutcome::WriteFailed}))
        << "SUB has no folder: the job names none";
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().entriesDone, 4);
    EXPECT_EQ(seen.back().entriesTotal, 4);
    EXPECT_EQ(seen.back().bytesDone, 10);
    EXPECT_EQ(seen.back().bytesTotal, 17);

    const FolderPlan folders = FoldersFor(run.Tables());
    run.job.folders = &folders;
    EXPECT_EQ(run.Run()[3], EntryOutcome::Extracted);
    EXPECT_EQ(LoadFile(run.folder.Child("OUT/SUB/DEEP.BIN").string()), s.entries[3].data);
}

// Stopped from the progress call: the entries already started are finished whole, no other
// is started, and nothing half written is left.
TEST(ExtractionEngineTest, AStoppedRunFinishesWhatItStartedAndStartsNothingMore) {
    PodRecipe s;
    for (int i = 0; i < 3000; ++i)
        s.entries.push_back({"F" + std::to_string(i), Pattern(size_t(i % 200), unsigned(i))});
    EngineRun run(s);
    std::atomic<bool> stop{true};
    run.job.stop = &stop;
    for (EntryOutcome o : run.Run()) EXPECT_EQ(o, EntryOutcome::NotTried);
    EXPECT_TRUE(fs::is_empty(run.folder.Child("OUT")));

    stop = false;
    run.job.progressInterval = std::chrono::milliseconds(1);
    const std::vector<EntryOutcome> outcomes = run.Run([&](const ExtractionProgress& p) {
        if (p.entriesDone > 0) stop = true;
    });
    size_t extracted = 0;
    for (size_t k = 0; k < outcomes.size(); ++k) {
        const fs::path file = run.folder.Child("OUT/" + s.entries[k].name);
        if (outcomes[k] == EntryOutcome::Extracted) {
            ++extracted;
            EXPECT_TRUE(LoadFile(file.string()) == s.entries[k].data) << s.entries[k].name;
        } else {
            EXPECT_EQ(outcomes[k], EntryOutcome::NotTried);
            EXPECT_FALSE(fs::exists(file)) << s.entries[k].name;
        }
    }
    EXPECT_GT(extracted, 0u);
    EXPECT_EQ(Tree(run.folder.Child("OUT")).size(), extracted) << "no temporary or partial file";
}

// A size, an offset and a range that the archive cannot hold each say what is wrong.
TEST(ExtractionEngineTest, EachImpossibleRangeHasItsOwnReason) {
    PodRecipe s;
    s.entries = {{"SIZE.BIN", "s"}, {"OFFSET.BIN", "o"}, {"BEYOND.BIN", "b"}, {"GOOD.BIN", "g"}};
    EngineRun run(s);
    run.sizes[0] = -5;
    run.offsets[1] = -7;
    run.sizes[2] = 1 << 20;
    EXPECT_EQ(run.Run(),
              (std::vector<EntryOutcome>{EntryOutcome::NegativeSize, EntryOutcome::NegativeOffset,
                                         EntryOutcome::BadRange, EntryOutcome::Extracted}));
    EXPECT_STREQ(DescribeOutcome(EntryOutcome::NegativeSize), "negative size");
    EXPECT_STREQ(DescribeOutcome(EntryOutcome::NegativeOffset), "negative offset");
    EXPECT_STREQ(DescribeOutcome(EntryOutcome::BadRange), "bytes beyond the end of the archive");
    EXPECT_EQ(Tree(run.Out()), (std::set<std::string>{"GOOD.BIN"}));
}

// With one worker and a report after every entry, a stop set at the first report ends the
// work after the first entry: the stop is seen before each entry, not once in a while.
TEST(ExtractionEngineTest, AStopIsSeenBeforeEveryEntry) {
    PodRecipe s;
    for (int i = 0; i < 200; ++i)
        s.entries.push_back({"DIR\\F" + std::to_string(i), Pattern(size_t(i % 9), unsigned(i))});
    EngineRun run(s, 1);
    const FolderPlan folders = FoldersFor(run.Tables());
    run.job.folders = &folders;
    run.job.progressInterval = std::chrono::milliseconds(0);
    std::atomic<bool> stop{false};
    run.job.stop = &stop;
    const std::vector<EntryOutcome> outcomes = run.Run([&](const ExtractionProgress& p) {
        if (p.entriesDone > 0) stop = true;
    });
    EXPECT_EQ(outcomes[0], EntryOutcome::Extracted);
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), EntryOutcome::NotTried), 199);
    EXPECT_EQ(Tree(run.Out()), (std::set<std::string>{"DIR/", "DIR/F0"}));
}

// A large entry goes in pieces: the bytes done move while it is written, and a stop between two
// pieces drops it, leaving the file that was there whole and none of its bytes counted.
TEST(ExtractionEngineTest, ALargeEntryMovesTheProgressAndAStopInsideItKeepsTheOldFile) {
    PodRecipe s;
    s.entries = {{"BIG.BIN", Pattern((size_t(20) << 20) + 5, 1)}, {"AFTER.BIN", "after"}};
    EngineRun run(s, 1);
    run.job.progressInterval = std::chrono::milliseconds(0);
    int64_t movedInside = 0;
    EXPECT_EQ(run.Run([&](const ExtractionProgress& p) {
        if (p.entriesDone == 0) movedInside = std::max(movedInside, p.bytesDone);
    })[0],
              EntryOutcome::Extracted);
    EXPECT_GT(movedInside, 0);
    EXPECT_LT(movedInside, int64_t(s.entries[0].data.size()));

    SaveFile(run.Out("BIG.BIN").string(), "the old file");
    fs::remove(run.Out("AFTER.BIN"));
    std::atomic<bool> stop{false};
    run.job.stop = &stop;
    ExtractionProgress last;
    const std::vector<EntryOutcome> outcomes = run.Run([&](const ExtractionProgress& p) {
        if (p.bytesDone > 0) stop = true;
        last = p;
    });
    EXPECT_EQ(outcomes,
              (std::vector<EntryOutcome>{EntryOutcome::NotTried, EntryOutcome::NotTried}));
    EXPECT_EQ(last.bytesDone, 0) << "the bytes of the entry dropped are not counted";
    EXPECT_EQ(LoadFile(run.Out("BIG.BIN").string()), "the old file");
    EXPECT_EQ(Tree(run.Out()), (std::set<std::string>{"BIG.BIN"})) << "no temporary file";
}

// The progress is reported while the job is still being planned, and a stop then writes
// nothing at all.
TEST(ExtractionEngineTest, PlanningReportsAndCanBeStopped) {
    PodRecipe s;
    for (int i = 0; i < 20000; ++i) s.entries.push_back({"D\\" + std::to_string(i), "x"});
    EngineRun run(s);
    const FolderPlan folders = FoldersFor(run.Tables());
    run.job.folders = &folders;
    run.job.progressInterval = std::chrono::milliseconds(0);
    std::atomic<bool> stop{false};
    run.job.stop = &stop;
    int whilePlanning = 0;
    const std::vector<EntryOutcome> outcomes = run.Run([&](const ExtractionProgress& p) {
        if (p.planned) return;
        if (++whilePlanning == 3) stop = true;
    });
    EXPECT_GE(whilePlanning, 3);
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), EntryOutcome::NotTried), 20000);
    EXPECT_TRUE(Tree(run.Out()).size() <= 1u) << "at most the folder";
}

// With hardly any memory left, planning ends with every entry not extracted for want of it,
// not with an exception; Extract All then closes with its usual text.
TEST(ExtractionEngineTest, RunningOutOfMemoryEndsWithOutcomes) {
    PodRecipe s;
    s.entries = {{"ONE.BIN", "one"}};
    EngineRun run(s);
    // The same entry many times: a plan far larger than the memory left, which holds the
    // outcomes alone. Should the plan fit after all, the stop ends the run at once.
#ifdef _WIN32
    const size_t n = size_t(1) << 22;
#else
    const size_t n = size_t(1) << 24;
#endif
    run.job.entries.assign(n, 1);
    std::atomic<bool> stop{false};
    run.job.stop = &stop;
    std::vector<EntryOutcome> outcomes;
    bool squeezed = false;
    {
        MemorySqueeze squeeze(2 * n);
        squeezed = squeeze.Active();
        if (squeezed)
            outcomes = run.Run([&](const ExtractionProgress& p) {
                if (p.planned) stop = true;
            });
    }
    if (!squeezed) GTEST_SKIP() << "memory cannot be squeezed in this run";
    ASSERT_EQ(outcomes.size(), n);
    EXPECT_EQ(size_t(std::count(outcomes.begin(), outcomes.end(), EntryOutcome::OutOfMemory)), n);
    EXPECT_STREQ(DescribeOutcome(EntryOutcome::OutOfMemory), "not enough memory");
    EXPECT_TRUE(Tree(run.Out()).empty());
}

// Without the memory to plan the folders (a few bytes a name), Extract Selected and Extract
// All write nothing and say why.
TEST(ExtractionEngineTest, WithoutMemoryForTheFoldersNothingIsWrittenAndTheStatusSaysSo) {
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

// A worker that runs out of memory stops them all: the entry it was naming and every entry
// not yet started say "not enough memory", and no entry is started after it: only those the
// other workers were starting are finished. The calling thread's worker fails at its first
// name; the others are held at their names until the calling thread reports again, by when
// its worker has stopped and said why, so none can get further than the entry it is starting.
TEST(ExtractionEngineTest, AWorkerOutOfMemoryStopsEveryWorker) {
    const int kFolders = 40, kPerFolder = 50;
    EngineRun run(Spread(kFolders, kPerFolder), kManyWorkers);
    for (int f = 0; f < kFolders; ++f)
        fs::create_directory(run.Out(run.names[size_t(f * kPerFolder)].substr(0, 3)));
    run.job.progressInterval = std::chrono::milliseconds(0);
    const std::thread::id caller = std::this_thread::get_id();
    std::mutex lock;
    std::condition_variable reported;
    int failedEntry = -1;     // the index of the entry whose name failed
    bool known = false;       // the calling thread has reported since
    size_t startedSince = 0;  // entries whose names were asked for after the failure
    // Each entry's file, as a worker starts it.
    struct Watch : WrittenNames {
        std::function<void(const std::string&)> fileOf;
        void Path(std::string_view name, std::string& folder, std::string& leaf) const override {
            WrittenNames::Path(name, folder, leaf);
            fileOf(leaf);
        }
    } watch;
    watch.fileOf = [&](const std::string& name) {
        std::unique_lock<std::mutex> hold(lock);
        const bool onCaller = std::this_thread::get_id() == caller;
        if (onCaller && failedEntry < 0) {
            failedEntry = std::atoi(name.substr(1).c_str());
            throw std::bad_alloc();
        }
        if (failedEntry >= 0) ++startedSince;
        if (!onCaller) reported.wait_for(hold, std::chrono::seconds(60), [&] { return known; });
    };
    run.job.names = &watch;
    const std::vector<EntryOutcome> outcomes = run.Run([&](const ExtractionProgress&) {
        std::lock_guard<std::mutex> hold(lock);
        known = failedEntry >= 0;
        if (known) reported.notify_all();
    });
    ASSERT_GE(failedEntry, 0) << "the calling thread wrote nothing";
    EXPECT_EQ(outcomes[size_t(failedEntry)], EntryOutcome::OutOfMemory);
    std::string failedFile = run.names[size_t(failedEntry)];
    failedFile[3] = '/';
    EXPECT_FALSE(fs::exists(run.Out(failedFile)));
    // Each other worker finishes at most the entry it was starting (whose name it may ask for
    // just after the failure, having looked at the stop just before it).
    const auto extracted = std::count(outcomes.begin(), outcomes.end(), EntryOutcome::Extracted);
    EXPECT_LT(extracted, kManyWorkers);
    EXPECT_LT(startedSince, size_t(kManyWorkers));
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), EntryOutcome::OutOfMemory),
              kFolders * kPerFolder - extracted)
        << "every entry not written says why";
}

// The workers are as many as the processors this process may use, up to what the file system
// gains from.
TEST(ExtractionEngineTest, TheDefaultWorkersFollowTheProcessorsAllowedUpToTheCap) {
    EXPECT_EQ(ExtractionThreadsFor(1), 1u);
    EXPECT_EQ(ExtractionThreadsFor(1000), files::UsefulWriters());
    EXPECT_EQ(DefaultExtractionThreads(), ExtractionThreadsFor(files::ProcessorsToUse()));
    EXPECT_LE(DefaultExtractionThreads(), files::UsefulWriters());
#ifdef _WIN32
    DWORD_PTR process = 0, system = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
    ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), process & (~process + 1)));
    const unsigned one = files::ProcessorsToUse(), workers = DefaultExtractionThreads();
    SetProcessAffinityMask(GetCurrentProcess(), process);
#else
    cpu_set_t all, first;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    CPU_ZERO(&first);
    for (int c = 0; c < CPU_SETSIZE; ++c) {
        if (CPU_ISSET(c, &all)) {
            CPU_SET(c, &first);
            break;
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof first, &first), 0);
    const unsigned one = files::ProcessorsToUse(), workers = DefaultExtractionThreads();
    sched_setaffinity(0, sizeof all, &all);
#endif
    EXPECT_EQ(one, 1u);
    EXPECT_EQ(workers, 1u);
}

#ifdef _WIN32
// The short name Windows gives a file called `longName` in an empty folder, or "" when it gives
// none.
std::string ShortNameOf(const std::string& longName, bool folder) {
    TempFolder probe;
    const std::string path = probe.Child(longName).string();
    if (folder) fs::create_directory(path);
    else SaveFile(path, "probe");
    char shortPath[MAX_PATH];
    const DWORD n = GetShortPathNameA(path.c_str(), shortPath, sizeof shortPath);
    if (n == 0 || n >= sizeof shortPath) return std::string();
    const std::string shortName = fs::path(shortPath).filename().string();
    return shortName == longName || shortName.find('~') == std::string::npos ? "" : shortName;
}
#endif

// A name and the short form Windows knows it by are one file: written in entry order, the last
// entry wins, whichever of the two names it uses, for a file and for a folder.
TEST(ExtractionEngineTest, AShortNameAndItsLongNameAreWrittenInEntryOrder) {
#ifndef _WIN32
    GTEST_SKIP() << "no short names here";
#else
    const std::string file = "LONGFILENAME.TXT", folder = "LONGFOLDERNAME";
    const std::string shortFile = ShortNameOf(file, false), shortFolder = ShortNameOf(folder, true);
    if (shortFile.empty() || shortFolder.empty()) GTEST_SKIP() << "no short names here";
    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::string result;  // the file all three lead to
    } cases[] = {
        {"file, alias between", {file, shortFile, file}, file},
        {"file, alias last", {file, file, shortFile}, file},
        {"folder, alias between",
         {folder + "\\X.TXT", shortFolder + "\\X.TXT", folder + "\\X.TXT"},
         folder + "/X.TXT"},
        {"folder, alias last",
         {folder + "\\X.TXT", folder + "\\X.TXT", shortFolder + "\\X.TXT"},
         folder + "/X.TXT"},
    };
    for (const Case& c : cases) {
        PodRecipe s;
        for (int i = 0; i < 3; ++i)
            s.entries.push_back({c.names[size_t(i)], Pattern(size_t(50 + i), unsigned(i))});
        for (int i = 0; i < 300; ++i)  // others, so that many workers run
            s.entries.push_back({"OTHER\\" + std::to_string(i), Pattern(size_t(i), unsigned(i))});
        EngineRun run(s, 8);
        const FolderPlan folders = FoldersFor(run.Tables());
        run.job.folders = &folders;
        run.Run();
        EXPECT_TRUE(LoadFile(run.Out(c.result).string()) == s.entries[2].data) << c.what;
    }
#endif
}

TEST(ExtractionEngineTest, FoldersComeOnceEachAndBeforeTheFoldersInside) {
    const std::vector<std::string> names = {"A\\B\\C.TXT",  "A\\D.TXT",   "TOP.TXT", "A\\B\\E.TXT",
                                            "..\\X\\Y.TXT", "F\\G\\H\\I", "f\\g\\J", "A\\B\\"};
    const PackedNames packed(names);
    EXPECT_EQ(
        FoldersFor(packed).List(packed),
        (std::vector<std::string>{"A\\", "A\\B\\", "F\\", "F\\G\\", "F\\G\\H\\", "f\\", "f\\g\\"}));
}

}  // namespace
