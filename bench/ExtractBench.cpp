// Extraction natively: Darvex's Extract All (the engine darvex.exe and darvex-cli write with)
// on 1, 2 and the chosen number of worker threads, and the whole darvex-cli extract process,
// against GNU tar extracting the same files; darvex-cli list of a 1,000,000-entry archive
// against reading the file once;
// Extract Selected of one entry in a 200,000-entry archive against the same in a 1-entry
// archive; LoadPod against one read of the file; and the peak memory of a 1 GiB entry.
//
// Usage: extract_bench WORK_FOLDER [ROUNDS], or extract_bench --memory WORK_FOLDER for the
// peak memory of extracting many zero-size entries alone. Every archive and output goes under
// WORK_FOLDER, which is emptied first. Each timed run starts after a sync, into a fresh
// folder on the same disk; the runs of a round go back to back.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

#include "archive/ExtractionEngine.h"
#include "bench/BenchArchive.h"
#include "bench/QuietForm.h"
#include "bench/TimedRun.h"
#include "form/PodArchive.h"
#include "tests/support/PodWriter.h"

namespace fs = std::filesystem;

namespace {

using Clock = BenchClock;

[[noreturn]] void Fail(const std::string& what) { BenchFail("extract_bench", what); }

// Runs a program and waits for it; returns its wall time in seconds. With `quiet`, its
// standard output goes to /dev/null.
double Run(const std::vector<std::string>& args, bool quiet = false) {
    return RunProgram("extract_bench", args, quiet).seconds;
}

// A fresh application folder holding (a link to) the archive.
fs::path FreshAppFolder(const fs::path& work, const std::string& name, const fs::path& archive) {
    fs::path app = work / name;
    fs::remove_all(app);
    fs::create_directories(app);
    fs::create_hard_link(archive, app / archive.filename());
    return app;
}

double DarvexExtractAll(const fs::path& app, const std::string& archiveName, unsigned threads) {
    return TimeExtractAll("extract_bench", app, archiveName, threads);
}

// The list of what the tar holds: the folders, then the files in the archive's order.
void WriteTarList(const fs::path& list, const std::vector<PodFileEntry>& entries) {
    std::string text;
    std::vector<std::string> folders;
    for (const PodFileEntry& e : entries) {
        std::string native = e.name;
        std::replace(native.begin(), native.end(), '\\', '/');
        const std::string folder = native.substr(0, native.rfind('/'));
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(folder);
            text += folder + "\n";
        }
    }
    for (const PodFileEntry& e : entries) {
        std::string native = e.name;
        std::replace(native.begin(), native.end(), '\\', '/');
        text += native + "\n";
    }
    SaveFile(list.string(), text);
}

double TarExtract(const fs::path& work, const std::string& tag, const fs::path& tarFile) {
    const fs::path out = work / (tag + "-tar");
    fs::remove_all(out);
    fs::create_directories(out);
    ::sync();
    const double t = Run({"tar", "-xf", tarFile.string(), "-C", out.string()});
    fs::remove_all(out);
    return t;
}

// darvex-cli extract as a user runs it, into a fresh folder; checked, then removed.
double CliExtract(const fs::path& work, const std::string& tag, const fs::path& archive,
                  const std::vector<PodFileEntry>& entries) {
    const fs::path out = work / (tag + "-cli");
    fs::remove_all(out);
    ::sync();
    const double t = Run({DARVEX_CLI_PATH, "extract", "-q", archive.string(), "-C", out.string()});
    const std::string wrong = CheckExtracted(out, entries, 1013);
    if (!wrong.empty()) Fail("darvex-cli wrote wrong bytes in " + wrong);
    fs::remove_all(out);
    return t;
}

// The entries' bytes, read from the archive once, and where each entry's bytes start in them.
struct EntryBytes {
    std::vector<char> data;
    std::vector<size_t> at;
};

