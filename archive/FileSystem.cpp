// The parts of the file-system layer that are the same on every platform.
#include "FileSystem.h"

#include <algorithm>

namespace files {

// "~" and then a number in base 36, as long as the target's name: "BIGFOOT.BIN" gives
// "~0000000000", "~0000000001", ... A one-letter name has 37 one-letter temporary names.
std::string DefaultTempName(std::string_view target, unsigned number) {
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    if (target.empty()) return std::string();
    if (target.size() == 1)
        return number == 0 ? "~" : number <= 36 ? std::string(1, kDigits[number - 1]) : "";
    std::string name(target.size(), '0');
    name[0] = '~';
    for (size_t at = name.size() - 1; number > 0; --at) {
        if (at == 0) return std::string();  // the number does not fit
        name[at] = kDigits[number % 36];
        number /= 36;
    }
    return name;
}

bool OutputFile::CopyFrom(InputFile& in, int64_t offset, int64_t size, char* buffer,
                          size_t bufferSize) {
    if (!IsOpen() || failed_ || !in.IsOpen() || offset < 0 || size < 0) return false;
    const int64_t direct = CopyDirect(in, offset, size);
    if (direct < 0) return false;
    offset += direct;
    size -= direct;
    while (size > 0) {
        const size_t piece = size_t(std::min<int64_t>(size, int64_t(bufferSize)));
        if (piece == 0 || !in.ReadAt(offset, buffer, piece)) return false;
        if (!Write(buffer, piece)) return false;
        offset += int64_t(piece);
        size -= int64_t(piece);
    }
    return true;
}

}  // namespace files
