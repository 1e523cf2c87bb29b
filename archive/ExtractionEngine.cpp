#include "archive/ExtractionEngine.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "archive/EntryName.h"
#include "archive/SafeName.h"
#include "archive/Sweeper.h"

namespace {

using Clock = std::chrono::steady_clock;

const size_t kPiece =
    size_t(files::OutputFile::kOneWrite);  // buffer per worker; larger entries go in pieces
// A large entry is copied this many bytes at a time, with a look at the stop and a step of the
// progress between two pieces.
const int64_t kLargePiece = int64_t(8) << 20;
const size_t kBatchEntries = 64;  // a worker takes this many entries at a time, at most,
const int64_t kBatchBytes = int64_t(kPiece);  // or this many bytes
const uint32_t kNone = UINT32_MAX;
const size_t kPlanStep = 4096;  // entries planned between two looks at the clock and the stop

// The entries of a job by the key of the file they lead to: an open-addressing table of job
// indices, one byte of each key's hash beside each to pass over most other keys unread.
class KeyTable {
public:
    void Reserve(size_t entries) {
        slots_.assign(entries + entries / 2 + 1, 0);
        tags_.assign(slots_.size(), 0);
    }
    // The job index of an entry whose name has the key `hash` of `name` (compared in full), or
    // kNone; `nameOf` gives the name of a job index.
    template <class NameOf>
    uint32_t Find(uint64_t hash, std::string_view name, const NameOf& nameOf,
                  const WrittenNames& names) const {
        if (slots_.empty()) return kNone;
        for (size_t at = Home(hash);; at = at + 1 == slots_.size() ? 0 : at + 1) {
            if (slots_[at] == 0) return kNone;
            if (tags_[at] == uint8_t(hash) && names.Same(nameOf(slots_[at] - 1), name))
                return slots_[at] - 1;
        }
    }
    // Puts `k` in the place of the entry of the same key, or in a free slot.
    template <class NameOf>
    void Put(uint64_t hash, uint32_t k, std::string_view name, const NameOf& nameOf,
             const WrittenNames& names) {
        for (size_t at = Home(hash);; at = at + 1 == slots_.size() ? 0 : at + 1) {
            if (slots_[at] == 0 ||
                (tags_[at] == uint8_t(hash) && names.Same(nameOf(slots_[at] - 1), name))) {
                slots_[at] = k + 1;
                tags_[at] = uint8_t(hash);
                return;
            }
        }
    }

private:
    size_t Home(uint64_t hash) const {
        return size_t(((hash >> 32) * uint64_t(slots_.size())) >> 32);
    }
    std::vector<uint32_t> slots_;  // job index + 1; 0 for a free slot
    std::vector<uint8_t> tags_;
};

// What the workers share: the job, its plan, and the counters they report through. The plan
// costs a few bytes per entry (see kPlanBytesPerEntry): no name is copied.
const WrittenNames& AsTheyAre() {
    static const WrittenNames names;
    return names;
}

struct Run {
    Run(const EntryTables& t, const ExtractionJob& j, std::vector<EntryOutcome>& o)
        : tables(t), job(j), names(j.names ? *j.names : AsTheyAre()), outcomes(o) {}
    const EntryTables& tables;
    const ExtractionJob& job;
    const WrittenNames& names;
    std::vector<EntryOutcome>& outcomes;
    int64_t archiveSize = 0;
    std::vector<uint32_t> next;  // the next job entry of the same key, or kNone
    std::vector<bool> follower;  // written after an earlier entry of its key, with it
    std::vector<bool> ordered;   // written in entry order by the one worker of the ordered lane
    bool anyOrdered = false;
    KeyTable keys;            // every entry that will be tried (kept while writing on Windows)
    size_t longestName = 32;  // the longest name of an entry that will be tried, 32 at least
    // The first entries of their keys that are not in the ordered lane, folder by folder, each
    // folder's in entry order; the batches are runs of it.
    std::vector<uint32_t> order;
    std::vector<uint32_t> batches;  // where each batch starts in `order`, then its size
    int64_t bytesTotal = 0;         // of the entries that will be tried
    unsigned workers = 1;
    files::Sweeper* sweeper = nullptr;  // told of the temporary names, where asked

    std::atomic<int32_t> entriesDone{0};
    std::atomic<int64_t> bytesDone{0};
    std::atomic<int32_t> latestStarted{0};
    std::atomic<bool> abandon{false};      // the caller's thread is leaving: stop at once
    std::atomic<bool> outOfMemory{false};  // a worker ran out of memory: no more entries
    bool planned = false;

    bool Stopped() const {
        return (job.stop && job.stop->load()) || abandon.load() || outOfMemory.load();
    }
    std::string_view NameOf(uint32_t k) const { return tables.Name(size_t(job.entries[k] - 1)); }
    int32_t SizeOf(uint32_t k) const { return tables.Size(size_t(job.entries[k] - 1)); }
    bool Pending(uint32_t k) const { return outcomes[k] == EntryOutcome::NotTried; }
    size_t Items() const { return (anyOrdered ? 1 : 0) + batches.size() - 1; }