EntryBytes ReadEntryBytes(const fs::path& archive, const std::vector<PodFileEntry>& entries) {
    EntryBytes bytes;
    int64_t names = 0;
    for (const PodFileEntry& e : entries) names += int64_t(e.name.size()) + 1;
    const int64_t first = 96 + 20 * int64_t(entries.size()) + names;
    bytes.data.resize(size_t(int64_t(fs::file_size(archive)) - first));
    const int fd = ::open(archive.c_str(), O_RDONLY);
    size_t done = 0;
    while (fd >= 0 && done < bytes.data.size()) {
        const ssize_t got = ::pread(fd, bytes.data.data() + done, bytes.data.size() - done,
                                    off_t(first + int64_t(done)));
        if (got <= 0) break;
        done += size_t(got);
    }
    if (fd >= 0) ::close(fd);
    if (done != bytes.data.size()) Fail("cannot read " + archive.string());
    size_t offset = 0;
    for (const PodFileEntry& e : entries) {
        bytes.at.push_back(offset);
        offset += size_t(e.size);
    }
    return bytes;
}

// The floor: a bare parallel writer of our own, no checks. Its folders first, then `threads`
// threads take 64 entries at a time and write each with open (O_CREAT), write and close; or,
// `replacing`, each to a temporary file of the thread's own beside it that rename moves over
// the file there. The archive is read once before, inside the time.
double BareParallelWrite(const fs::path& archive, const std::vector<PodFileEntry>& entries,
                         const fs::path& out, unsigned threads, bool replacing) {
    ::sync();
    const Clock::time_point start = Clock::now();
    const EntryBytes bytes = ReadEntryBytes(archive, entries);
    std::vector<std::string> paths(entries.size());
    std::string lastFolder;
    for (size_t i = 0; i < entries.size(); ++i) {
        std::string native = entries[i].name;
        std::replace(native.begin(), native.end(), '\\', '/');
        paths[i] = out.string() + "/" + native;
        const std::string folder = paths[i].substr(0, paths[i].rfind('/'));
        if (!replacing && folder != lastFolder) ::mkdir(folder.c_str(), 0777);
        lastFolder = folder;
    }
    std::atomic<size_t> next{0};
    auto work = [&](unsigned self) {
        for (;;) {
            const size_t from = next.fetch_add(64);
            if (from >= entries.size()) return;
            for (size_t i = from; i < std::min(entries.size(), from + 64); ++i) {
                const std::string& path = paths[i];
                const std::string temp =
                    replacing ? path.substr(0, path.rfind('/') + 1) + ".bare" + std::to_string(self)
                              : path;
                const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (fd < 0) continue;
                if (::write(fd, bytes.data.data() + bytes.at[i], size_t(entries[i].size)) < 0) {
                }
                ::close(fd);
                if (replacing) ::rename(temp.c_str(), path.c_str());
            }
        }
    };
    std::vector<std::thread> running;
    for (unsigned t = 1; t < threads; ++t) running.emplace_back(work, t);
    work(0);
    for (std::thread& t : running) t.join();
    return Seconds(start);
}

// darvex-cli extract of `archive` into `out` as a user runs it, with `prefix` before it (a
// taskset, say); the output folder is left for the caller.
double CliExtractInto(const fs::path& archive, const fs::path& out,
                      std::vector<std::string> prefix = {}) {
    ::sync();
    prefix.insert(prefix.end(),
                  {DARVEX_CLI_PATH, "extract", "-q", archive.string(), "-C", out.string()});
    return Run(prefix);
}

