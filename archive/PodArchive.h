// The archive procedures and the one record they share, PodData.
#pragma once

#include <cstdint>
#include <string>

#include "Controls.h"
#include "PodData.h"

class PodArchive {
public:
    // `appFolder` is the folder that holds the program; every path is made inside it.
    PodArchive(std::string appFolder, MainControls& controls);

    void LoadPod(const std::string& name);
    void MakeFolders();
    void ExtractFile(int32_t entry);  // entry 1 to TotalFiles
    void ExtractAll();
    void FindFile(const std::string& text);
    void MakeResponseFile(std::string name);

    const PodData& Data() const { return pod_; }
    const std::string& AppFolder() const { return appFolder_; }
    // True when TotalFiles and the tables were read from the file at PodPath. False before the
    // first load and after a rejected file, when PodPath names a file the tables do not describe.
    bool HasDirectory() const { return directoryIsPodPath_; }

private:
    bool ReadDirectory();
    void ClearDirectory();

    std::string appFolder_;
    MainControls& ui_;
    PodData pod_;
    bool directoryIsPodPath_ = false;
};