    // The hand-out: the ordered lane first, as it may be long, then the batches, folder by
    // folder, each to a worker that no other worker writes beside: workers that write into one
    // folder queue on its lock, and a kill then finds them half-way between naming a temporary
    // file and moving it over its target. Only where every folder left has a writer do two
    // share one. Entries of one key are in one batch.
    std::mutex handOut;
    bool laneGiven = false;
    std::vector<uint32_t> folderBatch;  // the first batch of each folder, then the batch count
    std::vector<uint32_t> nextBatch;    // per folder: the next batch to hand out
    std::vector<uint8_t> writers;       // per folder: the workers writing there now
    std::vector<uint32_t> skip;         // per folder: a folder at or after it with batches left

    // What a worker writes next, after a batch of `previous` (kNone for none): false when all
    // is handed out.
    bool Take(size_t previous, bool& lane, size_t& batch, size_t& folder) {
        std::lock_guard<std::mutex> hold(handOut);
        if (previous != kNone) --writers[previous];
        lane = anyOrdered && !laneGiven;
        if (lane) return laneGiven = true;
        const size_t folders = nextBatch.size();
        auto hasLeft = [&](size_t f) { return nextBatch[f] < folderBatch[f + 1]; };
        folder = kNone;
        if (previous != kNone && hasLeft(previous) && writers[previous] == 0) folder = previous;
        size_t shared = kNone, busy = 0;
        for (size_t f = Alive(0); folder == kNone && f < folders; f = Alive(f + 1)) {
            if (writers[f] == 0) folder = f;
            else if (shared == kNone) shared = f;
            if (++busy > workers) break;  // the folders with a writer are no more than that
        }
        if (folder == kNone) folder = shared;
        if (folder == kNone) return false;
        batch = nextBatch[folder]++;
        ++writers[folder];
        return true;
    }
    // The first folder at or after `f` with batches left (folders.size() when none).
    size_t Alive(size_t f) {
        const size_t folders = nextBatch.size();
        size_t at = f;
        while (at < folders && nextBatch[at] >= folderBatch[at + 1]) at = skip[at];
        for (size_t step = f; step < folders && step != at;) {  // shorter paths next time
            const size_t following = skip[step];
            skip[step] = uint32_t(at);
            step = following;
        }
        return at;
    }
};

ExtractionProgress Snapshot(const Run& run) {
    ExtractionProgress p;
    p.entriesDone = run.entriesDone;
    p.entriesTotal = int32_t(run.job.entries.size());
    p.bytesDone = run.bytesDone;
    p.bytesTotal = run.bytesTotal;
    p.latestStarted = run.latestStarted;
    p.planned = run.planned;
    return p;
}

// Calls the progress about every progressInterval, on the calling thread alone.
class Reporter {
public:
    Reporter(const Run& run, const std::function<void(const ExtractionProgress&)>& progress)
        : run_(run), progress_(progress), last_(Clock::now()) {}
    void Tick() {
        const Clock::time_point now = Clock::now();
        if (now - last_ < run_.job.progressInterval) return;
        last_ = now;
        progress_(Snapshot(run_));
    }
    void Now() {
        last_ = Clock::now();
        progress_(Snapshot(run_));
    }

private:
    const Run& run_;
    const std::function<void(const ExtractionProgress&)>& progress_;
    Clock::time_point last_;
};

// One worker: its own handle on the archive, its own output folders, its own piece of the
// buffer. While it writes a batch of small entries that lie one after another, one read of
// the archive serves many of them. The worker on the calling thread also reports.
struct Worker {
    Worker(Run& r, unsigned number) : run(r), folders(r.job.outputFolder), series(number) {
        tempName = [this](std::string_view target, unsigned attempt) {
            return TempName(target, attempt);
        };
    }
    Run& run;
    files::InputFile archive;
    files::OutputFolders folders;
    files::OutputFile out;
    unsigned series;  // its temporary names are its own: series, series + workers, ...
    files::TempNamer tempName;
    Reporter* reporter = nullptr;
    char* buffer = nullptr;
    int64_t heldFrom = 0;  // the buffer holds the archive's bytes heldFrom to heldFrom + held
    size_t held = 0;
    uint32_t current = kNone;
    size_t position = 0, upTo = 0;  // the place in run.order being written, and its batch's end
    size_t batchFolder = kNone;     // the folder (of the plan) of the batch being written
    std::string folder, leaf, taken;
    uint32_t nameFrom =
        kNone;  // the entry whose name the entry being written takes, if not its own
    std::vector<uint32_t> chain;  // the entries of one file, in entry order
#ifndef _WIN32
    std::vector<std::pair<std::string, uint32_t>> paths;  // chain's paths as written
#endif

