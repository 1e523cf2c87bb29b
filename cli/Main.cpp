// darvex-cli: Darvex's archive commands from a terminal. The options are parsed by CLI11, a
// header-only library that Debian ships and that builds for both targets unchanged: it gives
// sub-commands, --help for each, --version, long options with short forms and "--" as users
// of GNU tools expect, so none of it is parsed by hand. main() makes the program, each command
// adds itself (its file holds its options and what it does), and CLI11 runs the one named.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <new>

#include "archive/Sweeper.h"
#include "cli/Commands.h"
#include "cli/Help.h"
#include "cli/Operands.h"
#include "cli/Output.h"

namespace {

const char kNotes[] =
    "Run 'darvex-cli COMMAND --help' for what a command takes.\n"
    "\n"
    "Data goes to standard output, messages to standard error. Exit status: 0 when everything "
    "asked was done; 1 when some entries could not be extracted, find found nothing or test "
    "found a problem; 2 for bad usage, or an archive, a pattern or a folder that could not be "
    "used; 130 when extract was interrupted.\n"
    "\n"
    "Names are bytes of a Windows code page in the archive (Windows-1252 unless --codepage "
    "says another). darvex-cli shows them, and names the files it writes, in UTF-8; the "
    "Windows build keeps them as darvex.exe does. Control characters are shown as \\xHH.\n"
    "\n"
    "Examples:\n"
    "  darvex-cli list CARS.POD\n"
    "  darvex-cli extract '*.POD' -C unpacked\n"
    "  darvex-cli extract CARS.POD '*.RAW'\n"
    "  darvex-cli test *.POD\n"
    "  darvex-cli find '*.POD' -i bigfoot\n"
    "  darvex-cli lst CARS.POD\n";

// The typing slips between two words: characters left out, added, changed or swapped.
size_t Slips(const std::string& a, const std::string& b) {
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min(
                {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

int Hint(const std::string& command) {
    std::cerr << "Try '" << command << " --help' for more information.\n";
    return kFatal;
}

// What CLI11 found wrong, in the words of the program's other messages: what is wrong and
// what is allowed, never the library's notation.
std::string InWords(const CLI::App* command, const CLI::Error& error) {
    std::string what = error.what();
    const std::string name = command ? command->get_name() : kProgram;
    if (dynamic_cast<const CLI::ExtrasError*>(&error)) {
        // "The following argument(s) was/were not expected: A B"
        const std::string extras = what.substr(what.find(": ") + 2);
        const std::string first = extras.substr(0, extras.find(' '));
        if (!first.empty() && first[0] == '-')
            return "'" + EscapeControls(first) + "' is not an option of " + name;
        return "'" + EscapeControls(first) + "' is one operand too many for " + name;
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) && command) {
        // "--directory: 1 required TEXT missing"
        const std::string option = what.substr(0, what.find(':'));
        const CLI::Option* o = command->get_option_no_throw(option);
        if (o && what.find(" missing") != std::string::npos)
            return option + " needs a value after it" +
                   (o->get_option_text().empty() ? std::string()
                                                 : " (" + o->get_option_text() + ")");
    }
    if (dynamic_cast<const CLI::RequiredError*>(&error) && command) {
        // "ARCHIVE is required"
        const std::string missing = what.substr(0, what.find(' '));
        if (command->get_option_no_throw(missing)) return name + " needs an " + missing;
    }
    return what;
}

int UsageError(const CLI::App& app, const CLI::Error& error) {
    std::string command = kProgram;
    const std::vector<CLI::App*> named = app.get_subcommands();
    for (const CLI::App* sub : named) command += " " + sub->get_name();
    Message(InWords(named.empty() ? nullptr : named.front(), error));
    return Hint(command);
}

// The one-letter commands of 7-Zip's console (e is a command of its own: extract --flat).
const std::pair<const char*, const char*> kShortNames[] = {
    {"list", "l"}, {"extract", "x"}, {"test", "t"}};

// Words that users of other archivers type for a command: the command each means.
const std::pair<const char*, const char*> kMeanings[] = {
    {"ls", "list"},        {"dir", "list"},      {"show", "list"},      {"contents", "list"},
    {"tf", "list"},        {"tvf", "list"},      {"v", "list"},         {"view", "list"},
    {"unpack", "extract"}, {"unzip", "extract"}, {"untar", "extract"},  {"get", "extract"},
    {"xf", "extract"},     {"xvf", "extract"},   {"export", "extract"}, {"check", "test"},
    {"verify", "test"},    {"validate", "test"}, {"search", "find"},    {"grep", "find"},
    {"locate", "find"},    {"names", "lst"},     {"response", "lst"},   {"respfile", "lst"}};

// When the first operand names no command: the command it means or is nearest to, or all of
// them.
bool UnknownCommand(const CLI::App& app, const std::vector<std::string>& args) {
    const auto first = std::find_if(args.begin(), args.end(),
                                    [](const std::string& a) { return a.empty() || a[0] != '-'; });
    std::string names, nearest;
    size_t best = 3;  // no nearer than this: not a slip of the keyboard
    for (const CLI::App* command : app.get_subcommands({})) {
        const std::string& name = command->get_name();
        if (first != args.end() && command->check_name(*first)) return false;
        names += (names.empty() ? "" : ", ") + name;
        if (first == args.end()) continue;
        // A slip is at most a third of the word typed: "t" is no slip of "lst".
        const size_t distance = Slips(CLI::detail::to_lower(*first), name);
        if (distance < best && distance * 3 <= first->size()) {
            best = distance;
            nearest = name;
        }
    }
    if (first != args.end())
        for (const auto& meaning : kMeanings)
            if (CLI::detail::to_lower(*first) == meaning.first) nearest = meaning.second;
    if (first == args.end()) {
        if (std::find(args.begin(), args.end(), "--help") != args.end() ||
            std::find(args.begin(), args.end(), "-h") != args.end() ||
            std::find(args.begin(), args.end(), "--version") != args.end())
            return false;
        Message("no command given (one of " + names + ")");
    } else if (!nearest.empty()) {
        Message("'" + EscapeControls(*first) + "' is not a command; did you mean '" + nearest +
                "'?");
    } else {
        Message("'" + EscapeControls(*first) + "' is not a command (one of " + names + ")");
    }
    Hint(kProgram);
    return true;
}

int Run(std::vector<std::string> args) {
#ifdef _WIN32
    // A Windows user asks for help with /?; any other argument that begins with / is a path.
    for (std::string& arg : args)
        if (arg == "/?") arg = "--help";
#endif
    CLI::App app(
        "Looks inside POD2 archives: lists, extracts, tests and finds their entries, and "
        "writes the response file (.lst) of their names, as darvex.exe does.",
        kProgram);
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", std::string(kProgram) + " " + DARVEX_VERSION,
                         "Print the version and exit");
    app.set_help_flag("-h,--help", "Print this help and exit");
    app.formatter(HelpText("darvex-cli COMMAND [OPTIONS] [OPERAND...]", kNotes));
    app.require_subcommand(1, 1);

    Invocation run;
    SetUpList(app, run);
    SetUpExtract(app, run);
    SetUpTest(app, run);
    SetUpFind(app, run);
    SetUpResponseFile(app, run);
    for (CLI::App* command : app.get_subcommands({}))
        command->set_help_flag("-h,--help", "Print this help and exit");
    for (const auto& shortName : kShortNames)
        app.get_subcommand(shortName.first)->alias(shortName.second);

    if (UnknownCommand(app, args)) return kFatal;
    // The command's operands after its "--" are kept from CLI11, which would hand them to the
    // program rather than to the command once the command has an operand.
    const auto name = std::find_if(args.begin(), args.end(),
                                   [](const std::string& a) { return a.empty() || a[0] != '-'; });
    if (name != args.end()) {
        const std::vector<CLI::App*> named =
            app.get_subcommands([&name](const CLI::App* c) { return c->check_name(*name); });
        const CLI::App* command = named.empty() ? nullptr : named.front();
        const size_t from = size_t(name - args.begin()) + 1;
        if (command && command->get_option_no_throw(kOperands)) {
            const size_t dashes = DashesAt(*command, args, from);
            if (dashes < args.size()) {
                run.afterDashes.assign(args.begin() + long(dashes) + 1, args.end());
                run.dashes = true;
                args.resize(dashes);
            }
        }
    }
    try {
        std::reverse(args.begin(), args.end());  // CLI11 takes the arguments last first
        app.parse(args);
    } catch (const CLI::Success& done) {  // --help, --version
        return app.exit(done);
    } catch (const CLI::ParseError& error) {
        return UsageError(app, error);
    }
    return run.status;
}

}  // namespace

int main(int argc, char** argv) {
    // On Windows the sweeper is this program started again.
    const int swept = files::Sweeper::HandOver(argc, argv);
    if (swept > 0) Message("--darvex-sweeper is only for darvex-cli's own use");
    if (swept >= 0) return swept;
    int status = kFatal;
    try {
        status = Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::bad_alloc&) {
        Message("not enough memory");
    }
    if (!files::Sweeper::Finish())
        Message(
            "the helper that removes what a kill leaves was stopped or ended early; had "
            "darvex-cli been killed meanwhile, temporary files (names that begin with ~) "
            "could be left");
    return status;
}
