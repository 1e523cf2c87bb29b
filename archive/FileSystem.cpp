// The parts of the file-system layer that are the same on every platform.
#include "FileSystem.h"

namespace files {

// "~" and then a number in base 36, as long as the target's name: "BIGFOOT.BIN" gives
// "~0000000000", "~0000000001", ... A one-letter name has 37 one-letter temporary names.
std::string DefaultTempName(const std::string& target, unsigned attempt) {
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    const unsigned kMostAttempts = 64;  // beyond this a folder is not worth searching further
    if (target.empty() || attempt >= kMostAttempts) return std::string();
    if (target.size() == 1)
        return attempt == 0 ? "~" : attempt <= 36 ? std::string(1, kDigits[attempt - 1]) : "";
    std::string name(target.size(), '0');
    name[0] = '~';
    for (size_t at = name.size() - 1; attempt > 0; --at) {
        if (at == 0) return std::string();  // the number does not fit
        name[at] = kDigits[attempt % 36];
        attempt /= 36;
    }
    return name;
}

}  // namespace files
