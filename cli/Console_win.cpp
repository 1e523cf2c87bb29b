#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "Console.h"

namespace {

// A control handler can reach nothing else: the flag of the one InterruptWatch that lives.
std::atomic<std::atomic<bool>*> gStop{nullptr};
std::atomic<bool> gInterrupted{false};

// Runs on a thread of its own. The first Ctrl+C or Ctrl+Break stops the work; the next one is
// left to the default handling, which ends the process.
BOOL WINAPI OnControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    if (gInterrupted.exchange(true)) return FALSE;
    if (std::atomic<bool>* stop = gStop.load()) stop->store(true);
    return TRUE;
}

std::string Convert(const std::string& text, UINT codePage) {
    if (text.empty()) return std::string();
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
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

int TerminalColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info))
        return info.srWindow.Right - info.srWindow.Left + 1;
    return 80;
}

InterruptWatch::InterruptWatch(std::atomic<bool>& stop) {
    gInterrupted = false;
    gStop = &stop;
    SetConsoleCtrlHandler(OnControl, TRUE);
}

InterruptWatch::~InterruptWatch() {
    SetConsoleCtrlHandler(OnControl, FALSE);
    gStop = nullptr;
}

void BinaryStandardOutput() {
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

std::string AnsiToUtf8(const std::string& text) { return Convert(text, CP_ACP); }

std::string PathToUtf8(const std::string& path) { return Convert(path, CP_ACP); }
