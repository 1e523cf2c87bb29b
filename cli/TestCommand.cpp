// test: reads every entry's bytes and tells, for each archive, what would keep an entry from
// being extracted as it stands or make its file other than the entry says.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "archive/DirectoryReader.h"
#include "archive/EntryName.h"
#include "archive/EntryStream.h"
#include "archive/ExtractionEngine.h"
#include "archive/FileSystem.h"
#include "archive/Pod2Format.h"
#include "archive/SafeName.h"
#include "cli/ArchiveLoop.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/NameText.h"
#include "cli/Operands.h"
#include "cli/Output.h"
#include "cli/Progress.h"

namespace {

struct TestOptions {
    std::vector<std::string> archives;
    unsigned codePage = CodePage::kWestern;
};

// Reads of this size stay in the processor's cache, as cat's do: larger ones are slower to copy.
const size_t kPiece = size_t(1) << 17;

// The directory is gone through in parts of this many entries at most, side by side.
const int32_t kMostPerPart = 16384;
// The written names' hashes held at once: the hash space is cut into as many slices as it
// takes for each slice's names to fit, one pass over the names for each slice. 8 bytes each.
const size_t kMostKeys = size_t(1) << 20;
// The runs of bytes to read held at once; beyond it the nearest runs are read as one, the bytes
// between them too.
const size_t kMostRuns = 32768;
// A part hands its keys to the slice in groups of this many.
const size_t kKeysAtOnce = 4096;

enum class Kind : uint8_t {
    // in the order they are told for one entry
    Cut,
    Refused,  // as extraction refuses it from the directory
    Repeat,
    FolderBytes,
    TableRunsIn,
};

struct Problem {
    int32_t entry;  // from 1
    Kind kind;
    int64_t number;  // Cut: the name's run; Repeat: the entry it repeats; FolderBytes: its size
    std::string name;
    EntryOutcome refused = EntryOutcome::Extracted;  // Refused: why
};

std::string Describe(const Problem& p) {
    switch (p.kind) {
    case Kind::Cut:
        return "name cut to " + std::to_string(pod2::kMaxNameLength) +
               " characters (the name table holds " + std::to_string(p.number) + ")";
    case Kind::Refused: return DescribeOutcome(p.refused);
    case Kind::Repeat:
        return "leads to the same file as entry " + std::to_string(p.number) + " (the later wins)";
    case Kind::FolderBytes: return "a folder's name: its " + Amount(p.number) + " are not written";
    case Kind::TableRunsIn: return "the name table runs into this entry's bytes";
    }
    return "";
}

// The file a safe name is written to, as a 64-bit hash: its components upper-cased by the
// code page and joined by '\', the empty and "." ones left out, as OutputKey keys it. Names
// with equal keys lead to one file; equal hashes are checked with WrittenNames::Same. Taken 8 bytes
// at a time, since test hashes every name once for each slice.
uint64_t WrittenKey(std::string_view name) {
    static const std::array<unsigned char, 256> upper = [] {
        std::array<unsigned char, 256> table{};
        for (unsigned c = 0; c < 256; ++c) table[c] = UpperAnsiByte((unsigned char)c);
        return table;
    }();
    char key[pod2::kMaxNameLength + 8];
    size_t used = 0, part = 0;  // the key's bytes, and where its last component starts
    auto endPart = [&] {
        if (used == part || (used == part + 1 && key[part] == '.')) used = part;
        else key[used++] = '\\';
        part = used;
    };
    for (size_t i = 0; i < name.size() && i < pod2::kMaxNameLength; ++i) {
        const char c = name[i];
        if (IsSeparator(c)) endPart();
        else key[used++] = char(upper[(unsigned char)c]);
    }
    endPart();
    if (used > 0) --used;  // the separator after the last component
    auto mix = [](uint64_t x) {
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
        return x ^ (x >> 31);
    };
    uint64_t hash = 0x9E3779B97F4A7C15ull * (used + 1);
    std::memset(key + used, 0, 8);
    for (size_t i = 0; i < used; i += 8) {
        uint64_t word;
        std::memcpy(&word, key + i, 8);
        hash = mix(hash ^ word);
    }
    return hash;
}

bool IsAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// The key of a safe name as `names` writes it: WrittenKey's where the name is written as it is
// (ASCII is, in every code page); else the converted parts'. No name of the one kind is the
// file of a name of the other, so the two kinds of hash never need to meet.
uint64_t KeyAsWritten(const WrittenNames& names, std::string_view name) {
    return !names.Converts() || IsAscii(name) ? WrittenKey(name) : names.Key(name);
}

// Runs work(part) for parts 0 to `parts` - 1 on up to `threads` threads, this one among them.
// The first exception thrown in any is thrown again here, once all have stopped.
template <class Work>
void ForEachPart(size_t parts, unsigned threads, Work work) {
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex lock;
    auto run = [&] {
        try {
            for (size_t part; !failed && (part = next++) < parts;) work(part);
        } catch (...) {
            std::lock_guard<std::mutex> hold(lock);
            if (!failure) failure = std::current_exception();
            failed = true;
        }
    };
    std::vector<std::thread> helpers;
    try {
        for (unsigned t = 1; t < threads && t < parts; ++t) helpers.emplace_back(run);
    } catch (...) {  // no more threads to be had: those there are do it all
    }
    run();
    for (std::thread& helper : helpers) helper.join();
    if (failure) std::rethrow_exception(failure);
}

// The runs of bytes the entries hold, each byte once however the entries overlap, and entries
// that follow one another as one run; bounded by kMostRuns.
class Runs {
public:
    void Add(int64_t start, int64_t end) {
        auto at = runs_.upper_bound(start);
        if (at != runs_.begin()) {
            auto before = std::prev(at);
            if (before->second + bridge_ >= start) {
                start = before->first;
                end = std::max(end, before->second);
                runs_.erase(before);
            }
        }
        while (at != runs_.end() && at->first <= end + bridge_) {
            end = std::max(end, at->second);
            at = runs_.erase(at);
        }
        runs_.emplace_hint(at, start, end);
        if (runs_.size() > kMostRuns) Thin();
    }
    std::vector<std::pair<int64_t, int64_t>> All() const {
        return std::vector<std::pair<int64_t, int64_t>>(runs_.begin(), runs_.end());
    }

private:
    // Reads the runs nearest to one another as one from now on, until half as many are left.
    void Thin() {
        while (runs_.size() > kMostRuns / 2) {
            bridge_ = bridge_ == 0 ? 4096 : bridge_ * 2;
            for (auto at = runs_.begin(); at != runs_.end();) {
                auto after = std::next(at);
                if (after != runs_.end() && at->second + bridge_ >= after->first) {
                    at->second = std::max(at->second, after->second);
                    runs_.erase(after);
                } else {
                    at = after;
                }
            }
        }
    }
    std::map<int64_t, int64_t> runs_;
    int64_t bridge_ = 0;  // a gap this small between two runs is read with them
};

// An entry whose written name's hash (32 bits of it, in its slice) another entry shares.
struct Candidate {
    int32_t index;   // from 0
    uint64_t group;  // slice and hash
};

// The hashes of one slice's written names, as (hash << 32 | entry index), gathered from every
// part of the directory, and the entries whose hash another shares found once all are in.
class SliceKeys {
public:
    SliceKeys(uint32_t slice, size_t most) : slice_(slice), most_(most) { keys_.reserve(most); }
    void Add(const std::vector<uint64_t>& keys) {
        for (uint64_t key : keys) {
            if (keys_.size() == most_) Compact();
            keys_.push_back(key);
        }
    }
    void Finish(std::vector<Candidate>& candidates) {
        std::sort(keys_.begin(), keys_.end());
        std::sort(moved_.begin(), moved_.end());
        for (size_t k = 0; k < keys_.size();) {
            size_t end = k + 1;
            while (end < keys_.size() && Hash(keys_[end]) == Hash(keys_[k])) ++end;
            const bool shared = end - k > 1 || HasMoved(Hash(keys_[k]));
            for (; k < end; ++k)
                if (shared) candidates.push_back(Make(keys_[k]));
        }
        for (uint64_t key : moved_) candidates.push_back(Make(key));
    }

private:
    static uint32_t Hash(uint64_t key) { return uint32_t(key >> 32); }
    Candidate Make(uint64_t key) const {
        return {int32_t(uint32_t(key)), uint64_t(slice_) << 32 | Hash(key)};
    }
    bool HasMoved(uint32_t hash) const {
        const auto at = std::lower_bound(moved_.begin(), moved_.end(), uint64_t(hash) << 32);
        return at != moved_.end() && Hash(*at) == hash;
    }
    // Keeps the first entry of each hash and moves the later ones, which repeat it, aside; where
    // that frees little (the slice holds more names than it was cut for), the room grows.
    void Compact() {
        std::sort(keys_.begin(), keys_.end());
        size_t kept = 0;
        for (size_t k = 0; k < keys_.size(); ++k) {
            if (kept > 0 && Hash(keys_[kept - 1]) == Hash(keys_[k])) moved_.push_back(keys_[k]);
            else keys_[kept++] = keys_[k];
        }
        keys_.resize(kept);
        if (kept > most_ / 2) most_ *= 2;
    }
    uint32_t slice_;
    size_t most_;
    std::vector<uint64_t> keys_, moved_;
};

// The directory of one archive, gone through in parts side by side.
class ArchiveTest {
public:
    ArchiveTest(StreamedArchive& archive, const WrittenNames& names, int32_t perPart,
                unsigned threads)
        : archive_(archive), names_(names), perPart_(perPart), threads_(threads) {
        const int32_t count = archive.Count();
        parts_ = count == 0 ? 0 : size_t((int64_t(count) + perPart - 1) / perPart);
        const size_t most = std::min(kMostKeys, size_t(count));
        slices_ = size_t(count) <= most ? 1 : uint32_t((uint64_t(count) * 4 / 3) / most + 1);
        keysPerSlice_ = slices_ == 1 ? most : kMostKeys;
    }

