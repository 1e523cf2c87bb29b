#include "bench/BenchArchive.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "archive/ExtractionEngine.h"
#include "bench/QuietForm.h"
#include "form/PodArchive.h"
#include "tests/support/PodWriter.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

uint64_t Mix(uint64_t x) {  // splitmix64
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

// `folders` must be above 0 and `maxSize` at least 0, as both feed a modulo. Neighbouring entries
// land in different folders: with 100 folders, index 123456 becomes DIR056\FILE123456.BIN.
std::vector<PodFileEntry> BenchEntries(int count, int folders, int64_t maxSize, uint64_t seed) {
    std::vector<PodFileEntry> v(static_cast<size_t>(count));
    char name[40];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "DIR%03d\\FILE%06d.BIN", i % folders, i);
        v[size_t(i)].name = name;
        v[size_t(i)].size = int64_t(Mix(seed + uint64_t(i)) % uint64_t(maxSize + 1));
    }
    return v;
}

// Bytes come from 8-byte words, low byte first, so the result is the same however a caller splits
// the range. From `at` = 13 the loop takes bytes 5 to 7 of word 1, then word 2 from its start. The
// shift keeps the entries' word numbers apart while an entry has fewer than 2^40 words.
void BenchFill(size_t entry, int64_t at, char* out, size_t size) {
    const uint64_t base = uint64_t(entry) << 40;
    for (size_t i = 0; i < size;) {
        const uint64_t pos = uint64_t(at) + i;
        const uint64_t word = Mix(base + pos / 8);
        for (size_t b = pos % 8; b < 8 && i < size; ++b, ++i) out[i] = char(word >> (8 * b));
    }
}

bool WriteBenchArchive(const std::filesystem::path& path,
                       const std::vector<PodFileEntry>& entries) {
    return WritePodFile(path.string(), entries, BenchFill);
}

int64_t TotalSize(const std::vector<PodFileEntry>& entries) {
    int64_t n = 0;
    for (const PodFileEntry& e : entries) n += e.size;
    return n;
}

std::string CheckExtracted(const std::filesystem::path& folder,
                           const std::vector<PodFileEntry>& entries, size_t step) {
    // `step` must be above 0 or the loop never advances. `i` has to be the entry's index in the
    // archive, since the expected bytes derive from it.
    for (size_t i = 0; i < entries.size(); i += step) {
        std::string relative = entries[i].name;
        std::replace(relative.begin(), relative.end(), '\\', '/');
        std::string expected(size_t(entries[i].size), '\0');
        BenchFill(i, 0, &expected[0], expected.size());
        const std::filesystem::path file = folder / relative;
        if (LoadFile(file.string()) != expected) return file.string();
    }
    return std::string();
}

double Seconds(BenchClock::time_point since) {
    return std::chrono::duration<double>(BenchClock::now() - since).count();
}

// std::exit does not destroy the callers' local objects.
void BenchFail(const char* program, const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", program, what.c_str());
    std::exit(1);
}

namespace {

void SyncDisks() {  // the writes of the run before do not land in the next one
#ifndef _WIN32
    ::sync();
#endif
}

}  // namespace

double TimeExtractAll(const char* program, const std::filesystem::path& app,
                      const std::string& archiveName, unsigned threads) {
    QuietForm form;
    PodArchive archive(app.string(), form.controls);
    archive.SetExtractionThreads(threads);
    archive.LoadPod(archiveName);
    if (archive.Data().TotalFiles <= 0)
        BenchFail(program, "cannot load " + archiveName + ": " + form.shell.error);
    // Syncing comes before the clock starts, so flushing older writes is not counted.
    SyncDisks();
    const BenchClock::time_point start = BenchClock::now();
    archive.ExtractAll();
    const double t = Seconds(start);
    if (form.shell.status != "Ready")
        BenchFail(program, "Extract All ended with: " + form.shell.status);
    return t;
}

std::pair<double, double> TimeExtractSelectedTwice(const char* program,
                                                   const std::filesystem::path& app,
                                                   const std::string& archiveName, int32_t entry) {
    QuietForm form;
    PodArchive pod(app.string(), form.controls);
    pod.LoadPod(archiveName);
    double t[2];
    // Both rounds use the same loaded archive and folder, so the second finds what the first
    // created.
    for (double& each : t) {
        SyncDisks();
        const BenchClock::time_point start = BenchClock::now();
        pod.ExtractFile(entry);
        each = Seconds(start);
        if (form.shell.status != "Ready")
            BenchFail(program, "Extract Selected ended with: " + form.shell.status);
    }
    return {t[0], t[1]};
}

double Timings::Best() const {
    return seconds.empty() ? 0 : *std::min_element(seconds.begin(), seconds.end());
}

// Sorts a copy, leaving the runs in order. An even count gives the upper middle value: of 4 runs,
// s[2].
double Timings::Median() const {
    if (seconds.empty()) return 0;
    std::vector<double> s = seconds;
    std::sort(s.begin(), s.end());
    return s[s.size() / 2];
}

std::vector<unsigned> ThreadCountsToTime() {
    const unsigned chosen = DefaultExtractionThreads();
    std::vector<unsigned> threads = {1, 2};
    // A choice of 1 or 2 is already listed; 8 gives {1, 2, 8}.
    if (chosen > 2) threads.push_back(chosen);
    return threads;
}

bool WriteSelectArchives(const std::filesystem::path& many, const std::filesystem::path& one) {
    const std::vector<PodFileEntry> entries = BenchEntries(200000, 100, 2048, 7);
    // Entry numbers start at 1 and indexes at 0, so this is index 123456.
    constexpr size_t selected = size_t(kSelected - 1);
    return WriteBenchArchive(many, entries) &&
           WritePodFile(one.string(), {entries[selected]},
                        [](size_t, int64_t at, char* out, size_t size) {
                            // The lone archive's writer asks for entry 0; passing `selected`
                            // instead gives it the same bytes as in the large archive.
                            BenchFill(selected, at, out, size);
                        });
}

void SelectTimings::Add(std::pair<double, double> many, std::pair<double, double> one) {
    manyFirst.seconds.push_back(many.first);
    manyLater.seconds.push_back(many.second);
    oneFirst.seconds.push_back(one.first);
    oneLater.seconds.push_back(one.second);
}

// Needs at least one Add before it, because the ratios divide by Best, which is 0 without runs.
// The entry and folder counts in the text are fixed and must match WriteSelectArchives.
void SelectTimings::Print(const char* where) const {
    std::printf(
        "Extract Selected %s, one entry, in a 200000-entry archive (100 folders) and in a 1-entry "
        "archive:\n"
        "  first click, which makes every entry's folders  %.4f s and %.4f s, ratio %.2f\n"
        "  later click, the folders there                  %.4f s and %.4f s, ratio %.2f (goal: at "
        "most 3)\n",
        where, manyFirst.Best(), oneFirst.Best(), manyFirst.Best() / oneFirst.Best(),
        manyLater.Best(), oneLater.Best(), manyLater.Best() / oneLater.Best());
    std::fflush(stdout);
}
