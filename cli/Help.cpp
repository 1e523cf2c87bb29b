/*
 * Builds the help text of a command: usage, description, subcommands, options and closing notes,
 * in that order. HelpText wraps the usage and notes in a formatter that CLI11 calls when help is
 * asked for; the rest is read from the app at that moment. Names and descriptions go through Row,
 * which sets them in two columns, and running text is broken into lines by Wrapped.
 */
#include "cli/Help.h"

#include <CLI/CLI.hpp>

namespace {

const size_t kWidth = 79;        // a line as wide as the terminal would wrap on some
const size_t kDescription = 24;  // where the descriptions of options start

// Short names come first, then long ones, then the value's placeholder: "-C, --directory DIR". An
// explicit option text wins over the type name, and a flag, whose type size is 0, gets no type
// name.
std::string OptionNames(const CLI::Option& option) {
    std::string names;
    for (const std::string& s : option.get_snames()) names += (names.empty() ? "-" : ", -") + s;
    for (const std::string& l : option.get_lnames()) names += (names.empty() ? "--" : ", --") + l;
    if (!option.get_option_text().empty()) names += " " + option.get_option_text();
    else if (option.get_type_size() != 0 && !option.get_type_name().empty())
        names += " " + option.get_type_name();
    return names;
}

// "  NAMES   description", the description wrapped in its column.
std::string Row(const std::string& names, const std::string& description) {
    std::string row = "  " + names;
    // Names of up to 20 characters share the line with the description (2 + 20 + 2 = 24); longer
    // ones get a line of their own.
    if (row.size() + 2 > kDescription) row += "\n" + std::string(kDescription, ' ');
    else row.append(kDescription - row.size(), ' ');
    // Wrapped to 55 columns before the indent is inserted, so the indent does not count against
    // the width.
    std::string text = Wrapped(description, kWidth - kDescription);
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        text.insert(at + 1, kDescription, ' ');
    return row + text + "\n";
}

class HelpFormatter : public CLI::FormatterBase {
public:
    HelpFormatter(std::string usage, std::string notes)
        : usage_(std::move(usage)), notes_(std::move(notes)) {}

    std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode) const override {
        std::string help =
            "Usage: " + usage_ + "\n" + Wrapped(app->get_description(), kWidth) + "\n";
        // An empty filter makes CLI11 return every subcommand; the call without arguments would
        // give only those parsed.
        const std::vector<const CLI::App*> commands = app->get_subcommands({});
        if (!commands.empty()) {
            help += "\nCommands:\n";
            for (const CLI::App* command : commands) {
                std::string names = command->get_name();
                for (const std::string& alias : command->get_aliases()) names += ", " + alias;
                help += Row(names, command->get_description());
            }
        }
        help += "\nOptions:\n";
        for (const CLI::Option* option :
             app->get_options([](const CLI::Option* o) { return o->nonpositional(); }))
            help += Row(OptionNames(*option), option->get_description());
        if (!notes_.empty()) help += "\n" + Wrapped(notes_, kWidth);
        return help;
    }

private:
    std::string usage_;
    std::string notes_;
};

}  // namespace

std::shared_ptr<CLI::FormatterBase> HelpText(std::string usage, std::string notes) {
    return std::make_shared<HelpFormatter>(std::move(usage), std::move(notes));
}

// Copies the text and breaks a line once it grows past `width`, counted in bytes. Newlines already
// in the text restart the count and get no indent. With width 10, "alpha beta gamma" reaches 11
// characters at its second space, which becomes the newline: "alpha beta", then "gamma".
std::string Wrapped(const std::string& text, size_t width, size_t indent) {
    std::string out;
    size_t lineStart = 0;
    for (size_t k = 0; k < text.size(); ++k) {
        out += text[k];
        if (text[k] == '\n') {
            lineStart = out.size();
            continue;
        }
        if (out.size() - lineStart <= width) continue;
        // Too long: break at the last space of this line, when it has one past its indent.
        const size_t space = out.rfind(' ', out.size() - 1);
        // A word too long for the line stays whole and is broken after, at the next space. Spaces
        // of the indent do not qualify, or a line holding nothing else would be split off.
        if (space == std::string::npos || space < lineStart + indent + 1) continue;
        out[space] = '\n';
        out.insert(space + 1, indent, ' ');
        // The new line starts at its indent, which therefore counts towards the width.
        lineStart = space + 1;
    }
    return out;
}
