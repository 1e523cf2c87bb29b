// test: reads every entry's bytes and tells, for each archive, what would keep an entry from
// being extracted as it stands or make its file other than the entry says.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <unordered_map>

#include "Archives.h"
#include "Commands.h"
#include "Console.h"
#include "EntryName.h"
#include "ExtractionEngine.h"
#include "Help.h"
#include "NameText.h"
#include "Operands.h"
#include "Output.h"
#include "Pod2Format.h"
#include "Progress.h"
#include "SafeName.h"

namespace {

struct TestOptions {
    std::vector<std::string> archives;
    unsigned codePage = CodePage::kWestern;
};

// Reads of this size stay in the processor's cache, as cat's do: larger ones are slower to copy.
const size_t kPiece = size_t(1) << 17;

struct Problem {
    int32_t entry;  // 0 for the archive as a whole
    std::string what;
};

// The length of each name's run in the name table (before it is cut), and where the table
// ends; false when it cannot be read.
bool NameRuns(files::InputFile& file, int32_t count, std::vector<uint32_t>& runs, int64_t& end,
              std::vector<char>& buffer) {
    runs.assign(size_t(count), 0);
    int64_t at = pod2::NameTableOffset(count);
    const int64_t size = file.Size();
    size_t name = 0;
    buffer.resize(kPiece);
    while (name < runs.size()) {
        const size_t want = size_t(std::min<int64_t>(int64_t(kPiece), size - at));
        if (want == 0 || !file.ReadAt(at, buffer.data(), want)) return false;
        for (size_t k = 0; k < want && name < runs.size(); ++k) {
            if (buffer[k] == 0) ++name;
            else ++runs[name];
            if (name == runs.size()) end = at + int64_t(k) + 1;
        }
        at += int64_t(want);
    }
    if (count == 0) end = at;
    return true;
}

int TestOne(const std::string& path, const NameText& text, std::vector<char>& buffer) {
    DirectoryRead read;
    if (!ReadArchive(path, read)) return kFatal;
    const PodDirectory& dir = read.directory;
    const std::string archive = EscapeControls(path);
    files::InputFile file;
    if (!file.Open(path) || file.Stamp() != read.stamp) {
        Message(archive + ": the archive changed while it was read");
        return kFatal;
    }
    const int64_t archiveSize = file.Size();
    std::vector<uint32_t> runs;
    int64_t tableEnd = 0;
    if (!NameRuns(file, dir.count, runs, tableEnd, buffer)) {
        Message(archive + ": read error in the name table");
        return kFatal;
    }

    std::vector<Problem> problems;
    const WrittenNames& names = text.Written();
    std::unordered_map<uint64_t, int32_t> files;  // output key -> the first entry that led there
    files.reserve(size_t(dir.count));
    std::vector<std::pair<int64_t, int64_t>> ranges;  // of the entries whose bytes are there
    int32_t firstData = 0;                            // the entry whose bytes come first
    for (int32_t i = 0; i < dir.count; ++i) {
        const int32_t entry = i + 1;
        const std::string_view name = dir.names[size_t(i)];
        const int64_t size = dir.sizes[size_t(i)], offset = dir.offsets[size_t(i)];
        if (runs[size_t(i)] > pod2::kMaxNameLength)
            problems.push_back({entry, "name cut to " + std::to_string(pod2::kMaxNameLength) +
                                           " characters (the name table holds " +
                                           std::to_string(runs[size_t(i)]) + ")"});
        const NameVerdict verdict = names.Check(name);
        if (verdict == NameVerdict::Unsafe)
            problems.push_back({entry, DescribeOutcome(EntryOutcome::UnsafeName)});
        if (verdict == NameVerdict::NotHeld)
            problems.push_back({entry, DescribeOutcome(EntryOutcome::NameNotHeld)});
        if (verdict == NameVerdict::NotConverted)
            problems.push_back({entry, DescribeOutcome(EntryOutcome::NameNotConverted)});
        if (size < 0) problems.push_back({entry, DescribeOutcome(EntryOutcome::NegativeSize)});
        if (offset < 0) problems.push_back({entry, DescribeOutcome(EntryOutcome::NegativeOffset)});
        if (size >= 0 && offset >= 0 && offset + size > archiveSize)
            problems.push_back({entry, "bytes beyond the end of the archive"});
        if (size > 0 && offset >= 0 && offset + size <= archiveSize) {
            ranges.push_back({offset, offset + size});
            if (firstData == 0 || offset < dir.offsets[size_t(firstData - 1)]) firstData = entry;
        }
        if (verdict != NameVerdict::Safe) continue;
        // A file keeps the first entry that led there: every later one is told against it.
        auto [at, isNew] = files.emplace(names.Key(name), entry);
        // Equal hashes of names that are not one file are so rare that they are passed over.
        if (!isNew && names.Same(name, dir.names[size_t(at->second - 1)]))
            problems.push_back({entry, "leads to the same file as entry " +
                                           std::to_string(at->second) + " (the later wins)"});
        else if (!isNew) at->second = entry;
    }
    if (firstData != 0 && tableEnd > dir.offsets[size_t(firstData - 1)])
        problems.push_back({firstData, "the name table runs into this entry's bytes"});
    std::stable_sort(problems.begin(), problems.end(),
                     [](const Problem& a, const Problem& b) { return a.entry < b.entry; });

    // Every byte that an entry holds, each read once however the entries overlap, and entries
    // that follow one another read as one run.
    std::sort(ranges.begin(), ranges.end());
    size_t merged = 0;
    for (const auto& range : ranges) {
        if (merged > 0 && range.first <= ranges[merged - 1].second)
            ranges[merged - 1].second = std::max(ranges[merged - 1].second, range.second);
        else ranges[merged++] = range;
    }
    ranges.resize(merged);
    int64_t bytes = 0, readTo = 0;
    for (const auto& range : ranges) {
        for (int64_t at = std::max(range.first, readTo); at < range.second;) {
            const size_t want = size_t(std::min<int64_t>(int64_t(kPiece), range.second - at));
            if (!file.ReadAt(at, buffer.data(), want)) {
                Message(archive + ": read error at byte " + std::to_string(at) + ": " +
                        DescribeSystemError(LastSystemError()));
                return kFatal;
            }
            at += int64_t(want);
            bytes += int64_t(want);
        }
        readTo = std::max(readTo, range.second);
    }

    DataOutput out;
    for (const Problem& p : problems) {
        out << archive << ": entry ";
        out.Number(p.entry) << " \"" << text.Shown(dir.names[size_t(p.entry - 1)])
                            << "\": " << p.what << "\n";
    }
    out << archive << ": "
        << (problems.empty() ? "OK" : std::to_string(problems.size()) + " problems") << ", "
        << std::to_string(dir.count) << " entries, " << Amount(bytes) << " read\n";
    if (!out.Finish()) {
        Message("standard output: write failed: " + DescribeSystemError(out.Error()));
        return kFatal;
    }
    return problems.empty() ? kAllDone : kSomeNotDone;
}

int RunTest(const std::vector<std::string>& archives, const TestOptions& options) {
    CodePage page;
    if (!OpenCodePage(options.codePage, page)) return kFatal;
    const NameText text(page);
    const Operands operands = SplitOperands(archives, archives.size(), true);
    int status = operands.unmatched ? kFatal : kAllDone;
    std::vector<char> buffer;
    for (const std::string& path : operands.archives)
        status = Worse(status, ForArchive(path, [&] { return TestOne(path, text, buffer); }));
    return status;
}

}  // namespace

void SetUpTest(CLI::App& app, Invocation& run) {
    auto options = std::make_shared<TestOptions>();
    CLI::App* test = app.add_subcommand(
        "test", "Read every entry's bytes and tell what is wrong with each archive");
    test->formatter(HelpText(
        "darvex-cli test [OPTIONS] ARCHIVE...",
        "Each problem is told on standard output with the entry's number and name: bytes beyond "
        "the end of the archive, a negative size or offset, an unsafe name, a name cut at 32 "
        "characters, two entries that lead to one file (the later wins), a name table that runs "
        "into an entry's bytes. Entries that share bytes are normal. A last line per archive "
        "says \"OK\" or how many problems it has. Exit status 0 when every archive is clean, 1 "
        "when any has a problem, 2 when one cannot be read.\n"
        "\nExamples:\n"
        "  darvex-cli test *.POD\n"));
    AddOperands(*test, options->archives);
    AddCodePageOption(*test, options->codePage);
    test->callback(
        [options, &run] { run.status = RunTest(run.Operands(options->archives), *options); });
}
