// Packed names as a list of strings, for comparing them in tests.
#pragma once

#include <string>
#include <vector>

#include "archive/PackedNames.h"

inline std::vector<std::string> Unpacked(const PackedNames& names) {
    std::vector<std::string> list;
    for (size_t i = 0; i < names.size(); ++i) list.emplace_back(names[i]);
    return list;
}
