// What darvex-cli needs of the terminal, the system and the process around it: the only code
// of the program that differs between Windows and POSIX.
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
// Writes `size` bytes to standard output unbuffered; false, with files::LastError(), when it
// cannot.
bool WriteStandardOutput(const char* data, size_t size);

// A path as the user gave it (natively bytes that are most often UTF-8; on Windows the ANSI
// code page), in UTF-8.
std::string PathToUtf8(const std::string& path);

// The system's own description of `code` (files::LastError() gives the last failure's):
// "No such file or directory", "Access is denied.".
std::string DescribeSystemError(int code);
// Why the file at `path` cannot be opened for reading as an archive, in the system's words.
std::string WhyNotOpened(const std::string& path);
// The system's code for a path that is there but is not a folder ("Not a directory").
int NotAFolderError();
