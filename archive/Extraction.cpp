// Extraction: writing entries of the loaded archive as files under the application folder.
//
// Entry names come from the archive and decide where files go, so every name passes
// IsSafeRelativeName before a folder or a file is made for it. Each file is written whole
// beside its target and moved over it, so a failure never leaves part of a file behind.
#include <unordered_set>

#include "FileSystem.h"
#include "PodArchive.h"
#include "SafeName.h"

namespace {

const size_t kCopyBufferSize = size_t(1) << 20;  // FileData's fixed size while copying

// Writes entry `entry` (1 to TotalFiles of a directory that belongs to PodPath) to its output
// path, reading it from `archive`, the file at PodPath opened once for the whole command, and
// writing it into `folders`, held for the whole command too.
// False when it was not written: an unsafe name, a size or offset that is negative or reaches
// beyond the end of the archive, or a file that cannot be read or written. The file that was
// at the output path then stays as it was.
bool ExtractEntry(PodData& pod, const std::string& appFolder, int32_t entry,
                  files::InputFile& archive, int64_t archiveSize, files::OutputFolders& folders) {
    const size_t k = size_t(entry - 1);
    const std::string& name = pod.FileName[k];
    const int64_t size = pod.FileSize[k];
    const int64_t offset = pod.FileOffset[k];
    if (!IsSafeRelativeName(name) || size < 0 || offset < 0) return false;
    if (!archive.IsOpen() || offset + size > archiveSize) return false;
    if (pod.FileData.size() != kCopyBufferSize) pod.FileData.assign(kCopyBufferSize, '\0');

    files::OutputFile out;
    if (!out.Create(files::JoinPath(appFolder, name), folders)) return false;
    if (!out.CopyFrom(archive, offset, size, pod.FileData)) return false;  // `out` discards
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
        files::InputFile archive;
        archive.Open(pod_.PodPath);
        files::OutputFolders folders;
        if (ExtractEntry(pod_, appFolder_, entry, archive, archive.Size(), folders)) failed = 0;
    }
    ui_.shell.SetStatus(ClosingStatus(failed, 1));
    ui_.shell.SetBusyPointer(false);
}

void PodArchive::ExtractAll() {
    MakeFolders();
    ui_.shell.SetBusyPointer(true);
    const int32_t total = directoryIsPodPath_ ? pod_.TotalFiles : 0;
    int32_t failed = 0;
    files::InputFile archive;
    if (total > 0) archive.Open(pod_.PodPath);
    const int64_t archiveSize = archive.Size();
    files::OutputFolders folders;
    for (int32_t i = 1; i <= total; ++i) {
        ui_.shell.SetStatus("Extracting - " + pod_.FileName[size_t(i - 1)]);
        if (!ExtractEntry(pod_, appFolder_, i, archive, archiveSize, folders)) ++failed;
    }
    ui_.shell.SetStatus(ClosingStatus(failed, total));
    ui_.shell.SetBusyPointer(false);
}
