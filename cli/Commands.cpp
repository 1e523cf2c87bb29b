/*
 * Holds what the sub-commands share: the common options, the joining of operands, the merging of
 * exit statuses and the report on patterns that matched nothing. The option helpers bind a
 * caller's variable by reference, and CLI11 fills it during parsing, so that variable must outlive
 * the parse.
 */
#include "Commands.h"

#include <CLI/CLI.hpp>

#include <algorithm>

#include "Output.h"
#include "Selection.h"

const char kPatternNotes[] =
    "Archives come first, then patterns: the first operand is an archive, and so is each "
    "one after it that names a POD2 archive; the first that does not begins the patterns, and "
    "\"--\" ends the archives wherever it stands. An operand that neither names an archive nor "
    "matches an entry writes nothing and gives exit status 2.\n"
    "In a pattern, * stands for any run of characters, folder separators included, so *.WAV "
    "matches SOUNDS\\ENGINE.WAV (as GNU tar's wildcards do), and ? for any one character. "
    "\\ and / both separate folders, and letter case is ignored. A pattern chooses the names it "
    "matches whole and everything inside a folder it matches: SOUNDS chooses "
    "SOUNDS\\ENGINE.WAV. Quote patterns so that the shell does not expand them.\n";

const char kOperands[] = "OPERAND";

// The operands after "--" go last, which keeps the archives-then-patterns order.
std::vector<std::string> Invocation::Operands(const std::vector<std::string>& parsed) const {
    std::vector<std::string> all = parsed;
    all.insert(all.end(), afterDashes.begin(), afterDashes.end());
    return all;
}

void AddFormatOption(CLI::App& command, Format& format) {
    // The transformer turns the word into its enum value before it is stored, in any letter case;
    // without the option, `format` keeps the value the caller gave it.
    command
        .add_option("-f,--format", format,
                    "table (the default): readable columns; tsv: one line per entry, "
                    "fields separated by tabs; json: UTF-8 JSON")
        ->transform(CLI::CheckedTransformer(
            std::map<std::string, Format>{
                {"table", Format::Table}, {"tsv", Format::Tsv}, {"json", Format::Json}},
            CLI::ignore_case))
        ->option_text("FORMAT");
}

void AddOperands(CLI::App& command, std::vector<std::string>& operands) {
    command.add_option(kOperands, operands);
}

// Relies on ExitStatus rising with severity: 1 and 2 give 2, and kInterrupted (130) outranks the
// rest.
int Worse(int a, int b) { return std::max(a, b); }

std::string DefaultResponseFile(const std::string& archive) {
    const size_t name = archive.find_last_of("\\/") + 1;  // 0 when there is no folder
    const size_t dot = archive.rfind('.');
    // The dot must lie beyond the first character of the file name. "pods/DATA.POD" has name 5 and
    // dot 9 and gives "pods/DATA.lst"; "a.b/DATA" (4 and 1) and "pods/.x" (5 and 5) count as
    // having no extension and just gain ".lst".
    const bool hasExtension = dot != std::string::npos && dot > name;
    return (hasExtension ? archive.substr(0, dot) : archive) + ".lst";
}

// Each --exclude takes exactly one value, so in "--exclude *.WAV A.POD" the archive stays an
// operand; take_all keeps the values of repeated options.
void AddExcludeOption(CLI::App& command, std::vector<std::string>& excludes) {
    command
        .add_option("--exclude", excludes,
                    "Leave out the entries that PATTERN chooses (may be given many times)")
        ->option_text("PATTERN")
        ->take_all()
        ->expected(1)
        ->allow_extra_args(false);
}

// Reports every unmatched pattern before returning, so one run shows them all.
bool TellUnmatched(const Selection& selection) {
    const std::vector<std::string> unmatched = selection.Unmatched();
    for (const std::string& pattern : unmatched)
        Message("no entry matches \"" + EscapeControls(pattern) +
                "\" (operands after the archives are patterns)");
    return !unmatched.empty();
}
