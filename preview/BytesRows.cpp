/*
 * Formats an entry's bytes as fixed-column text rows and reads them through a two-page cache. Row
 * turns a row number into an offset, gets the page around it from PageAt and hands the slice to
 * BytesRow.
 */
#include "preview/BytesRows.h"

#include <algorithm>

int64_t BytesRowCount(int64_t size) {
    // Rounds up: 33 bytes make 3 rows.
    return size <= 0 ? 0 : (size + kBytesPerRow - 1) / kBytesPerRow;
}

std::string BytesRow(int64_t offset, const unsigned char* bytes, size_t count) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string row(8 + 2 + kBytesPerRow * 3 + 1 + 1 + kBytesPerRow, ' ');
    for (int i = 0; i < 8; ++i) row[size_t(7 - i)] = kDigits[(offset >> (4 * i)) & 0xF];
    const size_t hex = 10, text = hex + kBytesPerRow * 3 + 2;
    for (size_t i = 0; i < count && i < size_t(kBytesPerRow); ++i) {
        const unsigned char c = bytes[i];
        // The second half shifts by one column for the wider gap: byte 8 lands at 10 + 24 + 1 =
        // 35.
        const size_t at = hex + i * 3 + (i >= kBytesPerRow / 2 ? 1 : 0);
        row[at] = kDigits[c >> 4];
        row[at + 1] = kDigits[c & 0xF];
        row[text + i] = (c < 32 || c == 127) ? '.' : char(c);
    }
    const size_t shown = std::min(count, size_t(kBytesPerRow));
    row.resize(text + shown);
    return row;
}

BytesRows::BytesRows(ByteSource& bytes)
    : source_(bytes), size_(std::max<int64_t>(0, bytes.Size())) {}

const BytesRows::Page* BytesRows::PageAt(int64_t start) {
    for (const Page& p : pages_)
        if (p.start == start) return &p;
    // Flips to the slot filled less recently, so a pointer returned for that page is no longer
    // valid.
    Page& p = pages_[newest_ ^= 1];
    // Unmarked before the read, so a failed one cannot later be taken for a cached page.
    p.start = -1;
    p.bytes.resize(size_t(std::min<int64_t>(int64_t(kPageSize), size_ - start)));
    if (!source_.ReadAt(start, p.bytes.data(), p.bytes.size())) return nullptr;
    p.start = start;
    return &p;
}

std::string BytesRows::Row(int64_t row) {
    const int64_t offset = row * kBytesPerRow;
    if (row < 0 || offset >= size_) return std::string();
    // The page size is a multiple of 16, so no row crosses pages: row 1030 is offset 16480, byte
    // 96 of the page at 16384.
    const int64_t start = offset - offset % int64_t(kPageSize);
    const Page* page = PageAt(start);
    if (!page) return std::string();
    const size_t at = size_t(offset - start);
    return BytesRow(offset, page->bytes.data() + at,
                    std::min(page->bytes.size() - at, size_t(kBytesPerRow)));
}
