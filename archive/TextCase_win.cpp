#ifdef _WIN32

#include "archive/TextCase.h"

#include "archive/EntryName.h"

#include <windows.h>

std::string UpperCaseAnsi(const std::string& text) {
    std::string upper = text;
    if (!upper.empty()) CharUpperBuffA(&upper[0], DWORD(upper.size()));
    return upper;
}

const LeadBytes* SystemLeadBytes() {
    static const LeadBytes lead(GetACP());
    return &lead;
}

#endif
