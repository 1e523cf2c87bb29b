// Loading a POD2 archive's directory into PodData and the entry lists.
#include <algorithm>
#include <chrono>
#include <new>

#include "archive/DirectoryReader.h"
#include "archive/Pod2Format.h"
#include "form/PodArchive.h"

namespace {

const char kOpenErrorText[] = "An Unknown Error Occured While Opening: ";

}  // namespace

void PodArchive::LoadPod(const std::string& name) {
    ui_.shell.SetBusyPointer(true);
    ui_.shell.SetStatus("Loading - " + name);
    pod_.PodPath = files::JoinPath(appFolder_, name);
    podPathStamp_.reset();

    ui_.cmdExtractSel.SetEnabled(false);
    EnableDirectoryCommands(true);

    // The lists give up the rows they read from the directory before it changes.
    ui_.lstName.Clear();
    ui_.lstSize.Clear();
    ui_.lstOffset.Clear();
    ui_.txtResFile.SetText(name.substr(0, name.size() >= 3 ? name.size() - 3 : 0) + "lst");

    try {
        ReadIntoDirectory();
    } catch (const std::bad_alloc&) {
        // Memory ran out past the reader: what was read goes, as for a damaged archive.
        podPathStamp_.reset();
        ui_.lstName.Clear();
        ui_.lstSize.Clear();
        ui_.lstOffset.Clear();
        ShowDamaged();
    }
}

void PodArchive::ReadIntoDirectory() {
    using Clock = std::chrono::steady_clock;
    bool asked = false;
    Clock::time_point lastAsked;
    ReadHooks hooks;
    // Asked once the file is known to be a POD2 archive: the earlier directory goes before
    // the new one is sized, so the two never need room at once.
    hooks.maxEntries = [this] {
        ClearDirectory();
        return std::min({ui_.lstName.MaxRows(), ui_.lstSize.MaxRows(), ui_.lstOffset.MaxRows()});
    };
    hooks.stop = [this, &asked, &lastAsked] {
        const Clock::time_point now = Clock::now();
        if (asked && now - lastAsked < WindowShell::kReplyInterval) return false;
        asked = true;
        lastAsked = now;
        return ui_.shell.StopRequested();
    };
    DirectoryRead read = ReadDirectory(pod_.PodPath, hooks);
    pod_.PodFormat = read.directory.PodFormat;
    ui_.lblFormat.SetCaption("Format: " + pod2::UpToZero(pod_.PodFormat));

    switch (read.result) {
    case DirectoryResult::WrongTag:
        ui_.shell.SetBusyPointer(false);
        ui_.shell.SetStatus("Invalid POD file! Not POD2 Format.");
        return;

    case DirectoryResult::Loaded:
        // The directory read replaces PodData's whole directory; PodPath is set already.
        static_cast<PodDirectory&>(pod_) = std::move(read.directory);
        folders_.reset();
        podPathStamp_ = read.stamp;
        ui_.lblVolumeName.SetCaption("Volume Name: " + pod2::UpToZero(pod_.VolumeName));
        ui_.lblTotalFile.SetCaption("Total Files: " + std::to_string(pod_.TotalFiles));

        // The rows are read from the directory whenever a list needs one; the lists hold no
        // texts of their own.
        ui_.lstSize.ShowRows(pod_.TotalFiles, [this](int row) {
            return std::to_string(pod_.FileSize[size_t(row)]);
        });
        ui_.lstOffset.ShowRows(pod_.TotalFiles, [this](int row) {
            return std::to_string(pod_.FileOffset[size_t(row)]);
        });
        ui_.lstName.ShowRows(pod_.TotalFiles,
                             [this](int row) { return std::string(pod_.FileName[size_t(row)]); });

        ui_.shell.SetStatus("Ready");
        ui_.shell.SetBusyPointer(false);
        return;

    case DirectoryResult::Stopped:
        // The user stopped the load: the window holds the directory of an empty archive that
        // belongs to no file, and the commands that work on a directory wait for the next load.
        ClearDirectory();
        ui_.lblVolumeName.SetCaption("Volume Name: ");
        ui_.lblTotalFile.SetCaption("Total Files: 0");
        EnableDirectoryCommands(false);
        ui_.shell.SetStatus("Ready");
        ui_.shell.SetBusyPointer(false);
        return;

    case DirectoryResult::Damaged:
        podPathStamp_ = read.stamp;
        ShowDamaged();
        return;
    }
}

// Shows nothing of the file but its tag, and leaves an empty directory that belongs to
// PodPath, so no command can mix this file with an earlier directory.
void PodArchive::ShowDamaged() {
    ClearDirectory();
    ui_.lblVolumeName.SetCaption("Volume Name: ");
    ui_.lblTotalFile.SetCaption("Total Files: 0");
    ui_.shell.SetStatus("Ready");
    ui_.shell.SetBusyPointer(false);
    ui_.shell.ShowErrorBox(kOpenErrorText + pod_.PodPath, "Error");
}

void PodArchive::EnableDirectoryCommands(bool enabled) {
    ui_.cmdExtractAll.SetEnabled(enabled);
    ui_.cmdFind.SetEnabled(enabled);
    ui_.txtFind.SetEnabled(enabled);
    ui_.cmdMakeResFile.SetEnabled(enabled);
    ui_.txtResFile.SetEnabled(enabled);
}

void PodArchive::SetAppFolder(std::string folder) {
    appFolder_ = std::move(folder);
    pod_.PodPath.clear();
    pod_.PodFormat.clear();
    podPathStamp_.reset();
    ui_.lstName.Clear();
    ui_.lstSize.Clear();
    ui_.lstOffset.Clear();
    ClearDirectory();
    ui_.lblFormat.SetCaption("Format:");
    ui_.lblVolumeName.SetCaption("Volume Name:");
    ui_.lblTotalFile.SetCaption("Total Files:");
    ui_.txtResFile.SetText("");
    ui_.txtFind.SetText("");
    ui_.cmdExtractSel.SetEnabled(false);
    EnableDirectoryCommands(false);
}

// Gives the memory of the directory back, not only its contents; PodFormat stays.
void PodArchive::ClearDirectory() {
    pod_.VolumeName.clear();
    pod_.TotalFiles = 0;
    std::vector<int32_t>().swap(pod_.FileSize);
    std::vector<int32_t>().swap(pod_.FileOffset);
    pod_.FileName.Clear();
    folders_.reset();
}
