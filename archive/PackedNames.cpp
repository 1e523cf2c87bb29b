#include "archive/PackedNames.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Where a name ends is held in 32 bits.
constexpr size_t kMaxBytes = UINT32_MAX;

}  // namespace

PackedNames::PackedNames(const std::vector<std::string>& names) {
    size_t bytes = 0;
    for (const std::string& name : names) bytes += name.size();
    Reserve(names.size(), bytes);
    for (const std::string& name : names) Add(name);
}

PackedNames& PackedNames::operator=(PackedNames&& other) noexcept {
    if (this == &other) return *this;
    bytes_ = std::move(other.bytes_);
    capacity_ = std::exchange(other.capacity_, 0);
    used_ = std::exchange(other.used_, 0);
    ends_ = std::move(other.ends_);
    other.ends_.clear();
    return *this;
}

void PackedNames::Reserve(size_t names, size_t bytes) {
    if (bytes > capacity_) Grow(bytes);
    ends_.reserve(names);
}

void PackedNames::Append(const char* data, size_t size) {
    if (size == 0) return;
    if (size > capacity_ - used_) {
        if (size > kMaxBytes - used_) throw std::bad_alloc();
        const uint64_t grown = uint64_t(capacity_) + capacity_ / 2 + 64;  // half as much again
        Grow(std::max(used_ + size, size_t(std::min<uint64_t>(kMaxBytes, grown))));
    }
    std::memcpy(bytes_.get() + used_, data, size);
    used_ += size;
}

void PackedNames::Grow(size_t bytes) {
    if (bytes > kMaxBytes) throw std::bad_alloc();
    // Not zeroed: pages that no name reaches are never touched, so they cost no memory.
    char* grown = static_cast<char*>(std::realloc(bytes_.get(), bytes));
    if (!grown) throw std::bad_alloc();
    (void)bytes_.release();  // realloc has freed or kept the old block: it is `grown` now
    bytes_.reset(grown);
    capacity_ = bytes;
}

void PackedNames::ShrinkToFit() {
    ends_.shrink_to_fit();
    if (capacity_ == used_) return;
    if (used_ == 0) {
        bytes_.reset();
        capacity_ = 0;
        return;
    }
    // The allocator shrinks the block where it lies if it can; should it fail, the block
    // stays as it was.
    if (char* shrunk = static_cast<char*>(std::realloc(bytes_.get(), used_))) {
        (void)bytes_.release();  // the block is `shrunk` now
        bytes_.reset(shrunk);
        capacity_ = used_;
    }
}

void PackedNames::Clear() {
    bytes_.reset();
    capacity_ = 0;
    used_ = 0;
    std::vector<uint32_t>().swap(ends_);
}

bool operator==(const PackedNames& a, const PackedNames& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}
