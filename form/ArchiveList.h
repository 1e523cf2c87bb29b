// Which files of a folder the archive list shows.
#pragma once

#include <string>
#include <vector>

// The plain files of `folder` whose names end in ".pod" in any letter case, sorted by name
// without regard to case. Names are compared whole, so "X.POD2" is not an archive, even where
// a short name would make a "*.POD" pattern match it.
std::vector<std::string> ArchiveNames(const std::string& folder);

bool IsArchiveName(const std::string& name);