    // This worker's temporary names beside `target`, never one of the job's own names: one of
    // them may be written there later. Natively, where a path is not limited to what Windows
    // holds, they are longer than any name of the job, so none can be one; on Windows they are
    // as long as the target's name, so that a path that fits fits with its temporary file too,
    // and those of the job's names are passed over.
    std::string TempName(std::string_view target, unsigned attempt) {
        for (unsigned number = series + run.workers * attempt;; number += run.workers * 64) {
#ifdef _WIN32
            std::string candidate = files::DefaultTempName(target, number);
            if (candidate.empty()) return candidate;
            taken = folder;
            taken += '\\';
            taken += candidate;
            const uint64_t hash = run.names.Key(taken);
            if (run.keys.Find(
                    hash, taken, [this](uint32_t k) { return run.NameOf(k); }, run.names) == kNone)
                return candidate;
#else
            (void)target;
            return files::DefaultTempName(std::string(run.longestName + 1, '~'), number);
#endif
        }
    }

    void Report() {
        if (reporter) reporter->Tick();
    }

    // Where one read of the archive from `offset` for an entry of `size` bytes should end: with
    // it come the entries of the batch that follow it closely in the archive, up to a piece.
    int64_t ReadAhead(int64_t offset, int64_t size) const {
        const int64_t kGap = 4096;  // bytes between two entries that are still read through
        int64_t end = offset + size;
        for (size_t at = position + 1; at < upTo && at <= position + kBatchEntries; ++at) {
            const size_t index = size_t(run.job.entries[run.order[at]] - 1);
            const int64_t from = run.tables.Offset(index), to = from + run.tables.Size(index);
            if (from < end || from - end > kGap || to - offset > int64_t(kPiece)) break;
            end = to;
        }
        return end;
    }

    // Appends the archive's bytes [offset, offset + size), known to lie inside it, to `out`.
    EntryOutcome Copy(int64_t offset, int64_t size) {
        if (size == 0) return EntryOutcome::Extracted;
        if (size > int64_t(kPiece)) {
            held = 0;  // the copy may pass through the buffer
            int64_t copied = 0;
            while (copied < size) {
                if (copied > 0) {
                    Report();
                    if (run.Stopped()) {
                        run.bytesDone -= copied;
                        return EntryOutcome::NotTried;
                    }
                }
                const int64_t piece = std::min(kLargePiece, size - copied);
                if (!out.CopyFrom(archive, offset + copied, piece, buffer, kPiece)) {
                    run.bytesDone -= copied;
                    return out.WriteFailed() ? EntryOutcome::WriteFailed : EntryOutcome::ReadFailed;
                }
                copied += piece;
                run.bytesDone += piece;
            }
            run.bytesDone -= size;  // counted again with the entry
            return EntryOutcome::Extracted;
        }
        if (offset < heldFrom || offset + size > heldFrom + int64_t(held)) {
            held = 0;
            const size_t want = size_t(ReadAhead(offset, size) - offset);
            if (!archive.ReadAt(offset, buffer, want)) return EntryOutcome::ReadFailed;
            heldFrom = offset;
            held = want;
        }
        return out.Write(buffer + (offset - heldFrom), size_t(size)) ? EntryOutcome::Extracted
                                                                     : EntryOutcome::WriteFailed;
    }

    static EntryOutcome OutcomeOf(files::OutputFile::Result result) {
        switch (result) {
        case files::OutputFile::Result::Done: return EntryOutcome::Extracted;
        case files::OutputFile::Result::Kept: return EntryOutcome::Kept;
        case files::OutputFile::Result::ThroughLink: return EntryOutcome::ThroughLink;
        case files::OutputFile::Result::KeptIntact: return EntryOutcome::IsTheArchive;
        case files::OutputFile::Result::Failed: break;
        }
        return EntryOutcome::WriteFailed;
    }

    EntryOutcome ExtractOne(uint32_t k) {
        const size_t index = size_t(run.job.entries[k] - 1);
        // The folder and the file the name leads to, from its parts as written.
        run.names.Path(run.NameOf(nameFrom != kNone ? nameFrom : k), folder, leaf);
        files::OutputOptions options;
        options.existing = run.job.existing;
        options.size = run.tables.Size(index);
        options.tempName = tempName;
        options.keepIntact = &run.job.archiveStamp;
        options.sweeper = run.sweeper;
        options.writer = series;
        const EntryOutcome made = OutcomeOf(out.Create(folders, folder, leaf, options));
        if (made != EntryOutcome::Extracted) return made;
        const EntryOutcome copied = Copy(run.tables.Offset(index), run.tables.Size(index));
        if (copied != EntryOutcome::Extracted) {
            out.Discard();
            return copied;
        }
        return OutcomeOf(out.Commit());
    }

    // Writes entry `k`; false when the work is stopped before it.
    bool Do(uint32_t k) {
        if (run.Stopped()) return false;
        current = k;
        run.latestStarted = run.job.entries[k];
        const EntryOutcome outcome = ExtractOne(k);
        current = kNone;
        if (outcome == EntryOutcome::NotTried) return false;  // stopped part-way
        Finish(k, outcome);
        return true;
    }