// Extract All against tar -xf of the same files (in the archive's order), each into a fresh
// folder.
void CompareWithTar(const fs::path& work, const std::string& tag, int count, int64_t maxSize,
                    int rounds) {
    const std::vector<PodFileEntry> entries = BenchEntries(count, 100, maxSize, uint64_t(count));
    const fs::path archive = work / (tag + ".POD");
    if (!WriteBenchArchive(archive, entries)) Fail("cannot write " + archive.string());

    // The tar holds exactly the files Darvex extracts (from a first, checked extraction).
    const fs::path first = FreshAppFolder(work, tag + "-first", archive);
    DarvexExtractAll(first, archive.filename().string(), 0);
    if (!CheckExtracted(first, entries, 97).empty()) Fail("wrong bytes in the first extraction");
    fs::remove(first / archive.filename());
    const fs::path list = work / (tag + ".list");
    WriteTarList(list, entries);
    const fs::path tarFile = work / (tag + ".tar");
    Run({"tar", "-cf", tarFile.string(), "-C", first.string(), "--no-recursion", "-T",
         list.string()});
    fs::remove_all(first);

    const unsigned chosen = DefaultExtractionThreads();
    const std::vector<unsigned> threads = ThreadCountsToTime();
    Timings tar, cli, bare, tarOne, cliOne, bareReplace, cliReplace;
    std::vector<Timings> darvex(threads.size());
    const std::vector<std::string> oneProcessor = {"taskset", "-c", "0"};
    for (int r = 0; r < rounds; ++r) {
        tar.seconds.push_back(TarExtract(work, tag, tarFile));
        cli.seconds.push_back(CliExtract(work, tag, archive, entries));
        // The bare parallel writer, then both again over its files: replacing every file.
        const fs::path out = work / (tag + "-bare");
        fs::remove_all(out);
        fs::create_directories(out);
        bare.seconds.push_back(BareParallelWrite(archive, entries, out, chosen, false));
        if (r == 0 && !CheckExtracted(out, entries, 1013).empty())
            Fail("the bare writer wrote wrong bytes");
        bareReplace.seconds.push_back(BareParallelWrite(archive, entries, out, chosen, true));
        cliReplace.seconds.push_back(CliExtractInto(archive, out));
        const std::string replaced = CheckExtracted(out, entries, 1013);
        if (!replaced.empty()) Fail("darvex-cli replaced wrongly " + replaced);
        fs::remove_all(out);
        // On one processor, as a machine with one would run them.
        const fs::path outOne = work / (tag + "-tar");
        fs::remove_all(outOne);
        fs::create_directories(outOne);
        ::sync();
        tarOne.seconds.push_back(
            Run({"taskset", "-c", "0", "tar", "-xf", tarFile.string(), "-C", outOne.string()}));
        fs::remove_all(outOne);
        cliOne.seconds.push_back(CliExtractInto(archive, outOne, oneProcessor));
        fs::remove_all(outOne);
        for (size_t t = 0; t < threads.size(); ++t) {
            const fs::path app = FreshAppFolder(work, tag + "-darvex", archive);
            darvex[t].seconds.push_back(
                DarvexExtractAll(app, archive.filename().string(), threads[t]));
            const std::string wrong = CheckExtracted(app, entries, 1009);
            if (!wrong.empty()) Fail("wrong bytes in " + wrong);
            fs::remove_all(app);
        }
    }
    fs::remove(tarFile);
    std::printf("Extract All natively, %d entries, %.1f MiB in 100 folders (best of %d; median):\n",
                count, MiB(double(TotalSize(entries))), rounds);
    std::printf("  GNU tar -xf                       %8.3f s  (%.3f s)\n", tar.Best(),
                tar.Median());
    for (size_t t = 0; t < threads.size(); ++t)
        std::printf("  Darvex engine, %2u worker thread%s %s %7.3f s  (%.3f s)  ratio %.2f%s\n",
                    threads[t], threads[t] == 1 ? " " : "s",
                    threads[t] == chosen ? "(chosen)" : "        ", darvex[t].Best(),
                    darvex[t].Median(), darvex[t].Best() / tar.Best(),
                    threads[t] == chosen ? " (goal: at most 0.60)" : "");
    std::printf(
        "  darvex-cli extract (whole process) %7.3f s  (%.3f s)  ratio %.2f (goal: at most 0.60)\n",
        cli.Best(), cli.Median(), cli.Best() / tar.Best());
    const unsigned processors = files::ProcessorsToUse();
    std::printf(
        "  bare parallel writer, %u threads   %7.3f s  (%.3f s); darvex-cli extract with "
        "%u workers on %u processors: ratio %.2f (goal: at most 1.2)\n",
        chosen, bare.Best(), bare.Median(), chosen, processors, cli.Best() / bare.Best());
    std::printf(
        "  on one processor (taskset -c 0): GNU tar -xf %.3f s, darvex-cli extract (1 "
        "worker) %.3f s, ratio %.2f (goal: at most 1.0)\n",
        tarOne.Best(), cliOne.Best(), cliOne.Best() / tarOne.Best());
    std::printf(
        "  replacing every file: bare writer (temporary file and rename, %u threads) "
        "%.3f s, darvex-cli extract (%u workers on %u processors) %.3f s, ratio %.2f "
        "(goal: at most 1.5)\n",
        chosen, bareReplace.Best(), chosen, processors, cliReplace.Best(),
        cliReplace.Best() / bareReplace.Best());
    std::fflush(stdout);
}

