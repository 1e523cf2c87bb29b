// The operands of list, extract and find: the archive first, then what chooses entries.
//
// The rule, as GNU tar, bsdtar, unzip and 7-Zip have it: the first operand is the archive, and
// every operand after it chooses entries (patterns, or find's text and then patterns), whatever
// file it may name; only "--" makes several archive operands: every operand before it is an
// archive, every one after it a pattern. An archive operand whose file name holds '*' or '?'
// and names no file stands for the files of its folder that match it, letter case ignored, so
// a quoted '*.POD' (or *.POD in cmd.exe, which leaves wildcards to the program) is every
// archive of the folder. So `extract CARS.POD 'T*'` extracts CARS.POD's entries that 'T*'
// chooses even where TRACKS.POD lies beside it, and `extract *.POD` as the shell expands it
// gives patterns that name archives and match no entry: nothing is written
// (ArchiveLoop::TellUnmatched says how to name several archives).
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

const size_t kNoDashes = size_t(-1);

struct Operands {
    std::vector<std::string> archives;  // the files, wildcards expanded
    std::vector<std::string> rest;      // the operands after the archives, as typed
    bool unmatched = false;             // an archive operand named nothing (told on stderr)
};

// Splits `operands` by the rule above; `beforeDashes` of them came before "--", or kNoDashes
// when there was none. With `onlyArchives` every operand is an archive operand.
Operands SplitOperands(const std::vector<std::string>& operands, size_t beforeDashes,
                       bool onlyArchives = false);

// Where the "--" that ends `command`'s options stands in `args`, from `from` (just after the
// command's name) on, or args.size(): found by the command's own table of options, where an
// option that takes a value takes the next argument with it.
size_t DashesAt(const CLI::App& command, const std::vector<std::string>& args, size_t from);

// True when `path` names a file that starts with the POD2 tag.
bool IsPod2File(const std::string& path);
