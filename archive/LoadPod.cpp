// Loading a POD2 archive's directory into PodData and the entry lists.
#include <algorithm>
#include <cstdint>
#include <new>

#include "FileSystem.h"
#include "Pod2Format.h"
#include "PodArchive.h"

namespace {

const char kOpenErrorText[] = "An Unknown Error Occured While Opening: ";
const size_t kNameChunk = 1 << 20;  // the name table is read in pieces of this size

// The directory as read from a file, before any of it is shown.
struct Directory {
    std::vector<int32_t> sizes;
    std::vector<int32_t> offsets;
    std::vector<std::string> names;
};

bool ReadEntries(files::InputFile& file, int32_t count, int maxRows, Directory& dir) {
    const int64_t fileSize = file.Size();
    if (count > maxRows) return false;  // more rows than the entry lists can hold
    // A count the file cannot hold is refused before anything is sized from it.
    if (!pod2::CountFits(count, fileSize)) return false;
    // On 32-bit Windows the record table of a huge file may not even be addressable.
    if (uint64_t(count) * pod2::kRecordSize > uint64_t(SIZE_MAX / 2)) return false;

    std::vector<unsigned char> buffer(size_t(pod2::kRecordSize) * size_t(count));
    if (count > 0 && !file.ReadAt(pod2::kRecordsOffset, buffer.data(), buffer.size())) return false;
    pod2::ParseRecords(buffer.data(), count, dir.sizes, dir.offsets);

    dir.names.reserve(size_t(count));
    pod2::NameSplitter splitter(count, dir.names);
    int64_t at = pod2::NameTableOffset(count);
    buffer.resize(size_t(std::min<int64_t>(int64_t(kNameChunk), fileSize - at)));
    while (!splitter.Done()) {
        size_t want = size_t(std::min<int64_t>(int64_t(buffer.size()), fileSize - at));
        if (want == 0 || !file.ReadAt(at, buffer.data(), want)) return false;
        splitter.Feed(buffer.data(), want);
        at += int64_t(want);
    }
    return true;
}

}  // namespace

PodArchive::PodArchive(std::string appFolder, MainControls& controls)
    : appFolder_(std::move(appFolder)), ui_(controls) {}

void PodArchive::LoadPod(const std::string& name) {
    ui_.shell.SetBusyPointer(true);
    ui_.shell.SetStatus("Loading - " + name);
    pod_.PodPath = files::JoinPath(appFolder_, name);
    directoryIsPodPath_ = false;

    ui_.cmdExtractSel.SetEnabled(false);
    ui_.cmdExtractAll.SetEnabled(true);
    ui_.cmdFind.SetEnabled(true);
    ui_.txtFind.SetEnabled(true);
    ui_.cmdMakeResFile.SetEnabled(true);
    ui_.txtResFile.SetEnabled(true);

    ui_.lstName.Clear();
    ui_.lstSize.Clear();
    ui_.lstOffset.Clear();
    ui_.txtResFile.SetText(name.substr(0, name.size() >= 3 ? name.size() - 3 : 0) + "lst");

    if (ReadDirectory()) {
        if (pod_.PodFormat != pod2::kTag) {
            ui_.shell.SetBusyPointer(false);
            ui_.shell.SetStatus("Invalid POD file! Not POD2 Format.");
            return;
        }
        ui_.shell.SetStatus("Ready");
        ui_.shell.SetBusyPointer(false);
        return;
    }

    // Unreadable or damaged: show nothing of it but its tag, and leave an empty directory
    // that belongs to PodPath, so no command can mix this file with an earlier directory.
    ClearDirectory();
    directoryIsPodPath_ = true;
    ui_.lblFormat.SetCaption("Format: " + pod2::UpToZero(pod_.PodFormat));
    ui_.lblVolumeName.SetCaption("Volume Name: ");
    ui_.lblTotalFile.SetCaption("Total Files: 0");
    ui_.shell.SetStatus("Ready");
    ui_.shell.SetBusyPointer(false);
    ui_.shell.ShowErrorBox(kOpenErrorText + pod_.PodPath, "Error");
}

// Reads the archive at PodPath into PodData and the controls. Returns false when the file
// cannot be opened or is damaged; a wrong tag is no damage (the caller checks PodFormat).
bool PodArchive::ReadDirectory() {
    files::InputFile file;
    pod_.PodFormat.clear();
    if (!file.Open(pod_.PodPath)) return false;

    unsigned char header[pod2::kRecordsOffset];
    const int64_t fileSize = file.Size();
    const size_t headerSize = size_t(std::min<int64_t>(fileSize, sizeof header));
    if (headerSize < pod2::kTagSize || !file.ReadAt(0, header, headerSize)) return false;

    pod_.PodFormat.assign(reinterpret_cast<const char*>(header), pod2::kTagSize);
    ui_.lblFormat.SetCaption("Format: " + pod2::UpToZero(pod_.PodFormat));
    if (pod_.PodFormat != pod2::kTag) return true;
    if (headerSize < sizeof header) return false;

    pod_.VolumeName.assign(reinterpret_cast<const char*>(header + pod2::kVolumeOffset),
                           pod2::kVolumeSize);
    ui_.lblVolumeName.SetCaption("Volume Name: " + pod2::UpToZero(pod_.VolumeName));
    const int32_t count = pod2::ReadInt32(header + pod2::kCountOffset);
    ui_.lblTotalFile.SetCaption("Total Files: " + std::to_string(count));

    Directory dir;
    try {
        const int maxRows = std::min({ui_.lstName.MaxRows(), ui_.lstSize.MaxRows(), ui_.lstOffset.MaxRows()});
        if (!ReadEntries(file, count, maxRows, dir)) return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    file.Close();

    pod_.TotalFiles = count;
    pod_.FileSize = std::move(dir.sizes);
    pod_.FileOffset = std::move(dir.offsets);
    pod_.FileName = std::move(dir.names);
    directoryIsPodPath_ = true;

    ui_.lstSize.BeginFill(count);
    ui_.lstOffset.BeginFill(count);
    for (int32_t i = 0; i < count; ++i) {
        ui_.lstSize.AddItem(std::to_string(pod_.FileSize[size_t(i)]));
        ui_.lstOffset.AddItem(std::to_string(pod_.FileOffset[size_t(i)]));
    }
    ui_.lstSize.EndFill();
    ui_.lstOffset.EndFill();
    ui_.lstName.BeginFill(count);
    for (const std::string& n : pod_.FileName) ui_.lstName.AddItem(n);
    ui_.lstName.EndFill();
    return true;
}

void PodArchive::ClearDirectory() {
    pod_.VolumeName.clear();
    pod_.TotalFiles = 0;
    pod_.FileSize.clear();
    pod_.FileOffset.clear();
    pod_.FileName.clear();
}
