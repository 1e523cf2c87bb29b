// Extraction in the Windows build, run under Wine: Extract All of darvex.exe's own core with
// 1, 2 and the chosen number of worker threads, against a bare sequential program written for
// this benchmark (CreateFile, WriteFile and CloseHandle per entry, no checks) on the same
// archive and disk; Extract Selected of one entry in a 200,000-entry archive against the same
// in a 1-entry archive; and the peak memory of extracting a 1 GiB entry.
//
// Usage: extract_bench_win.exe WORK_FOLDER [ROUNDS] [SMALL_ENTRIES]
// Every archive and output goes under WORK_FOLDER, which must be empty. Each timed run writes
// into a fresh folder; the runs of a round go back to back. Folders written are moved aside,
// not deleted (deleting many files under Wine takes longer than writing them): the caller
// removes WORK_FOLDER afterwards.
#include <windows.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "archive/ExtractionEngine.h"
#include "bench/BenchArchive.h"
#include "bench/QuietForm.h"
#include "form/PodArchive.h"
#include "tests/support/PodWriter.h"

namespace fs = std::filesystem;

namespace {

using Clock = BenchClock;

std::string Fixed(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", x);
    return text;
}

[[noreturn]] void Fail(const std::string& what) { BenchFail("extract_bench_win", what); }

// Moves a folder that a run wrote out of the way, into WORK_FOLDER\done.
void Remove(const fs::path& p) {
    static int moved = 0;
    const fs::path done = p.parent_path() / "done";
    fs::create_directories(done);
    fs::rename(p, done / std::to_string(++moved));
}

fs::path FreshFolder(const fs::path& work, const std::string& name) {
    fs::path app = work / name;
    fs::create_directories(app);
    return app;
}

// The floor: every entry's bytes from one read of the archive, then one CreateFile, WriteFile
// and CloseHandle per entry, after CreateDirectory for each folder. No check of anything.
double BareExtract(const fs::path& archive, const std::vector<PodFileEntry>& entries,
                   const fs::path& out) {
    const Clock::time_point start = Clock::now();
    HANDLE in = CreateFileA(archive.string().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    LARGE_INTEGER size;
    GetFileSizeEx(in, &size);
    int64_t names = 0;
    for (const PodFileEntry& e : entries) names += int64_t(e.name.size()) + 1;
    const int64_t first = 96 + 20 * int64_t(entries.size()) + names;
    std::vector<char> data(size_t(size.QuadPart - first));
    LARGE_INTEGER at;
    at.QuadPart = first;
    SetFilePointerEx(in, at, nullptr, FILE_BEGIN);
    for (size_t done = 0; done < data.size();) {
        DWORD got = 0;
        const DWORD want = DWORD(std::min<size_t>(data.size() - done, 1 << 26));
        if (!ReadFile(in, data.data() + done, want, &got, nullptr) || got == 0)
            Fail("bare read failed");
        done += got;
    }
    CloseHandle(in);

    const std::string root = out.string() + "\\";
    std::string lastFolder;
    size_t offset = 0;
    for (const PodFileEntry& e : entries) {
        const std::string folder = e.name.substr(0, e.name.rfind('\\'));
        if (folder != lastFolder) {
            CreateDirectoryA((root + folder).c_str(), nullptr);
            lastFolder = folder;
        }
        HANDLE h = CreateFileA((root + e.name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD put = 0;
        WriteFile(h, data.data() + offset, DWORD(e.size), &put, nullptr);
        CloseHandle(h);
        offset += size_t(e.size);
    }
    return Seconds(start);
}

double DarvexExtractAll(const fs::path& app, const std::string& archiveName, unsigned threads) {
    return TimeExtractAll("extract_bench_win", app, archiveName, threads);
}

// `goal`: the largest ratio to the bare program that the chosen number of threads should reach.
void CompareWithBare(const fs::path& work, const std::string& tag, int count, int64_t maxSize,
                     double goal, int rounds) {
    const std::vector<PodFileEntry> entries = BenchEntries(count, 100, maxSize, uint64_t(count));
    const fs::path archive = work / (tag + ".POD");
    if (!WriteBenchArchive(archive, entries)) Fail("cannot write " + archive.string());
    const unsigned chosen = DefaultExtractionThreads();
    const std::vector<unsigned> threads = ThreadCountsToTime();

    Timings bare;
    std::vector<Timings> darvex(threads.size());
    for (int r = 0; r < rounds; ++r) {
        fs::path out = FreshFolder(work, tag + "-bare");
        bare.seconds.push_back(BareExtract(archive, entries, out));
        if (r == 0 && !CheckExtracted(out, entries, 997).empty())
            Fail("the bare program wrote wrong bytes");
        Remove(out);
        for (size_t t = 0; t < threads.size(); ++t) {
            fs::path app = FreshFolder(work, tag + "-darvex");
            fs::copy_file(archive, app / archive.filename());
            darvex[t].seconds.push_back(
                DarvexExtractAll(app, archive.filename().string(), threads[t]));
            const std::string wrong = CheckExtracted(app, entries, 997);
            if (!wrong.empty()) Fail("wrong bytes in " + wrong);
            Remove(app);
        }
    }
    std::printf(
        "Extract All under Wine, %d entries, %.1f MiB in 100 folders (best of %d; median):\n",
        count, MiB(double(TotalSize(entries))), rounds);
    std::printf("  bare sequential Win32 program  %8.3f s  (%.3f s)\n", bare.Best(), bare.Median());
    for (size_t t = 0; t < threads.size(); ++t)
        std::printf("  Darvex, %u worker thread%s %s %8.3f s  (%.3f s)  ratio %.2f%s\n", threads[t],
                    threads[t] == 1 ? " " : "s", threads[t] == chosen ? "(chosen)" : "        ",
                    darvex[t].Best(), darvex[t].Median(), darvex[t].Best() / bare.Best(),
                    threads[t] == chosen ? (" (goal: at most " + Fixed(goal) + ")").c_str() : "");
    std::fflush(stdout);
}

// Extract Selected twice after a load: the first click in a fresh folder, which makes the
// folders of every entry, then a second one, when they are there.
std::pair<double, double> ExtractSelectedTwice(const fs::path& work, const fs::path& archive,
                                               int32_t entry) {
    fs::path app = FreshFolder(work, "select");
    fs::copy_file(archive, app / archive.filename());
    const std::pair<double, double> t =
        TimeExtractSelectedTwice("extract_bench_win", app, archive.filename().string(), entry);
    Remove(app);
    return t;
}

void ExtractSelected(const fs::path& work, int rounds) {
    const fs::path manyArchive = work / "MANY.POD", oneArchive = work / "ONE.POD";
    if (!WriteSelectArchives(manyArchive, oneArchive))
        Fail("cannot write the Extract Selected archives");
    SelectTimings select;
    for (int r = 0; r < rounds; ++r) {
        select.Add(ExtractSelectedTwice(work, manyArchive, kSelected),
                   ExtractSelectedTwice(work, oneArchive, 1));
    }
    select.Print("under Wine");
    std::fflush(stdout);
}

// Child mode: load an archive and, when `entry` is not 0, Extract All; print the peak working
// set in KiB.
int PeakChild(const std::string& app, const std::string& archiveName, int entry) {
    QuietForm form;
    PodArchive archive(app, form.controls);
    archive.LoadPod(archiveName);
    if (entry > 0) archive.ExtractAll();
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    std::printf("%lu\n", (unsigned long)(counters.PeakWorkingSetSize / 1024));
    return form.shell.status == "Ready" ? 0 : 1;
}

// Runs this program in child mode and returns what it printed, as a number.
long RunChild(const std::string& app, const std::string& archiveName, int entry) {
    char self[MAX_PATH * 2];
    const DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
    const std::string out = app + "\\peak.txt";
    std::string command = "\"" + std::string(self, n) + "\" --peak-child \"" + app + "\" " +
                          archiveName + " " + std::to_string(entry);
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE file = CreateFileA(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                              0, nullptr);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = file;
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                        &child))
        Fail("cannot start the peak-memory child");
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    CloseHandle(file);
    if (code != 0) Fail("the peak-memory child failed");
    return std::atol(LoadFile(out).c_str());
}

void PeakMemory(const fs::path& work) {
    // The 1 GiB entry among a few thousand smaller ones, so that every worker has work.
    std::vector<PodFileEntry> entries = BenchEntries(4000, 100, 65536, 11);
    entries.insert(entries.begin() + 1000, PodFileEntry{"HUGE\\GIANT.BIN", int64_t(1) << 30});
    fs::path app = FreshFolder(work, "peak");
    if (!WriteBenchArchive(app / "HUGE.POD", entries)) Fail("cannot write the 1 GiB archive");
    const long empty = RunChild(app.string(), "HUGE.POD", 0);
    const Clock::time_point start = Clock::now();
    const long huge = RunChild(app.string(), "HUGE.POD", 2);
    const double t = Seconds(start);
    if (fs::file_size(app / "HUGE" / "GIANT.BIN") != uint64_t(1) << 30)
        Fail("1 GiB entry not written");
    std::printf(
        "Peak memory under Wine (working set): load only %.1f MiB, Extract All of a 1 GiB entry "
        "among 4000 others with %u workers %.1f MiB (+%.1f MiB, goal: at most +16 MiB; %.1f s)\n",
        empty / 1024.0, DefaultExtractionThreads(), huge / 1024.0, (huge - empty) / 1024.0, t);
    Remove(app);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--peak-child") == 0)
        return PeakChild(argv[2], argv[3], std::atoi(argv[4]));
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: extract_bench_win WORK_FOLDER [ROUNDS] [SMALL_ENTRIES]\n");
        return 2;
    }
    const fs::path work = fs::absolute(argv[1]);
    const int rounds = argc >= 3 ? std::max(1, std::atoi(argv[2])) : 2;
    const int small = argc >= 4 ? std::max(1, std::atoi(argv[3])) : 100000;
    fs::create_directories(work);
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    std::printf(
        "Darvex extraction benchmark, Windows build under Wine: %lu processors, work folder %s\n",
        info.dwNumberOfProcessors, work.string().c_str());
    CompareWithBare(work, "SMALL", small, 63, 0.5, rounds);
    CompareWithBare(work, "LARGE", 20000, 26843, 0.6, rounds);  // about 256 MiB
    ExtractSelected(work, rounds);
    PeakMemory(work);
    return 0;
}
