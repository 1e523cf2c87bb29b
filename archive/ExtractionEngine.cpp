#include "ExtractionEngine.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "SafeName.h"
#include "TextCase.h"

namespace {

const size_t kPiece =
    size_t(files::OutputFile::kOneWrite);  // buffer per worker; larger entries go in pieces
const size_t kBatchEntries = 64;           // a worker takes this many entries at a time, at most,
const int64_t kBatchBytes = int64_t(kPiece);  // or this many bytes
const size_t kNone = size_t(-1);

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The file an output name leads to, as Windows sees it: letter case and the two separators
// make no difference, nor do empty and "." components.
std::string OutputKey(std::string_view name) {
    std::string key;
    key.reserve(name.size());
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        const size_t length = end - start;
        if (length > 0 && !(length == 1 && name[start] == '.')) {
            if (!key.empty()) key += '\\';
            key.append(name.substr(start, length));
        }
        start = end + 1;
    }
    return UpperCaseAnsi(key);
}

// The key of the folder that holds the file of `key`, with its trailing '\', or "".
std::string FolderKey(const std::string& key) {
    const size_t slash = key.rfind('\\');
    return slash == std::string::npos ? std::string() : key.substr(0, slash + 1);
}

// What the workers share: the job, its plan, and the counters they report through.
struct Run {
    Run(const EntryTables& t, const ExtractionJob& j) : tables(t), job(j) {}
    const EntryTables& tables;
    const ExtractionJob& job;
    int64_t archiveSize = 0;
    std::vector<EntryOutcome> outcomes;
    std::vector<std::string> keys;  // per job entry; "" for entries decided before any work
    std::vector<size_t> nextSame;   // the next job entry with the same key, or kNone
    std::vector<size_t> units;      // first job entry of each key, in order
    std::vector<size_t> batches;    // first unit of each batch, then units.size()
    std::unordered_set<std::string> reserved;  // every key: no temporary file may take one
    int64_t bytesTotal = 0;                    // of the entries that will be tried

    std::atomic<size_t> nextBatch{0};
    std::atomic<int32_t> entriesDone{0};
    std::atomic<int64_t> bytesDone{0};
    std::atomic<int32_t> latestStarted{0};

    bool Stopped() const { return job.stop && job.stop->load(); }
};

// One worker: its own handle on the archive, its own output folders, its own piece of the
// buffer. While it writes a batch of small entries that lie one after another, one read of
// the archive serves many of them.
struct Worker {
    explicit Worker(Run& r) : run(r) {}
    Run& run;
    files::InputFile archive;
    files::OutputFolders folders;
    char* buffer = nullptr;
    int64_t heldFrom = 0;  // the buffer holds the archive's bytes heldFrom to heldFrom + held
    size_t held = 0;

    // Appends the archive's bytes [offset, offset + size), known to lie inside it, to `out`.
    EntryOutcome Copy(files::OutputFile& out, int64_t offset, int64_t size) {
        if (size == 0) return EntryOutcome::Extracted;
        if (size > int64_t(kPiece)) {
            held = 0;  // the copy may pass through the buffer
            if (out.CopyFrom(archive, offset, size, buffer, kPiece)) return EntryOutcome::Extracted;
            return out.WriteFailed() ? EntryOutcome::WriteFailed : EntryOutcome::ReadFailed;
        }
        if (offset < heldFrom || offset + size > heldFrom + int64_t(held)) {
            held = 0;
            const size_t want =
                size_t(std::min<int64_t>(int64_t(kPiece), run.archiveSize - offset));
            if (!archive.ReadAt(offset, buffer, want)) return EntryOutcome::ReadFailed;
            heldFrom = offset;
            held = want;
        }
        return out.Write(buffer + (offset - heldFrom), size_t(size)) ? EntryOutcome::Extracted
                                                                     : EntryOutcome::WriteFailed;
    }

    EntryOutcome ExtractOne(size_t k) {
        const size_t index = size_t(run.job.entries[k] - 1);
        const std::string name(run.tables.Name(index));
        const std::string& key = run.keys[k];
        const Run* shared = &run;
        files::OutputOptions options;
        options.existing = run.job.existing;
        options.size = run.tables.Size(index);
        // A temporary file beside the target never takes the name of an entry of this job.
        options.tempName = [shared, &key](const std::string& target, unsigned attempt) {
            const std::string folder = FolderKey(key);
            for (;; ++attempt) {
                std::string candidate = files::DefaultTempName(target, attempt);
                if (candidate.empty() || !shared->reserved.count(folder + UpperCaseAnsi(candidate)))
                    return candidate;
            }
        };
        files::OutputFile out;
        const std::string path =
            files::JoinPath(run.job.outputFolder, run.job.diskName ? run.job.diskName(name) : name);
        switch (out.Create(path, folders, options)) {
        case files::OutputFile::Result::Done: break;
        case files::OutputFile::Result::Kept: return EntryOutcome::Kept;
        case files::OutputFile::Result::Failed: return EntryOutcome::WriteFailed;
        }
        const EntryOutcome copied = Copy(out, run.tables.Offset(index), run.tables.Size(index));
        if (copied != EntryOutcome::Extracted) return copied;  // `out` discards what it holds
        switch (out.Commit()) {
        case files::OutputFile::Result::Done: return EntryOutcome::Extracted;
        case files::OutputFile::Result::Kept: return EntryOutcome::Kept;
        case files::OutputFile::Result::Failed: break;
        }
        return EntryOutcome::WriteFailed;
    }