    // Goes through the directory: false when it could not be read.
    bool Check() {
        keys_.emplace_back(0, keysPerSlice_);
        ForEachPart(parts_, threads_, [&](size_t part) { CheckPart(part); });
        if (readFailed_) return false;
        keys_.front().Finish(candidates_);
        keys_.clear();
        std::sort(unsafe_.begin(), unsafe_.end());
        for (uint32_t slice = 1; slice < slices_; ++slice) {
            keys_.emplace_back(slice, keysPerSlice_);
            ForEachPart(parts_, threads_, [&](size_t part) { HashPart(part, slice); });
            if (readFailed_) return false;
            keys_.front().Finish(candidates_);
            keys_.clear();
        }
        if (!FindRepeats()) return false;
        if (firstData_ >= 0 && archive_.tableEnd > firstOffset_)
            problems_.push_back({firstData_ + 1, Kind::TableRunsIn, 0, firstName_});
        std::sort(problems_.begin(), problems_.end(), [](const Problem& a, const Problem& b) {
            return a.entry != b.entry ? a.entry < b.entry : a.kind < b.kind;
        });
        return true;
    }

    // Reads every run of bytes the entries hold; false when one cannot be read, with the first
    // byte that could not be and the system's reason.
    bool ReadData(int64_t& failedAt, int& error) {
        const std::vector<std::pair<int64_t, int64_t>> runs = runs_.All();
        std::vector<int64_t> starts;  // where each run's pieces start, counted from 0
        int64_t total = 0;
        for (const auto& run : runs) {
            starts.push_back(total);
            total += (run.second - run.first + int64_t(kPiece) - 1) / int64_t(kPiece);
        }
        int64_t firstFailure = INT64_MAX;
        ForEachPart(size_t(total), threads_, [&](size_t piece) {
            thread_local std::vector<char> buffer;
            buffer.resize(kPiece);
            const size_t r = size_t(std::upper_bound(starts.begin(), starts.end(), int64_t(piece)) -
                                    starts.begin() - 1);
            const int64_t at = runs[r].first + (int64_t(piece) - starts[r]) * int64_t(kPiece);
            const size_t want = size_t(std::min<int64_t>(int64_t(kPiece), runs[r].second - at));
            if (!archive_.file.ReadAt(at, buffer.data(), want)) {
                const int why = files::LastError();
                std::lock_guard<std::mutex> hold(lock_);
                if (at < firstFailure) {
                    firstFailure = at;
                    error = why;
                }
                return;
            }
            bytesRead_ += int64_t(want);
        });
        failedAt = firstFailure;
        return failedAt == INT64_MAX;
    }

