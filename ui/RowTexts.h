// The texts of a long list's rows, packed: each row's text, zero-ended, in large shared
// blocks, and one pointer per row. A row costs its length plus one byte and a pointer, adding
// one takes the same time however many there are, and no stored text ever moves.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class RowTexts {
public:
    RowTexts() = default;
    RowTexts(const RowTexts&) = delete;
    RowTexts& operator=(const RowTexts&) = delete;

    void Clear();               // gives all the memory back
    void Reserve(size_t rows);  // room for this many row pointers in all
    void Add(const std::string& text);

    size_t Count() const { return rows_.size(); }
    const char* At(size_t row) const { return rows_[row]; }  // zero-ended; row < Count()
    size_t LengthAt(size_t row) const;

private:
    static constexpr size_t kBlockSize = size_t(1) << 20;

    std::vector<const char*> rows_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr;  // the unused end of the last block
    size_t freeSize_ = 0;
};
