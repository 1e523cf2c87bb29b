// A fresh folder for one test, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <string>

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder in the platform's own form, as the program's application folder.
    std::string Path() const { return path_.string(); }
    // A file or folder inside it, '\' or '/' separating folders in `relative`.
    std::filesystem::path Child(const std::string& relative) const;

private:
    std::filesystem::path path_;
};
