// Telling text from other bytes, and the lines of a text as a Windows edit control shows them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// True when every byte reads as text in the ANSI code page: a printable character (any byte
// from 32 up but 127), a tab, a carriage return or a line feed. Empty bytes are no text.
bool IsAnsiText(const unsigned char* bytes, size_t size);

// The text with every line ended by CR LF, the one line end an edit control shows: LF, CR LF
// and a CR on its own each end a line. Empty where the memory for it is not to be had.
std::string WithWindowsLineEnds(std::string_view text);

// The number of lines, counted as WithWindowsLineEnds ends them: a last line without its end
// counts too.
size_t CountLines(std::string_view text);
