/*
 * Moves whole files to and from strings in binary mode, so no newline translation alters the
 * bytes, and makes repeatable filler for them.
 */
#include "tests/support/TestFiles.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

bool SaveFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(f);
}

bool ResizeFile(const std::string& path, int64_t size) {
#ifdef _WIN32
    // Through the system itself: the C runtime's resizing writes every zero it adds.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER end;
    end.QuadPart = size;
    // Moving the pointer past the end leaves the length alone; SetEndOfFile then sets it there.
    const bool resized = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    // Closing comes first in the test, so the handle is released even when resizing failed.
    return CloseHandle(file) && resized;
#else
    std::error_code error;
    std::filesystem::resize_file(path, uintmax_t(size), error);
    return !error;
#endif
}

std::string LoadFile(const std::string& path, bool* ok) {
    std::ifstream f(path, std::ios::binary);
    // An empty file that opens gives "" with `ok` true.
    if (ok) *ok = bool(f);
    if (!f) return {};
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string Pattern(size_t size, unsigned seed) {
    std::string s(size, '\0');
    // Seed 0 starts at 1, since zero would stay zero through the shifts; its first state is
    // 270369, giving byte 0x21.
    uint32_t x = seed * 2654435761u + 1;
    for (char& c : s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    return s;
}
