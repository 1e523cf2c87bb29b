// What holding a directory costs natively: darvex-cli list --format tsv of a 1,000,000-entry
// archive to /dev/null, its wall time and its peak resident memory, against one plain read of
// the file's directory (the floor any lister has to pay).
//
// Usage: list_bench WORK_FOLDER [ROUNDS]. The archive is written under WORK_FOLDER, which is
// emptied first and removed at the end.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchArchive.h"
#include "bench/TimedRun.h"
#include "tests/support/PodWriter.h"

namespace fs = std::filesystem;

namespace {

constexpr double kPeakGoalMiB = 48;
// darvex-cli list --format tsv of this archive took 0.26 s (best of 5 on 15 processors) while
// it kept a string per name; it is to be no slower.
constexpr double kTimeGoalSeconds = 0.26;

[[noreturn]] void Fail(const std::string& what) { BenchFail("list_bench", what); }

// Runs a program with its standard output on /dev/null and waits for it. Its peak memory is
// its own only when this process has not grown, so it is run from a small process of its own
// (Measure).
ProgramRun RunQuietly(const std::vector<std::string>& args) {
    return RunProgram("list_bench", args, true);
}

// Child mode: runs darvex-cli list --format tsv of `archive` once and writes "SECONDS KIB".
int Measure(const std::string& archive, const std::string& report) {
    const ProgramRun run = RunQuietly({DARVEX_CLI_PATH, "list", "--format", "tsv", archive});
    std::FILE* f = std::fopen(report.c_str(), "w");
    if (!f) return 1;
    std::fprintf(f, "%.6f %ld\n", run.seconds, run.peakKiB);
    return std::fclose(f) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--measure") == 0) return Measure(argv[2], argv[3]);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: list_bench WORK_FOLDER [ROUNDS]\n");
        return 2;
    }
    const fs::path work = fs::absolute(argv[1]);
    const int rounds = argc == 3 ? std::max(1, std::atoi(argv[2])) : 5;
    fs::remove_all(work);
    fs::create_directories(work);
    const std::string self = fs::canonical("/proc/self/exe").string();

    const int count = 1000000;
    const fs::path archive = work / "MILLION.POD";
    int64_t directoryEnd = 96 + 20 * int64_t(count);
    {
        // Entries of 0 to 2 KiB with names of 21 characters, as the extraction benchmark's.
        const std::vector<PodFileEntry> entries = BenchEntries(count, 100, 2048, 11);
        for (const PodFileEntry& e : entries) directoryEnd += int64_t(e.name.size()) + 1;
        if (!WriteBenchArchive(archive, entries)) Fail("cannot write " + archive.string());
    }

    const fs::path report = work / "measure.txt";
    auto measure = [&] {
        const std::vector<std::string> args = {self, "--measure", archive.string(),
                                               report.string()};
        RunQuietly(args);
        ProgramRun run;
        std::FILE* f = std::fopen(report.string().c_str(), "r");
        if (!f || std::fscanf(f, "%lf %ld", &run.seconds, &run.peakKiB) != 2)
            Fail("no figures from the measuring process");
        std::fclose(f);
        return run;
    };
    measure();  // the file in the page cache, as for the reads
    Timings list, directory;
    long peakKiB = 0;
    for (int r = 0; r < rounds; ++r) {
        directory.seconds.push_back(ReadOnce("list_bench", archive, directoryEnd));
        const ProgramRun run = measure();
        list.seconds.push_back(run.seconds);
        peakKiB = std::max(peakKiB, run.peakKiB);
    }
    const double peakMiB = peakKiB / 1024.0;
    std::printf(
        "darvex-cli list --format tsv, %d entries of 21-character names (directory %.1f MiB) to "
        "/dev/null, %u processors, best of %d (median):\n",
        count, MiB(double(directoryEnd)), std::max(1u, std::thread::hardware_concurrency()),
        rounds);
    std::printf("  reading its directory once  %7.3f s  (%.3f s)\n", directory.Best(),
                directory.Median());
    std::printf(
        "  darvex-cli list --format tsv %6.3f s  (%.3f s)  ratio %.2f to the read (goal: at "
        "most %.2f s) %s\n",
        list.Best(), list.Median(), list.Best() / directory.Best(), kTimeGoalSeconds,
        list.Best() <= kTimeGoalSeconds ? "met" : "NOT MET");
    std::printf(
        "  peak resident memory        %7.1f MiB, %.1f bytes per entry (goal: at most %.0f "
        "MiB) %s\n",
        peakMiB, peakKiB * 1024.0 / count, kPeakGoalMiB,
        peakMiB <= kPeakGoalMiB ? "met" : "NOT MET");
    fs::remove_all(work);
    return 0;
}
