/*
 * Lists the .POD archives of a folder: ArchiveNames passes each file name through IsArchiveName
 * and returns the matches in their own spelling, sorted by their upper-cased form.
 */
#include "ArchiveList.h"

#include <algorithm>

#include "FileSystem.h"
#include "TextCase.h"

bool IsArchiveName(const std::string& name) {
    static const char kExtension[] = ".POD";
    const size_t n = sizeof kExtension - 1;
    if (name.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        // Folds ASCII letters alone, whatever the locale.
        char c = name[name.size() - n + i];
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (c != kExtension[i]) return false;
    }
    return true;
}

std::vector<std::string> ArchiveNames(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> keyed;  // upper-cased name, name
    // std::move is just a cast here: the key is made before the pair's constructor empties `name`.
    for (std::string& name : files::ListFiles(folder))
        if (IsArchiveName(name)) keyed.emplace_back(UpperCaseAnsi(name), std::move(name));
    // Names that differ only in case (possible outside Windows) keep a fixed order.
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::string> names;
    names.reserve(keyed.size());
    for (auto& k : keyed) names.push_back(std::move(k.second));
    return names;
}
