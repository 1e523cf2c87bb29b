// darvex-cli's own reading paths natively, each the whole process a user starts, against the
// bare floor or a peer doing the same work in the same run: extract -O of a 1 GiB entry to
// /dev/null against cat of the archive to /dev/null; test of a 256 MiB archive and of 200,000
// small entries against reading it once (cat); list and test of 1,000,000 entries against GNU
// tar -t of a tar of the same names, time and peak memory; and list and test of the most
// entries the window admits (33,552,384) against their goals, with cat of the archive beside
// them. Every archive is read from the page cache, warmed by a first run; each figure is the
// median of rounds that take the command and its peer in turns.
//
// Usage: cli_bench WORK_FOLDER [ROUNDS]. The archives go under WORK_FOLDER, emptied first.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchArchive.h"
#include "bench/TimedRun.h"
#include "tests/support/PodFileWriter.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& what) { BenchFail("cli_bench", what); }

// Runs a program with its standard output to /dev/null and waits for it; its wall time in
// seconds.
double Run(const std::vector<std::string>& args) {
    return RunProgram("cli_bench", args, true).seconds;
}

double MedianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The command and its floor, run in turns after a first run of each: the median of each, and
// the median of the rounds' ratios.
void Compare(const char* what, const std::vector<std::string>& command,
             const std::vector<std::string>& floor, const char* floorName, double goal,
             int rounds) {
    Run(command);
    Run(floor);
    std::vector<double> cli, bare, ratios;
    for (int r = 0; r < rounds; ++r) {
        bare.push_back(Run(floor));
        cli.push_back(Run(command));
        ratios.push_back(cli.back() / bare.back());
    }
    const double ratio = MedianOf(ratios);
    std::printf("  %-52s %7.3f s\n", floorName, MedianOf(bare));
    std::printf("  %-52s %7.3f s  ratio %.2f (goal: at most %.2f)%s\n", what, MedianOf(cli), ratio,
                goal, ratio <= goal ? "" : "  MISSED");
}

// A whole process's wall time and peak resident memory, as GNU time measures it from outside
// (its own small process forks the command, so the figure is the command's).
struct Measured {
    double seconds = 0;
    double peakMiB = 0;
};

Measured RunMeasured(const fs::path& work, const std::vector<std::string>& args) {
    const std::string report = (work / "time.txt").string();
    std::vector<std::string> timed = {"/usr/bin/time", "-f", "%e %M", "-o", report};
    timed.insert(timed.end(), args.begin(), args.end());
    Run(timed);
    Measured m;
    long kib = 0;
    std::ifstream in(report);
    if (!(in >> m.seconds >> kib)) Fail("no figures from GNU time for " + args[0]);
    m.peakMiB = double(kib) / 1024.0;
    return m;
}

// The commands of `rows` in turns, `rounds` times after a first run of each: each one's median
// time and memory, and (from the second row on) its time against the first row's.
struct Row {
    std::string what;
    std::vector<std::string> command;
    double goalSeconds = 0, goalMiB = 0;  // 0: none
};

void CompareMeasured(const fs::path& work, const std::vector<Row>& rows, int rounds) {
    std::vector<std::vector<double>> seconds(rows.size()), memory(rows.size()), ratios(rows.size());
    for (const Row& row : rows) RunMeasured(work, row.command);
    for (int r = 0; r < rounds; ++r)
        for (size_t k = 0; k < rows.size(); ++k) {
            const Measured m = RunMeasured(work, rows[k].command);
            seconds[k].push_back(m.seconds);
            memory[k].push_back(m.peakMiB);
            if (k > 0) ratios[k].push_back(m.seconds / std::max(seconds[0].back(), 0.01));
        }
    for (size_t k = 0; k < rows.size(); ++k) {
        const double time = MedianOf(seconds[k]), peak = MedianOf(memory[k]);
        std::printf("  %-52s %7.2f s %8.1f MiB", rows[k].what.c_str(), time, peak);
        if (k > 0) std::printf("  time ratio %.2f", MedianOf(ratios[k]));
        if (rows[k].goalMiB > 0 || rows[k].goalSeconds > 0) {
            const bool met = (rows[k].goalMiB <= 0 || peak <= rows[k].goalMiB) &&
                             (rows[k].goalSeconds <= 0 || time <= rows[k].goalSeconds);
            std::printf("  (goal:");
            if (rows[k].goalSeconds > 0) std::printf(" at most %.0f s", rows[k].goalSeconds);
            if (rows[k].goalMiB > 0) std::printf(" at most %.0f MiB", rows[k].goalMiB);
            std::printf(")%s", met ? "" : "  MISSED");
        }
        std::printf("\n");
    }
}

