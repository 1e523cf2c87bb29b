#include "archive/DirectoryReader.h"

#include <algorithm>
#include <memory>
#include <new>

#include "archive/Pod2Format.h"

namespace {

// The tables are read in pieces of this size: a directory of any size costs only its tables
// and one piece on the way, and the caller is asked whether to stop after each piece.
const size_t kPiece = size_t(1) << 20;

// Fills the tables of `dir`; sets `stopped` when the caller stopped the read.
DirectoryFault ReadEntries(ByteSource& source, int64_t fileSize, const ReadHooks& hooks,
                           PodDirectory& dir, bool& stopped) {
    // The names take at most 32 bytes each, and no more than the bytes that follow the
    // records, less the zero that ends each name.
    const int64_t namesAt = pod2::NameTableOffset(dir.TotalFiles);
    const int64_t nameBytes = std::min<int64_t>(int64_t(pod2::kMaxNameLength) * dir.TotalFiles,
                                                fileSize - namesAt - dir.TotalFiles);
    // On 32-bit Windows the tables of a huge file may not even be addressable.
    // Each entry takes its name, a size, an offset and where its name ends.
    if (uint64_t(nameBytes) + uint64_t(dir.TotalFiles) * 3 * sizeof(int32_t) >
        uint64_t(SIZE_MAX / 2))
        return DirectoryFault::OutOfMemory;

    const size_t count = size_t(dir.TotalFiles);
    auto stop = [&] { return stopped = hooks.stop && hooks.stop(); };
    // A piece no larger than what there is to read, and not cleared first: small archives are
    // read as fast as large ones per byte.
    const size_t pieceSize = size_t(std::min<int64_t>(
        int64_t(kPiece), std::max(pod2::kRecordSize * dir.TotalFiles, fileSize - namesAt)));
    std::unique_ptr<unsigned char[]> piece(new unsigned char[pieceSize]);
    const size_t recordsPerPiece = pieceSize / size_t(pod2::kRecordSize);

    dir.FileSize.resize(count);
    dir.FileOffset.resize(count);
    for (size_t first = 0; first < count; first += recordsPerPiece) {
        const size_t records = std::min(recordsPerPiece, count - first);
        const int64_t at = pod2::kRecordsOffset + pod2::kRecordSize * int64_t(first);
        if (!source.ReadAt(at, piece.get(), records * size_t(pod2::kRecordSize)))
            return DirectoryFault::RecordsCut;
        pod2::ParseRecords(piece.get(), records, dir.FileSize.data() + first,
                           dir.FileOffset.data() + first);
        if (stop()) return DirectoryFault::None;
    }

    // Room for the most the names can take, reserved at once, is never moved while they come
    // in, and what no name reaches is never touched (and given back at the end).
    dir.FileName.Reserve(count, size_t(nameBytes));
    pod2::NameSplitter splitter(dir.TotalFiles, dir.FileName);
    for (int64_t next = namesAt; !splitter.Done();) {
        const size_t want = size_t(std::min<int64_t>(int64_t(pieceSize), fileSize - next));
        if (want == 0 || !source.ReadAt(next, piece.get(), want)) return DirectoryFault::NamesCut;
        splitter.Feed(piece.get(), want);
        next += int64_t(want);
        if (!splitter.Done() && stop()) return DirectoryFault::None;
    }
    dir.FileName.ShrinkToFit();
    return DirectoryFault::None;
}

DirectoryFault ReadInto(ByteSource& source, const ReadHooks& hooks, DirectoryRead& read,
                        bool tables) {
    PodDirectory& dir = read.directory;
    unsigned char header[pod2::kRecordsOffset];
    const int64_t fileSize = source.Size();
    const size_t headerSize =
        size_t(std::max<int64_t>(0, std::min<int64_t>(fileSize, sizeof header)));
    if (headerSize < pod2::kTagSize || !source.ReadAt(0, header, headerSize))
        return DirectoryFault::NoTag;

    dir.PodFormat.assign(reinterpret_cast<const char*>(header), pod2::kTagSize);
    if (dir.PodFormat != pod2::kTag) {
        read.result = DirectoryResult::WrongTag;
        return DirectoryFault::None;
    }
    if (headerSize < sizeof header) return DirectoryFault::HeaderCut;

    dir.VolumeName.assign(reinterpret_cast<const char*>(header + pod2::kVolumeOffset),
                          pod2::kVolumeSize);
    dir.TotalFiles = pod2::ReadInt32(header + pod2::kCountOffset);
    // A count the file cannot hold is refused before anything is sized from it.
    if (dir.TotalFiles < 0) return DirectoryFault::NegativeCount;
    if (!pod2::CountFits(dir.TotalFiles, fileSize)) return DirectoryFault::CountTooLarge;
    if (hooks.maxEntries && dir.TotalFiles > hooks.maxEntries())
        return DirectoryFault::TooManyEntries;
    if (!tables) {
        read.result = DirectoryResult::Loaded;
        return DirectoryFault::None;
    }
    bool stopped = false;
    try {
        if (DirectoryFault fault = ReadEntries(source, fileSize, hooks, dir, stopped);
            fault != DirectoryFault::None)
            return fault;
    } catch (const std::bad_alloc&) {
        return DirectoryFault::OutOfMemory;
    }
    read.result = stopped ? DirectoryResult::Stopped : DirectoryResult::Loaded;
    return DirectoryFault::None;
}

}  // namespace

DirectoryRead ReadDirectory(ByteSource& source, const ReadHooks& hooks) {
    DirectoryRead read;
    read.fault = ReadInto(source, hooks, read, true);
    if (read.fault != DirectoryFault::None) read.result = DirectoryResult::Damaged;
    if (read.result == DirectoryResult::Damaged || read.result == DirectoryResult::Stopped) {
        // Nothing of such a directory is kept but what shows what the file is.
        PodDirectory& dir = read.directory;
        dir.FileSize = {};
        dir.FileOffset = {};
        dir.FileName.Clear();
    }
    return read;
}

DirectoryRead ReadDirectoryHeader(ByteSource& source) {
    DirectoryRead read;
    read.fault = ReadInto(source, {}, read, false);
    if (read.fault != DirectoryFault::None) read.result = DirectoryResult::Damaged;
    return read;
}

DirectoryRead ReadDirectory(const std::string& path, const ReadHooks& hooks) {
    files::InputFile file;
    if (!file.Open(path)) {
        DirectoryRead read;
        read.fault = DirectoryFault::CannotOpen;
        return read;
    }
    const files::FileStamp stamp = file.Stamp();  // as it was before the first byte was read
    DirectoryRead read = ReadDirectory(file, hooks);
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
