// The names of a directory, packed: every name's bytes one after another in one block, with
// nothing between them, and where each name ends. A name costs its own bytes and four more,
// however many there are; there is no string object per name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class PackedNames {
public:
    PackedNames() = default;
    explicit PackedNames(const std::vector<std::string>& names);
    PackedNames(PackedNames&& other) noexcept { *this = std::move(other); }
    PackedNames& operator=(PackedNames&& other) noexcept;
    PackedNames(const PackedNames&) = delete;
    PackedNames& operator=(const PackedNames&) = delete;

    size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    // Name `index` (from 0), valid until the names are changed.
    std::string_view operator[](size_t index) const {
        const uint32_t start = index == 0 ? 0 : ends_[index - 1];
        return std::string_view(bytes_.get() + start, ends_[index] - start);
    }

    // Room for `names` names of `bytes` bytes in all, so that adding them moves nothing.
    // Throws std::bad_alloc when there is no such room (nor more than 4 GiB of names).
    void Reserve(size_t names, size_t bytes);
    void Add(std::string_view name) {
        Append(name.data(), name.size());
        EndName();
    }
    // The name being built gets `size` more bytes; EndName ends it and starts the next.
    void Append(const char* data, size_t size);
    void EndName() { ends_.push_back(uint32_t(used_)); }
    size_t PendingSize() const { return used_ - (ends_.empty() ? 0 : ends_.back()); }
    // Gives back the room reserved beyond the names held.
    void ShrinkToFit();
    void Clear();  // gives all the memory back

private:
    struct Free {
        void operator()(char* p) const { std::free(p); }
    };
    void Grow(size_t bytes);

    std::unique_ptr<char, Free> bytes_;
    size_t capacity_ = 0;
    size_t used_ = 0;             // bytes of the names, the one being built included
    std::vector<uint32_t> ends_;  // where each name ends in bytes_
};

bool operator==(const PackedNames& a, const PackedNames& b);
inline bool operator!=(const PackedNames& a, const PackedNames& b) { return !(a == b); }