// Extract Selected twice after a load: the first click in a fresh folder, which makes the
// folders of every entry, then a second one, when they are there.
std::pair<double, double> ExtractSelectedTwice(const fs::path& work, const fs::path& archive,
                                               int32_t entry) {
    const fs::path app = FreshAppFolder(work, "select", archive);
    const std::pair<double, double> t =
        TimeExtractSelectedTwice("extract_bench", app, archive.filename().string(), entry);
    fs::remove_all(app);
    return t;
}

// LoadPod of the 200,000-entry archive against one plain read of the file, and Extract
// Selected there against Extract Selected in a 1-entry archive.
void LoadAndSelect(const fs::path& work, int rounds) {
    const fs::path manyArchive = work / "MANY.POD", oneArchive = work / "ONE.POD";
    if (!WriteSelectArchives(manyArchive, oneArchive))
        Fail("cannot write the Extract Selected archives");
    Timings load, read;
    SelectTimings select;
    for (int r = 0; r < rounds; ++r) {
        read.seconds.push_back(ReadOnce("extract_bench", manyArchive));

        MemoryForm form;  // the in-memory controls the tests use
        PodArchive pod(work.string(), form.controls);
        const Clock::time_point start = Clock::now();
        pod.LoadPod(manyArchive.filename().string());
        load.seconds.push_back(Seconds(start));
        if (form.lstName.ListCount() != 200000) Fail("LoadPod did not list 200000 entries");

        select.Add(ExtractSelectedTwice(work, manyArchive, kSelected),
                   ExtractSelectedTwice(work, oneArchive, 1));
    }
    std::printf(
        "200000-entry archive (%.1f MiB): LoadPod into the in-memory controls %.3f s, reading the "
        "file once %.3f s, ratio %.2f\n",
        MiB(double(fs::file_size(manyArchive))), load.Best(), read.Best(),
        load.Best() / read.Best());
    select.Print("natively");
    fs::remove(manyArchive);
    fs::remove(oneArchive);
    std::fflush(stdout);
}

