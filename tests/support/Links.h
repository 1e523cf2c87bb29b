// Links put into a test's folders as a user (or another program) would put them: natively a
// symbolic link; on Windows one made through the system (CreateSymbolicLinkA, which Wine
// accepts and makes nothing of) or, under Wine, a link of the Unix system below it, made by
// its `ln`, which Wine shows as a folder with the reparse point mark, or as the plain file
// it leads to.
#pragma once

#include <filesystem>
#include <string>

enum class LinkWay {
    System,  // natively symlink(); on Windows CreateSymbolicLinkA
    Unix,    // natively symlink(); on Windows, under Wine only, Unix's ln -s
};

// A name for `way` in messages: "symbolic link", "Unix link".
const char* LinkWayName(LinkWay way);

// Makes `link` lead to `target`, a path relative to the link's folder ('/' separated), a
// folder when `folder`. False when this system makes no such link (then a test skips its case).
bool MakeLink(const std::filesystem::path& link, const std::string& target, bool folder,
              LinkWay way);

// Removes the link `link` itself, never what it leads to.
void RemoveLink(const std::filesystem::path& link);

// True when the program runs under Wine.
bool UnderWine();
