// Bytes that can be read at any position: a file on disk, or bytes already in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual int64_t Size() const = 0;  // -1 when unknown
    // Reads exactly `size` bytes at `offset`; false when the source holds fewer there.
    virtual bool ReadAt(int64_t offset, void* buffer, size_t size) = 0;
};

// Bytes held by the caller, who keeps them alive while the source is used.
class MemorySource : public ByteSource {
public:
    MemorySource(const void* data, size_t size)
        : data_(static_cast<const unsigned char*>(data)), size_(size) {}
    int64_t Size() const override { return int64_t(size_); }
    bool ReadAt(int64_t offset, void* buffer, size_t size) override {
        if (offset < 0 || uint64_t(offset) > size_ || size > size_ - size_t(offset)) return false;
        if (size > 0) std::memcpy(buffer, data_ + offset, size);
        return true;
    }

private:
    const unsigned char* data_;
    size_t size_;
};
