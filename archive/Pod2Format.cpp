#include "archive/Pod2Format.h"

#include <algorithm>
#include <cstring>

namespace pod2 {

int32_t ReadInt32(const unsigned char* p) {
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return int32_t(v);
}

void WriteInt32(unsigned char* p, int32_t value) {
    uint32_t v = uint32_t(value);
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

bool CountFits(int64_t count, int64_t fileSize) {
    // Each entry needs 20 + 1 bytes after the 96 before the records, so two entries need 138.
    return count >= 0 && NameTableOffset(count) + count <= fileSize;
}

void ParseRecords(const unsigned char* records, size_t count, int32_t* sizes, int32_t* offsets) {
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* r = records + i * size_t(kRecordSize);
        sizes[i] = ReadInt32(r + kRecordSizeField);
        offsets[i] = ReadInt32(r + kRecordOffsetField);
    }
}

NameSplitter::NameSplitter(int32_t count, PackedNames& names)
    : remaining_(count > 0 ? count : 0), names_(names) {}

bool NameSplitter::Feed(const unsigned char* data, size_t size) {
    size_t pos = 0;
    while (remaining_ > 0 && pos < size) {
        const void* zero = std::memchr(data + pos, 0, size - pos);
        size_t end = zero ? size_t(static_cast<const unsigned char*>(zero) - data) : size;
        // PendingSize counts bytes kept by earlier calls: a 40-byte name fed as 30 and 10 keeps
        // 30, then 2.
        size_t room = kMaxNameLength - names_.PendingSize();
        names_.Append(reinterpret_cast<const char*>(data + pos), std::min(room, end - pos));
        if (!zero) break;
        names_.EndName();
        --remaining_;
        pos = end + 1;
    }
    return Done();
}

std::string UpToZero(const std::string& field) { return field.substr(0, field.find('\0')); }

}  // namespace pod2
