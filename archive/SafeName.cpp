#include "SafeName.h"

#include <cstring>

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool EqualsNoCase(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != b[i]) return false;
    return true;
}

// Windows drops trailing dots and spaces from a component, so "..." and ". ." can act as
// ".."; a component of dots and spaces alone is only harmless as the current folder ".".
bool IsDotsComponent(const std::string& c) {
    size_t dots = 0;
    for (char ch : c) {
        if (ch == '.') ++dots;
        else if (ch != ' ') return false;
    }
    return dots >= 2;
}

// Windows opens a device for these names whatever follows a dot, and with trailing spaces.
bool IsDeviceComponent(const std::string& c) {
    std::string base = c.substr(0, c.find('.'));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* d : kDevices)
        if (EqualsNoCase(base, d)) return true;
    if (base.size() == 4) {
        std::string stem = base.substr(0, 3);
        unsigned char digit = static_cast<unsigned char>(base[3]);
        // Windows reserves COM0 and LPT0 as well as 1 to 9.
        bool numbered =
            (digit >= '0' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
        if (numbered && (EqualsNoCase(stem, "COM") || EqualsNoCase(stem, "LPT"))) return true;
    }
    return false;
}

// Windows drops a trailing dot or space from a component, so "A.TXT." is the file "A.TXT" and a
// folder "DIR " is reached only through "\\?\" paths; such names are not kept as written.
bool EndsInDotOrSpace(const std::string& c) {
    return !c.empty() && c != "." && (c.back() == '.' || c.back() == ' ');
}

}  // namespace

bool IsSafeRelativeName(const std::string& name) {
    if (name.empty() || IsSeparator(name[0])) return false;  // rooted, UNC, "\\?\", "\\.\"
    if (name.find(':') != std::string::npos) return false;   // drive, alternate stream
    if (name.find('\0') != std::string::npos) return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        std::string component = name.substr(start, end - start);
        if (IsDotsComponent(component) || IsDeviceComponent(component) ||
            EndsInDotOrSpace(component))
            return false;
        start = end + 1;
    }
    return true;
}
