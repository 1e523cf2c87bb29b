// The directory reader's rules written out the slow way, one byte at a time, without any of its
// shortcuts: what the reader must agree with, in the tests and the fuzzer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ReferenceDirectory {
    bool usable = false;
    bool wrongTag = false;
    // As PodDirectory names them.
    std::string PodFormat, VolumeName;
    int32_t TotalFiles = 0;
    std::vector<int32_t> FileSize, FileOffset;
    std::vector<std::string> FileName;
};

// A usable directory has the tag, the whole header, a count that is not negative and that the
// file can hold (a record and at least a zero byte for every entry), every record, and every
// name up to its zero byte, cut to 32 bytes.
inline ReferenceDirectory ReadByteByByte(const uint8_t* data, size_t size) {
    auto int32At = [data](size_t at) {
        return int32_t(uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 |
                       uint32_t(data[at + 2]) << 16 | uint32_t(data[at + 3]) << 24);
    };
    ReferenceDirectory r;
    if (size < 4) return r;
    r.PodFormat.assign(reinterpret_cast<const char*>(data), 4);
    if (r.PodFormat != "POD2") {
        r.wrongTag = true;
        return r;
    }
    if (size < 96) return r;
    r.VolumeName.assign(reinterpret_cast<const char*>(data + 8), 80);
    r.TotalFiles = int32At(88);
    if (r.TotalFiles < 0 || 96 + 21 * int64_t(r.TotalFiles) > int64_t(size)) return r;
    size_t at = 100;
    for (int32_t i = 0; i < r.TotalFiles; ++i, at += 20) {
        r.FileSize.push_back(int32At(at));
        r.FileOffset.push_back(int32At(at + 4));
    }
    at = 96 + 20 * size_t(r.TotalFiles);
    for (int32_t i = 0; i < r.TotalFiles; ++i) {
        std::string name;
        for (;;) {
            if (at >= size) return r;
            const char c = char(data[at++]);
            if (c == '\0') break;
            if (name.size() < 32) name += c;
        }
        r.FileName.push_back(name);
    }
    r.usable = true;
    return r;
}