    void Finish(uint32_t k, EntryOutcome outcome) {
        run.outcomes[k] = outcome;
        if (run.job.finished) {
            const bool system =
                outcome == EntryOutcome::WriteFailed || outcome == EntryOutcome::ReadFailed;
            run.job.finished(k, outcome, system ? files::LastError() : 0);
        }
        if (outcome == EntryOutcome::Extracted) run.bytesDone += run.SizeOf(k);
        ++run.entriesDone;
        Report();
    }

    void Replaced(uint32_t k, uint32_t earlier) {
        if (run.job.replaced) run.job.replaced(k, earlier);
    }

    // Writes the entries of one file, `head` and those chained behind it, to what writing them
    // one after another in entry order would leave. False when the work is stopped.
    bool DoFile(uint32_t head) {
        if (run.next[head] == kNone) return Do(head);
        chain.clear();
        for (uint32_t k = head; k != kNone; k = run.next[k]) chain.push_back(k);
#ifndef _WIN32
        // Natively letter case makes other files: each name as written is a file of its own.
        paths.clear();
        for (uint32_t k : chain) {
            run.names.Path(run.NameOf(k), folder, leaf);
            paths.push_back({folder + '\\' + leaf, k});
        }
        std::stable_sort(paths.begin(), paths.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t at = 0; at < paths.size(); ++at) chain[at] = paths[at].second;
        for (size_t from = 0, to = 1; from < chain.size(); from = to++) {
            while (to < chain.size() && paths[to].first == paths[from].first) ++to;
            if (!DoOneFile(from, to)) return false;
        }
        return true;
#else
        return DoOneFile(0, chain.size());
#endif
    }

    // Writes chain[from, to), entries of one file in entry order: the bytes of the last one that
    // can be written (where files are kept, of the first one that writes or keeps it). The
    // others are not written again and again, only counted as they would have ended: those
    // before the one written as extracted (and replaced), those after a file that is kept as
    // kept. False when the work is stopped.
    bool DoOneFile(size_t from, size_t to) {
        if (run.job.existing == files::ExistingFile::Keep) {
            size_t at = from;
            for (; at < to; ++at) {
                if (!Do(chain[at])) return false;
                const EntryOutcome done = run.outcomes[chain[at]];
                if (done == EntryOutcome::Extracted || done == EntryOutcome::Kept) break;
            }
            for (++at; at < to; ++at) Finish(chain[at], EntryOutcome::Kept);
            return true;
        }
        // Under the first one's name: where letter case differs, the file that writing them in
        // order makes has that one's.
        nameFrom = chain[from];
        size_t written = to;
        while (written > from) {
            if (!Do(chain[--written])) return nameFrom = kNone, false;
            if (run.outcomes[chain[written]] == EntryOutcome::Extracted) break;
        }
        nameFrom = kNone;
        if (run.outcomes[chain[written]] != EntryOutcome::Extracted) return true;
        for (size_t at = from; at < written; ++at) {
            Finish(chain[at], EntryOutcome::Extracted);
            if (at > from) Replaced(chain[at], chain[at - 1]);
        }
        if (written > from) Replaced(chain[written], chain[written - 1]);
        return true;
    }

