// The plan of an extraction: which entries are refused from the directory alone, which keep
// to entry order, which lead to one file, and the batches the workers take; and the folders
// that names need (FolderPlan).
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "archive/EntryName.h"
#include "archive/ExtractionEngine.h"
#include "archive/ExtractionRun.h"
#include "archive/SafeName.h"

namespace extraction {

namespace {

const size_t kPlanStep = 4096;  // entries planned between two looks at the clock and the stop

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

}  // namespace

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
        if (entry < 1 || size_t(entry) > run.directory.Count()) {
            run.outcomes[k] = EntryOutcome::BadRange;  // no such entry
            continue;
        }
        const size_t index = size_t(entry - 1);
        const std::string_view name = run.directory.Name(index);
        const int64_t size = run.directory.Size(index), offset = run.directory.Offset(index);
        const EntryOutcome refused =
            RefusedFromDirectory(run.names.Check(name), size, offset, run.archiveSize);
        if (refused != EntryOutcome::Extracted) {
            run.outcomes[k] = refused;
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

}  // namespace extraction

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

FolderPlan FoldersFor(const DirectoryView& directory) { return FoldersFor(directory.Names()); }

FolderPlan FoldersFor(const DirectoryView& directory, const std::vector<int32_t>& entries) {
    return FoldersFor(directory, entries, extraction::AsTheyAre());
}

FolderPlan FoldersFor(const DirectoryView& directory, const std::vector<int32_t>& entries,
                      const WrittenNames& names) {
    return FolderPlanner::Plan(
        directory.Names(), entries.size(), [&](size_t i) { return size_t(entries[i] - 1); }, names);
}

FolderPlan FoldersFor(const PackedNames& names) {
    return FolderPlanner::Plan(
        names, names.size(), [](size_t i) { return i; }, extraction::AsTheyAre());
}
