#include "cli/Commands.h"

#include <CLI/CLI.hpp>

#include <algorithm>

#include "cli/Operands.h"
#include "cli/Output.h"
#include "cli/Selection.h"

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

std::vector<std::string> Invocation::Operands(const std::vector<std::string>& parsed) const {
    std::vector<std::string> all = parsed;
    all.insert(all.end(), afterDashes.begin(), afterDashes.end());
    return all;
}

size_t Invocation::BeforeDashes(const std::vector<std::string>& parsed) const {
    return dashes ? parsed.size() : kNoDashes;
}

CLI::Validator OneOf(const std::string& what, const std::vector<std::string>& choices) {
    std::string allowed;
    for (size_t k = 0; k < choices.size(); ++k)
        allowed += (k == 0 ? "" : k + 1 == choices.size() ? " or " : ", ") + choices[k];
    return CLI::Validator(
        [what, choices, allowed](std::string& value) {
            for (const std::string& choice : choices)
                if (CLI::detail::to_lower(value) == choice) return std::string();
            return "\"" + EscapeControls(value) + "\" is not " + what + "; give " + allowed;
        },
        "");
}

CLI::Validator NumberFrom(const std::string& what, unsigned least, unsigned most) {
    return CLI::Validator(
        [what, least, most](std::string& value) {
            const bool digits =
                !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
            const unsigned long number = digits && value.size() < 10 ? std::stoul(value) : 0;
            if (digits && value.size() < 10 && number >= least && number <= most)
                return std::string();
            return "\"" + EscapeControls(value) + "\" is not " + what + "; give a number from " +
                   std::to_string(least) + " to " + std::to_string(most);
        },
        "");
}

void AddFormatOption(CLI::App& command, Format& format) {
    command
        .add_option_function<std::string>(
            "-f,--format",
            [&format](const std::string& value) {
                const std::string name = CLI::detail::to_lower(value);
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
    command.add_option(kOperands, operands);
}

int Worse(int a, int b) { return std::max(a, b); }

std::string DefaultResponseFile(const std::string& archive) {
    const size_t name = archive.find_last_of("\\/") + 1;  // 0 when there is no folder
    const size_t dot = archive.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > name;
    return (hasExtension ? archive.substr(0, dot) : archive) + ".lst";
}

void AddExcludeOption(CLI::App& command, std::vector<std::string>& excludes) {
    command
        .add_option("--exclude", excludes,
                    "Leave out the entries that PATTERN chooses (may be given many times)")
        ->option_text("PATTERN")
        ->take_all()
        ->expected(1)
        ->allow_extra_args(false);
}

bool TellUnmatched(const Selection& selection, const std::string& command,
                   const std::vector<std::string>& archives, const std::string& text) {
    const std::vector<std::string> unmatched = selection.Unmatched();
    std::string named;  // the operands that look like archives the shell listed, as typed
    if (!text.empty() && IsPod2File(text)) named += " " + EscapeControls(text);
    for (const std::string& pattern : unmatched) {
        Message("no entry matches \"" + EscapeControls(pattern) +
                "\" (operands after the archive are patterns)");
        if (IsPod2File(pattern)) named += " " + EscapeControls(pattern);
    }
    if (!named.empty()) {
        std::string given;
        for (const std::string& archive : archives) given += " " + EscapeControls(archive);
        const bool one = named.find(' ', 1) == std::string::npos;
        Message(named.substr(1) +
                (one ? " is an archive, not a pattern" : " are archives, not patterns") +
                ": to name several archives, end them with \"--\" (" + kProgram + " " + command +
                given + named + " --" + (command == "find" ? " TEXT" : "") +
                "), or quote a wildcard so that the shell leaves it to " + kProgram + " ('*.POD')");
    }
    return !unmatched.empty();
}
