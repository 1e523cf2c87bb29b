#include "DirectoryReader.h"

#include <algorithm>
#include <new>

#include "Pod2Format.h"

namespace {

const size_t kNameChunk = 1 << 20;  // the name table is read in pieces of this size

DirectoryFault ReadEntries(ByteSource& source, int64_t fileSize, PodDirectory& dir) {
    const int32_t count = dir.count;
    // On 32-bit Windows the record table of a huge file may not even be addressable.
    if (uint64_t(count) * pod2::kRecordSize > uint64_t(SIZE_MAX / 2))
        return DirectoryFault::CountTooLarge;

    std::vector<unsigned char> buffer(size_t(pod2::kRecordSize) * size_t(count));
    if (count > 0 && !source.ReadAt(pod2::kRecordsOffset, buffer.data(), buffer.size()))
        return DirectoryFault::RecordsCut;
    pod2::ParseRecords(buffer.data(), count, dir.sizes, dir.offsets);

    dir.names.reserve(size_t(count));
    pod2::NameSplitter splitter(count, dir.names);
    int64_t at = pod2::NameTableOffset(count);
    buffer.resize(size_t(std::min<int64_t>(int64_t(kNameChunk), fileSize - at)));
    while (!splitter.Done()) {
        size_t want = size_t(std::min<int64_t>(int64_t(buffer.size()), fileSize - at));
        if (want == 0 || !source.ReadAt(at, buffer.data(), want)) return DirectoryFault::NamesCut;
        splitter.Feed(buffer.data(), want);
        at += int64_t(want);
    }
    return DirectoryFault::None;
}

DirectoryFault ReadInto(ByteSource& source, int32_t maxEntries, DirectoryRead& read) {
    PodDirectory& dir = read.directory;
    unsigned char header[pod2::kRecordsOffset];
    const int64_t fileSize = source.Size();
    const size_t headerSize =
        size_t(std::max<int64_t>(0, std::min<int64_t>(fileSize, sizeof header)));
    if (headerSize < pod2::kTagSize || !source.ReadAt(0, header, headerSize))
        return DirectoryFault::NoTag;

    dir.format.assign(reinterpret_cast<const char*>(header), pod2::kTagSize);
    if (dir.format != pod2::kTag) {
        read.result = DirectoryResult::WrongTag;
        return DirectoryFault::None;
    }
    if (headerSize < sizeof header) return DirectoryFault::HeaderCut;

    dir.volumeName.assign(reinterpret_cast<const char*>(header + pod2::kVolumeOffset),
                          pod2::kVolumeSize);
    dir.count = pod2::ReadInt32(header + pod2::kCountOffset);
    // A count the file cannot hold is refused before anything is sized from it.
    if (dir.count < 0) return DirectoryFault::NegativeCount;
    if (!pod2::CountFits(dir.count, fileSize)) return DirectoryFault::CountTooLarge;
    if (dir.count > maxEntries) return DirectoryFault::TooManyEntries;
    try {
        if (DirectoryFault fault = ReadEntries(source, fileSize, dir);
            fault != DirectoryFault::None)
            return fault;
    } catch (const std::bad_alloc&) {
        return DirectoryFault::OutOfMemory;
    }
    read.result = DirectoryResult::Loaded;
    return DirectoryFault::None;
}

}  // namespace

DirectoryRead ReadDirectory(ByteSource& source, int32_t maxEntries) {
    DirectoryRead read;
    read.fault = ReadInto(source, maxEntries, read);
    if (read.fault != DirectoryFault::None) {
        // Nothing of a damaged directory is kept but what shows what the file is.
        PodDirectory& dir = read.directory;
        read.result = DirectoryResult::Damaged;
        dir.sizes = {};
        dir.offsets = {};
        dir.names = {};
    }
    return read;
}

DirectoryRead ReadDirectory(const std::string& path, int32_t maxEntries) {
    files::InputFile file;
    if (!file.Open(path)) {
        DirectoryRead read;
        read.fault = DirectoryFault::CannotOpen;
        return read;
    }
    const files::FileStamp stamp = file.Stamp();  // as it was before the first byte was read
    DirectoryRead read = ReadDirectory(file, maxEntries);
    read.stamp = stamp;
    return read;
}

const char* DescribeFault(DirectoryFault fault) {
    switch (fault) {
    case DirectoryFault::None: return "no fault";
    case DirectoryFault::CannotOpen: return "cannot be opened as a file";
    case DirectoryFault::NoTag: return "is shorter than a format tag";
    case DirectoryFault::HeaderCut: return "ends inside its header";
    case DirectoryFault::NegativeCount: return "has a negative entry count";
    case DirectoryFault::CountTooLarge: return "has more entries than it can hold";
    case DirectoryFault::TooManyEntries: return "has more entries than can be shown";
    case DirectoryFault::RecordsCut: return "ends inside its entry records";
    case DirectoryFault::NamesCut: return "ends inside its name table";
    case DirectoryFault::OutOfMemory: return "is too large to read into memory";
    }
    return "is damaged";
}
