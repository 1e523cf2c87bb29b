// darvex.exe during long commands, driven from outside with real keys and clicks: Escape stops
// Extract All and Extract Selected and leaves only whole files, closing the window ends the
// program, the window answers all through, and every status text a command sets is seen.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "form/ControlIds.h"
#include "tests/support/DarvexDriver_win.h"
#include "tests/support/PodWriter.h"
#include "tests/support/TempFolder.h"

namespace {

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Small entries in 100 folders, each with bytes of its own.
PodRecipe ManySmall(int count) {
    PodRecipe s;
    for (int i = 0; i < count; ++i)
        s.entries.push_back(
            {"DATA\\F" + std::to_string(i % 100) + "\\E" + std::to_string(i) + ".BIN",
             "entry " + std::to_string(i)});
    return s;
}

// A small entry first, then one of nearly 2 GB, the largest a directory can give, which takes
// seconds to write: its bytes are not written into the archive, whose file is only made long
// enough for them (they read as zeros).
PodRecipe SmallThenLarge() {
    PodRecipe s;
    s.entries = {{"A.TXT", "the small one"}, {"BIG\\HUGE.BIN", "x"}};
    return s;
}
constexpr int32_t kLargeSize = 2000000000;

void SaveSmallThenLarge(const std::string& path) {
    const PodRecipe recipe = SmallThenLarge();
    std::string bytes = BuildPod(recipe);
    PatchInt32(bytes, SizeFieldPos(2), kLargeSize);
    ASSERT_TRUE(SaveFile(path, bytes));
    ASSERT_TRUE(ResizeFile(path, DataOffset(recipe, 2) + kLargeSize));
}

// The texts the status line holds, as another program sees them change, read every
// millisecond or so without asking the program (which may be busy), with when each came.
class StatusWatch {
public:
    explicit StatusWatch(const DarvexDriver& d) : d_(d), start_(Clock::now()) {
        thread_ = std::thread([this] {
            std::string last;
            while (!done_) {
                std::string text = d_.HeldText(IDC_LBL_STATUS);
                if (text != last) {
                    std::lock_guard<std::mutex> hold(lock_);
                    seen_.push_back({text, MsSince(start_)});
                    last = text;
                }
                Sleep(1);
            }
        });
    }
    ~StatusWatch() {
        done_ = true;
        thread_.join();
    }
    struct Seen {
        std::string text;
        long long ms;  // after the watch began
    };
    std::vector<Seen> History() const {
        std::lock_guard<std::mutex> hold(lock_);
        return seen_;
    }
    // When a text that starts with `prefix` was first seen, waiting up to `timeoutMs` for it;
    // -1 when it was not.
    long long FirstSeen(const std::string& prefix, DWORD timeoutMs = 30000) const {
        const auto waitStart = Clock::now();
        for (;;) {
            for (const Seen& s : History())
                if (s.text.rfind(prefix, 0) == 0) return s.ms;
            if (MsSince(waitStart) > timeoutMs) return -1;
            Sleep(5);
        }
    }
    // Waits up to `timeoutMs` until `count` different texts that start with `prefix` have been
    // seen; true once they have.
    bool SawDifferent(const std::string& prefix, size_t count, DWORD timeoutMs = 30000) const {
        const auto waitStart = Clock::now();
        for (;;) {
            std::set<std::string> texts;
            for (const Seen& s : History())
                if (s.text.rfind(prefix, 0) == 0) texts.insert(s.text);
            if (texts.size() >= count) return true;
            if (MsSince(waitStart) > timeoutMs) return false;
            Sleep(5);
        }
    }
    // The last text seen that starts with `prefix`, or "".
    std::string Last(const std::string& prefix) const {
        std::string found;
        for (const Seen& s : History())
            if (s.text.rfind(prefix, 0) == 0) found = s.text;
        return found;
    }
    long long Now() const { return MsSince(start_); }

private:
    const DarvexDriver& d_;
    Clock::time_point start_;
    mutable std::mutex lock_;
    std::vector<Seen> seen_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// Starts darvex.exe in `folder` and loads its one archive.
void StartLoaded(DarvexDriver& d, const TempFolder& folder, int entries) {
    ASSERT_TRUE(d.Start(DarvexExePath(), folder.Path()));
    ASSERT_TRUE(d.Activate());
    d.Press(IDC_CMD_LOAD);
    ASSERT_TRUE(d.Sync());
    ASSERT_EQ(d.Text(IDC_LBL_TOTAL_FILE), "Total Files: " + std::to_string(entries));
}

// Saves `recipe` as MANY.POD in `folder`, then starts darvex.exe there and loads it.
void StartLoaded(DarvexDriver& d, const TempFolder& folder, const PodRecipe& recipe) {
    ASSERT_TRUE(SaveFile(folder.Child("MANY.POD").string(), BuildPod(recipe)));
    StartLoaded(d, folder, int(recipe.entries.size()));
}

// Clicks Extract All and waits until it has named a few entries, so some are written.
void ExtractAllUnderWay(DarvexDriver& d, const StatusWatch& status) {
    d.Click(IDC_CMD_EXTRACT_ALL);
    ASSERT_TRUE(status.SawDifferent("Extracting - ", 3));
}

// What `folder` holds besides the program and its archives must be whole files of `recipe`'s
// entries (no part of one, no temporary file); returns how many there are.
int WholeEntryFiles(const TempFolder& folder, const PodRecipe& recipe) {
    std::map<std::string, std::string> bytes;
    for (const PodEntry& e : recipe.entries) {
        std::string path = e.name;
        for (char& c : path)
            if (c == '\\') c = '/';
        bytes[path] = e.data;
    }
    int files = 0;
    for (const std::string& path : Tree(folder.Path())) {
        if (path.back() == '/' || path == "darvex.exe" ||
            (path.size() > 4 && path.compare(path.size() - 4, 4, ".POD") == 0))
            continue;
        auto wanted = bytes.find(path);
        EXPECT_NE(wanted, bytes.end()) << path << " is no entry's file";
        if (wanted == bytes.end()) continue;
        EXPECT_EQ(LoadFile(folder.Child(path).string()), wanted->second) << path;
        ++files;
    }
    return files;
}

// "Stopped - K of N files were extracted.": K, or -1 when the text says something else.
int StoppedCount(const std::string& status, int total) {
    const std::string head = "Stopped - ";
    const std::string tail = " of " + std::to_string(total) + " files were extracted.";
    if (status.rfind(head, 0) != 0 || status.size() <= head.size() + tail.size() ||
        status.compare(status.size() - tail.size(), tail.size(), tail) != 0)
        return -1;
    return std::stoi(status.substr(head.size(), status.size() - head.size() - tail.size()));
}

TEST(LongCommandTest, EscapeStopsExtractAllAfterTheEntriesBeingWrittenAndSaysHowManyWere) {
    TempFolder folder{"GAME"};
    const int count = 20000;
    const PodRecipe recipe = ManySmall(count);
    // A smaller archive of other entries, listed after MANY.POD, for the commands after the stop.
    PodRecipe more;
    for (int i = 0; i < 300; ++i)
        more.entries.push_back(
            {"MORE\\M" + std::to_string(i) + ".BIN", "more " + std::to_string(i)});
    ASSERT_TRUE(SaveFile(folder.Child("MORE.POD").string(), BuildPod(more)));
    DarvexDriver d;
    ASSERT_NO_FATAL_FAILURE(StartLoaded(d, folder, recipe));
    StatusWatch status(d);

    ASSERT_NO_FATAL_FAILURE(ExtractAllUnderWay(d, status));
    const auto pressed = Clock::now();
    d.PressKey(VK_ESCAPE);
    ASSERT_TRUE(d.Sync(10000));
    EXPECT_LT(MsSince(pressed), 2000) << "from Escape to the end of Extract All";

    const int extracted = StoppedCount(status.Last("Stopped - "), count);
    EXPECT_GT(extracted, 0) << status.Last("Stopped - ");
    EXPECT_LT(extracted, count);
    EXPECT_EQ(WholeEntryFiles(folder, recipe), extracted);
    EXPECT_TRUE(d.Responding());

    // The stop was for that command only: a Load and an Extract All after it run whole.
    PostMessageA(d.Control(IDC_FILE_PODS), LB_SETCURSEL, 1, 0);
    d.Press(IDC_CMD_LOAD);
    ASSERT_TRUE(d.Sync());
    EXPECT_EQ(d.Text(IDC_LBL_TOTAL_FILE), "Total Files: 300");
    ASSERT_TRUE(d.Enabled(IDC_CMD_EXTRACT_ALL));
    d.Press(IDC_CMD_EXTRACT_ALL);
    ASSERT_TRUE(d.Sync());
    EXPECT_EQ(d.Text(IDC_LBL_STATUS), "Ready");
    for (const PodEntry& e : more.entries)
        EXPECT_EQ(LoadFile(folder.Child(e.name).string()), e.data) << e.name;
    EXPECT_TRUE(d.Close());
}

// One large entry: its partial file is thrown away and the file already at its path stays as
// it was; Extract All writes the small entry before it. The large entry's name shows as soon
// as it starts.
TEST(LongCommandTest, EscapeDuringALargeEntryKeepsTheOldFileAndLeavesNoPartOfTheNew) {
    const struct {
        const char* what;
        int row;  // the row selected before the command
        int button;
        const char* stopped;  // the closing status
        std::set<std::string> tree;
    } cases[] = {
        {"Extract Selected",
         1,
         IDC_CMD_EXTRACT_SEL,
         "Stopped - 0 of 1 files were extracted.",
         {"BIG/", "BIG/HUGE.BIN", "BIG.POD", "darvex.exe"}},
        {"Extract All",
         -1,
         IDC_CMD_EXTRACT_ALL,
         "Stopped - 1 of 2 files were extracted.",
         {"A.TXT", "BIG/", "BIG/HUGE.BIN", "BIG.POD", "darvex.exe"}},
    };
    TempFolder folder{"GAME"};
    SaveSmallThenLarge(folder.Child("BIG.POD").string());
    std::filesystem::create_directory(folder.Child("BIG"));
    ASSERT_TRUE(SaveFile(folder.Child("BIG\\HUGE.BIN").string(), "the old file"));
    DarvexDriver d;
    StartLoaded(d, folder, 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.row >= 0) {
            d.ClickRow(IDC_LST_NAME, c.row);
            ASSERT_TRUE(d.WaitFor([&] { return d.Enabled(c.button); }, 5000));
        }
        StatusWatch status(d);
        const long long clicked = status.Now();
        d.Click(c.button);
        const long long shown = status.FirstSeen("Extracting - BIG\\HUGE.BIN", 10000);
        ASSERT_GE(shown, 0);
        EXPECT_LT(shown - clicked, 1500) << "the large entry's name";  // it takes seconds to write
        Sleep(300);
        const auto pressed = Clock::now();
        d.PressKey(VK_ESCAPE);
        ASSERT_TRUE(d.Sync(30000));
        EXPECT_LT(MsSince(pressed), 2000) << "from Escape to the end of the command";
        EXPECT_EQ(status.Last("Stopped - "), c.stopped);
        const std::string old = "the old file";
        ASSERT_EQ(std::filesystem::file_size(folder.Child("BIG\\HUGE.BIN")), old.size());
        EXPECT_EQ(LoadFile(folder.Child("BIG\\HUGE.BIN").string()), old);
        EXPECT_EQ(Tree(folder.Path()), c.tree);
    }
    EXPECT_TRUE(d.Close());
}

TEST(LongCommandTest, ClosingTheWindowDuringExtractAllEndsTheProgramLeavingWholeFilesOnly) {
    const struct {
        const char* what;
        std::function<void(DarvexDriver&)> close;
    } cases[] = {
        {"WM_CLOSE", [](DarvexDriver& d) { PostMessageA(d.Window(), WM_CLOSE, 0, 0); }},
        {"Alt+F4", [](DarvexDriver&) { RealChord(VK_MENU, VK_F4); }},
    };
    const int count = 20000;
    const PodRecipe recipe = ManySmall(count);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder{"GAME"};
        DarvexDriver d;
        ASSERT_NO_FATAL_FAILURE(StartLoaded(d, folder, recipe));
        ASSERT_NO_FATAL_FAILURE(ExtractAllUnderWay(d, StatusWatch(d)));
        const auto asked = Clock::now();
        c.close(d);
        EXPECT_TRUE(d.WaitForExit(3000)) << "the program still runs";
        EXPECT_LT(MsSince(asked), 3000);
        EXPECT_EQ(d.ExitCode(), 0u);
        const int files = WholeEntryFiles(folder, recipe);
        EXPECT_GT(files, 0);
        EXPECT_LT(files, count);
    }
}

