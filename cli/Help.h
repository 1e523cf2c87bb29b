// darvex-cli's --help texts, in the way of GNU programs: the usage line, what the command does,
// its options, then its own notes and examples, every line within 80 columns, with no
// library's notation in them.
#pragma once

#include <memory>
#include <string>

namespace CLI {
class App;
class FormatterBase;
}  // namespace CLI

// The formatter of one command's help: `usage` after "Usage: ", `notes` after the options.
std::shared_ptr<CLI::FormatterBase> HelpText(std::string usage, std::string notes);

// `text` with its lines broken at spaces to fit `width` columns, each line after a break
// starting with `indent` spaces. Line ends in `text` stay.
std::string Wrapped(const std::string& text, size_t width, size_t indent = 0);