    void Work() {
        for (;;) {
            const size_t b = run.nextBatch++;
            if (b + 1 >= run.batches.size()) return;
            for (size_t u = run.batches[b]; u < run.batches[b + 1]; ++u) {
                for (size_t k = run.units[u]; k != kNone; k = run.nextSame[k]) {
                    if (run.Stopped()) return;
                    run.latestStarted = run.job.entries[k];
                    run.outcomes[k] = ExtractOne(k);
                    if (run.outcomes[k] == EntryOutcome::Extracted) {
                        run.bytesDone += run.tables.Size(size_t(run.job.entries[k] - 1));
                        if (run.job.extracted) run.job.extracted(k);
                    }
                    ++run.entriesDone;
                }
            }
        }
    }
};

// Decides what can be decided without writing (unsafe names, impossible ranges) and groups
// the rest by the file they lead to.
void Plan(Run& run) {
    const std::vector<int32_t>& entries = run.job.entries;
    const size_t n = entries.size();
    run.keys.assign(n, std::string());
    run.nextSame.assign(n, kNone);
    std::unordered_map<std::string, size_t> lastOfKey;
    lastOfKey.reserve(n);
    for (size_t k = 0; k < n; ++k) {
        const size_t index = size_t(entries[k] - 1);
        const int64_t size = run.tables.Size(index), offset = run.tables.Offset(index);
        if (!IsSafeRelativeName(std::string(run.tables.Name(index)))) {
            run.outcomes[k] = EntryOutcome::UnsafeName;
        } else if (size < 0 || offset < 0 || offset + size > run.archiveSize) {
            run.outcomes[k] = EntryOutcome::BadRange;
        } else {
            run.keys[k] = OutputKey(run.tables.Name(index));
            auto [last, isNew] = lastOfKey.emplace(run.keys[k], k);
            if (isNew) {
                run.units.push_back(k);
            } else {
                run.nextSame[last->second] = k;
                last->second = k;
            }
            continue;
        }
        ++run.entriesDone;
    }
    for (const auto& key : lastOfKey) run.reserved.insert(key.first);

    size_t entriesInBatch = 0;
    int64_t bytesInBatch = 0;
    for (size_t u = 0; u < run.units.size(); ++u) {
        if (u == 0 || entriesInBatch >= kBatchEntries || bytesInBatch >= kBatchBytes) {
            run.batches.push_back(u);
            entriesInBatch = 0;
            bytesInBatch = 0;
        }
        for (size_t k = run.units[u]; k != kNone; k = run.nextSame[k]) {
            const int64_t size = run.tables.Size(size_t(entries[k] - 1));
            ++entriesInBatch;
            bytesInBatch += size;
            run.bytesTotal += size;
        }
    }
    run.batches.push_back(run.units.size());
}

// Names that Windows may also know by a short "NAME~1.EXT" form can meet other names in ways
// the keys do not show; such a job is written by one worker, in order.
bool MayHaveShortNameAliases(const Run& run) {
#ifdef _WIN32
    for (const std::string& key : run.keys)
        if (key.find('~') != std::string::npos) return true;
#else
    (void)run;
#endif
    return false;
}

ExtractionProgress Snapshot(const Run& run) {
    ExtractionProgress p;
    p.entriesDone = run.entriesDone;
    p.entriesTotal = int32_t(run.job.entries.size());
    p.bytesDone = run.bytesDone;
    p.bytesTotal = run.bytesTotal;
    p.latestStarted = run.latestStarted;
    return p;
}

}  // namespace