// The files below `folder` whose name, or a folder's on the way, is a temporary one ('~').
std::vector<std::string> TemporaryFiles(const TempFolder& folder) {
    std::vector<std::string> found;
    for (const std::string& path : Tree(folder.Path()))
        if (path[0] == '~' || path.find("/~") != std::string::npos) found.push_back(path);
    return found;
}

// A kill of the window (TerminateProcess, as the task manager ends it) while Extract All
// replaces files, at moments along the run, leaves every file whole and no temporary file: its
// sweeper deletes what the kill left a moment after it.
TEST(LongCommandTest, AKilledWindowLeavesNoTemporaryFile) {
    const int count = 5000;
    const PodRecipe recipe = ManySmall(count);
    for (const DWORD delayMs : {0, 40, 120, 300}) {
        SCOPED_TRACE("killed " + std::to_string(delayMs) + " ms into the run");
        TempFolder folder{"GAME"};
        DarvexDriver d;
        ASSERT_NO_FATAL_FAILURE(StartLoaded(d, folder, recipe));
        d.Press(IDC_CMD_EXTRACT_ALL);  // every file is there now: the next run replaces them
        ASSERT_TRUE(d.Sync());
        ASSERT_EQ(d.Text(IDC_LBL_STATUS), "Ready");
        ASSERT_NO_FATAL_FAILURE(ExtractAllUnderWay(d, StatusWatch(d)));
        Sleep(delayMs);
        const bool underWay = d.HeldText(IDC_LBL_STATUS).rfind("Extracting - ", 0) == 0;
        d.Kill();
        EXPECT_TRUE(underWay) << "the run ended before the kill";
        EXPECT_TRUE(d.WaitForItsHelpers(10000)) << "the sweeper still runs";
        EXPECT_EQ(TemporaryFiles(folder), std::vector<std::string>());
        EXPECT_EQ(WholeEntryFiles(folder, recipe), count);
    }
}

