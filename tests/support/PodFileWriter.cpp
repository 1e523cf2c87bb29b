/*
 * Writes an archive in one pass without holding its data in memory. Header, records and name table
 * are built as one string; each entry's bytes then come from the caller's callback through one
 * reused buffer. The offsets are worked out before the file is opened, so an archive too large for
 * them leaves the path untouched.
 */
#include "tests/support/PodFileWriter.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "archive/Pod2Format.h"

namespace {

const size_t kPiece = size_t(1) << 20;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

bool WritePodFile(const std::string& path, const std::vector<PodFileEntry>& entries,
                  const PodFileFill& fill, const std::string& volume) {
    const int64_t count = int64_t(entries.size());
    std::string head(size_t(pod2::NameTableOffset(count)), '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(&head[0]);
    head.replace(0, 4, pod2::kTag);
    head.replace(size_t(pod2::kVolumeOffset), std::min<size_t>(80, volume.size()), volume, 0, 80);
    pod2::WriteInt32(bytes + pod2::kCountOffset, int32_t(count));

    // Each name takes its length plus a zero byte, so "A" and "BC" take 2 + 3 = 5 bytes between
    // the records and the first entry's data.
    int64_t names = 0;
    for (const PodFileEntry& e : entries) names += int64_t(e.name.size()) + 1;
    int64_t at = pod2::NameTableOffset(count) + names;
    for (int64_t i = 0; i < count; ++i) {
        unsigned char* record = bytes + pod2::kRecordsOffset + pod2::kRecordSize * i;
        pod2::WriteInt32(record + pod2::kRecordSizeField, int32_t(entries[size_t(i)].size));
        pod2::WriteInt32(record + pod2::kRecordOffsetField, int32_t(at));
        at += entries[size_t(i)].size;
    }
    if (at > INT32_MAX) return false;  // offsets are 32-bit
    for (const PodFileEntry& e : entries) {
        head += e.name;
        head += '\0';
    }

    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "wb"));
    if (!f || std::fwrite(head.data(), 1, head.size(), f.get()) != head.size()) return false;
    std::vector<char> piece(kPiece);
    for (size_t i = 0; i < entries.size(); ++i) {
        // An entry of 2.5 MiB is filled in pieces of 1, 1 and 0.5 MiB; an empty entry never calls
        // `fill`.
        for (int64_t done = 0; done < entries[i].size;) {
            size_t n = size_t(std::min<int64_t>(int64_t(kPiece), entries[i].size - done));
            fill(i, done, piece.data(), n);
            if (std::fwrite(piece.data(), 1, n, f.get()) != n) return false;
            done += int64_t(n);
        }
    }
    // Closed by hand because buffered bytes may fail to reach the disk only now, and the deleter
    // would drop that result.
    return std::fclose(f.release()) == 0;
}
