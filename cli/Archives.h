// Reading the archives named on the command line, with one message for each that cannot be read.
#pragma once

#include <string>
#include <vector>

#include "DirectoryReader.h"

// Reads the directory of the archive at `path` (as the user gave it). When it is not a POD2
// directory read whole, says why on standard error and returns false.
bool ReadArchive(const std::string& path, DirectoryRead& read);

// The archives that the operands name. An operand whose file name (not its folder) holds '*'
// or '?' and that names no file stands for the files of its folder that match it, letter case
// ignored, in name order: cmd.exe leaves wildcards to the program. One that matches nothing
// is told on standard error and sets `failed`.
std::vector<std::string> ExpandArchives(const std::vector<std::string>& operands, bool& failed);
