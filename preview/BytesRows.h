// The bytes view: 16 bytes a row, as an offset, the bytes in hexadecimal and the same bytes as
// ANSI characters. Rows are made when they are asked for, from pages read as they are needed,
// so an entry of any size costs the same memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/ByteSource.h"

constexpr int kBytesPerRow = 16;

int64_t BytesRowCount(int64_t size);

// "00000010  48 65 6C 6C 6F 2C 20 77  6F 72 6C 64 21 0D 0A 00  Hello, world!..": a control
// character (below 32, or 127) shows as a dot. A short last row keeps the columns in place.
std::string BytesRow(int64_t offset, const unsigned char* bytes, size_t count);

// The rows of one entry, read through `bytes` a page at a time; the last two pages read are
// kept, so drawing the rows on a screen reads each page once.
class BytesRows {
public:
    static constexpr size_t kPageSize = 16384;

    explicit BytesRows(ByteSource& bytes);
    int64_t RowCount() const { return BytesRowCount(size_); }
    // Row `row`; "" when the bytes cannot be read (the source says why).
    std::string Row(int64_t row);

private:
    struct Page {
        int64_t start = -1;
        std::vector<unsigned char> bytes;
    };
    const Page* PageAt(int64_t start);

    ByteSource& source_;
    int64_t size_;
    Page pages_[2];
    int newest_ = 0;
};
