/*
 * Lays out a whole archive in one string and gives the positions of its fields, so that a test can
 * patch them afterwards. BuildPod uses the same position functions as its callers, which keeps the
 * two in step. Entries are numbered from 1 here, while the recipe's vector counts from 0.
 */
#include "tests/support/PodWriter.h"

#include <algorithm>

#include "archive/Pod2Format.h"

namespace {

int64_t NamesSize(const PodRecipe& recipe) {
    int64_t n = 0;
    for (const PodEntry& e : recipe.entries) n += int64_t(e.name.size()) + 1;
    return n;
}

}  // namespace

int64_t CountPos() { return pod2::kCountOffset; }
int64_t RecordPos(int entry) { return pod2::kRecordsOffset + pod2::kRecordSize * (entry - 1); }
int64_t SizeFieldPos(int entry) { return RecordPos(entry) + pod2::kRecordSizeField; }
int64_t OffsetFieldPos(int entry) { return RecordPos(entry) + pod2::kRecordOffsetField; }

// Overwrites four bytes in place; the string never grows, so all four must already exist.
void PatchInt32(std::string& bytes, int64_t pos, int32_t value) {
    pod2::WriteInt32(reinterpret_cast<unsigned char*>(&bytes[size_t(pos)]), value);
}

// With data of 5 and 7 bytes, entry 1 starts right after the names, entry 2 5 bytes later, and
// entry 3, one past the last, gives the archive's end.
int64_t DataOffset(const PodRecipe& recipe, int entry) {
    int64_t at = pod2::NameTableOffset(int64_t(recipe.entries.size())) + NamesSize(recipe);
    for (int i = 1; i < entry; ++i) at += int64_t(recipe.entries[size_t(i - 1)].data.size());
    return at;
}

std::string BuildPod(const PodRecipe& recipe) {
    const int32_t count = int32_t(recipe.entries.size());
    std::string out(size_t(pod2::NameTableOffset(count)), '\0');
    // As many characters are replaced as are put in, so a short or empty tag or volume leaves
    // zeros behind it and no later field moves.
    out.replace(0, std::min<size_t>(4, recipe.tag.size()), recipe.tag, 0, 4);
    out.replace(size_t(pod2::kVolumeOffset), std::min<size_t>(80, recipe.volume.size()),
                recipe.volume, 0, 80);
    PatchInt32(out, 4, 0x12345678);  // fields the reader skips hold noise
    PatchInt32(out, CountPos(), count);
    PatchInt32(out, 92, -1);

    int64_t at = DataOffset(recipe, 1);
    for (int i = 1; i <= count; ++i) {
        const PodEntry& e = recipe.entries[size_t(i - 1)];
        PatchInt32(out, RecordPos(i), int32_t(0x7F000000 - i));
        PatchInt32(out, SizeFieldPos(i), int32_t(e.data.size()));
        PatchInt32(out, OffsetFieldPos(i), int32_t(at));
        PatchInt32(out, RecordPos(i) + 12, i * 7);
        PatchInt32(out, RecordPos(i) + 16, -i);
        at += int64_t(e.data.size());
    }
    for (const PodEntry& e : recipe.entries) {
        out += e.name;
        out += '\0';
    }
    for (const PodEntry& e : recipe.entries) out += e.data;
    return out;
}

// An empty recipe gives the header alone. Growing the file then adds `count` records and one byte
// a name, its closing zero.
bool SaveZerosPod(const std::string& path, int32_t count) {
    std::string header = BuildPod(PodRecipe{});
    PatchInt32(header, CountPos(), count);
    return SaveFile(path, header) && ResizeFile(path, pod2::NameTableOffset(count) + count);
}
