// darvex.exe as a user runs it, timed from outside on a display: Load of a large archive,
// Extract Selected of one of its entries and Extract All of many small entries, each through
// the real buttons and until its handler has ended, with the longest another program waited
// meanwhile for the window to answer (the goal: half a second at most). With a second
// darvex.exe (--against), each round runs that one right after this build's, and the ratio of
// the best times is printed: two builds compared on the same machine at the same moment.
//
// Usage: window_bench.exe WORK_FOLDER [--against OTHER.exe] [ROUNDS] [LOAD_ENTRIES]
//                         [EXTRACT_ENTRIES]
// (defaults: 3 rounds, 1,000,000 entries to load, 20,000 to extract). WORK_FOLDER must be
// empty; what is extracted is left there for the caller to remove (deleting many files under
// Wine takes longer than writing them).
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchArchive.h"
#include "form/ControlIds.h"
#include "tests/support/DarvexDriver_win.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "window_bench: %s\n", what.c_str());
    std::exit(1);
}

// The longest a program waited for the window to answer, asked again and again meanwhile.
class AnswerWatch {
public:
    explicit AnswerWatch(HWND window) {
        thread_ = std::thread([this, window] {
            while (!done_) {
                const Clock::time_point asked = Clock::now();
                DWORD_PTR result = 0;
                SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result);
                longest_ = std::max(longest_.load(), Seconds(asked));
                Sleep(5);
            }
        });
    }
    ~AnswerWatch() { Stop(); }
    double Stop() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
        return longest_;
    }

private:
    std::atomic<bool> done_{false};
    std::atomic<double> longest_{0};
    std::thread thread_;
};

// Clicks `button` and waits until its handler has ended: a marker posted behind the click is
// taken only by the program's own loop, after it. Returns the seconds and the longest wait
// for an answer meanwhile.
std::pair<double, double> Run(DarvexDriver& d, int button) {
    static unsigned serial = 0;
    HWND marker = d.Control(IDC_TXT_FIND);
    const LPARAM limit = LPARAM(0x7FFF0000 + (++serial % 0xFF00));
    AnswerWatch watch(d.Window());
    const Clock::time_point start = Clock::now();
    d.Press(button);
    PostMessageA(marker, EM_SETLIMITTEXT, WPARAM(limit), 0);
    for (;;) {
        DWORD_PTR now = 0;
        if (SendMessageTimeoutA(marker, EM_GETLIMITTEXT, 0, 0, SMTO_NORMAL, 60000, &now) &&
            LPARAM(now) == limit)
            break;
        if (Seconds(start) > 3600) Fail("the command did not end within an hour");
        Sleep(1);
    }
    const double took = Seconds(start);
    return {took, watch.Stop()};
}

fs::path FreshFolder(const fs::path& work, const std::string& name) {
    static int serial = 0;
    fs::path folder = work / (name + "-" + std::to_string(++serial));
    fs::create_directories(folder);
    return folder;
}

struct Figures {
    Timings load, select, extract;
    double loadWait = 0, selectWait = 0, extractWait = 0;  // the longest waits for an answer
};

void Start(DarvexDriver& d, const std::string& exe, const fs::path& folder) {
    if (!d.Start(exe, folder.string())) Fail("cannot start " + exe + " in " + folder.string());
}

