// What darvex-cli needs of the terminal and the process around it: the only code of the
// program that differs between Windows and POSIX.
#pragma once

#include <atomic>
#include <string>

// True when standard error is a terminal (a console on Windows), where a progress bar can be
// redrawn in place.
bool ErrorIsTerminal();
// The width of the terminal on standard error in characters; 80 when it cannot be told.
int TerminalColumns();

// While it lives, Ctrl+C (SIGINT and SIGTERM natively; Ctrl+C and Ctrl+Break on Windows) sets
// `stop` instead of ending the program; a second one ends it at once, as usual. One at a time.
class InterruptWatch {
public:
    explicit InterruptWatch(std::atomic<bool>& stop);
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;
};

// Standard output takes bytes as they are (no CR added before LF on Windows).
void BinaryStandardOutput();

// Names, tags and volume names are bytes of the ANSI code page (natively taken as Windows-1252,
// as the upper-casing takes them); JSON wants them in UTF-8.
std::string AnsiToUtf8(const std::string& text);
// A path as the user gave it (natively bytes that are most often UTF-8; on Windows the ANSI
// code page), in UTF-8.
std::string PathToUtf8(const std::string& path);
