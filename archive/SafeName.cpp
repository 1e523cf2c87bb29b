#include "archive/SafeName.h"

#include "archive/EntryName.h"

namespace {

// Windows drops trailing dots and spaces from a component, so "..." and ". ." can act as
// ".."; a component of dots and spaces alone is only harmless as the current folder ".".
bool IsDotsComponent(std::string_view c) {
    size_t dots = 0;
    for (char ch : c) {
        if (ch == '.') ++dots;
        else if (ch != ' ') return false;
    }
    return dots >= 2;
}

// Windows opens a device for these names whatever follows a dot, and with trailing spaces.
bool IsDeviceComponent(std::string_view c) {
    std::string_view base = c.substr(0, c.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* d : kDevices)
        if (EqualsUpperAscii(base, d)) return true;
    if (base.size() == 4) {
        const std::string_view stem = base.substr(0, 3);
        const unsigned char digit = static_cast<unsigned char>(base[3]);
        // Windows reserves COM0 and LPT0 as well as 1 to 9.
        const bool numbered =
            (digit >= '0' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
        if (numbered && (EqualsUpperAscii(stem, "COM") || EqualsUpperAscii(stem, "LPT")))
            return true;
    }
    return false;
}

// Windows drops a trailing dot or space from a component, so "A.TXT." is the file "A.TXT" and a
// folder "DIR " is reached only through "\\?\" paths.
bool EndsInDotOrSpace(std::string_view c) {
    return !c.empty() && (c.back() == '.' || c.back() == ' ');
}

// The characters no Windows file name may hold; ':' and the separators are dealt with apart.
bool WindowsRefuses(char c) {
    switch (c) {
    case '<':
    case '>':
    case '"':
    case '|':
    case '?':
    case '*': return true;
    default: return c >= 1 && c <= 31;
    }
}

}  // namespace

NameVerdict CheckName(std::string_view name) {
    if (name.empty() || IsSeparator(name[0])) return NameVerdict::Unsafe;  // rooted, UNC, "\\?\"
    if (name.find(':') != std::string_view::npos) return NameVerdict::Unsafe;  // drive, stream
    if (name.find('\0') != std::string_view::npos) return NameVerdict::Unsafe;
    // The empty and "." components name nothing and are never refused.
    bool held = true, namesSomething = false;
    for (std::string_view component : NameComponents(name)) {
        if (IsDotsComponent(component) || IsDeviceComponent(component)) return NameVerdict::Unsafe;
        if (EndsInDotOrSpace(component)) held = false;
        namesSomething = true;
    }
    if (!namesSomething) return NameVerdict::Unsafe;  // "." and the like: the folder itself
    for (char c : name)
        if (WindowsRefuses(c)) held = false;
    return held ? NameVerdict::Safe : NameVerdict::NotHeld;
}

NameVerdict CheckWrittenPart(std::string_view part) {
    if (part.find_first_of(std::string_view("\\/:\0", 4)) != std::string_view::npos)
        return NameVerdict::Unsafe;
    return CheckName(part);  // "" and "." name nothing, ".." and the like climb
}
