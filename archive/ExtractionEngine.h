// The extraction engine: writes entries of an archive as files under an output folder, on a
// few worker threads, with no window in sight. Extract Selected, Extract All and the
// command-line tool all write through it.
//
// What it writes is what writing the entries one after another, in order, would leave: the
// folders first, then each file whole or not at all. Entries whose names lead to the same
// file (the same name twice, or names that differ only in letter case, which Windows takes
// for one file) go to one worker, which writes only what writing them in entry order leaves:
// the last entry's bytes, or where that one fails the one's before it; the entries before it
// count as extracted and replaced, not written again and again. Where names may lead to one
// file in ways the names do not show (a short "NAME~1" form that Windows may take for a long
// name of the same folder), every entry in that folder and below is written strictly in entry
// order, by one worker.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/DirectoryReader.h"
#include "archive/FileSystem.h"
#include "archive/PackedNames.h"
#include "archive/SafeName.h"
#include "archive/WrittenName.h"

// The directory that extraction works from, read in place: a loaded directory's sizes and
// offsets, and its names or others of the same count in their place (the names as they are to
// be written, where the caller reshapes them). Both must outlive it. Index 0 is entry 1.
class DirectoryView {
public:
    explicit DirectoryView(const PodDirectory& directory)
        : DirectoryView(directory, directory.FileName) {}
    DirectoryView(const PodDirectory& directory, const PackedNames& names)
        : sizes_(directory.FileSize.data()),
          offsets_(directory.FileOffset.data()),
          names_(&names),
          count_(names.size()) {}

    size_t Count() const { return count_; }
    int32_t Size(size_t index) const { return sizes_[index]; }
    int32_t Offset(size_t index) const { return offsets_[index]; }
    std::string_view Name(size_t index) const { return (*names_)[index]; }
    const PackedNames& Names() const { return *names_; }

private:
    const int32_t* sizes_;
    const int32_t* offsets_;
    const PackedNames* names_;
    size_t count_;
};

enum class EntryOutcome : uint8_t {
    // The work was stopped before this entry was written (a large entry stopped part-way is
    // discarded, and what was at its path stays).
    NotTried,
    Extracted,
    Kept,               // a file was already there and files::ExistingFile::Keep was asked
    UnsafeName,         // the name would lead out of the output folder or open a device
    NameNotHeld,        // a name Windows cannot hold as written (refused on every platform)
    NameNotConverted,   // natively, a name its code page cannot convert whole
    SlashInName,        // a '/' after a part of the name: a folder that is never made
    NegativeSize,       // the directory gives the entry a size below 0
    NegativeOffset,     // the directory gives the entry an offset below 0
    BadRange,           // bytes beyond the end of the archive
    ArchiveChanged,     // the archive is no longer the file its directory was read from
    ArchiveUnreadable,  // the archive cannot be opened
    ReadFailed,
    WriteFailed,   // the file or its folder could not be made or written
    ThroughLink,   // its path inside the output folder meets a link (folder or file)
    IsTheArchive,  // its path is the archive being read, which is never written over
    OutOfMemory,   // not enough memory to plan or write it
};

// A short English description of `outcome`, for messages ("unsafe name").
const char* DescribeOutcome(EntryOutcome outcome);
// True for the outcomes that leave an entry not extracted for a reason of its own.
bool IsFailure(EntryOutcome outcome);
// True for the outcomes decided from the directory alone, before anything is written: the
// names and the ranges that are refused.
bool IsDecidedFromDirectory(EntryOutcome outcome);
// Whether the `size` bytes at `offset` lie wholly inside an archive of `archiveSize` bytes (a
// negative size or offset does not).
inline bool InArchive(int64_t size, int64_t offset, int64_t archiveSize) {
    return size >= 0 && offset >= 0 && offset + size <= archiveSize;
}
// The one check of an entry by the directory alone: why it is refused, the first reason that
// holds of its name's `verdict`, a negative size, a negative offset and bytes beyond the end of
// an archive of `archiveSize` bytes; Extracted when none does. The engine, extraction to
// standard output and darvex-cli's test all decide by it, once an entry, in loops compiled for
// speed: it is inline, so it is compiled with each of them.
inline EntryOutcome RefusedFromDirectory(NameVerdict verdict, int64_t size, int64_t offset,
                                         int64_t archiveSize) {
    switch (verdict) {
    case NameVerdict::Unsafe: return EntryOutcome::UnsafeName;
    case NameVerdict::NotHeld: return EntryOutcome::NameNotHeld;
    case NameVerdict::NotConverted: return EntryOutcome::NameNotConverted;
    case NameVerdict::SlashInName: return EntryOutcome::SlashInName;
    case NameVerdict::Safe: break;
    }
    return size < 0                                ? EntryOutcome::NegativeSize
           : offset < 0                            ? EntryOutcome::NegativeOffset
           : !InArchive(size, offset, archiveSize) ? EntryOutcome::BadRange
                                                   : EntryOutcome::Extracted;
}

struct ExtractionProgress {
    int32_t entriesDone = 0;  // finished, whatever the outcome
    int32_t entriesTotal = 0;
    int64_t bytesDone = 0;  // of the entries extracted, and of large entries as they are copied
    int64_t bytesTotal = 0;
    int32_t latestStarted = 0;  // the entry number last started, 0 before the first
    bool planned = false;       // false while the entries are still being planned
};

