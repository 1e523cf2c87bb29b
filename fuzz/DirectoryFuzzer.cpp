// libFuzzer target over the directory reader alone, from memory: no files, so it runs at
// hundreds of thousands of inputs a second. Each input is read by ReadDirectory and by a plain
// reference that reads the directory one byte at a time, the slow way the layout describes;
// the two must agree on whether the directory is usable and on every field of it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DirectoryReader.h"
#include "Pod2Format.h"

namespace {

struct Reference {
    bool usable = false;
    bool wrongTag = false;
    std::string format, volumeName;
    int32_t count = 0;
    std::vector<int32_t> sizes, offsets;
    std::vector<std::string> names;
};

int32_t Int32At(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                   uint32_t(p[3]) << 24);
}

// The reader's rules, written out without any of its shortcuts: a usable directory has the
// tag, the whole header, a count that is not negative and that the file can hold (a record and
// at least a zero byte for every entry), every record, and every name up to its zero byte.
Reference ReadByteByByte(const uint8_t* data, size_t size) {
    Reference r;
    if (size < 4) return r;
    r.format.assign(reinterpret_cast<const char*>(data), 4);
    if (r.format != "POD2") {
        r.wrongTag = true;
        return r;
    }
    if (size < 96) return r;
    r.volumeName.assign(reinterpret_cast<const char*>(data + 8), 80);
    r.count = Int32At(data + 88);
    if (r.count < 0 || 96 + 21 * int64_t(r.count) > int64_t(size)) return r;
    size_t at = 100;
    for (int32_t i = 0; i < r.count; ++i, at += 20) {
        r.sizes.push_back(Int32At(data + at));
        r.offsets.push_back(Int32At(data + at + 4));
    }
    at = 96 + 20 * size_t(r.count);
    for (int32_t i = 0; i < r.count; ++i) {
        std::string name;
        for (;;) {
            if (at >= size) return r;
            const char c = char(data[at++]);
            if (c == '\0') break;
            if (name.size() < 32) name += c;
        }
        r.names.push_back(name);
    }
    r.usable = true;
    return r;
}

[[noreturn]] void Disagree(const char* what) {
    std::fprintf(stderr, "the reader and the byte-by-byte reference disagree: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemorySource source(data, size);
    const DirectoryRead read = ReadDirectory(source);
    const Reference ref = ReadByteByByte(data, size);
    const PodDirectory& dir = read.directory;

    if (ref.wrongTag != (read.result == DirectoryResult::WrongTag)) Disagree("wrong tag");
    if (ref.usable != (read.result == DirectoryResult::Loaded)) Disagree("loaded or not");
    if (read.result == DirectoryResult::Damaged && read.fault == DirectoryFault::None)
        Disagree("no fault");
    if (read.result != DirectoryResult::Damaged && read.fault != DirectoryFault::None)
        Disagree("a fault");
    if (dir.format != ref.format) Disagree("tag");
    if (read.result != DirectoryResult::Loaded) {
        if (!dir.sizes.empty() || !dir.offsets.empty() || !dir.names.empty())
            Disagree("tables kept");
        return 0;
    }
    if (dir.volumeName != ref.volumeName || dir.count != ref.count) Disagree("header");
    if (dir.sizes != ref.sizes || dir.offsets != ref.offsets) Disagree("records");
    if (dir.names != PackedNames(ref.names)) Disagree("names");
    return 0;
}
