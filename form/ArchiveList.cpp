/*
 * Filters a folder's file names by their last four characters and sorts them by an upper-cased key
 * kept beside each name, which is dropped before the names are returned.
 */
#include "form/ArchiveList.h"

#include <algorithm>

#include "archive/EntryName.h"
#include "archive/FileSystem.h"
#include "archive/TextCase.h"

bool IsArchiveName(const std::string& name) {
    const std::string_view kExtension = ".POD";
    // The length check comes first: for a shorter name the subtraction would wrap around and
    // substr would throw.
    return name.size() >= kExtension.size() &&
           EqualsUpperAscii(std::string_view(name).substr(name.size() - kExtension.size()),
                            kExtension);
}

std::vector<std::string> ArchiveNames(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> keyed;  // upper-cased name, name
    for (std::string& name : files::ListFiles(folder))
        if (IsArchiveName(name)) keyed.emplace_back(UpperCaseAnsi(name), std::move(name));
    // Names that differ only in case (possible outside Windows) keep a fixed order.
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::string> names;
    names.reserve(keyed.size());
    for (auto& k : keyed) names.push_back(std::move(k.second));
    return names;
}
