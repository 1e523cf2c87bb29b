// A fresh folder for one test, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <set>
#include <string>

class TempFolder {
public:
    // With `inner`, Path() is a folder of that name inside the fresh one, and Sandbox() the
    // fresh folder around it: room to see whether anything was written beside Path().
    explicit TempFolder(const std::string& inner = "");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder in the platform's own form, as the program's application folder.
    std::string Path() const { return path_.string(); }
    // A file or folder inside it, '\' or '/' separating folders in `relative`.
    std::filesystem::path Child(const std::string& relative) const;
    const std::filesystem::path& Sandbox() const { return root_; }

private:
    std::filesystem::path root_;
    std::filesystem::path path_;
};

// Everything under `root`, as relative paths with '/' and a trailing '/' for folders.
std::set<std::string> Tree(const std::filesystem::path& root);
