// Reading a POD2 archive's directory (tag, volume name, and every entry's size, offset and
// name) from bytes, with no window in sight: the load, the command-line tool and the fuzzer
// all read archives through this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ByteSource.h"
#include "FileSystem.h"

enum class DirectoryResult {
    Loaded,    // a POD2 directory, read whole
    WrongTag,  // the first four bytes are not "POD2"; only the tag was read
    Damaged,   // unreadable, cut short, or a count that cannot be: nothing of it is usable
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

struct PodDirectory {
    std::string format;          // the first 4 bytes as read (fewer when the file is that short)
    std::string volumeName;      // 80 bytes, when the header was read
    int32_t count = 0;           // the header's entry count, when the header was read
    std::vector<int32_t> sizes;  // entry 1 at index 0; filled only when Loaded
    std::vector<int32_t> offsets;
    std::vector<std::string> names;  // each cut to 32 bytes
};

struct DirectoryRead {
    DirectoryResult result = DirectoryResult::Damaged;
    DirectoryFault fault = DirectoryFault::None;
    PodDirectory directory;
    files::FileStamp stamp;  // of the file read from, when it could be opened
};

// Reads the directory of the archive in `source`. A count above `maxEntries` is refused as
// damaged before any table is sized from it.
DirectoryRead ReadDirectory(ByteSource& source, int32_t maxEntries = INT32_MAX);
DirectoryRead ReadDirectory(const std::string& path, int32_t maxEntries = INT32_MAX);

// A short English description of `fault`, for messages ("the name table is cut short").
const char* DescribeFault(DirectoryFault fault);