// darvex-cli list of a 1,000,000-entry archive (entries of 0 to 2 KiB) to /dev/null, against
// one plain read of the whole file, and of the part that holds the directory.
void ListMillion(const fs::path& work, int rounds) {
    const int count = 1000000;
    const std::vector<PodFileEntry> entries = BenchEntries(count, 100, 2048, 11);
    const fs::path archive = work / "MILLION.POD";
    if (!WriteBenchArchive(archive, entries)) Fail("cannot write " + archive.string());
    int64_t directoryEnd = 96 + 20 * int64_t(count);
    for (const PodFileEntry& e : entries) directoryEnd += int64_t(e.name.size()) + 1;

    Run({DARVEX_CLI_PATH, "list", archive.string()},
        true);  // the file in the page cache, as for the reads
    Timings list, tsv, whole, directory;
    for (int r = 0; r < rounds; ++r) {
        whole.seconds.push_back(ReadOnce("extract_bench", archive));
        directory.seconds.push_back(ReadOnce("extract_bench", archive, directoryEnd));
        list.seconds.push_back(Run({DARVEX_CLI_PATH, "list", archive.string()}, true));
        tsv.seconds.push_back(
            Run({DARVEX_CLI_PATH, "list", "--format", "tsv", archive.string()}, true));
    }
    std::printf(
        "darvex-cli list, 1000000 entries (%.1f MiB, directory %.1f MiB) to /dev/null (best of %d; "
        "median):\n",
        MiB(double(fs::file_size(archive))), MiB(double(directoryEnd)), rounds);
    std::printf("  reading the whole file once        %7.3f s  (%.3f s)\n", whole.Best(),
                whole.Median());
    std::printf("  reading its directory once         %7.3f s  (%.3f s)\n", directory.Best(),
                directory.Median());
    std::printf(
        "  darvex-cli list (table)            %7.3f s  (%.3f s)  ratio %.2f to the file (goal: at "
        "most 2), "
        "%.2f to the directory\n",
        list.Best(), list.Median(), list.Best() / whole.Best(), list.Best() / directory.Best());
    std::printf(
        "  darvex-cli list --format tsv       %7.3f s  (%.3f s)  ratio %.2f to the file, %.2f to "
        "the directory\n",
        tsv.Best(), tsv.Median(), tsv.Best() / whole.Best(), tsv.Best() / directory.Best());
    fs::remove(archive);
    std::fflush(stdout);
}

// The peak resident memory of this process so far, in KiB. VmHWM belongs to the running
// program alone; getrusage's figure also counts the parent's memory before exec.
long PeakKiB() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    char line[256];
    long kib = -1;
    while (f && std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::atol(line + 6);
    if (f) std::fclose(f);
    return kib;
}

// Child mode: load an archive and, when `entry` is not 0, Extract All; then write the peak
// memory to `report`.
int PeakChild(const std::string& app, const std::string& archiveName, int entry,
              const std::string& report) {
    QuietForm form;
    PodArchive archive(app, form.controls);
    archive.LoadPod(archiveName);
    if (entry > 0) archive.ExtractAll();
    std::FILE* f = std::fopen(report.c_str(), "w");
    if (!f) return 1;
    std::fprintf(f, "%ld\n", PeakKiB());
    std::fclose(f);
    return form.shell.status == "Ready" ? 0 : 1;
}

void PeakMemory(const fs::path& work, const std::string& self) {
    // The 1 GiB entry among a few thousand smaller ones, so that every worker has work.
    std::vector<PodFileEntry> entries = BenchEntries(4000, 100, 65536, 11);
    entries.insert(entries.begin() + 1000, PodFileEntry{"HUGE\\GIANT.BIN", int64_t(1) << 30});
    const fs::path archive = work / "HUGE.POD";
    if (!WriteBenchArchive(archive, entries)) Fail("cannot write " + archive.string());
    const fs::path app = FreshAppFolder(work, "peak", archive);
    const std::string name = archive.filename().string();

    const fs::path report = work / "peak.txt";
    Run({self, "--peak-child", app.string(), name, "0", report.string()});
    const long empty = std::atol(LoadFile(report.string()).c_str());
    ::sync();
    const double t = Run({self, "--peak-child", app.string(), name, "2", report.string()});
    const long huge = std::atol(LoadFile(report.string()).c_str());
    if (!CheckExtracted(app, entries, 97).empty() ||
        fs::file_size(app / "HUGE" / "GIANT.BIN") != uint64_t(1) << 30)
        Fail("the 1 GiB archive was not written whole");
    std::printf(
        "Peak memory natively: load only %.1f MiB, Extract All of a 1 GiB entry among 4000 others "
        "with %u workers %.1f MiB (+%.1f MiB, goal: at most +16 MiB; %.3f s)\n",
        empty / 1024.0, DefaultExtractionThreads(), huge / 1024.0, (huge - empty) / 1024.0, t);
    fs::remove_all(app);
    fs::remove(archive);
}

