// The kill soak: darvex-cli extract killed at random moments, then the output folder checked.
// Two archives hold the same names with other sizes and bytes. Half the runs extract one over
// the files of the other, so that they replace every file; the other half write into an empty
// folder, so that every file is new. After each kill every file must be whole: the old one or
// the new one where one was there, the new one or none where none was, nothing in between; any
// other file in the folder is a leftover (a temporary file the killed run left behind), counted
// and removed.
//
// Natively the kill is SIGKILL, to darvex-cli alone in half the runs and to its whole process
// group in the other half (as `timeout -s KILL` or a job control kill sends it). In the Windows
// build, run under Wine, it is TerminateProcess. With --wine, the native program runs the
// Windows darvex-cli.exe under `wine` (the paths it is given as Z:\...) and kills the process
// group of each run, as closing the terminal it runs in would.
// Usage: kill_soak [--wine] DARVEX_CLI WORK_FOLDER KILLS [SEED [ENTRIES]] (3000 entries by
// default). Prints "kill soak: ..." and exits 1 when a file was half written, or missing where
// one was there.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ios>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/PodFileWriter.h"
#include "tests/support/PodWriter.h"

#ifdef _WIN32
#include "tests/support/ProcessJob_win.h"
#else
#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

const int kFolders = 30;

uint64_t Mix(uint64_t x) {  // splitmix64
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// The entries of archive `which` (0 or 1): the same names, sizes that differ between the two
// for every entry (so a file's size tells which it should be), a few large entries among many
// small ones.
std::vector<PodFileEntry> Entries(int which, int count) {
    std::vector<PodFileEntry> entries(size_t(count), PodFileEntry{});
    char name[40];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "D%02d\\F%05d.BIN", i % kFolders, i);
        entries[size_t(i)].name = name;
        const int64_t base = i % 500 == 7 ? int64_t(3) << 20 : int64_t(Mix(uint64_t(i)) % 4096);
        entries[size_t(i)].size = base + which;  // archive 1's entry is one byte longer
    }
    return entries;
}

void Fill(int which, size_t entry, int64_t at, char* out, size_t size) {
    for (size_t i = 0; i < size; ++i)
        out[i] = char(
            Mix((uint64_t(which) << 60) ^ (uint64_t(entry) << 32) ^ uint64_t(at + int64_t(i))));
}

bool FileIs(const fs::path& file, int which, size_t entry, int64_t size) {
    const std::string got = LoadFile(file.string());
    if (int64_t(got.size()) != size) return false;
    std::string expected(got.size(), '\0');
    Fill(which, entry, 0, &expected[0], expected.size());
    return got == expected;
}

struct Counts {
    long leftovers = 0, halfWritten = 0, missing = 0;
};

// Every file of `out` whole, of one archive or the other, or, with `mayMiss`, not there;
// anything else is counted, and leftovers are removed.
Counts Check(const fs::path& out, const std::vector<PodFileEntry> (&entries)[2], bool mayMiss) {
    Counts c;
    std::set<std::string> expected;
    for (size_t i = 0; i < entries[0].size(); ++i) {
        std::string relative = entries[0][i].name;
        std::replace(relative.begin(), relative.end(), '\\', '/');
        expected.insert(relative);
        const fs::path file = out / relative;
        std::error_code error;
        const int64_t size = int64_t(fs::file_size(file, error));
        if (error) {
            if (mayMiss) continue;
            ++c.missing;
            std::printf("  missing: %s\n", relative.c_str());
            continue;
        }
        const int which = size == entries[0][i].size ? 0 : size == entries[1][i].size ? 1 : -1;
        if (which < 0 || !FileIs(file, which, i, size)) {
            ++c.halfWritten;
            std::printf("  half written: %s (%lld bytes)\n", relative.c_str(), (long long)size);
        }
    }
    std::vector<fs::path> extra;
    std::error_code none;
    for (const auto& item : fs::recursive_directory_iterator(out, none)) {
        if (item.is_directory()) continue;
        std::string relative = fs::relative(item.path(), out).generic_string();
        if (!expected.count(relative)) extra.push_back(item.path());
    }
    for (const fs::path& p : extra) {
        ++c.leftovers;
        std::printf("  leftover: %s\n", fs::relative(p, out).generic_string().c_str());
        fs::remove(p);
    }
    return c;
}

