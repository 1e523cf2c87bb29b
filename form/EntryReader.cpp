/*
 * Copies an entry's range and the archive's stamp out of the directory, then reads the entry's
 * bytes through a file opened afresh for each non-empty read. The constructor settles how many
 * bytes can be read, and ReadAt keeps within that count. Both go through OpenChecked, which
 * records a failure in the state they share.
 */
#include "form/EntryReader.h"

#include <algorithm>

#include "form/PodArchive.h"

std::string AccessNotice(EntryAccess access, int64_t readable, int64_t entrySize) {
    switch (access) {
    case EntryAccess::Whole: return std::string();
    case EntryAccess::Cut:
        return "The entry is cut: the archive ends after " + std::to_string(readable) +
               (readable == 1 ? " byte" : " bytes") + " of its " + std::to_string(entrySize) + ".";
    case EntryAccess::BadRange:
        return "The entry's size or offset is negative: there is nothing to show.";
    case EntryAccess::ArchiveChanged:
        return "The archive changed since it was loaded. Load it again first.";
    case EntryAccess::ArchiveUnreadable: return "The archive cannot be opened.";
    }
    return std::string();
}

std::optional<EntryPlace> PlaceOfEntry(const PodArchive& archive, int32_t entry) {
    const PodData& pod = archive.Data();
    if (!archive.PodPathStamp() || entry < 1 || entry > pod.TotalFiles) return std::nullopt;
    const size_t index = size_t(entry - 1);
    EntryPlace place;
    place.archivePath = pod.PodPath;
    place.archiveStamp = *archive.PodPathStamp();
    place.offset = pod.FileOffset[index];
    place.size = pod.FileSize[index];
    place.entry = entry;
    place.name = pod.FileName[index];
    return place;
}

EntryReader::EntryReader(EntryPlace place) : place_(std::move(place)) {
    files::InputFile file;
    if (!OpenChecked(file)) return;
    if (place_.size < 0 || place_.offset < 0) {
        access_ = EntryAccess::BadRange;
        return;
    }
    // Extraction refuses such an entry; shown, it is what lies between its offset and the end.
    const int64_t archiveSize = file.Size();
    // With 1000 bytes in the archive, offset 900 and size 300 give 100 readable bytes, so Cut;
    // offset 1200 gives -200, raised to 0. The check above keeps clamp's upper bound from being
    // negative.
    readable_ = std::clamp<int64_t>(archiveSize - place_.offset, 0, place_.size);
    access_ = readable_ < place_.size ? EntryAccess::Cut : EntryAccess::Whole;
}

bool EntryReader::OpenChecked(files::InputFile& file) {
    if (!file.Open(place_.archivePath)) {
        access_ = EntryAccess::ArchiveUnreadable;
    } else if (file.Stamp() != place_.archiveStamp) {
        access_ = EntryAccess::ArchiveChanged;
    } else {
        return true;
    }
    // With nothing readable, later non-empty reads fail at ReadAt's range check without opening
    // the archive again.
    readable_ = 0;
    return false;
}

bool EntryReader::ReadAt(int64_t offset, void* buffer, size_t size) {
    // Subtracting from readable_ avoids the overflow that offset + size could cause.
    if (offset < 0 || offset > readable_ || int64_t(size) > readable_ - offset) return false;
    if (size == 0) return true;
    files::InputFile file;
    return OpenChecked(file) && file.ReadAt(place_.offset + offset, buffer, size);
}
