// The operands of list, extract, find and test: archives first, then what chooses entries.
//
// The rule: the first operand is an archive, and so is each operand after it that names a
// POD2 archive, until one does not; that operand and all after it choose entries (patterns,
// or find's text and then patterns). "--" ends the archives wherever it stands. An operand
// whose file name holds '*' or '?' and names no file stands for the files of its folder that
// match it, letter case ignored (cmd.exe leaves wildcards to the program); as an archive
// operand after the first it must match a POD2 archive. So `extract CARS.POD '*.RAW'`,
// `extract *.POD` (the shell's wildcard) and `extract A.POD B.POD -- '*.WAV'` all do what
// they say, and a file that is not an archive (README.TXT, extracted beside the archives
// earlier) is a pattern there.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

struct Operands {
    std::vector<std::string> archives;  // the files, wildcards expanded
    std::vector<std::string> rest;      // the operands after the archives, as typed
    bool unmatched = false;             // an archive operand named nothing (told on stderr)
};

// Splits `operands` by the rule above; `beforeDashes` of them came before "--". With
// `onlyArchives` every operand is an archive operand.
Operands SplitOperands(const std::vector<std::string>& operands, size_t beforeDashes,
                       bool onlyArchives = false);

// Where the "--" that ends `command`'s options stands in `args`, from `from` (just after the
// command's name) on, or args.size(): found by the command's own table of options, where an
// option that takes a value takes the next argument with it.
size_t DashesAt(const CLI::App& command, const std::vector<std::string>& args, size_t from);

// True when `path` names a file that starts with the POD2 tag.
bool IsPod2File(const std::string& path);
