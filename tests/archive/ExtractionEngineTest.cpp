// The extraction engine on its own: an outcome for every entry, progress that adds up, stops
// that finish what they started, memory that runs out, the number of workers, and the order in
// which files and folders are made.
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

#include "archive/ExtractionEngine.h"
#include "archive/FileSystem.h"
#include "tests/support/EngineRun.h"
#include "tests/support/MemorySqueeze.h"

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

// --- The archive changed between the load and the extraction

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
    run.directory.FileOffset[2] = 1 << 30;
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

    const FolderPlan folders = FoldersFor(run.Directory());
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
    run.directory.FileSize[0] = -5;
    run.directory.FileOffset[1] = -7;
    run.directory.FileSize[2] = 1 << 20;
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
    const FolderPlan folders = FoldersFor(run.Directory());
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
    const FolderPlan folders = FoldersFor(run.Directory());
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
        const FolderPlan folders = FoldersFor(run.Directory());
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

}  // namespace
