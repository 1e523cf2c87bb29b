#include "cli/Operands.h"

#include <CLI/CLI.hpp>

#include <algorithm>

#include "archive/FileSystem.h"
#include "archive/NameMatch.h"
#include "archive/Pod2Format.h"
#include "cli/ArchiveLoop.h"
#include "cli/Output.h"

namespace {

bool HasWildcard(const std::string& operand, size_t name) {
    return operand.find_first_of("*?", name) != std::string::npos;
}

// The files of the operand's folder that its file name matches, letter case ignored, in name
// order; none when its file name has no wildcard or the operand names a file itself.
std::vector<std::string> Expand(const std::string& operand) {
    // With no separator find_last_of gives npos, and adding 1 wraps it to 0. For "pods/A*.POD" the
    // result is 5.
    const size_t name = operand.find_last_of("\\/") + 1;  // 0 when there is no folder
    files::InputFile file;
    if (!HasWildcard(operand, name) || file.Open(operand)) return {};
    const std::string folder = operand.substr(0, name);
    const NamePattern pattern(operand.substr(name));
    std::vector<std::string> matches;
    // The folder goes back in front so that each match opens from the current directory. A bare
    // pattern searches "." but its matches get no "./".
    for (const std::string& candidate : files::ListFiles(folder.empty() ? "." : folder))
        if (pattern.Matches(candidate)) matches.push_back(folder + candidate);
    std::sort(matches.begin(), matches.end());
    return matches;
}

bool IsWildcard(const std::string& operand) {
    return HasWildcard(operand, operand.find_last_of("\\/") + 1);
}

}  // namespace

bool IsPod2File(const std::string& path) {
    files::InputFile file;
    char tag[pod2::kTagSize];
    // The order matters: `tag` is uninitialised until ReadAt has succeeded.
    return file.Open(path) && file.ReadAt(0, tag, sizeof tag) &&
           std::equal(tag, tag + sizeof tag, pod2::kTag);
}

Operands SplitOperands(const std::vector<std::string>& operands, size_t beforeDashes,
                       bool onlyArchives) {
    Operands split;
    // Without "--" only the first operand names archives.
    const size_t archives = onlyArchives                ? operands.size()
                            : beforeDashes != kNoDashes ? std::min(beforeDashes, operands.size())
                                                        : std::min<size_t>(1, operands.size());
    for (size_t k = 0; k < archives; ++k) {
        const std::string& operand = operands[k];
        if (operand == "-") {
            NotFromStandardInput();
            split.unmatched = true;
            continue;
        }
        if (!IsWildcard(operand)) {
            split.archives.push_back(operand);
            continue;
        }
        std::vector<std::string> matches = Expand(operand);
        files::InputFile file;
        if (matches.empty() && file.Open(operand)) matches.push_back(operand);  // that very name
        if (matches.empty()) {
            Message(EscapeControls(operand) + ": no archive matches");
            split.unmatched = true;
        }
        split.archives.insert(split.archives.end(), matches.begin(), matches.end());
    }
    split.rest.assign(operands.begin() + long(archives), operands.end());
    if (split.archives.empty() && !split.unmatched)
        throw CLI::ValidationError("no archive given: the archive comes first, before \"--\"");
    return split;
}

size_t DashesAt(const CLI::App& command, const std::vector<std::string>& args, size_t from) {
    auto takesValue = [&command](const std::string& name) {
        const CLI::Option* option = command.get_option_no_throw(name);
        return option != nullptr && option->get_type_size_max() > 0;
    };
    for (size_t k = from; k < args.size(); ++k) {
        const std::string& arg = args[k];
        if (arg == "--") return k;
        if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            // "--name=value" carries its own value. Otherwise the next argument is skipped, since
            // a value may itself be "--".
            if (arg.find('=') == std::string::npos && takesValue(arg)) ++k;
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A cluster such as -qC DIR: the first option that takes a value takes the rest of
            // the cluster, or the next argument.
            for (size_t c = 1; c < arg.size(); ++c) {
                if (!takesValue(std::string("-") + arg[c])) continue;
                // In "-qC DIR" the C is last, so DIR is skipped; in "-CDIR" the value is in the
                // cluster and nothing more is.
                if (c + 1 == arg.size()) ++k;
                break;
            }
        }
    }
    return args.size();
}