// The folders that names need, kept as the numbers of the names that need them: a few bytes a
// name, and no folder copied (the names are the directory's, which outlives the plan). Made by
// FoldersFor.
class FolderPlan {
public:
    // Calls `make` with each folder in turn, until it returns false: the folders of each name
    // of the plan from the top down (a folder before the folders inside it), each ending with
    // '\', but those the name before it has had already. A folder comes once for the names of
    // one run that share it; it may come again after names of other folders.
    void ForEach(const PackedNames& names,
                 const std::function<bool(const std::string& folder)>& make) const;
    // Every folder of the plan, in that order.
    std::vector<std::string> List(const PackedNames& names) const;

private:
    friend class FolderPlanner;
    std::vector<uint32_t> names_;            // indices of the names, from 0
    const WrittenNames* written_ = nullptr;  // how they are split
};

// What planning the folders costs per entry, at most: the plan's 4 bytes, and a table of 8
// while it is made.
constexpr size_t kFolderPlanBytesPerEntry = 12;

struct ExtractionJob {
    std::string archivePath;
    files::FileStamp archiveStamp;  // the archive as its directory was read; checked first
    std::string outputFolder;
    std::vector<int32_t> entries;  // entry numbers (1 to the count), in order
    // Folders made before any file, in its order, relative to outputFolder; none when null.
    const FolderPlan* folders = nullptr;
    files::ExistingFile existing = files::ExistingFile::Replace;
    unsigned threads = 0;  // worker threads; 0 for DefaultExtractionThreads()
    // Once set, no further entry is started, and a large entry being copied is abandoned
    // between two of its pieces; each worker finishes at most the small entry it is writing.
    const std::atomic<bool>* stop = nullptr;
    std::chrono::milliseconds progressInterval{50};
    // How the names become the names of files and folders, and are checked as such; the
    // archive's bytes as they are (WrittenNames()) when null. Natively darvex-cli gives the
    // archive's code page, to write UTF-8 names. Used from the workers' threads.
    const WrittenNames* names = nullptr;
    // Called on a worker's thread as soon as entry job.entries[k] is written or has failed,
    // with the system's code for the failure (files::LastError) where a read or a write
    // failed, else 0; may be null.
    std::function<void(size_t k, EntryOutcome outcome, int systemError)> finished;
    // Called on a worker's thread for an extracted entry job.entries[k] whose file is the file
    // of job.entries[earlier], the one extracted last before it (two names that lead to one
    // file: the later wins); may be null. Not for the entries under a folder with a short name
    // (those go in entry order, and which of them are one file shows only on disk).
    std::function<void(size_t k, size_t earlier)> replaced;
};

// What planning costs per entry of a job, at most, beyond the directory and job.entries (4
// bytes an entry more): the plan (the chains of entries of one key, 4 bytes; the order folder
// by folder, 4; the table of keys, 7.5; two bits; the count of folders) and the outcome, 1. A
// caller that must know whether a job fits in memory before it starts counts this many bytes
// for every entry.
constexpr size_t kPlanBytesPerEntry = 24;

// Runs `job`. `progress` is called on the calling thread about every progressInterval from the
// start of the call to its end: while the entries are planned and their folders made, while the
// workers write (also in the middle of one large entry), and once at the end. So a window that
// answers its messages from `progress`, and sets `stop` when asked to, stays responsive and can
// be stopped all through. The calling thread also writes, between its reports.
// `buffer` is the memory the bytes pass through, sized here to a piece per worker. Returns
// each entry's outcome, in the order of job.entries. Never throws for want of memory: the
// entries it could not plan or write are OutOfMemory; only when there is not even room for
// the outcomes is the result empty (for a job that is not).
std::vector<EntryOutcome> Extract(const DirectoryView& directory, const ExtractionJob& job,
                                  std::vector<char>& buffer,
                                  const std::function<void(const ExtractionProgress&)>& progress);

// The folders that the safe names among the entries need, as FolderPlan::ForEach gives them.
// Only a component that a backslash ends makes a folder; a name with a '/' is refused. A name
// that ends in a backslash names a folder ("EMPTYDIR\"): it is extracted as that folder, which
// the plan makes, and bytes it holds are not written. All
// entries, or those of `entries` (numbers from 1). Throws std::bad_alloc when memory runs out.
// The names are taken as `names` writes them (WrittenNames() where not given, which the plan
// keeps: it must outlive the plan): folders of names it refuses are not made.
FolderPlan FoldersFor(const DirectoryView& directory);
FolderPlan FoldersFor(const DirectoryView& directory, const std::vector<int32_t>& entries);
FolderPlan FoldersFor(const DirectoryView& directory, const std::vector<int32_t>& entries,
                      const WrittenNames& names);
FolderPlan FoldersFor(const PackedNames& names);

// Worker threads for this machine: one per processor this process may use, up to what the
// file system gains from (files::UsefulWriters).
unsigned DefaultExtractionThreads();
// The same for `processors` processors.
unsigned ExtractionThreadsFor(unsigned processors);
