// Upper-casing by the rules of the system's ANSI code page, one byte per character.
#pragma once

#include <string>

// On Windows the system's own ANSI upper-casing; natively the same result for Windows-1252.
std::string UpperCaseAnsi(const std::string& text);
