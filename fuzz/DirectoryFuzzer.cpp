// libFuzzer target over the directory reader alone, from memory: no files, so it runs at
// hundreds of thousands of inputs a second. Each input is read by ReadDirectory and by a plain
// reference that reads the directory one byte at a time, the slow way the layout describes;
// the two must agree on whether the directory is usable and on every field of it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive/DirectoryReader.h"
#include "tests/support/ReferenceReader.h"

namespace {

[[noreturn]] void Disagree(const char* what) {
    std::fprintf(stderr, "the reader and the byte-by-byte reference disagree: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemorySource source(data, size);
    const DirectoryRead read = ReadDirectory(source);
    const ReferenceDirectory ref = ReadByteByByte(data, size);
    const PodDirectory& dir = read.directory;

    if (ref.wrongTag != (read.result == DirectoryResult::WrongTag)) Disagree("wrong tag");
    if (ref.usable != (read.result == DirectoryResult::Loaded)) Disagree("loaded or not");
    if (read.result == DirectoryResult::Damaged && read.fault == DirectoryFault::None)
        Disagree("no fault");
    if (read.result != DirectoryResult::Damaged && read.fault != DirectoryFault::None)
        Disagree("a fault");
    if (dir.PodFormat != ref.PodFormat) Disagree("tag");
    if (read.result != DirectoryResult::Loaded) {
        if (!dir.FileSize.empty() || !dir.FileOffset.empty() || !dir.FileName.empty())
            Disagree("tables kept");
        return 0;
    }
    if (dir.VolumeName != ref.VolumeName || dir.TotalFiles != ref.TotalFiles) Disagree("header");
    if (dir.FileSize != ref.FileSize || dir.FileOffset != ref.FileOffset) Disagree("records");
    if (dir.FileName != PackedNames(ref.FileName)) Disagree("names");
    return 0;
}
