// The extraction engine: writes entries of an archive as files under an output folder, on a
// few worker threads, with no window in sight. Extract Selected, Extract All and the
// command-line tool all write through it.
//
// What it writes is what writing the entries one after another, in order, would leave: the
// folders first, then each file whole or not at all. Entries whose names lead to the same
// file (the same name twice, or names that differ only in letter case, which Windows takes
// for one file) are written by one worker in entry order, so the later entry's bytes win
// and a later entry that fails leaves the earlier one's file.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "FileSystem.h"
#include "PackedNames.h"

// The directory that extraction works from, read in place: the sizes, offsets and packed
// names of a loaded directory, which must outlive it. Index 0 is entry 1.
class EntryTables {
public:
    EntryTables(const std::vector<int32_t>& sizes, const std::vector<int32_t>& offsets,
                const PackedNames& names)
        : sizes_(sizes.data()), offsets_(offsets.data()), names_(&names), count_(names.size()) {}

    size_t Count() const { return count_; }
    int32_t Size(size_t index) const { return sizes_[index]; }
    int32_t Offset(size_t index) const { return offsets_[index]; }
    std::string_view Name(size_t index) const { return (*names_)[index]; }

private:
    const int32_t* sizes_;
    const int32_t* offsets_;
    const PackedNames* names_;
    size_t count_;
};

// The most memory Extract All takes for each entry beyond the loaded directory (the job's
// entry list, the outcomes and the plan). The window admits a load only when this much per
// entry is left, so that whatever loads can be extracted.
constexpr size_t kPlanBytesPerEntry = 16;

enum class EntryOutcome : uint8_t {
    NotTried,  // the work was stopped before this entry
    Extracted,
    Kept,               // a file was already there and files::ExistingFile::Keep was asked
    UnsafeName,         // the name would lead out of the output folder or open a device
    BadRange,           // size or offset negative, or bytes beyond the end of the archive
    ArchiveChanged,     // the archive is no longer the file its directory was read from
    ArchiveUnreadable,  // the archive cannot be opened
    ReadFailed,
    WriteFailed,  // the file or its folder could not be made or written
};

// A short English description of `outcome`, for messages ("unsafe name").
const char* DescribeOutcome(EntryOutcome outcome);
// True for the outcomes that leave an entry not extracted for a reason of its own.
bool IsFailure(EntryOutcome outcome);

struct ExtractionProgress {
    int32_t entriesDone = 0;  // finished, whatever the outcome
    int32_t entriesTotal = 0;
    int64_t bytesDone = 0;  // of the entries extracted
    int64_t bytesTotal = 0;
    int32_t latestStarted = 0;  // the entry number last started, 0 before the first
};

struct ExtractionJob {
    std::string archivePath;
    files::FileStamp archiveStamp;  // the archive as its directory was read; checked first
    std::string outputFolder;
    std::vector<int32_t> entries;  // entry numbers (1 to the count), in order
    // Folders made before any file, in this order, relative to outputFolder; none when null.
    const std::vector<std::string>* folders = nullptr;
    files::ExistingFile existing = files::ExistingFile::Replace;
    unsigned threads = 0;  // worker threads; 0 for DefaultExtractionThreads()
    // Once set, no further entry is started; the entries being written are finished.
    const std::atomic<bool>* stop = nullptr;
    std::chrono::milliseconds progressInterval{50};
    // The name that an entry's file and folders get on disk, made from the name in the archive
    // where the output path is joined; the archive's bytes as they are when null. Natively
    // darvex-cli gives UTF-8 names here. Called from the workers' threads.
    std::function<std::string(std::string_view name)> diskName;
    // Called on a worker's thread as soon as entry job.entries[k] is extracted; may be null.
    std::function<void(size_t k)> extracted;
};

// Runs `job`. `progress` is called on the calling thread, about every progressInterval while
// the workers write and once at the end; the calling thread does nothing else meanwhile.
// `buffer` is the memory the bytes pass through, sized here to a piece per worker. Returns
// each entry's outcome, in the order of job.entries.
std::vector<EntryOutcome> Extract(const EntryTables& tables, const ExtractionJob& job,
                                  std::vector<char>& buffer,
                                  const std::function<void(const ExtractionProgress&)>& progress);

// The folders that the safe names among `names` need, each once, in the order to make them
// (a folder before the folders inside it); each ends with '\'.
std::vector<std::string> FoldersFor(const PackedNames& names);

// Worker threads for this machine: one per processor, up to what the file system gains from.
unsigned DefaultExtractionThreads();
