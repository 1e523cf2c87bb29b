// The POD2 directory layout, and a parser that sees only bytes handed to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/PackedNames.h"

namespace pod2 {

constexpr int64_t kTagOffset = 0;
constexpr int64_t kTagSize = 4;
constexpr int64_t kVolumeOffset = 8;
constexpr int64_t kVolumeSize = 80;
constexpr int64_t kCountOffset = 88;
constexpr int64_t kRecordsOffset = 96;
constexpr int64_t kRecordSize = 20;
constexpr int64_t kRecordSizeField = 4;    // entry size, within a record
constexpr int64_t kRecordOffsetField = 8;  // entry offset, within a record
constexpr size_t kMaxNameLength = 32;      // longer names are cut to this

constexpr const char kTag[] = "POD2";

int32_t ReadInt32(const unsigned char* p);  // little-endian
void WriteInt32(unsigned char* p, int32_t value);

// The byte at which the name table of an archive of `count` entries starts.
inline int64_t NameTableOffset(int64_t count) { return kRecordsOffset + kRecordSize * count; }

// True when a file of `fileSize` bytes can hold `count` entries: each needs its record and at
// least the zero byte that ends its name. A negative count never fits.
bool CountFits(int64_t count, int64_t fileSize);

// Fills sizes[0, count) and offsets[0, count) from `count` records that start at `records`.
void ParseRecords(const unsigned char* records, size_t count, int32_t* sizes, int32_t* offsets);

// Splits a name table, handed over in pieces of any size, into its zero-ended names, in
// order, until `count` names are complete. A name longer than kMaxNameLength is cut.
class NameSplitter {
public:
    NameSplitter(int32_t count, PackedNames& names);
    // Consumes bytes up to the end of the last name; returns true once all names are complete.
    bool Feed(const unsigned char* data, size_t size);
    bool Done() const { return remaining_ == 0; }

private:
    int32_t remaining_;
    PackedNames& names_;
};

// Text up to the first zero byte: how a fixed field of the header is shown.
std::string UpToZero(const std::string& field);

}  // namespace pod2