bool underWine = false;  // natively, darvex-cli.exe under wine

// A killed darvex-cli's helper (the sweeper, which deletes a temporary file the kill left) ends
// a moment after it: each wait lasts until the helper has ended too.
#ifdef _WIN32
struct Child {
    PROCESS_INFORMATION info = {};
    HANDLE job = nullptr;  // the program and the helper it starts
};

Child Start(const std::vector<std::string>& args) {
    std::string command;
    for (const std::string& a : args) command += "\"" + a + "\" ";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    Child c;
    c.job = NewProcessJob();
    if (!c.job ||
        !CreateProcessInJob(c.job, nullptr, &command[0], false, 0, nullptr, &si, &c.info)) {
        std::fprintf(stderr, "kill_soak: cannot start %s\n", args[0].c_str());
        std::exit(2);
    }
    return c;
}

void Kill(Child& c, bool) { TerminateProcess(c.info.hProcess, 9); }

// True when the helper had not ended within a few seconds and was ended here: under Wine a
// process started by one that is killed while it starts it never gets past its start-up.
bool Wait(Child& c) {
    WaitForSingleObject(c.info.hProcess, INFINITE);
    CloseHandle(c.info.hProcess);
    CloseHandle(c.info.hThread);
    const bool ended = WaitForJob(c.job, 3000);
    CloseHandle(c.job);  // ends what is left
    Sleep(200);          // the system closes what the processes held
    return !ended;
}

std::string ProgramPath(const fs::path& path) { return path.string(); }
#else
struct Child {
    pid_t pid = -1;
};

// Each run is the leader of a process group of its own, which a kill of the group ends.
Child Start(std::vector<std::string> args) {
    if (underWine) args.insert(args.begin(), "wine");
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    Child c;
    const int failed = posix_spawnp(&c.pid, argv[0], nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        std::fprintf(stderr, "kill_soak: cannot start %s\n", argv[0]);
        std::exit(2);
    }
    return c;
}

void Kill(Child& c, bool group) { kill(group ? -c.pid : c.pid, SIGKILL); }

// A file of /proc, "" when its process ended before it was read whole.
std::string ProcFile(const fs::path& path) {
    try {
        return LoadFile(path.string());
    } catch (const std::ios_base::failure&) {
        return std::string();
    }
}

// The processes whose parent this program is now: under Wine only the helpers (Wine's own
// processes, which the first run starts, stay for the others).
std::vector<pid_t> Children() {
    std::vector<pid_t> found;
    std::error_code none;
    for (const auto& item : fs::directory_iterator("/proc", none)) {
        const std::string name = item.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = ProcFile(item.path() / "stat");
        const size_t end = stat.rfind(')');
        int parent = 0;
        if (end == std::string::npos ||
            std::sscanf(stat.c_str() + end + 1, " %*c %d", &parent) != 1 || parent != getpid())
            continue;
        if (underWine &&
            ProcFile(item.path() / "cmdline").find("--darvex-sweeper") == std::string::npos)
            continue;
        found.push_back(pid_t(std::atoi(name.c_str())));
    }
    return found;
}

