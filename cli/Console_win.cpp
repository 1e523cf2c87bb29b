/*
 * Answers the program's questions about console, output and files with Win32 calls. The interrupt
 * part shares two atomics between the thread that makes an InterruptWatch and the thread on which
 * Windows runs the control handler. Text from the system or the user is turned into strings the
 * program can print, and paths go through UTF-16 to become UTF-8.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "cli/Console.h"

namespace {

// A control handler can reach nothing else: the flag of the one InterruptWatch that lives.
std::atomic<std::atomic<bool>*> gStop{nullptr};
// Whether the living InterruptWatch has already had its first interrupt.
std::atomic<bool> gInterrupted{false};

// Runs on a thread of its own. The first Ctrl+C or Ctrl+Break stops the work; the next one is
// left to the default handling, which ends the process.
BOOL WINAPI OnControl(DWORD event) {
    // Closing the console, logging off and the like are passed on to the next handler.
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    // exchange sets the flag and reads its old value in one step, so of two events close together
    // just one counts as the first.
    if (gInterrupted.exchange(true)) return FALSE;
    if (std::atomic<bool>* stop = gStop.load()) stop->store(true);
    return TRUE;
}

std::string Convert(const std::string& text, UINT codePage) {
    // Both conversion calls fail on a length of 0, so empty text is answered here.
    if (text.empty()) return std::string();
    // Each conversion is done twice, first without a buffer to learn the size, then into a string
    // of that size. The length is passed explicitly, so no terminating zero is counted or written.
    const int wide = MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring w(size_t(wide), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), &w[0], wide);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string out(size_t(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, &out[0], bytes, nullptr, nullptr);
    return out;
}

}  // namespace

bool ErrorIsTerminal() {
    DWORD mode = 0;
    // The mode itself is not used. The call fails for a handle that is not a console, such as a
    // file or a pipe.
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

int TerminalColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    // The visible window counts, not the buffer, which may be wider. Its edges are inclusive: Left
    // 0 and Right 119 make 120 columns.
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info))
        return info.srWindow.Right - info.srWindow.Left + 1;
    return 80;
}

InterruptWatch::InterruptWatch(std::atomic<bool>& stop) {
    // Both atomics are set before the handler is registered, so it cannot run with the state of an
    // earlier watch.
    gInterrupted = false;
    gStop = &stop;
    SetConsoleCtrlHandler(OnControl, TRUE);
}

InterruptWatch::~InterruptWatch() {
    // The handler is taken away before the pointer is cleared. The handler also tests the pointer
    // for null.
    SetConsoleCtrlHandler(OnControl, FALSE);
    gStop = nullptr;
}

void BinaryStandardOutput() {
    // What is already buffered is written out before the mode changes, so it still gets the
    // translation it was printed under.
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

bool WriteStandardOutput(const char* data, size_t size) {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    while (size > 0) {
        // WriteFile takes a 32-bit count, so larger output goes in pieces of at most 1 GiB: 3 GiB
        // takes at least three calls.
        const DWORD piece = DWORD(size < (1u << 30) ? size : (1u << 30));
        DWORD put = 0;
        // A write that succeeds but takes nothing counts as a failure, otherwise the loop would
        // never end.
        if (!WriteFile(out, data, piece, &put, nullptr) || put == 0) return false;
        data += put;
        size -= put;
    }
    return true;
}

std::string PathToUtf8(const std::string& path) { return Convert(path, CP_ACP); }

std::string DescribeSystemError(int code) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(code), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    // The system allocated the buffer, so the text is copied into a string before LocalFree
    // releases it. LocalFree accepts the null left by a failed call.
    std::string description = length > 0 && text ? std::string(text, length) : std::string();
    LocalFree(text);
    // System messages end with a line break, which would split the line they are put into.
    while (!description.empty() &&
           (description.back() == '\n' || description.back() == '\r' || description.back() == ' '))
        description.pop_back();
    // A code the system has no text for still gives something to print, such as "system error
    // 12345".
    if (description.empty()) description = "system error " + std::to_string(code);
    return description;
}

std::string WhyNotOpened(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return DescribeSystemError(int(GetLastError()));
    // Windows would only say "Access is denied." of a folder opened as a file.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "Is a directory";
    // Opens the file just to learn the error. Sharing everything keeps the attempt from failing
    // merely because another program has the file open for writing.
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return DescribeSystemError(int(GetLastError()));
    CloseHandle(file);
    // The path exists, is no folder and can be opened, so there is no system error left to quote.
    return "Not a plain file";
}

int NotAFolderError() { return ERROR_DIRECTORY; }