// Every moment of a long Extract All, the status line tells another program what it shows
// within half a second.
TEST(LongCommandTest, TheStatusLineAnswersWithinHalfASecondAllThroughExtractAll) {
    TempFolder folder{"GAME"};
    DarvexDriver d;
    ASSERT_NO_FATAL_FAILURE(StartLoaded(d, folder, ManySmall(10000)));
    HWND label = d.Control(IDC_LBL_STATUS);
    {
        StatusWatch status(d);
        d.Click(IDC_CMD_EXTRACT_ALL);
        ASSERT_GE(status.FirstSeen("Extracting - "), 0);
    }
    long long slowest = 0;
    int asked = 0, unanswered = 0;
    for (;;) {
        wchar_t text[512] = {};
        DWORD_PTR length = 0;
        const auto start = Clock::now();
        const bool answered =
            SendMessageTimeoutW(label, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_NORMAL,
                                500, &length) != 0;
        slowest = std::max(slowest, MsSince(start));
        ++asked;
        if (!answered) {
            ++unanswered;
            continue;
        }
        if (std::wstring(text).rfind(L"Extracting - ", 0) != 0) break;
        Sleep(10);
    }
    EXPECT_EQ(unanswered, 0) << "of " << asked;
    EXPECT_LT(slowest, 500);
    EXPECT_GT(asked, 20);
    ASSERT_TRUE(d.Sync());
    EXPECT_EQ(d.Text(IDC_LBL_STATUS), "Ready");
    EXPECT_TRUE(d.Close());
}