std::vector<EntryOutcome> Extract(const EntryTables& tables, const ExtractionJob& job,
                                  std::vector<char>& buffer,
                                  const std::function<void(const ExtractionProgress&)>& progress) {
    Run run(tables, job);
    const size_t n = job.entries.size();
    run.outcomes.assign(n, EntryOutcome::NotTried);
    const unsigned threads = std::max(1u, job.threads ? job.threads : DefaultExtractionThreads());

    // Every worker reads through a handle of its own, each checked against what the directory
    // was read from before anything is written.
    std::vector<std::unique_ptr<Worker>> workers;
    auto addWorker = [&] {
        workers.push_back(std::make_unique<Worker>(run));
        files::InputFile& archive = workers.back()->archive;
        if (!archive.Open(job.archivePath)) return EntryOutcome::ArchiveUnreadable;
        if (archive.Stamp() != job.archiveStamp) return EntryOutcome::ArchiveChanged;
        return EntryOutcome::NotTried;
    };
    auto refuseAll = [&](EntryOutcome refused) {
        run.outcomes.assign(n, refused);
        run.entriesDone = int32_t(n);
        progress(Snapshot(run));
        return run.outcomes;
    };
    if (EntryOutcome refused = addWorker(); refused != EntryOutcome::NotTried)
        return refuseAll(refused);
    run.archiveSize = workers.front()->archive.Size();

    if (job.folders)
        for (const std::string& folder : *job.folders)
            files::CreateFolder(
                files::JoinPath(job.outputFolder, job.diskName ? job.diskName(folder) : folder));

    // No more workers than there are batches to share out; one where short names may stand
    // for other names.
    Plan(run);
    size_t wanted = std::min<size_t>(threads, run.batches.size() - 1);
    if (MayHaveShortNameAliases(run)) wanted = 1;
    while (workers.size() < wanted)
        if (EntryOutcome refused = addWorker(); refused != EntryOutcome::NotTried)
            return refuseAll(refused);
    buffer.resize(workers.size() * kPiece);
    for (size_t w = 0; w < workers.size(); ++w) workers[w]->buffer = buffer.data() + w * kPiece;

    // The workers write; this thread reports, until the last of them ends.
    std::mutex lock;
    std::condition_variable ended;
    size_t running = 0;
    std::vector<std::thread> threadsRunning;
    for (auto& worker : workers) {
        Worker* w = worker.get();
        try {
            std::lock_guard<std::mutex> hold(lock);
            threadsRunning.emplace_back([w, &lock, &ended, &running] {
                w->Work();
                std::lock_guard<std::mutex> done(lock);
                --running;
                ended.notify_all();
            });
            ++running;
        } catch (const std::system_error&) {
            break;  // fewer threads than asked for; those that run take all the work
        }
    }
    if (threadsRunning.empty()) workers.front()->Work();  // no thread at all: this one writes
    for (;;) {
        std::unique_lock<std::mutex> wait(lock);
        if (ended.wait_for(wait, job.progressInterval, [&] { return running == 0; })) break;
        wait.unlock();
        progress(Snapshot(run));
    }
    for (std::thread& t : threadsRunning) t.join();
    progress(Snapshot(run));
    return run.outcomes;
}

std::vector<std::string> FoldersFor(const PackedNames& names) {
    std::vector<std::string> folders;
    std::unordered_set<std::string> made;
    std::string lastFolder;  // names of one folder often come one after another
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string_view name = names[i];
        const size_t last = name.rfind('\\');
        if (last == std::string::npos) continue;
        if (name.compare(0, last + 1, lastFolder) == 0 && lastFolder.size() == last + 1) continue;
        if (made.count(std::string(name.substr(0, last + 1))) != 0 ||
            !IsSafeRelativeName(std::string(name)))
            continue;
        for (size_t j = 0; j <= last; ++j) {
            if (name[j] != '\\') continue;
            std::string folder(name.substr(0, j + 1));
            if (made.insert(folder).second) folders.push_back(std::move(folder));
        }
        lastFolder = name.substr(0, last + 1);
    }
    return folders;
}

unsigned DefaultExtractionThreads() {
    const unsigned processors = std::thread::hardware_concurrency();
    return std::max(1u, std::min(processors, files::UsefulWriters()));
}

const char* DescribeOutcome(EntryOutcome outcome) {
    switch (outcome) {
    case EntryOutcome::NotTried: return "not tried";
    case EntryOutcome::Extracted: return "extracted";
    case EntryOutcome::Kept: return "kept the file already there";
    case EntryOutcome::UnsafeName: return "unsafe name";
    case EntryOutcome::BadRange: return "range beyond the end of the archive";
    case EntryOutcome::ArchiveChanged: return "the archive changed since it was read";
    case EntryOutcome::ArchiveUnreadable: return "the archive cannot be opened";
    case EntryOutcome::ReadFailed: return "read failed";
    case EntryOutcome::WriteFailed: return "write failed";
    }
    return "unknown";
}

bool IsFailure(EntryOutcome outcome) {
    return outcome != EntryOutcome::NotTried && outcome != EntryOutcome::Extracted &&
           outcome != EntryOutcome::Kept;
}
