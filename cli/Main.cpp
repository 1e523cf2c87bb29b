// darvex-cli: Darvex's archive commands from a terminal. The options are parsed by CLI11, a
// header-only library that Debian ships and that builds for both targets unchanged: it gives
// sub-commands, --help for each, --version, long options with short forms and "--" as users
// of GNU tools expect, so none of it is parsed by hand.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>

#include "Archives.h"
#include "Commands.h"
#include "Output.h"

namespace {

const char kFormats[] =
    "table: readable columns; tsv: one line per entry, fields separated by tabs; json: UTF-8 JSON";

const char kFooter[] =
    "Exit status: 0 when everything asked was done; 1 when some entries could not be\n"
    "extracted, nothing was found or a pattern matched no entry; 2 for bad usage or an\n"
    "archive or folder that could not be used; 130 when extract was interrupted.\n"
    "Names are shown as the archive holds them (ANSI bytes), control characters as \\xHH;\n"
    "json gives them in UTF-8.";

const char kPatternHelp[] =
    "Patterns: '*' stands for any run of characters, folder separators included, so *.WAV\n"
    "matches SOUNDS\\ENGINE.WAV (as GNU tar's wildcards do); '?' for any one character.\n"
    "'\\' and '/' both separate folders, and letter case is ignored. A pattern chooses the\n"
    "names it matches whole and everything inside a folder it matches: SOUNDS chooses\n"
    "SOUNDS\\ENGINE.WAV. Quote patterns so that the shell does not expand them.";

Format ParseFormat(const std::string& text) {
    return text == "tsv" ? Format::Tsv : text == "json" ? Format::Json : Format::Table;
}

// The options of extract that take their value as the next argument: needed to find the "--"
// that ends the archives.
bool TakesValue(const std::string& arg) {
    if (arg == "--directory" || arg == "--jobs" || arg == "--overwrite") return true;
    if (arg.size() < 2 || arg[0] != '-' || arg[1] == '-') return false;
    for (size_t k = 1; k < arg.size(); ++k)  // a cluster such as -qC: C or j takes the rest
        if (arg[k] == 'C' || arg[k] == 'j') return k + 1 == arg.size();
    return false;
}

// extract's operands up to "--" are archives, those after it patterns: takes the patterns off
// `args` (the arguments after the program's name).
std::vector<std::string> TakePatterns(std::vector<std::string>& args) {
    size_t command = 0;
    while (command < args.size() && !args[command].empty() && args[command][0] == '-') ++command;
    if (command >= args.size() || args[command] != "extract") return {};
    for (size_t k = command + 1; k < args.size(); ++k) {
        if (args[k] == "--") {
            std::vector<std::string> patterns(args.begin() + long(k) + 1, args.end());
            args.resize(k);
            return patterns;
        }
        if (TakesValue(args[k])) ++k;
    }
    return {};
}

// The usage lines of extract and find, whose operands CLI11 cannot describe by itself.
class UsageFormatter : public CLI::Formatter {
public:
    std::string make_usage(const CLI::App* app, std::string name) const override {
        if (app->get_name() == "extract")
            return "Usage: " + name + " [OPTIONS] ARCHIVE... [-- PATTERN...]\n";
        if (app->get_name() == "find") return "Usage: " + name + " [OPTIONS] ARCHIVE... TEXT\n";
        return CLI::Formatter::make_usage(app, name);
    }
};

int UsageError(const CLI::App& app, const CLI::Error& error) {
    std::string command = kProgram;
    for (const CLI::App* sub : app.get_subcommands()) command += " " + sub->get_name();
    Message(error.what());
    std::cerr << "Try '" << command << " --help' for more information.\n";
    return kFatal;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    ExtractOptions extract;
    extract.patterns = TakePatterns(args);
    ListOptions list;
    FindOptions find;
    ResponseFileOptions lst;
    std::string listFormat = "table", findFormat = "table", overwrite = "always";
    std::vector<std::string> findOperands;

    CLI::App app(
        "Looks inside POD2 archives: lists, extracts and finds their entries, and writes\n"
        "the response file (.lst) of their names, as darvex.exe does.",
        kProgram);
    app.set_version_flag("--version", std::string(kProgram) + " " + DARVEX_VERSION,
                         "Print the version and exit");
    app.set_help_flag("-h,--help", "Print this help and exit");
    app.formatter(std::make_shared<UsageFormatter>());
    app.require_subcommand(1, 1);
    app.footer(kFooter);

    CLI::App* listCommand =
        app.add_subcommand("list", "Show each archive's tag, volume name, entry count and entries");
    listCommand->add_option("ARCHIVE", list.archives, "POD2 archives")->required()->type_name("");
    listCommand->add_option("-f,--format", listFormat, kFormats)
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"table", "tsv", "json"}))
        ->capture_default_str();
    listCommand->footer(
        std::string("tsv: archive, entry number, size, offset and name on each line (the tag,\n"
                    "volume name and count are in table and json).\n\n") +
        kFooter);

    CLI::App* extractCommand = app.add_subcommand(
        "extract", "Write entries as files under DIR, every entry or those that match a PATTERN");
    extractCommand->add_option("ARCHIVE", extract.archives, "POD2 archives; patterns follow \"--\"")
        ->required()
        ->type_name("");
    extractCommand
        ->add_option("-C,--directory", extract.directory,
                     "The folder to write into (made when missing)")
        ->type_name("DIR")
        ->capture_default_str();
    extractCommand
        ->add_option("-j,--jobs", extract.threads,
                     "Worker threads (default: one per processor, up to 8; up to 4 on Windows)")
        ->type_name("N")
        ->check(CLI::Range(1u, 64u));
    extractCommand
        ->add_option("--overwrite", overwrite, "A file already there: always replace it, or never")
        ->type_name("WHEN")
        ->check(CLI::IsMember({"always", "never"}))
        ->capture_default_str();
    extractCommand->add_flag("-q,--quiet", extract.quiet, "No progress bar and no summary");
    extractCommand->footer(std::string(kPatternHelp) + "\n\n" + kFooter);

    CLI::App* findCommand = app.add_subcommand("find", "Show the entries whose names contain TEXT");
    findCommand->add_option("ARCHIVE... TEXT", findOperands, "POD2 archives, then the text")
        ->type_name("")
        ->required()
        ->expected(2, -1);
    findCommand->add_flag(
        "-i,--ignore-case", find.ignoreCase,
        "Ignore letter case (without it bytes are compared exactly, as Find does)");
    findCommand->add_option("-f,--format", findFormat, kFormats)
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"table", "tsv", "json"}))
        ->capture_default_str();

    CLI::App* lstCommand =
        app.add_subcommand("lst", "Write the response file: every name, CR LF after each");
    lstCommand->add_option("ARCHIVE", lst.archive, "A POD2 archive")->required()->type_name("");
    lstCommand
        ->add_option("FILE", lst.file,
                     "The file to write (default: the archive's path with .lst for its extension; "
                     "- for standard output)")
        ->type_name("");

    try {
        std::reverse(args.begin(), args.end());  // CLI11 takes the arguments last first
        app.parse(args);
    } catch (const CLI::Success& done) {  // --help, --version
        return app.exit(done);
    } catch (const CLI::ParseError& error) {
        return UsageError(app, error);
    }

    // An operand that matches no archive is fatal, but the others are still worked on.
    bool unmatched = false;
    auto worst = [&unmatched](int status) {
        return unmatched ? std::max(status, int(kFatal)) : status;
    };
    if (*listCommand) {
        list.archives = ExpandArchives(list.archives, unmatched);
        list.format = ParseFormat(listFormat);
        return worst(ListArchives(list));
    }
    if (*extractCommand) {
        extract.archives = ExpandArchives(extract.archives, unmatched);
        extract.existing =
            overwrite == "never" ? files::ExistingFile::Keep : files::ExistingFile::Replace;
        return worst(ExtractArchives(extract));
    }
    if (*findCommand) {
        find.archives = ExpandArchives({findOperands.begin(), findOperands.end() - 1}, unmatched);
        find.text = findOperands.back();
        find.format = ParseFormat(findFormat);
        if (find.text.empty()) {
            Message("the text to find is empty");
            return kFatal;
        }
        return worst(FindEntries(find));
    }
    return WriteResponseFile(lst);
}
