/*
 * Walks the records and the name table of an archive in step through two fixed buffers, and finds
 * places where such a walk may begin. Next takes a record from one buffer and a name from the
 * other, and calls FillRecords or FillNames when that buffer is used up. Record positions are
 * computed from next_, but names vary in length, so a stream that starts past entry 0 must be
 * given the byte where its first name begins. MarkNames collects those bytes in one earlier pass.
 * A failed read sets failed_, which ends the stream for good.
 */
#include "archive/EntryStream.h"

#include <algorithm>
#include <cstring>

#include "archive/Pod2Format.h"

namespace {

// Pieces small enough to stay in the processor's cache: a stream costs these two and nothing
// that grows with the count.
constexpr size_t kRecordsPerPiece = 3276;  // 65,520 bytes
constexpr size_t kNamePiece = size_t(1) << 16;
// The name table is marked in larger pieces: it is only counted, not copied out.
constexpr size_t kMarkPiece = size_t(1) << 20;

// The zero bytes of `size` bytes at `p`, eight at a time: in each word, a byte's high bit is
// set exactly where the byte is zero.
size_t CountZeros(const unsigned char* p, size_t size) {
    const uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    size_t zeros = 0, i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        // Adding 0x7F to the low seven bits carries into the high bit unless they are all zero,
        // and the sum is at most 0xFE, so no byte spills into the next. Byte 0x00 gives 0x7F and
        // ends as 0x80; 0x01 gives 0x80 and 0x80 is caught by `| w`, so both end as 0.
        const uint64_t high = ~(((w & kLow7) + kLow7) | w | kLow7);
        zeros += size_t(__builtin_popcountll(high));
    }
    for (; i < size; ++i) zeros += p[i] == 0;
    return zeros;
}

}  // namespace

EntryStream::EntryStream(ByteSource& source, int32_t first, int32_t last, int64_t nameAt,
                         int64_t nameEnd, bool records)
    : source_(source),
      next_(first),
      last_(last),
      records_(records),
      recordPiece_(records ? new unsigned char[kRecordsPerPiece * size_t(pod2::kRecordSize)]
                           : nullptr),
      namePiece_(new unsigned char[kNamePiece]),
      nameAt_(nameAt),
      nameEnd_(nameEnd) {
    // Next never lets pending_ grow past this length, so gathering a name does not allocate again.
    pending_.reserve(pod2::kMaxNameLength);
}

EntryStream::EntryStream(ByteSource& source, int32_t count, bool records)
    : EntryStream(source, 0, count, pod2::NameTableOffset(count), -1, records) {}

bool EntryStream::FillRecords() {
    // Next has checked that next_ < last_, so the difference is positive. With 5000 entries the
    // first fill takes 3276 records and the second 1724.
    const size_t records = std::min(kRecordsPerPiece, size_t(last_ - next_));
    const int64_t at = pod2::kRecordsOffset + pod2::kRecordSize * int64_t(next_);
    recordUsed_ = 0;
    recordHeld_ = records * size_t(pod2::kRecordSize);
    return source_.ReadAt(at, recordPiece_.get(), recordHeld_);
}

bool EntryStream::FillNames() {
    // Must come before nameHeld_ is reset: the start moves past the piece just used up, and
    // NamesEnd gives the same value before and after.
    nameAt_ += int64_t(nameHeld_);
    nameUsed_ = nameHeld_ = 0;
    const int64_t end = nameEnd_ >= 0 ? std::min(nameEnd_, source_.Size()) : source_.Size();
    const int64_t left = end - nameAt_;
    if (left <= 0) return false;
    nameHeld_ = size_t(std::min<int64_t>(int64_t(kNamePiece), left));
    return source_.ReadAt(nameAt_, namePiece_.get(), nameHeld_);
}

bool EntryStream::Next(StreamedEntry& entry) {
    if (failed_ || next_ >= last_) return false;
    if (records_) {
        if (recordUsed_ == recordHeld_ && !FillRecords()) {
            failed_ = true;
            return false;
        }
        const unsigned char* r = recordPiece_.get() + recordUsed_;
        entry.size = pod2::ReadInt32(r + pod2::kRecordSizeField);
        entry.offset = pod2::ReadInt32(r + pod2::kRecordOffsetField);
        recordUsed_ += size_t(pod2::kRecordSize);
    }
    bool spanning = false;  // the name began in an earlier piece, and is gathered in pending_
    int64_t run = 0;
    for (;;) {
        if (nameUsed_ == nameHeld_ && !FillNames()) {
            failed_ = true;
            return false;
        }
        const char* at = reinterpret_cast<const char*>(namePiece_.get()) + nameUsed_;
        const size_t held = nameHeld_ - nameUsed_;
        const void* zero = std::memchr(at, 0, held);
        const size_t length = zero ? size_t(static_cast<const char*>(zero) - at) : held;
        if (zero && !spanning) {
            // The view points into namePiece_ itself, which a later FillNames overwrites.
            entry.name = std::string_view(at, std::min(length, pod2::kMaxNameLength));
            entry.run = int64_t(length);
            nameUsed_ += length + 1;
            break;
        }
        if (!spanning) pending_.clear();
        spanning = true;
        // Once pending_ is full this appends nothing, while run still counts every byte. A 40-byte
        // name with 10 bytes in the first piece adds 10, then min(30, 22) = 22, and its run is 40.
        pending_.append(at, std::min(length, pod2::kMaxNameLength - pending_.size()));
        run += int64_t(length);
        nameUsed_ += length;
        if (zero) {
            ++nameUsed_;
            entry.name = pending_;
            entry.run = run;
            break;
        }
    }
    // Reached only on success, so after a failure Index still gives the entry that could not be
    // read.
    ++next_;
    return true;
}

bool MarkNames(ByteSource& source, int32_t count, int32_t every, std::vector<int64_t>& marks,
               int64_t& tableEnd) {
    marks.clear();
    const int64_t start = pod2::NameTableOffset(count);
    tableEnd = start;
    if (count <= 0) return true;
    every = std::max(every, 1);
    marks.reserve(size_t(count / every) + 1);
    marks.push_back(start);
    std::unique_ptr<unsigned char[]> piece(new unsigned char[kMarkPiece]);
    const int64_t size = source.Size();
    int64_t zeros = 0;  // the names ended so far
    for (int64_t at = start;;) {
        const size_t want = size_t(std::min<int64_t>(int64_t(kMarkPiece), size - at));
        if (size - at <= 0 || !source.ReadAt(at, piece.get(), want)) return false;
        // The next name count at which something is noted: a mark, or the last name.
        const int64_t event = std::min<int64_t>(count, (zeros / every + 1) * every);
        const int64_t found = int64_t(CountZeros(piece.get(), want));
        // A piece that does not reach the next event is passed over by its count alone. With count
        // 10, every 4 and 5 names ended, the event is 8: two more zeros are just added, three
        // cause the byte-by-byte scan.
        if (zeros + found < event) {
            zeros += found;
        } else {
            for (size_t k = 0; k < want; ++k) {
                if (piece[k] != 0) continue;
                ++zeros;
                // Tested before the mark, so that a count divisible by `every` adds no mark for a
                // name past the last.
                if (zeros == count) {
                    tableEnd = at + int64_t(k) + 1;
                    return true;
                }
                if (zeros % every == 0) marks.push_back(at + int64_t(k) + 1);
            }
        }
        at += int64_t(want);
    }
}
