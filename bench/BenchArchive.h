// What the extraction benchmarks share: the archives they time (entries with random-looking
// bytes that are the same whenever they are asked for, so an extracted file can be checked
// without keeping a copy), their timings, and the runs of Extract All and Extract Selected
// they time on every platform.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/PodFileWriter.h"

// `count` entries "DIR000\FILE000000.BIN" ... spread over `folders` folders, each of 0 to
// `maxSize` bytes.
std::vector<PodFileEntry> BenchEntries(int count, int folders, int64_t maxSize, uint64_t seed);

// Byte `at` onwards of entry `entry` (from 0).
void BenchFill(size_t entry, int64_t at, char* out, size_t size);

// Writes the archive of `entries` to `path`; false when it cannot be written whole.
bool WriteBenchArchive(const std::filesystem::path& path, const std::vector<PodFileEntry>& entries);

int64_t TotalSize(const std::vector<PodFileEntry>& entries);
inline double MiB(double bytes) { return bytes / (1024.0 * 1024.0); }

// Empty when every `step`th entry under `folder` holds its bytes, else the first that does not.
std::string CheckExtracted(const std::filesystem::path& folder,
                           const std::vector<PodFileEntry>& entries, size_t step);

using BenchClock = std::chrono::steady_clock;
double Seconds(BenchClock::time_point since);
// Prints `what` for the benchmark `program` and ends it with status 1.
[[noreturn]] void BenchFail(const char* program, const std::string& what);

// Extract All of `archiveName`, in the application folder `app` that holds it, with `threads`
// worker threads: its seconds, after a load that is not timed. Ends the benchmark unless it
// closes with "Ready".
double TimeExtractAll(const char* program, const std::filesystem::path& app,
                      const std::string& archiveName, unsigned threads);
// Extract Selected of `entry` twice after a load, in the application folder `app` that holds
// the archive: the first click (which makes the folders of every entry), then a second one.
std::pair<double, double> TimeExtractSelectedTwice(const char* program,
                                                   const std::filesystem::path& app,
                                                   const std::string& archiveName, int32_t entry);

// Times of repeated runs of one command: the best and the middle one.
struct Timings {
    std::vector<double> seconds;
    double Best() const;
    double Median() const;
};

// The worker threads each benchmark times: 1, 2 and the engine's own choice.
std::vector<unsigned> ThreadCountsToTime();

// The archives Extract Selected is timed on: one entry of a 200,000-entry archive (kSelected),
// and the same entry alone in an archive of its own (entry 1 there).
constexpr int32_t kSelected = 123457;
bool WriteSelectArchives(const std::filesystem::path& many, const std::filesystem::path& one);

// Extract Selected in both archives, each time a first click in a fresh folder (which makes
// every entry's folders) and a later one (the folders there); `where` names the platform.
struct SelectTimings {
    Timings manyFirst, manyLater, oneFirst, oneLater;
    void Add(std::pair<double, double> many, std::pair<double, double> one);
    void Print(const char* where) const;
};