// A Load that starts right after another ends, as a second click on Load or Enter held on it
// makes: its "Loading - " shows while it reads, though the last text was painted a moment ago.
TEST(LongCommandTest, ALoadRightAfterAnotherShowsLoadingWhileItReads) {
    TempFolder folder{"GAME"};
    ASSERT_TRUE(SaveFile(folder.Child("A.POD").string(), BuildPod(ManySmall(3))));
    ASSERT_TRUE(SaveZerosPod(folder.Child("Z.POD").string(), 2000000));
    DarvexDriver d;
    ASSERT_TRUE(d.Start(DarvexExePath(), folder.Path()));
    ASSERT_EQ(d.ListIndex(IDC_FILE_PODS), 0);
    StatusWatch status(d);
    d.Press(IDC_CMD_LOAD);
    PostMessageA(d.Control(IDC_FILE_PODS), LB_SETCURSEL, 1, 0);
    d.Press(IDC_CMD_LOAD);
    ASSERT_TRUE(d.Sync());
    ASSERT_EQ(d.Text(IDC_LBL_TOTAL_FILE), "Total Files: 2000000");
    std::vector<std::string> texts;
    for (const StatusWatch::Seen& seen : status.History()) texts.push_back(seen.text);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Loading - Z.POD"), 1)
        << ::testing::PrintToString(texts);
    EXPECT_EQ(texts.back(), "Ready");
    EXPECT_TRUE(d.Close());
}

