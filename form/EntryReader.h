// Reading one entry's bytes from the loaded archive, for showing them, with the checks that
// extraction makes before it writes: an archive that is no longer the file its directory was
// read from is not read at all, and an entry whose bytes reach past the archive's end gives
// the bytes that are there and says it is cut.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "archive/ByteSource.h"
#include "archive/FileSystem.h"

class PodArchive;

// Where an entry's bytes lie: the archive as its directory was read, and the entry's range;
// with the entry's number and name, which say what the bytes are.
struct EntryPlace {
    std::string archivePath;
    files::FileStamp archiveStamp;
    int64_t offset = 0;
    int64_t size = 0;
    int32_t entry = 0;  // 1 to TotalFiles
    std::string name;
};

enum class EntryAccess {
    Whole,              // every byte of the entry is in the archive
    Cut,                // the archive ends inside the entry: the bytes before its end are read
    BadRange,           // a negative size or offset: there is nothing to read
    ArchiveChanged,     // the archive is not the file its directory was read from
    ArchiveUnreadable,  // the archive cannot be opened
};

// What the viewer says of an entry it cannot read whole, or of an archive it cannot read: ""
// for an entry read whole.
std::string AccessNotice(EntryAccess access, int64_t readable, int64_t entrySize);

// Entry `entry` (1 to TotalFiles) of the archive loaded last; nothing when there is no such
// entry or the directory does not describe the file at PodPath (after a rejected file).
std::optional<EntryPlace> PlaceOfEntry(const PodArchive& archive, int32_t entry);

// The bytes of one entry, 0 to Size(). Each read opens the archive anew and checks it again,
// so a file replaced while its bytes are shown is noticed at the next read: from then on
// Access() says ArchiveChanged and nothing more is read.
class EntryReader : public ByteSource {
public:
    explicit EntryReader(EntryPlace place);

    EntryAccess Access() const { return access_; }
    int64_t Size() const override { return readable_; }  // 0 unless Whole or Cut
    int64_t EntrySize() const { return place_.size; }    // what the directory says
    bool ReadAt(int64_t offset, void* buffer, size_t size) override;

private:
    // Opens the archive into `file` and checks it; false (with access_ set) when it fails.
    bool OpenChecked(files::InputFile& file);

    EntryPlace place_;
    EntryAccess access_ = EntryAccess::Whole;
    int64_t readable_ = 0;
};
