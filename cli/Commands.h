// The sub-commands of darvex-cli. Each has a file of its own (ListCommand.cpp, ...) with its
// options, a setup function that adds the command and its options to the program, and a run
// function; main() only makes the program and lets CLI11 dispatch.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
class Validator;
}  // namespace CLI

enum ExitStatus {
    kAllDone = 0,
    kSomeNotDone = 1,  // entries not extracted, nothing found, problems found by test
    kFatal = 2,        // bad usage, an archive or folder that could not be used
    kInterrupted = 130,
};

// What the command that runs needs of the program's run: its arguments and where its exit
// status goes.
struct Invocation {
    int status = kAllDone;
    // A command's operands after its "--", which CLI11 is not given: it would take them for the
    // program's, not the command's. See Operands.h for what they are.
    std::vector<std::string> afterDashes;
    bool dashes = false;  // the command's operands had a "--"
    // The command's operands: those CLI11 parsed, then those after "--".
    std::vector<std::string> Operands(const std::vector<std::string>& parsed) const;
    // How many of the command's operands came before its "--" (`parsed`, the ones CLI11
    // parsed), or kNoDashes (Operands.h) when it had none.
    size_t BeforeDashes(const std::vector<std::string>& parsed) const;
};

void SetUpList(CLI::App& app, Invocation& run);
void SetUpExtract(CLI::App& app, Invocation& run);
void SetUpFind(CLI::App& app, Invocation& run);
void SetUpTest(CLI::App& app, Invocation& run);
void SetUpResponseFile(CLI::App& app, Invocation& run);

// --- What the commands share

enum class Format { Table, Tsv, Json };
void AddFormatOption(CLI::App& command, Format& format);
// The operands of `command`: archives first, then patterns (Operands.h).
void AddOperands(CLI::App& command, std::vector<std::string>& operands);
extern const char kOperands[];  // their name in the option table

// Adds the command `name` to `app`, with its one-line `summary` for the program's help and
// its own help: `usage`, its options, then `notes`.
CLI::App* AddCommand(CLI::App& app, const std::string& name, const std::string& summary,
                     const std::string& usage, const std::string& notes);

// A check of an option's value whose failure says, in words, what is wrong and what is
// allowed ("--format: \"csv\" is not a format; give table, tsv or json"). `what` names what
// the value stands for ("a format").
CLI::Validator OneOf(const std::string& what, const std::vector<std::string>& choices);
// Adds the option `names` (-j,--jobs), which takes a whole number N from `least` to `most`
// into `value`; any other value is refused as OneOf refuses one.
void AddNumberOption(CLI::App& command, const std::string& names, unsigned& value,
                     const std::string& help, const std::string& what, unsigned least,
                     unsigned most);

// The worse of two exit statuses.
int Worse(int a, int b);

// The response file's name for `archive` when none is given: the archive's path with ".lst"
// in place of its extension, or after its name when it has none.
std::string DefaultResponseFile(const std::string& archive);

// The help's notes on patterns, which list, find and extract take alike.
extern const char kPatternNotes[];

// Adds --exclude PATTERN, which may be given many times.
void AddExcludeOption(CLI::App& command, std::vector<std::string>& excludes);
