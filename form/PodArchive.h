// The archive procedures and the one record they share, PodData. The methods live in a file for
// each procedure, named in the comment above them (there is no PodArchive.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "archive/ExtractionEngine.h"
#include "archive/FileSystem.h"
#include "form/Controls.h"
#include "form/PodData.h"

class PodArchive {
public:
    // `appFolder` is the folder that holds the program; every path is made inside it.
    PodArchive(std::string appFolder, MainControls& controls)
        : appFolder_(std::move(appFolder)), ui_(controls) {}

    // LoadPod.cpp. While it reads, the load asks the window about every WindowShell::kReplyInterval
    // whether the user wants it stopped (WindowShell::StopRequested). A stopped load leaves the
    // directory of an empty archive that belongs to no file: empty lists, "Total Files: 0", Extract
    // All, Find and Make Response File disabled, and the status "Ready".
    void LoadPod(const std::string& name);
    // Extraction.cpp.
    void MakeFolders();
    void ExtractFile(int32_t entry);  // entry 1 to TotalFiles
    void ExtractAll();
    // Extracts `entries` (1 to TotalFiles, ascending) into `folder` (the application folder
    // when empty), with the status texts of ExtractAll.
    void ExtractEntries(const std::vector<int32_t>& entries, const std::string& folder = "");
    // NameSearch.cpp.
    void FindFile(const std::string& text);
    // ResponseFile.cpp.
    void MakeResponseFile(std::string name);

    // Makes `folder` the application folder, as a start there would: the directory of an
    // archive of the folder before goes, and the labels and commands are as at start-up.
    void SetAppFolder(std::string folder);

    // An entry the last Extract Selected or Extract All could not write, and why: the system's
    // code for a read or a write that failed, else 0.
    struct Failure {
        int32_t entry;
        EntryOutcome outcome;
        int systemError;
    };
    // The first kFailuresKept of them, in entry order, and how many there were.
    static constexpr size_t kFailuresKept = 100;
    const std::vector<Failure>& LastFailures() const { return failures_; }
    int32_t LastFailureCount() const { return failureCount_; }

    const PodData& Data() const { return pod_; }
    const std::string& AppFolder() const { return appFolder_; }
    // True when the directory (TotalFiles and the per-entry tables) describes the file at
    // PodPath: after the load of a POD2 archive, and after a damaged one (which leaves no
    // entries). False before the first load, after a rejected file, when PodPath names a file
    // the directory does not describe, and after a stopped load.
    bool DirectoryDescribesPodPath() const { return podPathStamp_.has_value(); }
    // The file at PodPath as the directory was read from it, while it describes it.
    const std::optional<files::FileStamp>& PodPathStamp() const { return podPathStamp_; }
    // The worker threads extraction writes with; 0 (the default) lets the engine choose.
    void SetExtractionThreads(unsigned threads) { threads_ = threads; }

private:
    // LoadPod.cpp.
    void ReadIntoDirectory();
    void ShowDamaged();
    void EnableDirectoryCommands(bool enabled);
    void ClearDirectory();
    // Extraction.cpp.
    const FolderPlan& Folders();  // folders_, found now if need be
    // Writes `entries` with the folders of every name first; returns how many were not
    // written. `stopped` tells whether the user asked the window to stop meanwhile, `noMemory`
    // whether memory ran out (then nothing is written half).
    // `folder` is where they go, the application folder when empty.
    int32_t Extract(const std::vector<int32_t>& entries, bool& stopped, bool& noMemory,
                    const std::string& folder = "");

    std::string appFolder_;
    MainControls& ui_;
    PodData pod_;
    // The file at PodPath as the directory was read from it; empty when it does not describe it.
    std::optional<files::FileStamp> podPathStamp_;
    // What MakeFolders makes for the directory, in order; found when first needed, so that a
    // load takes no longer than reading the directory.
    std::optional<FolderPlan> folders_;
    unsigned threads_ = 0;
    std::vector<Failure> failures_;
    int32_t failureCount_ = 0;
};