// The peak resident memory of a program run as a user runs it, in KiB, from GNU time (whose own
// small process is the parent that measures it); its standard output goes to /dev/null.
long PeakOfRun(const fs::path& work, std::vector<std::string> args) {
    const fs::path report = work / "peak-of-run.txt";
    args.insert(args.begin(), {"/usr/bin/time", "-f", "%M", "-o", report.string()});
    Run(args, true);
    return std::atol(LoadFile(report.string()).c_str());
}

// darvex-cli extract of many zero-size entries, its peak memory an entry, beside darvex-cli list
// --format tsv of the same archive, which streams the directory and holds none of it.
void ExtractMemory(const fs::path& work, int count) {
    std::vector<PodFileEntry> entries(static_cast<size_t>(count));
    char name[40];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "D%02d\\Z%022d.BIN", i % 100, i);  // 31 characters
        entries[size_t(i)].name = name;
    }
    const fs::path archive = work / "ZERO.POD";
    if (!WriteBenchArchive(archive, entries)) Fail("cannot write " + archive.string());
    const long list =
        PeakOfRun(work, {DARVEX_CLI_PATH, "list", "--format", "tsv", archive.string()});
    const fs::path out = work / "zero-out";
    const long extract =
        PeakOfRun(work, {DARVEX_CLI_PATH, "extract", "-q", archive.string(), "-C", out.string()});
    if (fs::file_size(out / "D07" / ("Z" + std::string(21, '0') + "7.BIN")) != 0)
        Fail("the zero-size entries were not extracted");
    // Beyond what a darvex-cli process that holds no directory takes.
    const double perEntry = double(extract - list) * 1024.0 / double(count);
    std::printf(
        "Peak memory of darvex-cli, %d zero-size entries: list --format tsv %.1f MiB, "
        "extract %.1f MiB, %.1f bytes an entry more (goal: at most 64)%s\n",
        count, list / 1024.0, extract / 1024.0, perEntry, perEntry <= 64 ? "" : "  MISSED");
    std::fflush(stdout);
    fs::remove_all(out);
    fs::remove(archive);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "--peak-child") == 0)
        return PeakChild(argv[2], argv[3], std::atoi(argv[4]), argv[5]);
    // "--memory WORK_FOLDER": only the peak memory of extracting many zero-size entries.
    if (argc == 3 && std::strcmp(argv[1], "--memory") == 0) {
        const fs::path work = fs::absolute(argv[2]);
        fs::create_directories(work);
        ExtractMemory(work, 1000000);
        ExtractMemory(work, 5000000);
        fs::remove_all(work);
        return 0;
    }
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: extract_bench WORK_FOLDER [ROUNDS] | --memory WORK_FOLDER\n");
        return 2;
    }
    const fs::path work = fs::absolute(argv[1]);
    const int rounds = argc == 3 ? std::max(1, std::atoi(argv[2])) : 3;
    fs::remove_all(work);
    fs::create_directories(work);
    const std::string self = fs::canonical("/proc/self/exe").string();

    std::printf(
        "Darvex extraction benchmark, native: %u processors (%u for this process), work "
        "folder %s, %d rounds\n",
        std::max(1u, std::thread::hardware_concurrency()), files::ProcessorsToUse(), work.c_str(),
        rounds);
    CompareWithTar(work, "LARGE", 20000, 26843, rounds);  // about 256 MiB
    fs::remove(work / "LARGE.POD");
    CompareWithTar(work, "SMALL", 200000, 2048, rounds);  // 0 to 2 KiB each
    fs::remove(work / "SMALL.POD");
    LoadAndSelect(work, rounds);
    ListMillion(work, rounds);
    PeakMemory(work, self);
    ExtractMemory(work, 1000000);
    ExtractMemory(work, 5000000);
    fs::remove_all(work);
    return 0;
}
