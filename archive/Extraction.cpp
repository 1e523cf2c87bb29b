// Extraction: writing entries of the loaded archive as files under the application folder.
//
// Entry names come from the archive and decide where files go, so every name passes
// IsSafeRelativeName before a folder or a file is made for it. Each file is written whole
// beside its target and moved over it, so a failure never leaves part of a file behind.
#include <algorithm>
#include <unordered_set>

#include "FileSystem.h"
#include "PodArchive.h"
#include "SafeName.h"

namespace {

const size_t kCopyBufferSize = size_t(1) << 20;  // FileData's fixed size while copying

// What one command writes from: the file at PodPath and the folders under the application
// folder, each opened once for the whole command. With `readAhead` (Extract All, whose entries
// mostly lie one after another) FileData holds a whole piece of the archive at a time, and
// every entry that lies inside it is written straight from there: one read serves many small
// entries.
struct Source {
    Source(const std::string& podPath, bool ahead) : readAhead(ahead) {
        if (archive.Open(podPath)) archiveSize = archive.Size();
    }
    files::InputFile archive;
    int64_t archiveSize = -1;
    files::OutputFolders folders;
    bool readAhead;
    int64_t heldFrom = 0;  // FileData holds the archive's bytes heldFrom to heldFrom + held
    size_t held = 0;
};

// Appends `size` bytes of the archive at `offset` (a range inside it) to `out`.
bool CopyRange(Source& in, std::vector<char>& buffer, files::OutputFile& out, int64_t offset,
               int64_t size) {
    if (!in.readAhead || size > int64_t(buffer.size())) {
        in.held = 0;  // the copy may pass through the buffer
        return out.CopyFrom(in.archive, offset, size, buffer);
    }
    if (size == 0) return true;
    if (offset < in.heldFrom || offset + size > in.heldFrom + int64_t(in.held)) {
        in.held = 0;
        const size_t piece = size_t(std::min<int64_t>(int64_t(buffer.size()), in.archiveSize - offset));
        if (!in.archive.ReadAt(offset, buffer.data(), piece)) return false;
        in.heldFrom = offset;
        in.held = piece;
    }
    return out.Write(buffer.data() + (offset - in.heldFrom), size_t(size));
}

// Writes entry `entry` (1 to TotalFiles of a directory that belongs to PodPath) to its output
// path. False when it was not written: an unsafe name, a size or offset that is negative or
// reaches beyond the end of the archive, or a file that cannot be read or written. The file
// that was at the output path then stays as it was.
bool ExtractEntry(PodData& pod, const std::string& appFolder, int32_t entry, Source& in) {
    const size_t k = size_t(entry - 1);
    const std::string& name = pod.FileName[k];
    const int64_t size = pod.FileSize[k];
    const int64_t offset = pod.FileOffset[k];
    if (!IsSafeRelativeName(name) || size < 0 || offset < 0) return false;
    if (!in.archive.IsOpen() || offset + size > in.archiveSize) return false;
    if (pod.FileData.size() != kCopyBufferSize) pod.FileData.assign(kCopyBufferSize, '\0');

    files::OutputFile out;
    if (!out.Create(files::JoinPath(appFolder, name), in.folders)) return false;
    if (!CopyRange(in, pod.FileData, out, offset, size)) return false;  // `out` discards
    return out.Commit();
}

std::string ClosingStatus(int32_t failed, int32_t tried) {
    if (failed == 0) return "Ready";
    return "Ready - " + std::to_string(failed) + " of " + std::to_string(tried) +
           " files could not be extracted.";
}

}  // namespace

void PodArchive::MakeFolders() {
    if (!directoryIsPodPath_) return;
    // Many entries share their folders; each distinct one is made once per call, and a name
    // whose folder was made for an earlier name needs no further look.
    std::unordered_set<std::string> made;
    for (int32_t i = 0; i < pod_.TotalFiles; ++i) {
        const std::string& name = pod_.FileName[size_t(i)];
        const size_t last = name.rfind('\\');
        if (last == std::string::npos || made.count(name.substr(0, last + 1)) != 0) continue;
        if (!IsSafeRelativeName(name)) continue;
        for (size_t j = 0; j < name.size(); ++j) {
            if (name[j] != '\\') continue;
            std::string folder = name.substr(0, j + 1);  // ends with the backslash
            if (made.insert(folder).second) files::CreateFolder(files::JoinPath(appFolder_, folder));
        }
    }
}

void PodArchive::ExtractFile(int32_t entry) {
    MakeFolders();
    ui_.shell.SetBusyPointer(true);
    int32_t failed = 1;
    // After a rejected file the tables describe another archive: nothing of them is written.
    if (directoryIsPodPath_ && entry >= 1 && entry <= pod_.TotalFiles) {
        ui_.shell.SetStatus("Extracting - " + pod_.FileName[size_t(entry - 1)]);
        Source in(pod_.PodPath, false);
        if (ExtractEntry(pod_, appFolder_, entry, in)) failed = 0;
    }
    ui_.shell.SetStatus(ClosingStatus(failed, 1));
    ui_.shell.SetBusyPointer(false);
}

void PodArchive::ExtractAll() {
    MakeFolders();
    ui_.shell.SetBusyPointer(true);
    const int32_t total = directoryIsPodPath_ ? pod_.TotalFiles : 0;
    int32_t failed = 0;
    Source in(total > 0 ? pod_.PodPath : std::string(), true);
    for (int32_t i = 1; i <= total; ++i) {
        ui_.shell.SetStatus("Extracting - " + pod_.FileName[size_t(i - 1)]);
        if (!ExtractEntry(pod_, appFolder_, i, in)) ++failed;
    }
    ui_.shell.SetStatus(ClosingStatus(failed, total));
    ui_.shell.SetBusyPointer(false);
}
