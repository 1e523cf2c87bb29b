/*
 * Builds the options and operands that the commands have in common on top of CLI11, and combines
 * what was parsed with what followed "--". The Add functions bind options to variables of the
 * caller, which CLI11 fills while it parses, so those variables must live until then. Checks run
 * before the value is stored, and a refused value is answered with a sentence that names what is
 * allowed.
 */
#include "cli/Commands.h"

#include <CLI/CLI.hpp>

#include <algorithm>

#include "cli/Help.h"
#include "cli/Operands.h"
#include "cli/Output.h"

const char kPatternNotes[] =
    "The archive comes first, then patterns: every operand after the first is a pattern, "
    "whatever file it names, unless \"--\" ends a list of archives (A.POD B.POD -- '*.WAV'). "
    "A wildcard in the archive operand is expanded by darvex-cli, letter case ignored: quoted, "
    "'*.POD' is every archive of the folder (the shell's own *.POD would make all but the "
    "first archive patterns). An archive that is not there, or a pattern that matches no "
    "entry, writes nothing and gives exit status 2.\n"
    "In a pattern, * stands for any run of characters, folder separators included, so *.WAV "
    "matches SOUNDS\\ENGINE.WAV (as GNU tar's wildcards do), and ? for any one character. "
    "\\ and / both separate folders, and letter case is ignored. A pattern chooses the names it "
    "matches whole and everything inside a folder it matches: SOUNDS chooses "
    "SOUNDS\\ENGINE.WAV. Quote patterns so that the shell does not expand them.\n";

const char kOperands[] = "OPERAND";

CLI::App* AddCommand(CLI::App& app, const std::string& name, const std::string& summary,
                     const std::string& usage, const std::string& notes) {
    CLI::App* command = app.add_subcommand(name, summary);
    command->formatter(HelpText(usage, notes));
    return command;
}

std::vector<std::string> Invocation::Operands(const std::vector<std::string>& parsed) const {
    std::vector<std::string> all = parsed;
    // The order matters: BeforeDashes gives an index into this joined list. With A.POD and B.POD
    // parsed and *.WAV after the "--", the list has three operands and the index is 2.
    all.insert(all.end(), afterDashes.begin(), afterDashes.end());
    return all;
}

size_t Invocation::BeforeDashes(const std::vector<std::string>& parsed) const {
    return dashes ? parsed.size() : kNoDashes;
}

CLI::Validator OneOf(const std::string& what, const std::vector<std::string>& choices) {
    std::string allowed;
    // Joins the choices as a sentence does: table, tsv, json become "table, tsv or json", and two
    // choices get just " or ".
    for (size_t k = 0; k < choices.size(); ++k)
        allowed += (k == 0 ? "" : k + 1 == choices.size() ? " or " : ", ") + choices[k];
    // The captures are copies, because the check runs long after this function has returned. An
    // empty string tells CLI11 that the value passed.
    return CLI::Validator(
        [what, choices, allowed](std::string& value) {
            // Only the value is put in lower case, so the choices must be given in lower case. The
            // value itself is not changed, and whoever takes it has to fold its case again.
            for (const std::string& choice : choices)
                if (CLI::detail::to_lower(value) == choice) return std::string();
            return "\"" + EscapeControls(value) + "\" is not " + what + "; give " + allowed;
        },
        "");
}

void AddNumberOption(CLI::App& command, const std::string& names, unsigned& value,
                     const std::string& help, const std::string& what, unsigned least,
                     unsigned most) {
    const CLI::Validator from(
        [what, least, most](std::string& value) {
            // Digits alone are let through, so a sign, a space or an empty value is refused.
            const bool digits =
                !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
            // At most nine digits are converted: 999999999 fits an unsigned long of 32 bits, so
            // std::stoul cannot throw for range.
            const unsigned long number = digits && value.size() < 10 ? std::stoul(value) : 0;
            // The first two conditions are repeated because a refused value leaves number at 0,
            // which would pass where `least` is 0.
            if (digits && value.size() < 10 && number >= least && number <= most)
                return std::string();
            return "\"" + EscapeControls(value) + "\" is not " + what + "; give a number from " +
                   std::to_string(least) + " to " + std::to_string(most);
        },
        "");
    command.add_option(names, value, help)->check(from)->option_text("N");
}

void AddFormatOption(CLI::App& command, Format& format) {
    command
        .add_option_function<std::string>(
            "-f,--format",
            [&format](const std::string& value) {
                const std::string name = CLI::detail::to_lower(value);
                // The check below has refused other names before this runs, so the last branch
                // stands for "table". "TSV" arrives here as "tsv" and gives Format::Tsv.
                format = name == "tsv"    ? Format::Tsv
                         : name == "json" ? Format::Json
                                          : Format::Table;
            },
            "table (the default): readable columns; tsv: one line per entry, fields separated "
            "by tabs; json: UTF-8 JSON")
        ->check(OneOf("a format", {"table", "tsv", "json"}))
        ->option_text("FORMAT");
}

void AddOperands(CLI::App& command, std::vector<std::string>& operands) {
    // A name without a leading dash makes this a positional option, and the vector lets it take
    // several values.
    command.add_option(kOperands, operands);
}

// Relies on ExitStatus growing with severity: Worse(kSomeNotDone, kFatal) is 2, and kInterrupted,
// 130, outranks both.
int Worse(int a, int b) { return std::max(a, b); }

std::string DefaultResponseFile(const std::string& archive) {
    // find_last_of gives npos when there is no separator, and npos + 1 wraps to 0, the start of
    // the name.
    const size_t name = archive.find_last_of("\\/") + 1;  // 0 when there is no folder
    const size_t dot = archive.rfind('.');
    // The dot must come after the first character of the file name. In "my.dir/A" the name starts
    // at 7 and the dot is at 2, so the result is "my.dir/A.lst"; ".POD" becomes ".POD.lst".
    const bool hasExtension = dot != std::string::npos && dot > name;
    return (hasExtension ? archive.substr(0, dot) : archive) + ".lst";
}

void AddExcludeOption(CLI::App& command, std::vector<std::string>& excludes) {
    // Each --exclude takes exactly one value, so an operand written after it is not swallowed as a
    // second pattern. take_all keeps the values of repeated options.
    command
        .add_option("--exclude", excludes,
                    "Leave out the entries that PATTERN chooses (may be given many times)")
        ->option_text("PATTERN")
        ->take_all()
        ->expected(1)
        ->allow_extra_args(false);
}