// `count` zero-size entries, each name exactly 32 characters and its own
// ("D0123\\F000000000000000000001.BIN", 32 characters), written straight to `path` with no table in
// memory; with `tar` also a ustar archive of the same names (empty files), as GNU tar would make
// it.
void WriteManyEntries(const fs::path& path, int32_t count, const fs::path* tar) {
    std::ofstream pod(path, std::ios::binary);
    std::ofstream tarOut;
    if (tar) tarOut.open(*tar, std::ios::binary);
    const int64_t dataAt = 96 + int64_t(count) * (20 + 33);
    std::vector<char> block(1 << 20);
    auto put32 = [](char* p, uint32_t v) {
        for (int b = 0; b < 4; ++b) p[b] = char(v >> (8 * b));
    };
    char header[96] = {};
    std::memcpy(header, "POD2", 4);
    std::snprintf(header + 8, 80, "%s", "BENCH VOLUME");
    put32(header + 88, uint32_t(count));
    pod.write(header, sizeof header);
    size_t used = 0;
    auto flush = [&] {
        pod.write(block.data(), std::streamsize(used));
        used = 0;
    };
    for (int32_t i = 0; i < count; ++i) {
        if (used + 20 > block.size()) flush();
        std::memset(&block[used], 0, 20);
        put32(&block[used + 8], uint32_t(dataAt));
        used += 20;
    }
    char name[40], tarHeader[512];
    for (int32_t i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "D%04d\\F%021d.BIN", i % 1000, i);
        if (used + 33 > block.size()) flush();
        std::memcpy(&block[used], name, 33);
        used += 33;
        if (!tar) continue;
        std::memset(tarHeader, 0, sizeof tarHeader);
        name[5] = '/';
        std::memcpy(tarHeader, name, 32);
        std::memcpy(tarHeader + 100, "0000644", 7);
        std::memcpy(tarHeader + 108, "0001750", 7);
        std::memcpy(tarHeader + 116, "0001750", 7);
        std::memcpy(tarHeader + 124, "00000000000", 11);
        std::memcpy(tarHeader + 136, "14000000000", 11);
        tarHeader[156] = '0';
        std::memcpy(tarHeader + 257,
                    "ustar\0"
                    "00",
                    8);
        std::memset(tarHeader + 148, ' ', 8);
        unsigned sum = 0;
        for (unsigned char c : tarHeader) sum += c;
        std::snprintf(tarHeader + 148, 8, "%06o", sum);
        tarOut.write(tarHeader, sizeof tarHeader);
    }
    flush();
    if (tar) {
        std::memset(tarHeader, 0, sizeof tarHeader);
        tarOut.write(tarHeader, sizeof tarHeader);
        tarOut.write(tarHeader, sizeof tarHeader);
        if (!tarOut.flush()) Fail("cannot write " + tar->string());
    }
    if (!pod.flush()) Fail("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: cli_bench WORK_FOLDER [ROUNDS]\n");
        return 2;
    }
    const fs::path work = argv[1];
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    fs::remove_all(work);
    fs::create_directories(work);
    const std::string cli = DARVEX_CLI_PATH;

    std::printf("darvex-cli natively, whole processes to /dev/null (median of %d)\n", rounds);
    const fs::path large = work / "LARGE.POD";
    const std::vector<PodFileEntry> one = {{"LARGE\\ENTRY.BIN", int64_t(1) << 30}};
    if (!WritePodFile(large.string(), one, BenchFill)) Fail("cannot write " + large.string());
    Compare("darvex-cli extract -O, one 1 GiB entry", {cli, "extract", "-O", large.string()},
            {"cat", large.string()}, "cat of the archive (1 GiB)", 1.2, rounds);
    fs::remove(large);

    const fs::path tested = work / "TESTED.POD";
    const std::vector<PodFileEntry> entries = BenchEntries(4096, 64, 128 << 10, 11);
    if (!WritePodFile(tested.string(), entries, BenchFill)) Fail("cannot write " + tested.string());
    char title[96];
    std::snprintf(title, sizeof title, "darvex-cli test, %zu entries, %.0f MiB", entries.size(),
                  MiB(double(fs::file_size(tested))));
    Compare(title, {cli, "test", tested.string()}, {"cat", tested.string()},
            "reading the archive once (cat)", 1.3, rounds);
    fs::remove(tested);

    // Many small entries: the checks of each entry, not the reading, are what test adds.
    const fs::path small = work / "SMALL.POD";
    const std::vector<PodFileEntry> smallEntries = BenchEntries(200000, 100, 2048, 200000);
    if (!WritePodFile(small.string(), smallEntries, BenchFill))
        Fail("cannot write " + small.string());
    std::snprintf(title, sizeof title, "darvex-cli test, 200000 entries of 0-2 KiB, %.0f MiB",
                  MiB(double(fs::file_size(small))));
    Compare(title, {cli, "test", small.string()}, {"cat", small.string()},
            "reading the archive once (cat)", 1.5, rounds);
    fs::remove(small);

    std::printf(
        "darvex-cli list and test against GNU tar -t, whole processes to /dev/null "
        "(median of %d; wall time, peak memory)\n",
        rounds);
    const fs::path million = work / "MILLION.POD", millionTar = work / "MILLION.tar";
    WriteManyEntries(million, 1000000, &millionTar);
    CompareMeasured(work,
                    {{"GNU tar -tf, 1,000,000 empty files", {"tar", "-tf", millionTar.string()}},
                     {"darvex-cli list, the same 1,000,000 names", {cli, "list", million.string()}},
                     {"darvex-cli test, the same", {cli, "test", million.string()}}},
                    rounds);
    fs::remove(million);
    fs::remove(millionTar);

    // The most entries the window admits, 32-character names: neither command holds them.
    const int32_t most = 33552384;
    const fs::path huge = work / "HUGE.POD";
    WriteManyEntries(huge, most, nullptr);
    char hugeTitle[3][96];
    std::snprintf(hugeTitle[0], sizeof hugeTitle[0], "cat of the archive (%d entries, %.0f MiB)",
                  most, MiB(double(fs::file_size(huge))));
    std::snprintf(hugeTitle[1], sizeof hugeTitle[1], "darvex-cli list --format tsv");
    std::snprintf(hugeTitle[2], sizeof hugeTitle[2], "darvex-cli test");
    CompareMeasured(work,
                    {{hugeTitle[0], {"cat", huge.string()}},
                     {hugeTitle[1], {cli, "list", "--format", "tsv", huge.string()}, 0, 16},
                     {hugeTitle[2], {cli, "test", huge.string()}, 30, 16}},
                    std::min(rounds, 3));
    fs::remove_all(work);
    return 0;
}