// This program adopts the helper of a killed darvex-cli (it is a subreaper), so it can wait for
// it as for its own child. True when one had not ended within a few seconds and was ended here
// (under Wine, as in the Windows build's wait).
bool Wait(Child& c) {
    // Under Wine a run can hang in Wine's own start-up after the kills before it: it is ended
    // after a minute, and counted with the stuck helpers.
    bool hung = true;
    for (int waited = 0; waited < 60000 && hung; waited += 5) {
        hung = waitpid(c.pid, nullptr, WNOHANG) == 0;
        if (hung) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (hung) {
        kill(-c.pid, SIGKILL);
        waitpid(c.pid, nullptr, 0);
        return true;
    }
    for (int waited = 0; waited < 3000; waited += 5) {
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        if (Children().empty()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (pid_t left : Children()) {
        kill(left, SIGKILL);
        waitpid(left, nullptr, 0);
    }
    return true;
}

std::string ProgramPath(const fs::path& path) {
    if (!underWine) return path.string();
    std::string windows = "Z:" + path.string();
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return windows;
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifndef _WIN32
    if (argc > 1 && std::strcmp(argv[1], "--wine") == 0) {
        underWine = true;
        --argc;
        ++argv;
    }
#endif
    if (argc < 4 || argc > 6) {
        std::fprintf(stderr,
                     "usage: kill_soak [--wine] DARVEX_CLI WORK_FOLDER KILLS [SEED [ENTRIES]]\n");
        return 2;
    }
    const int count = argc == 6 ? std::max(kFolders, std::atoi(argv[5])) : 3000;
    const std::string cli = argv[1];
    const fs::path work = fs::absolute(argv[2]);
    const int kills = std::atoi(argv[3]);
    std::mt19937 random(argc >= 5 ? unsigned(std::atoi(argv[4])) : 1u);
#ifndef _WIN32
    prctl(PR_SET_CHILD_SUBREAPER, 1);
#endif
    fs::remove_all(work);
    fs::create_directories(work);

    const std::vector<PodFileEntry> entries[2] = {Entries(0, count), Entries(1, count)};
    const fs::path archive[2] = {work / "A.POD", work / "B.POD"};
    for (int which = 0; which < 2; ++which) {
        if (!WritePodFile(archive[which].string(), entries[which],
                          [which](size_t entry, int64_t at, char* out, size_t size) {
                              Fill(which, entry, at, out, size);
                          })) {
            std::fprintf(stderr, "kill_soak: cannot write %s\n", archive[which].string().c_str());
            return 2;
        }
    }
    const fs::path out = work / "OUT";
    auto extract = [&](int which, bool keep = false) {
        std::vector<std::string> args = {cli,  "extract",       "-q", ProgramPath(archive[which]),
                                         "-C", ProgramPath(out)};
        if (keep) args.push_back("-k");
        if (const char* jobs = std::getenv("DARVEX_SOAK_JOBS"))
            args.insert(args.end(), {"-j", jobs});
        return Start(args);
    };
    // Runs into an empty folder write new files.
    auto empty = [&] {
        fs::remove_all(out);
        fs::create_directories(out);
    };

    // A whole run of each kind first, timed: the kills fall anywhere inside such a run.
    double runSeconds[2] = {0, 0};  // replacing, writing new files
    Counts total;
    for (int fresh = 1; fresh >= 0; --fresh) {
        if (fresh) empty();
        const Clock::time_point start = Clock::now();
        Child timed = extract(fresh ? 0 : 1);
        Wait(timed);
        runSeconds[fresh] = std::chrono::duration<double>(Clock::now() - start).count();
        const Counts whole = Check(out, entries, false);
        total.leftovers += whole.leftovers;
        total.halfWritten += whole.halfWritten;
        total.missing += whole.missing;
    }

    int stuck = 0;
    for (int k = 0; k < kills; ++k) {
        // Every mix of archive, group and fresh folder in each eight kills.
        const int which = k % 2;
        const bool group = (k / 2) % 2 == 1;
        const bool fresh = (k / 4) % 2 == 1;
        if (fresh) empty();
        Child c = extract(which);
        std::uniform_real_distribution<double> when(0.0, runSeconds[fresh ? 1 : 0]);
        std::this_thread::sleep_for(std::chrono::duration<double>(when(random)));
        Kill(c, group || underWine);
        stuck += Wait(c);
        Counts round = Check(out, entries, fresh);
        if (fresh) {
            // The files that were not written are made by a run that keeps what is there, so
            // that the next run replaces every file; what the kill left must be whole for it.
            Child keeping = extract(which, true);
            stuck += Wait(keeping);
            const Counts kept = Check(out, entries, false);
            round.leftovers += kept.leftovers;
            round.halfWritten += kept.halfWritten;
            round.missing += kept.missing;
        }
        total.leftovers += round.leftovers;
        total.halfWritten += round.halfWritten;
        total.missing += round.missing;
    }
    std::printf(
        "kill soak: %d kills at random moments of %.2f s extractions replacing %d files and "
        "%.2f s ones writing them new: %ld leftover files, %ld half written, %ld missing\n",
        kills, runSeconds[0], count, runSeconds[1], total.leftovers, total.halfWritten,
        total.missing);
    if (stuck > 0)
        std::printf(
            "kill soak: %d helpers (or runs), their program killed while it started them (or "
            "one before them killed), stuck in Wine's start-up and were ended here\n",
            stuck);
    if (!std::getenv("DARVEX_KEEP_SOAK")) fs::remove_all(work);
    return total.halfWritten == 0 && total.missing == 0 ? 0 : 1;
}