// One round of each command with `exe`.
void Round(const std::string& exe, const fs::path& work, const fs::path& big, int loadEntries,
           const fs::path& many, Figures& f) {
    const int32_t select = loadEntries / 2;
    {
        const fs::path folder = FreshFolder(work, "load");
        fs::copy_file(big, folder / big.filename());
        DarvexDriver d;
        Start(d, exe, folder);
        const auto load = Run(d, IDC_CMD_LOAD);
        f.load.seconds.push_back(load.first);
        if (d.ListCount(IDC_LST_NAME) != loadEntries)
            Fail("Load showed " + std::to_string(d.ListCount(IDC_LST_NAME)) + " rows");
        d.PressRow(IDC_LST_NAME, select);
        const auto one = Run(d, IDC_CMD_EXTRACT_SEL);
        f.select.seconds.push_back(one.first);
        f.loadWait = std::max(f.loadWait, load.second);
        f.selectWait = std::max(f.selectWait, one.second);
        if (d.Text(IDC_LBL_STATUS) != "Ready") Fail("Extract Selected: " + d.Text(IDC_LBL_STATUS));
        d.Close(60000);
    }
    const fs::path folder = FreshFolder(work, "extract");
    fs::copy_file(many, folder / many.filename());
    DarvexDriver d;
    Start(d, exe, folder);
    Run(d, IDC_CMD_LOAD);
    const auto all = Run(d, IDC_CMD_EXTRACT_ALL);
    f.extract.seconds.push_back(all.first);
    f.extractWait = std::max(f.extractWait, all.second);
    if (d.Text(IDC_LBL_STATUS) != "Ready") Fail("Extract All: " + d.Text(IDC_LBL_STATUS));
    d.Close(60000);
}

// darvex.exe of this build: $DARVEX_EXE, or ui\darvex.exe beside this program's folder.
std::string ThisBuildsDarvex() {
    char buffer[MAX_PATH * 2];
    DWORD n = GetEnvironmentVariableA("DARVEX_EXE", buffer, sizeof buffer);
    if (n > 0 && n < sizeof buffer) return std::string(buffer, n);
    n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    return (fs::path(std::string(buffer, n < sizeof buffer ? n : 0)).parent_path().parent_path() /
            "ui" / "darvex.exe")
        .string();
}

void Print(const std::string& what, const Timings& t, double wait, const Timings* against,
           double theirWait) {
    std::printf("  %-40s %7.3f s (%.3f s), longest wait %.3f s", what.c_str(), t.Best(), t.Median(),
                wait);
    if (against)
        std::printf("; against %7.3f s (%.3f s), longest wait %.3f s: ratio %.2f", against->Best(),
                    against->Median(), theirWait, t.Best() / against->Best());
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string other;
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--against") {
            other = args[i + 1];
            args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
            break;
        }
    if (args.empty() || args.size() > 4) {
        std::fprintf(stderr,
                     "usage: window_bench WORK_FOLDER [--against OTHER.exe] [ROUNDS] "
                     "[LOAD_ENTRIES] [EXTRACT_ENTRIES]\n");
        return 2;
    }
    const fs::path work = fs::absolute(args[0]);
    const int rounds = args.size() > 1 ? std::max(1, std::atoi(args[1].c_str())) : 3;
    const int loadEntries = args.size() > 2 ? std::max(1, std::atoi(args[2].c_str())) : 1000000;
    const int extractEntries = args.size() > 3 ? std::max(1, std::atoi(args[3].c_str())) : 20000;
    const std::string exe = ThisBuildsDarvex();
    fs::create_directories(work);

    const fs::path big = work / "BIG.POD", many = work / "MANY.POD";
    if (!WriteBenchArchive(big, BenchEntries(loadEntries, 100, 16, 5)))
        Fail("cannot write " + big.string());
    if (!WriteBenchArchive(many, BenchEntries(extractEntries, 100, 2048, 7)))
        Fail("cannot write " + many.string());
    Figures mine, theirs;
    for (int r = 0; r < rounds; ++r) {
        Round(exe, work, big, loadEntries, many, mine);
        if (!other.empty()) Round(other, work, big, loadEntries, many, theirs);
    }
    const bool compare = !other.empty();
    std::printf(
        "darvex.exe in its window under Wine (best of %d, median; the longest another program "
        "waited for the window to answer, goal: at most 0.5 s)%s%s:\n",
        rounds, compare ? ", this build against " : "", other.c_str());
    Print("Load of " + std::to_string(loadEntries) + " entries", mine.load, mine.loadWait,
          compare ? &theirs.load : nullptr, theirs.loadWait);
    Print("Extract Selected of one of them", mine.select, mine.selectWait,
          compare ? &theirs.select : nullptr, theirs.selectWait);
    Print("Extract All of " + std::to_string(extractEntries) + " small entries", mine.extract,
          mine.extractWait, compare ? &theirs.extract : nullptr, theirs.extractWait);
    return 0;
}