    void Work() {
        try {
            for (;;) {
                bool lane = false;
                size_t batch = kNone;
                if (!run.Take(batchFolder, lane, batch, batchFolder)) return;
                if (lane) {
                    batchFolder = kNone;
                    upTo = 0;  // nothing read ahead: the lane's entries may lie anywhere
                    for (uint32_t k = 0; k < run.outcomes.size(); ++k)
                        if (run.ordered[k] && run.Pending(k) && !Do(k)) return;
                    continue;
                }
                for (size_t at = run.batches[batch]; at < run.batches[batch + 1]; ++at) {
                    upTo = run.batches[batch + 1];
                    position = at;
                    if (!DoFile(run.order[at])) return;
                }
            }
        } catch (const std::bad_alloc&) {
            run.outOfMemory = true;  // first, so that the others start nothing more meanwhile
            out.Discard();
            if (current != kNone) {
                run.outcomes[current] = EntryOutcome::OutOfMemory;
                ++run.entriesDone;
            }
        }
    }
};

// The part of a name before its last component: its folder as written.
std::string_view FolderPart(std::string_view name) {
    size_t last = name.size();
    for (auto part = NameComponents(name).begin(); part != NameComponents(name).end(); ++part)
        last = part.End() - (*part).size();
    return name.substr(0, last);
}

// Puts the first entries of their keys outside the ordered lane into run.order, folder by
// folder in the order the folders first appear, each folder's in entry order. Where the names
// spread over so many folders that keeping count of them would cost more than the plan, they
// stay in entry order.
// Returns where each folder starts in run.order, then its size.
template <class Step>
std::vector<uint32_t> GroupByFolder(Run& run, const Step& step) {
    const uint32_t n = uint32_t(run.outcomes.size());
    auto isHead = [&run](uint32_t k) {
        return run.Pending(k) && !run.follower[k] && !run.ordered[k];
    };
    uint32_t heads = 0;
    for (uint32_t k = 0; k < n; ++k) heads += isHead(k);
    run.order.reserve(heads);

    std::unordered_map<uint64_t, uint32_t> folderOf;  // a folder's key hash: its number
    std::vector<uint32_t> counts;
    const size_t kMostFolders = std::max<size_t>(4096, heads / 16);
    // Names of one folder often come one after another: the last folder's number is kept.
    std::string_view lastFolder;
    uint32_t lastNumber = 0;
    bool haveLast = false;
    auto numberOf = [&](uint32_t k) {
        const std::string_view folder = FolderPart(run.NameOf(k));
        if (haveLast && folder == lastFolder) return lastNumber;
        OutputKey::Hash hash;
        for (std::string_view part : NameComponents(folder)) hash.Add(part);
        lastFolder = folder;
        haveLast = true;
        return lastNumber = folderOf.emplace(hash.Value(), uint32_t(folderOf.size())).first->second;
    };
    for (uint32_t k = 0; k < n && folderOf.size() <= kMostFolders; ++k) {
        if (k % kPlanStep == 0) step(k);
        if (!isHead(k)) continue;
        const uint32_t number = numberOf(k);
        if (number >= counts.size()) counts.push_back(0);
        ++counts[number];
    }
    if (folderOf.size() > kMostFolders || folderOf.size() <= 1) {
        for (uint32_t k = 0; k < n; ++k)
            if (isHead(k)) run.order.push_back(k);
        return {0, heads};
    }
    std::vector<uint32_t> starts(counts.size() + 1, 0);
    for (size_t f = 0; f < counts.size(); ++f) starts[f + 1] = starts[f] + counts[f];
    std::vector<uint32_t> place(starts.begin(), starts.end() - 1);  // each folder's next place
    run.order.resize(heads);
    for (uint32_t k = 0; k < n; ++k) {
        if (k % kPlanStep == 0) step(k);
        if (isHead(k)) run.order[place[numberOf(k)]++] = k;
    }
    return starts;
}

// Decides what can be decided without writing (names refused, impossible ranges), takes the
// entries that name folders as the folders in `made` are, finds the entries that must keep
// to entry order, and groups the rest by the file they lead to. False when it was stopped.
bool Plan(Run& run, Reporter& reporter, files::OutputFolders& made) {
    const std::vector<int32_t>& entries = run.job.entries;
    const size_t n = entries.size();
    auto nameOf = [&run](uint32_t k) { return run.NameOf(k); };
    auto step = [&](size_t k) {
        if (k % kPlanStep != 0) return true;
        reporter.Tick();
        return !run.Stopped();
    };

    // All the plan's memory first, so that a job too large for it ends before any work.
    run.ordered.assign(n, false);
    run.next.assign(n, kNone);
    run.follower.assign(n, false);
    run.keys.Reserve(n);

    // The folders holding a name with a '~' in it: there, short names may stand for others.
    std::vector<uint64_t> shortNameFolders;
    for (uint32_t k = 0; k < n; ++k) {
        if (!step(k)) return false;
        const int32_t entry = entries[k];
        if (entry < 1 || size_t(entry) > run.tables.Count()) {
            run.outcomes[k] = EntryOutcome::BadRange;  // no such entry
            continue;
        }
        const size_t index = size_t(entry - 1);
        const std::string_view name = run.tables.Name(index);
        const int64_t size = run.tables.Size(index), offset = run.tables.Offset(index);
        switch (run.names.Check(name)) {
        case NameVerdict::Unsafe: run.outcomes[k] = EntryOutcome::UnsafeName; continue;
        case NameVerdict::NotHeld: run.outcomes[k] = EntryOutcome::NameNotHeld; continue;
        case NameVerdict::NotConverted: run.outcomes[k] = EntryOutcome::NameNotConverted; continue;
        case NameVerdict::SlashInName: run.outcomes[k] = EntryOutcome::SlashInName; continue;
        case NameVerdict::Safe: break;
        }
        if (size < 0) {
            run.outcomes[k] = EntryOutcome::NegativeSize;
        } else if (offset < 0) {
            run.outcomes[k] = EntryOutcome::NegativeOffset;
        } else if (offset + size > run.archiveSize) {
            run.outcomes[k] = EntryOutcome::BadRange;
        } else if (run.names.NamesFolder(name)) {
            // A folder's name: made with the other folders, before any file; there it is
            // extracted, and with it the folders of every name it leads through.
            const files::OutputFolders::Made there = made.Enter(run.names.Folder(name));
            const EntryOutcome outcome =
                there == files::OutputFolders::Made::Made          ? EntryOutcome::Extracted
                : there == files::OutputFolders::Made::ThroughLink ? EntryOutcome::ThroughLink
                                                                   : EntryOutcome::WriteFailed;
            run.outcomes[k] = outcome;
            if (run.job.finished)
                run.job.finished(k, outcome,
                                 outcome == EntryOutcome::WriteFailed ? files::LastError() : 0);
        } else {
            run.bytesTotal += size;
            run.longestName = std::max(run.longestName, name.size());
            OutputKey::Hash folder;
            for (std::string_view part : NameComponents(name)) {
                if (MayBeShortName(part)) {
                    shortNameFolders.push_back(folder.Value());
                    break;
                }
                folder.Add(part);
            }
        }
    }
    run.entriesDone = int32_t(
        n - size_t(std::count(run.outcomes.begin(), run.outcomes.end(), EntryOutcome::NotTried)));

    // Every entry in such a folder or below it keeps to entry order (an equal hash of another
    // folder only costs that folder its parallel writing).
    if (!shortNameFolders.empty()) {
        std::sort(shortNameFolders.begin(), shortNameFolders.end());
        for (uint32_t k = 0; k < n; ++k) {
            if (!step(k)) return false;
            if (!run.Pending(k)) continue;
            OutputKey::Hash folder;
            bool below = std::binary_search(shortNameFolders.begin(), shortNameFolders.end(),
                                            folder.Value());
            for (std::string_view part : NameComponents(run.NameOf(k))) {
                if (below) break;
                folder.Add(part);
                below = std::binary_search(shortNameFolders.begin(), shortNameFolders.end(),
                                           folder.Value());
            }
            if (below) run.ordered[k] = run.anyOrdered = true;
        }
        shortNameFolders = std::vector<uint64_t>();
    }

    // Entries of one key are chained in entry order behind the first of them.
    for (uint32_t k = 0; k < n; ++k) {
        if (!step(k)) return false;
        if (!run.Pending(k)) continue;
        const std::string_view name = run.NameOf(k);
        const uint64_t hash = run.names.Key(name);
        const uint32_t last = run.keys.Find(hash, name, nameOf, run.names);
        if (last != kNone && !run.ordered[k]) {
            run.next[last] = k;
            run.follower[k] = true;
        }
        run.keys.Put(hash, k, name, nameOf, run.names);
    }
#ifndef _WIN32
    run.keys = KeyTable();  // temporary names need it on Windows alone (see Worker::TempName)
#endif

    const std::vector<uint32_t> folders = GroupByFolder(run, step);

    // Batches of whole chains in one folder, cut where a batch has enough entries or bytes.
    for (size_t f = 0; f + 1 < folders.size(); ++f) {
        run.folderBatch.push_back(uint32_t(run.batches.size()));
        size_t entriesInBatch = 0;
        int64_t bytesInBatch = 0;
        for (uint32_t at = folders[f]; at < folders[f + 1]; ++at) {
            if (at == folders[f] || entriesInBatch >= kBatchEntries ||
                bytesInBatch >= kBatchBytes) {
                run.batches.push_back(at);
                entriesInBatch = 0;
                bytesInBatch = 0;
            }
            for (uint32_t same = run.order[at]; same != kNone; same = run.next[same]) {
                ++entriesInBatch;
                bytesInBatch += run.SizeOf(same);
            }
        }
    }
    run.folderBatch.push_back(uint32_t(run.batches.size()));
    run.batches.push_back(uint32_t(run.order.size()));
    run.nextBatch.assign(run.folderBatch.begin(), run.folderBatch.end() - 1);
    run.writers.assign(run.nextBatch.size(), 0);
    run.skip.resize(run.nextBatch.size());
    for (size_t f = 0; f < run.skip.size(); ++f) run.skip[f] = uint32_t(f + 1);
    return true;
}

// Joins the worker threads whatever happens on the calling thread: should the progress throw,
// the workers are told to stop at once first.
class Crew {
public:
    explicit Crew(Run& run) : run_(run) {}
    ~Crew() {
        run_.abandon = true;  // those still running only when the calling thread is leaving
        for (std::thread& t : threads_) t.join();
    }
    void Start(Worker& w) {
        threads_.emplace_back([this, &w] {
            w.Work();
            std::lock_guard<std::mutex> done(lock_);
            --running_;
            ended_.notify_all();
        });
        std::lock_guard<std::mutex> hold(lock_);
        ++running_;
    }
    // Waits for the threads, reporting meanwhile.
    void Wait(Reporter& reporter, std::chrono::milliseconds interval) {
        for (;;) {
            std::unique_lock<std::mutex> wait(lock_);
            if (ended_.wait_for(wait, interval, [&] { return running_ == 0; })) break;
            wait.unlock();
            reporter.Tick();
        }
    }

private:
    Run& run_;
    std::vector<std::thread> threads_;
    std::mutex lock_;
    std::condition_variable ended_;
    size_t running_ = 0;
};

// Opens a worker's own handle on the archive and checks it is what the directory was read from.
EntryOutcome OpenArchive(Worker& w, const ExtractionJob& job) {
    if (!w.archive.Open(job.archivePath)) return EntryOutcome::ArchiveUnreadable;
    if (w.archive.Stamp() != job.archiveStamp) return EntryOutcome::ArchiveChanged;
    return EntryOutcome::NotTried;
}

// Extract with its outcomes in `outcomes`, all NotTried to begin with.
void RunJob(const EntryTables& tables, const ExtractionJob& job, std::vector<char>& buffer,
            const std::function<void(const ExtractionProgress&)>& progress,
            std::vector<EntryOutcome>& outcomes) {
    Run run(tables, job, outcomes);
    const size_t n = job.entries.size();
    Reporter reporter(run, progress);
    auto refuseAll = [&](EntryOutcome all) {
        run.outcomes.assign(n, all);
        run.entriesDone = all == EntryOutcome::NotTried ? 0 : int32_t(n);
        reporter.Now();
    };
    if (run.Stopped()) return refuseAll(EntryOutcome::NotTried);

    // Every worker reads through a handle of its own, each checked against what the directory
    // was read from before anything is written.
    std::optional<files::Sweeper> sweeper;  // outlives the workers' files
    std::vector<std::unique_ptr<Worker>> workers;
    workers.push_back(std::make_unique<Worker>(run, 0));
    if (EntryOutcome refused = OpenArchive(*workers.front(), job);
        refused != EntryOutcome::NotTried)
        return refuseAll(refused);
    run.archiveSize = workers.front()->archive.Size();
    workers.front()->reporter = &reporter;

    if (job.folders) {
        job.folders->ForEach(tables.Names(), [&](const std::string& folder) {
            workers.front()->folders.MakeFolder(run.names.Folder(folder));
            reporter.Tick();
            return !run.Stopped();
        });
        if (run.Stopped()) return refuseAll(EntryOutcome::NotTried);
    }
    if (!Plan(run, reporter, workers.front()->folders)) return refuseAll(EntryOutcome::NotTried);
    run.planned = true;

    // No more workers than there are parts to share out.
    const unsigned threads = std::max(1u, job.threads ? job.threads : DefaultExtractionThreads());
    const size_t wanted = std::min<size_t>(threads, std::max<size_t>(1, run.Items()));
    while (workers.size() < wanted) {
        workers.push_back(std::make_unique<Worker>(run, unsigned(workers.size())));
        if (EntryOutcome refused = OpenArchive(*workers.back(), job);
            refused != EntryOutcome::NotTried)
            return refuseAll(refused);
    }
    run.workers = unsigned(workers.size());
    if (job.sweepAfterKill) {
        sweeper.emplace(job.outputFolder, run.workers);
        run.sweeper = &*sweeper;
    }
    buffer.resize(workers.size() * kPiece);
    for (size_t w = 0; w < workers.size(); ++w) workers[w]->buffer = buffer.data() + w * kPiece;

    // The other workers write on threads of their own; this thread writes and reports, then
    // reports until the last of them ends.
    Crew crew(run);
    for (size_t w = 1; w < workers.size(); ++w) {
        try {
            crew.Start(*workers[w]);
        } catch (const std::system_error&) {
            break;  // fewer threads than asked for; those that run take all the work
        }
    }
    workers.front()->Work();
    crew.Wait(reporter, job.progressInterval);
    if (sweeper && !sweeper->Finish() && job.sweeperLost) job.sweeperLost();
    if (run.outOfMemory)
        for (EntryOutcome& outcome : run.outcomes)
            if (outcome == EntryOutcome::NotTried) outcome = EntryOutcome::OutOfMemory;
    reporter.Now();
}

}  // namespace

