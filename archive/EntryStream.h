// A POD2 directory read entry by entry in pieces, never held whole: for the commands that go
// through the entries in order (list, test), whose memory then stays the same at any count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archive/ByteSource.h"

struct StreamedEntry {
    int32_t size = 0;  // 0 when the stream reads no records
    int32_t offset = 0;
    std::string_view name;  // cut to 32 bytes; valid until the next call of Next
    int64_t run = 0;        // the bytes of its run in the name table, before the cut
};

// Entries `first` to `last` - 1 (from 0) of an archive whose name table holds the name of
// `first` at byte `nameAt` and ends its last one before `nameEnd` (-1: not known), as
// MarkNames finds them; with `records` false only the names are read.
class EntryStream {
public:
    EntryStream(ByteSource& source, int32_t first, int32_t last, int64_t nameAt, int64_t nameEnd,
                bool records);
    // Every entry of the archive.
    EntryStream(ByteSource& source, int32_t count, bool records);
    EntryStream(const EntryStream&) = delete;
    EntryStream& operator=(const EntryStream&) = delete;

    // The next entry; false after the last one, or when the source cannot give it (Failed).
    bool Next(StreamedEntry& entry);
    bool Failed() const { return failed_; }
    int32_t Index() const { return next_; }  // the entry Next gives next
    // Where the names read so far end: just past the zero of the last one.
    int64_t NamesEnd() const { return nameAt_ + int64_t(nameUsed_); }

private:
    bool FillRecords();
    bool FillNames();

    ByteSource& source_;
    int32_t next_, last_;
    bool records_;
    bool failed_ = false;
    std::unique_ptr<unsigned char[]> recordPiece_, namePiece_;
    size_t recordUsed_ = 0, recordHeld_ = 0;  // bytes of recordPiece_
    int64_t nameAt_;                          // where namePiece_ starts in the source
    int64_t nameEnd_;
    size_t nameUsed_ = 0, nameHeld_ = 0;
    std::string pending_;  // a name that runs over the end of a piece, up to its cut
};

// Goes once through the name table of an archive of `count` entries in `source` and notes
// where every `every`th name starts (the name of entry 0, `every`, 2 x `every`, ...), so that
// parts of the directory can be streamed side by side, and where the table ends (just past
// its last zero). False when the source ends inside the table or cannot be read.
bool MarkNames(ByteSource& source, int32_t count, int32_t every, std::vector<int64_t>& marks,
               int64_t& tableEnd);