// Closing during a Load stops it: the program ends well before the Load would have. Closing
// takes some time of its own (under Xvfb Wine waits for a window manager that never comes),
// measured on the same program once the Load is over.
TEST(LongCommandTest, ClosingTheWindowDuringTheLoadOfAHugeArchiveEndsTheProgram) {
    TempFolder folder{"GAME"};
    const int32_t count = 8000000;
    ASSERT_TRUE(SaveZerosPod(folder.Child("HUGE.POD").string(), count));
    long long whole = 0, idle = 0;  // a whole Load, from when "Loading - " shows; closing after
    {
        DarvexDriver d;
        ASSERT_TRUE(d.Start(DarvexExePath(), folder.Path()));
        auto status = std::make_unique<StatusWatch>(d);
        d.Press(IDC_CMD_LOAD);
        ASSERT_GE(status->FirstSeen("Loading - HUGE.POD"), 0);
        const auto shown = Clock::now();
        ASSERT_TRUE(d.Sync());
        whole = MsSince(shown);
        ASSERT_EQ(d.Text(IDC_LBL_TOTAL_FILE), "Total Files: " + std::to_string(count));
        status.reset();
        const auto asked = Clock::now();
        PostMessageA(d.Window(), WM_CLOSE, 0, 0);
        ASSERT_TRUE(d.WaitForExit(30000));
        idle = MsSince(asked);
    }
    DarvexDriver d;
    ASSERT_TRUE(d.Start(DarvexExePath(), folder.Path()));
    StatusWatch status(d);
    d.Press(IDC_CMD_LOAD);
    ASSERT_GE(status.FirstSeen("Loading - HUGE.POD"), 0);
    const auto asked = Clock::now();
    PostMessageA(d.Window(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(d.WaitForExit(3000)) << "the program still runs";
    const long long during = MsSince(asked);
    EXPECT_LT(during, 3000);
    EXPECT_LT(during, idle + whole / 2)
        << "a whole Load takes " << whole << " ms, closing after it " << idle << " ms";
    EXPECT_EQ(d.ExitCode(), 0u);
}

}  // namespace