    const std::vector<Problem>& Problems() const { return problems_; }
    int64_t BytesRead() const { return bytesRead_; }

private:
    struct Span {
        int32_t first, last;
        int64_t nameAt, nameEnd;
    };
    Span SpanOf(size_t part) const {
        const int32_t first = int32_t(int64_t(part) * perPart_);
        const int32_t last =
            int32_t(std::min<int64_t>(archive_.Count(), int64_t(first) + perPart_));
        const int64_t end =
            part + 1 < archive_.marks.size() ? archive_.marks[part + 1] : archive_.tableEnd;
        return {first, last, archive_.marks[part], end};
    }
    uint32_t SliceOf(uint64_t hash) const { return uint32_t(hash >> 32) % slices_; }
    static uint64_t KeyOf(uint64_t hash, int32_t index) {
        return uint64_t(uint32_t(hash)) << 32 | uint32_t(index);
    }

    // Adds `key` to the part's own keys, which go to the slice's every few thousand.
    void Gather(std::vector<uint64_t>& keys, uint64_t key) {
        if (keys.capacity() == 0) keys.reserve(kKeysAtOnce);
        keys.push_back(key);
        if (keys.size() < kKeysAtOnce) return;
        std::lock_guard<std::mutex> hold(lock_);
        keys_.front().Add(keys);
        keys.clear();
    }

