#include "RowTexts.h"

#include <algorithm>
#include <cstring>

void RowTexts::Clear() {
    std::vector<const char*>().swap(rows_);
    std::vector<std::unique_ptr<char[]>>().swap(blocks_);
    free_ = nullptr;
    freeSize_ = 0;
}

void RowTexts::Reserve(size_t rows) { rows_.reserve(rows); }

void RowTexts::Add(const std::string& text) {
    const size_t need = text.size() + 1;
    if (need > freeSize_) {
        // A text longer than a block gets a block of its own. What is left of the old block
        // stays unused: less than one text per block.
        const size_t size = std::max(need, kBlockSize);
        std::unique_ptr<char[]> block(new char[size]);
        blocks_.push_back(std::move(block));
        free_ = blocks_.back().get();
        freeSize_ = size;
    }
    rows_.push_back(free_);  // when this fails for want of memory, nothing has changed
    std::memcpy(free_, text.c_str(), need);
    free_ += need;
    freeSize_ -= need;
}

size_t RowTexts::LengthAt(size_t row) const { return std::strlen(rows_[row]); }
