// What the plan of an extraction and its workers share: the run of one job (its plan, the
// hand-out of its batches and the counters the workers report through), and the reporter that
// calls the progress. Only the engine's own files include it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>
#include <vector>

#include "archive/ExtractionEngine.h"
#include "archive/FileSystem.h"

namespace extraction {

using Clock = std::chrono::steady_clock;

const size_t kPiece =
    size_t(files::OutputFile::kOneWrite);  // buffer per worker; larger entries go in pieces
const size_t kBatchEntries = 64;           // a worker takes this many entries at a time, at most,
const int64_t kBatchBytes = int64_t(kPiece);  // or this many bytes
const uint32_t kNone = UINT32_MAX;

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

// The names as the archive's bytes have them, for a job or a plan that gives none.
inline const WrittenNames& AsTheyAre() {
    static const WrittenNames names;
    return names;
}

// What the workers share: the job, its plan, and the counters they report through. The plan
// costs a few bytes per entry (see kPlanBytesPerEntry): no name is copied.
struct Run {
    Run(const DirectoryView& d, const ExtractionJob& j, std::vector<EntryOutcome>& o)
        : directory(d), job(j), names(j.names ? *j.names : AsTheyAre()), outcomes(o) {}
    const DirectoryView& directory;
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

    std::atomic<int32_t> entriesDone{0};
    std::atomic<int64_t> bytesDone{0};
    std::atomic<int32_t> latestStarted{0};
    std::atomic<bool> abandon{false};      // the caller's thread is leaving: stop at once
    std::atomic<bool> outOfMemory{false};  // a worker ran out of memory: no more entries
    bool planned = false;

    bool Stopped() const {
        return (job.stop && job.stop->load()) || abandon.load() || outOfMemory.load();
    }
    std::string_view NameOf(uint32_t k) const { return directory.Name(size_t(job.entries[k] - 1)); }
    int32_t SizeOf(uint32_t k) const { return directory.Size(size_t(job.entries[k] - 1)); }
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

inline ExtractionProgress Snapshot(const Run& run) {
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

// Decides what can be decided without writing (names refused, impossible ranges), takes the
// entries that name folders as the folders in `made` are, finds the entries that must keep
// to entry order, and groups the rest by the file they lead to. False when it was stopped.
bool Plan(Run& run, Reporter& reporter, files::OutputFolders& made);

}  // namespace extraction
