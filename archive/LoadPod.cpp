// Loading a POD2 archive's directory into PodData and the entry lists.
#include <algorithm>

#include "DirectoryReader.h"
#include "ExtractionEngine.h"
#include "Pod2Format.h"
#include "PodArchive.h"

namespace {

const char kOpenErrorText[] = "An Unknown Error Occured While Opening: ";

}  // namespace

PodArchive::PodArchive(std::string appFolder, MainControls& controls)
    : appFolder_(std::move(appFolder)), ui_(controls) {}

void PodArchive::LoadPod(const std::string& name) {
    ui_.shell.SetBusyPointer(true);
    ui_.shell.SetStatus("Loading - " + name);
    pod_.PodPath = files::JoinPath(appFolder_, name);
    podPathStamp_.reset();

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

    ReadHooks hooks;
    hooks.maxEntries = [this] {
        return std::min({ui_.lstName.MaxRows(), ui_.lstSize.MaxRows(), ui_.lstOffset.MaxRows()});
    };
    DirectoryRead read = ReadDirectory(pod_.PodPath, hooks);
    PodDirectory& dir = read.directory;
    pod_.PodFormat = dir.format;
    ui_.lblFormat.SetCaption("Format: " + pod2::UpToZero(pod_.PodFormat));

    switch (read.result) {
    case DirectoryResult::WrongTag:
        ui_.shell.SetBusyPointer(false);
        ui_.shell.SetStatus("Invalid POD file! Not POD2 Format.");
        return;

    case DirectoryResult::Loaded:
        pod_.VolumeName = std::move(dir.volumeName);
        pod_.TotalFiles = dir.count;
        pod_.FileSize = std::move(dir.sizes);
        pod_.FileOffset = std::move(dir.offsets);
        pod_.FileName = std::move(dir.names);
        podPathStamp_ = read.stamp;
        folders_ = FoldersFor(pod_.FileName);
        ui_.lblVolumeName.SetCaption("Volume Name: " + pod2::UpToZero(pod_.VolumeName));
        ui_.lblTotalFile.SetCaption("Total Files: " + std::to_string(pod_.TotalFiles));

        ui_.lstSize.BeginFill(pod_.TotalFiles);
        ui_.lstOffset.BeginFill(pod_.TotalFiles);
        for (int32_t i = 0; i < pod_.TotalFiles; ++i) {
            ui_.lstSize.AddItem(std::to_string(pod_.FileSize[size_t(i)]));
            ui_.lstOffset.AddItem(std::to_string(pod_.FileOffset[size_t(i)]));
        }
        ui_.lstSize.EndFill();
        ui_.lstOffset.EndFill();
        ui_.lstName.BeginFill(pod_.TotalFiles);
        for (size_t i = 0; i < pod_.FileName.size(); ++i)
            ui_.lstName.AddItem(std::string(pod_.FileName[i]));
        ui_.lstName.EndFill();

        ui_.shell.SetStatus("Ready");
        ui_.shell.SetBusyPointer(false);
        return;

    case DirectoryResult::Stopped:
    case DirectoryResult::Damaged:
        // Show nothing of it but its tag, and leave an empty directory that belongs to
        // PodPath, so no command can mix this file with an earlier directory.
        ClearDirectory();
        podPathStamp_ = read.stamp;
        ui_.lblVolumeName.SetCaption("Volume Name: ");
        ui_.lblTotalFile.SetCaption("Total Files: 0");
        ui_.shell.SetStatus("Ready");
        ui_.shell.SetBusyPointer(false);
        ui_.shell.ShowErrorBox(kOpenErrorText + pod_.PodPath, "Error");
        return;
    }
}

void PodArchive::ClearDirectory() {
    pod_.VolumeName.clear();
    pod_.TotalFiles = 0;
    std::vector<int32_t>().swap(pod_.FileSize);
    std::vector<int32_t>().swap(pod_.FileOffset);
    pod_.FileName.Clear();
    std::vector<std::string>().swap(folders_);
}