std::vector<EntryOutcome> Extract(const EntryTables& tables, const ExtractionJob& job,
                                  std::vector<char>& buffer,
                                  const std::function<void(const ExtractionProgress&)>& progress) {
    std::vector<EntryOutcome> outcomes;
    try {
        outcomes.assign(job.entries.size(), EntryOutcome::NotTried);
    } catch (const std::bad_alloc&) {
        return outcomes;
    }
    try {
        RunJob(tables, job, buffer, progress, outcomes);
        return outcomes;
    } catch (const std::bad_alloc&) {
        // The plan or a worker of the calling thread could not have its memory; the workers
        // have ended. What was written stays; what was not is for want of memory.
        for (EntryOutcome& outcome : outcomes)
            if (outcome == EntryOutcome::NotTried) outcome = EntryOutcome::OutOfMemory;
        return outcomes;
    }
}

namespace {

// Where the '\\' after the last folder of `name` stands, split as `written` splits it; npos for
// a name with no folder.
size_t LastFolderEnd(std::string_view name, const WrittenNames& written) {
    size_t last = std::string_view::npos;
    const NameComponents parts = written.Parts(name);
    for (auto part = parts.begin(); part != parts.end(); ++part)
        if (part.EndsInBackslash()) last = part.End();
    return last;
}

}  // namespace