    // Everything but the repeats, and the written names of the first slice.
    void CheckPart(size_t part) {
        const Span span = SpanOf(part);
        EntryStream stream(archive_.file, span.first, span.last, span.nameAt, span.nameEnd, true);
        const int64_t archiveSize = archive_.file.Size();
        std::vector<Problem> problems;
        std::vector<std::pair<int64_t, int64_t>> ranges;
        std::vector<uint64_t> keys;
        std::vector<int32_t> unsafe;  // the entries whose names are refused
        int32_t firstData = -1;
        int64_t firstOffset = 0;
        std::string firstName;
        StreamedEntry e;
        for (int32_t index = span.first; stream.Next(e); ++index) {
            const int32_t entry = index + 1;
            if (e.run > int64_t(pod2::kMaxNameLength))
                problems.push_back({entry, Kind::Cut, e.run, std::string(e.name)});
            const NameVerdict verdict = names_.Check(e.name);
            const int64_t size = e.size, offset = e.offset;
            const EntryOutcome refused = RefusedFromDirectory(verdict, size, offset, archiveSize);
            if (refused != EntryOutcome::Extracted)
                problems.push_back({entry, Kind::Refused, 0, std::string(e.name), refused});
            if (verdict != NameVerdict::Safe) unsafe.push_back(index);
            const bool inArchive = InArchive(size, offset, archiveSize);
            if (size > 0 && inArchive) {
                if (ranges.empty() || offset != ranges.back().second)
                    ranges.push_back({offset, offset + size});
                else ranges.back().second = offset + size;
                if (firstData < 0 || offset < firstOffset) {
                    firstData = index;
                    firstOffset = offset;
                    firstName.assign(e.name);
                }
            }
            if (verdict != NameVerdict::Safe) continue;
            // A folder's name is extracted as its folder, and leads to no file.
            if (names_.NamesFolder(e.name)) {
                if (size > 0 && inArchive)
                    problems.push_back({entry, Kind::FolderBytes, size, std::string(e.name)});
                continue;
            }
            const uint64_t hash = KeyAsWritten(names_, e.name);
            if (SliceOf(hash) == 0) Gather(keys, KeyOf(hash, index));
        }
        std::sort(ranges.begin(), ranges.end());
        std::lock_guard<std::mutex> hold(lock_);
        if (stream.Failed()) readFailed_ = true;
        for (Problem& p : problems) problems_.push_back(std::move(p));
        unsafe_.insert(unsafe_.end(), unsafe.begin(), unsafe.end());
        for (const auto& range : ranges) runs_.Add(range.first, range.second);
        if (firstData >= 0 && (firstData_ < 0 || firstOffset < firstOffset_ ||
                               (firstOffset == firstOffset_ && firstData < firstData_))) {
            firstData_ = firstData;
            firstOffset_ = firstOffset;
            firstName_ = firstName;
        }
        keys_.front().Add(keys);
    }

