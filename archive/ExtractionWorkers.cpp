// The workers of an extraction: threads that each take a batch of the plan at a time and
// write its entries whole, the calling thread among them, and the run of a job from its first
// look at the archive to its last report.
#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "archive/EntryName.h"
#include "archive/ExtractionEngine.h"
#include "archive/ExtractionRun.h"

namespace extraction {

namespace {

// A large entry is copied this many bytes at a time, with a look at the stop and a step of the
// progress between two pieces.
const int64_t kLargePiece = int64_t(8) << 20;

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
            const int64_t from = run.directory.Offset(index), to = from + run.directory.Size(index);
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
        options.size = run.directory.Size(index);
        options.tempName = tempName;
        options.keepIntact = &run.job.archiveStamp;
        const EntryOutcome made = OutcomeOf(out.Create(folders, folder, leaf, options));
        if (made != EntryOutcome::Extracted) return made;
        const EntryOutcome copied = Copy(run.directory.Offset(index), run.directory.Size(index));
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
void RunJob(const DirectoryView& directory, const ExtractionJob& job, std::vector<char>& buffer,
            const std::function<void(const ExtractionProgress&)>& progress,
            std::vector<EntryOutcome>& outcomes) {
    Run run(directory, job, outcomes);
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
    std::vector<std::unique_ptr<Worker>> workers;
    workers.push_back(std::make_unique<Worker>(run, 0));
    if (EntryOutcome refused = OpenArchive(*workers.front(), job);
        refused != EntryOutcome::NotTried)
        return refuseAll(refused);
    run.archiveSize = workers.front()->archive.Size();
    workers.front()->reporter = &reporter;

    if (job.folders) {
        job.folders->ForEach(directory.Names(), [&](const std::string& folder) {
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
    if (run.outOfMemory)
        for (EntryOutcome& outcome : run.outcomes)
            if (outcome == EntryOutcome::NotTried) outcome = EntryOutcome::OutOfMemory;
    reporter.Now();
}

}  // namespace

}  // namespace extraction

std::vector<EntryOutcome> Extract(const DirectoryView& directory, const ExtractionJob& job,
                                  std::vector<char>& buffer,
                                  const std::function<void(const ExtractionProgress&)>& progress) {
    std::vector<EntryOutcome> outcomes;
    try {
        outcomes.assign(job.entries.size(), EntryOutcome::NotTried);
    } catch (const std::bad_alloc&) {
        return outcomes;
    }
    try {
        extraction::RunJob(directory, job, buffer, progress, outcomes);
        return outcomes;
    } catch (const std::bad_alloc&) {
        // The plan or a worker of the calling thread could not have its memory; the workers
        // have ended. What was written stays; what was not is for want of memory.
        for (EntryOutcome& outcome : outcomes)
            if (outcome == EntryOutcome::NotTried) outcome = EntryOutcome::OutOfMemory;
        return outcomes;
    }
}

unsigned ExtractionThreadsFor(unsigned processors) {
    return std::max(1u, std::min(processors, files::UsefulWriters()));
}

unsigned DefaultExtractionThreads() { return ExtractionThreadsFor(files::ProcessorsToUse()); }