class FolderPlanner {
public:
    // The names of the entries at `indexAt(0)` to `indexAt(count - 1)` (from 0) of `names`
    // that need folders, once for each folder part as written (up to the last '\\'): the
    // parts are told apart by an open-addressing table of indices, 8 bytes a name.
    template <class IndexAt>
    static FolderPlan Plan(const PackedNames& names, size_t count, const IndexAt& indexAt,
                           const WrittenNames& written) {
        FolderPlan plan;
        plan.written_ = &written;
        plan.names_.reserve(count);
        std::vector<uint32_t> seen(count * 2 + 1, 0);  // index + 1, 0 for none
        for (size_t i = 0; i < count; ++i) {
            const uint32_t index = uint32_t(indexAt(i));
            const std::string_view name = names[index];
            const std::string_view folder = WrittenFolder(name, written);
            if (folder.empty()) continue;
            size_t at = std::hash<std::string_view>()(folder) % seen.size();
            for (; seen[at] != 0; at = at + 1 == seen.size() ? 0 : at + 1)
                if (WrittenFolder(names[seen[at] - 1], written) == folder) break;
            if (seen[at] != 0 || written.Check(name) != NameVerdict::Safe) continue;
            seen[at] = index + 1;
            plan.names_.push_back(index);
        }
        return plan;
    }