    // The written names of slice `slice`.
    void HashPart(size_t part, uint32_t slice) {
        const Span span = SpanOf(part);
        EntryStream stream(archive_.file, span.first, span.last, span.nameAt, span.nameEnd, false);
        std::vector<uint64_t> keys;
        StreamedEntry e;
        for (int32_t index = span.first; stream.Next(e); ++index) {
            const uint64_t hash = KeyAsWritten(names_, e.name);
            if (SliceOf(hash) == slice &&
                !std::binary_search(unsafe_.begin(), unsafe_.end(), index) &&
                !names_.NamesFolder(e.name))
                Gather(keys, KeyOf(hash, index));
        }
        std::lock_guard<std::mutex> hold(lock_);
        if (stream.Failed()) readFailed_ = true;
        keys_.front().Add(keys);
    }

    // The candidates' names, read again, tell which of them truly lead to one file: each is
    // told against the first entry of its file.
    bool FindRepeats() {
        std::sort(candidates_.begin(), candidates_.end(),
                  [](const Candidate& a, const Candidate& b) { return a.index < b.index; });
        std::vector<std::string> names(candidates_.size());
        ForEachPart(parts_, threads_, [&](size_t part) {
            const Span span = SpanOf(part);
            auto at =
                std::lower_bound(candidates_.begin(), candidates_.end(), span.first,
                                 [](const Candidate& c, int32_t index) { return c.index < index; });
            if (at == candidates_.end() || at->index >= span.last) return;
            EntryStream stream(archive_.file, span.first, span.last, span.nameAt, span.nameEnd,
                               false);
            StreamedEntry e;
            for (int32_t index = span.first; at != candidates_.end() && stream.Next(e); ++index)
                if (index == at->index) names[size_t(at++ - candidates_.begin())] = e.name;
            if (stream.Failed()) {
                std::lock_guard<std::mutex> hold(lock_);
                readFailed_ = true;
            }
        });
        if (readFailed_) return false;
        std::unordered_map<uint64_t, std::vector<size_t>> firsts;  // group -> its files' firsts
        for (size_t k = 0; k < candidates_.size(); ++k) {
            std::vector<size_t>& seen = firsts[candidates_[k].group];
            const auto first = std::find_if(seen.begin(), seen.end(), [&](size_t f) {
                return names_.Same(names[f], names[k]);
            });
            if (first == seen.end()) seen.push_back(k);
            else
                problems_.push_back({candidates_[k].index + 1, Kind::Repeat,
                                     candidates_[*first].index + 1, names[k]});
        }
        return true;
    }

