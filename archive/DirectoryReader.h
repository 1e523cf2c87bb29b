// Reading a POD2 archive's directory (tag, volume name, and every entry's size, offset and
// name) from bytes, with no window in sight: the load, the command-line tool and the fuzzer
// all read archives through this.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "archive/ByteSource.h"
#include "archive/FileSystem.h"
#include "archive/PodDirectory.h"

enum class DirectoryResult {
    Loaded,    // a POD2 directory, read whole
    WrongTag,  // the first four bytes are not "POD2"; only the tag was read
    Damaged,   // unreadable, cut short, or a count that cannot be: nothing of it is usable
    Stopped,   // the caller stopped the read (ReadHooks::stop); no entry of it is kept
};

// Why a directory could not be read.
enum class DirectoryFault {
    None,
    CannotOpen,  // no such file, or not a plain file
    NoTag,       // shorter than its four-byte tag
    HeaderCut,   // a POD2 file that ends inside its header
    NegativeCount,
    CountTooLarge,   // more entries than the file can hold
    TooManyEntries,  // more entries than the caller can show
    RecordsCut,
    NamesCut,
    OutOfMemory,
};

struct DirectoryRead {
    DirectoryResult result = DirectoryResult::Damaged;
    DirectoryFault fault = DirectoryFault::None;
    // As much as was read: the tag when the file has four bytes, the volume name and count
    // when it has the header, the per-entry tables only when Loaded.
    PodDirectory directory;
    files::FileStamp stamp;  // of the file read from, when it could be opened
};

// What the caller has a say in while a directory is read. Either may be left empty.
struct ReadHooks {
    // Asked once, when the header gives a count the file can hold and before any table is
    // sized from it: the most entries the caller takes. A larger count is refused as damaged
    // (TooManyEntries).
    std::function<int32_t()> maxEntries;
    // Asked after each piece of the tables that is read (a MiB at most): true stops the read,
    // which then ends as Stopped.
    std::function<bool()> stop;
};

// Reads the directory of the archive in `source`.
DirectoryRead ReadDirectory(ByteSource& source, const ReadHooks& hooks = {});
DirectoryRead ReadDirectory(const std::string& path, const ReadHooks& hooks = {});

// Reads only the header of the archive in `source` (tag, volume name, count), checked as
// ReadDirectory checks it: Loaded says that the file can hold the count, and the tables are left
// to an EntryStream, which finds a name table cut short.
DirectoryRead ReadDirectoryHeader(ByteSource& source);

// A short English description of `fault`, for messages ("the name table is cut short").
const char* DescribeFault(DirectoryFault fault);