    // The part of `name` up to the '\\' after its last folder, that included.
    static std::string_view WrittenFolder(std::string_view name, const WrittenNames& written) {
        const size_t last = LastFolderEnd(name, written);
        return last == std::string_view::npos ? std::string_view() : name.substr(0, last + 1);
    }
};

void FolderPlan::ForEach(const PackedNames& names,
                         const std::function<bool(const std::string& folder)>& make) const {
    std::string folder, before;            // this name's folders, and the last name's
    std::vector<size_t> made, madeBefore;  // where each folder of them ends
    for (uint32_t index : names_) {
        const std::string_view name = names[index];
        const size_t last = LastFolderEnd(name, *written_);
        folder.clear();
        made.clear();
        const NameComponents parts = written_->Parts(name);
        for (auto part = parts.begin(); part != parts.end() && part.End() <= last; ++part) {
            folder += *part;
            folder += '\\';
            if (!part.EndsInBackslash()) continue;
            made.push_back(folder.size());
            const bool hadIt = std::find(madeBefore.begin(), madeBefore.end(), folder.size()) !=
                                   madeBefore.end() &&
                               before.compare(0, folder.size(), folder) == 0;
            if (!hadIt && !make(folder)) return;
        }
        folder.swap(before);
        made.swap(madeBefore);
    }
}

std::vector<std::string> FolderPlan::List(const PackedNames& names) const {
    std::vector<std::string> folders;
    ForEach(names, [&](const std::string& folder) {
        folders.push_back(folder);
        return true;
    });
    return folders;
}

FolderPlan FoldersFor(const EntryTables& tables) { return FoldersFor(tables.Names()); }

FolderPlan FoldersFor(const EntryTables& tables, const std::vector<int32_t>& entries) {
    return FoldersFor(tables, entries, AsTheyAre());
}

FolderPlan FoldersFor(const EntryTables& tables, const std::vector<int32_t>& entries,
                      const WrittenNames& names) {
    return FolderPlanner::Plan(
        tables.Names(), entries.size(), [&](size_t i) { return size_t(entries[i] - 1); }, names);
}

FolderPlan FoldersFor(const PackedNames& names) {
    return FolderPlanner::Plan(
        names, names.size(), [](size_t i) { return i; }, AsTheyAre());
}

unsigned ExtractionThreadsFor(unsigned processors) {
    return std::max(1u, std::min(processors, files::UsefulWriters()));
}

unsigned DefaultExtractionThreads() { return ExtractionThreadsFor(files::ProcessorsToUse()); }

const char* DescribeOutcome(EntryOutcome outcome) {
    switch (outcome) {
    case EntryOutcome::NotTried: return "not tried";
    case EntryOutcome::Extracted: return "extracted";
    case EntryOutcome::Kept: return "kept the file already there";
    case EntryOutcome::UnsafeName: return "unsafe name";
    case EntryOutcome::NameNotHeld: return "a name Windows cannot hold";
    case EntryOutcome::NameNotConverted: return "a name its code page cannot convert";
    case EntryOutcome::SlashInName: return "a '/' in the name (only '\\' makes folders)";
    case EntryOutcome::NegativeSize: return "negative size";
    case EntryOutcome::NegativeOffset: return "negative offset";
    case EntryOutcome::BadRange: return "range beyond the end of the archive";
    case EntryOutcome::ArchiveChanged: return "the archive changed since it was read";
    case EntryOutcome::ArchiveUnreadable: return "the archive cannot be opened";
    case EntryOutcome::ReadFailed: return "read failed";
    case EntryOutcome::WriteFailed: return "write failed";
    case EntryOutcome::ThroughLink: return "path goes through a link";
    case EntryOutcome::IsTheArchive: return "the archive itself";
    case EntryOutcome::OutOfMemory: return "not enough memory";
    }
    return "unknown";
}

bool IsFailure(EntryOutcome outcome) {
    return outcome != EntryOutcome::NotTried && outcome != EntryOutcome::Extracted &&
           outcome != EntryOutcome::Kept;
}

bool IsDecidedFromDirectory(EntryOutcome outcome) {
    switch (outcome) {
    case EntryOutcome::UnsafeName:
    case EntryOutcome::NameNotHeld:
    case EntryOutcome::NameNotConverted:
    case EntryOutcome::SlashInName:
    case EntryOutcome::NegativeSize:
    case EntryOutcome::NegativeOffset:
    case EntryOutcome::BadRange: return true;
    default: return false;
    }
}