    StreamedArchive& archive_;
    const WrittenNames& names_;
    int32_t perPart_;
    unsigned threads_;
    size_t parts_ = 0;
    uint32_t slices_ = 1;
    size_t keysPerSlice_ = 0;

    std::mutex lock_;  // over what the parts add to
    bool readFailed_ = false;
    std::vector<Problem> problems_;
    Runs runs_;
    int32_t firstData_ = -1;  // the entry whose bytes come first, from 0
    int64_t firstOffset_ = 0;
    std::string firstName_;
    std::vector<SliceKeys> keys_;  // the slice being gathered
    std::vector<Candidate> candidates_;
    std::vector<int32_t> unsafe_;  // the entries whose names are not safe, from 0, in order
    std::atomic<int64_t> bytesRead_{0};
};

// "1 problem", "2 problems".
std::string Counted(int64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

int TestOne(const std::string& path, const NameText& text) {
    const unsigned threads = std::max(1u, std::min(files::ProcessorsToUse(), 16u));
    StreamedArchive archive;
    // Parts small enough to share among the threads, and large enough to cost nothing each.
    int32_t perPart = kMostPerPart;
    if (!OpenStreamed(path, archive, [&](int32_t count) {
            return perPart = int32_t(
                       std::clamp<int64_t>(count / (int64_t(threads) * 4), 1024, kMostPerPart));
        }))
        return kFatal;
    const std::string shown = EscapeControls(path);
    ArchiveTest test(archive, text.Written(), perPart, threads);
    if (!test.Check()) {
        Message(shown + ": read error in the directory (it changed or the disk failed)");
        return kFatal;
    }
    int64_t failedAt = 0;
    int error = 0;
    if (!test.ReadData(failedAt, error)) {
        Message(shown + ": read error at byte " + std::to_string(failedAt) + ": " +
                DescribeSystemError(error));
        return kFatal;
    }

    DataOutput out;
    for (const Problem& p : test.Problems()) {
        out << shown << ": entry ";
        out.Number(p.entry) << " \"" << text.Shown(p.name) << "\": " << Describe(p) << "\n";
    }
    const size_t problems = test.Problems().size();
    const int64_t entries = int64_t(archive.Count());
    out << shown << ": "
        << (problems == 0 ? "OK" : Counted(int64_t(problems), "problem", "problems")) << ", "
        << Counted(entries, "entry", "entries") << ", " << Amount(test.BytesRead()) << " read\n";
    if (!FinishOutput(out)) return kFatal;
    return problems == 0 ? kAllDone : kSomeNotDone;
}

int RunTest(const Invocation& run, const TestOptions& options) {
    ArchiveLoop loop("test");
    if (!loop.Start(options.codePage, run, options.archives, true)) return kFatal;
    loop.ForEach([&](const std::string& path) { return TestOne(path, loop.Text()); });
    return loop.Status();
}

}  // namespace

void SetUpTest(CLI::App& app, Invocation& run) {
    auto options = std::make_shared<TestOptions>();
    CLI::App* test = AddCommand(
        app, "test", "Read every entry's bytes and tell what is wrong with each archive",
        "darvex-cli test [OPTIONS] ARCHIVE...",
        "Each problem is told on standard output with the entry's number and name: bytes beyond "
        "the end of the archive, a negative size or offset, an unsafe name, a '/' that ends a part "
        "of a name (only '\\' makes folders), a name cut at 32 characters, a folder's name that "
        "holds bytes, two entries that lead to one file (the later wins), a name table that runs "
        "into an entry's bytes. Entries that share bytes are normal. A last line per archive "
        "says \"OK\" or how many problems it has. Exit status 0 when every archive is clean, 1 "
        "when any has a problem, 2 when one cannot be read.\n"
        "\nExamples:\n"
        "  darvex-cli test *.POD\n");
    AddOperands(*test, options->archives);
    AddCodePageOption(*test, options->codePage);
    test->callback([options, &run] { run.status = RunTest(run, *options); });
}
