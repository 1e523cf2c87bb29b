#ifndef _WIN32

#include "archive/TextCase.h"

#include "archive/EntryName.h"

namespace {

// Windows-1252: besides a-z, the accented small letters 0xE0-0xFE (not 0xF7, the division
// sign) sit 0x20 above their capitals, and four letters have capitals elsewhere. Letters with
// no capital in the code page (sharp s 0xDF, micro sign 0xB5) stay as they are.
unsigned char Upper1252(unsigned char c) {
    if (c >= 'a' && c <= 'z') return c - 0x20;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    switch (c) {
    case 0x9A: return 0x8A;  // s caron
    case 0x9C: return 0x8C;  // oe
    case 0x9E: return 0x8E;  // z caron
    case 0xFF: return 0x9F;  // y diaeresis
    default: return c;
    }
}

}  // namespace

std::string UpperCaseAnsi(const std::string& text) {
    std::string upper = text;
    for (char& c : upper) c = char(Upper1252(static_cast<unsigned char>(c)));
    return upper;
}

const LeadBytes* SystemLeadBytes() { return nullptr; }

#endif
