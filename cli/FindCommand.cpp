// find: the entries whose names contain a text, with their archive and number, as a table,
// as tab-separated lines or as JSON.
#include <CLI/CLI.hpp>

#include <algorithm>

#include "archive/NameMatch.h"
#include "cli/Archives.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/Help.h"
#include "cli/Operands.h"
#include "cli/Output.h"
#include "cli/Selection.h"

namespace {

struct FindOptions {
    std::vector<std::string> operands;  // archives, the text, then patterns
    bool ignoreCase = false;
    Format format = Format::Table;
    unsigned codePage = CodePage::kWestern;
};

const char kGap[] = "  ";

struct Found {
    size_t archive;  // index into the archives
    int32_t entry;
    std::string name;
};

void FoundTable(DataOutput& out, const std::vector<std::string>& archives,
                const std::vector<Found>& found, const NameText& text) {
    int archiveWidth = 7, entryWidth = 5;  // "Archive", "Entry"
    for (const Found& f : found) {
        archiveWidth = std::max(archiveWidth, Columns(EscapeControls(archives[f.archive])));
        entryWidth = std::max(entryWidth, DecimalWidth(f.entry));
    }
    out.Padded("Archive", archiveWidth)
        << kGap << std::string(size_t(entryWidth - 5), ' ') << "Entry" << kGap << "Name\n";
    for (const Found& f : found) {
        out.Padded(EscapeControls(archives[f.archive]), archiveWidth) << kGap;
        out.Number(f.entry, entryWidth) << kGap;
        out << text.Shown(f.name) << "\n";
    }
}

void FoundTsv(DataOutput& out, const std::vector<std::string>& archives,
              const std::vector<Found>& found, const NameText& text) {
    for (const Found& f : found) {
        out << EscapeControls(archives[f.archive]) << '\t';
        out.Number(f.entry) << '\t';
        out << text.Shown(f.name) << '\n';
    }
}

void FoundJson(DataOutput& out, const std::vector<std::string>& archives,
               const std::vector<Found>& found, const NameText& text) {
    out << "[";
    for (size_t k = 0; k < found.size(); ++k) {
        out << (k == 0 ? "\n" : ",\n")
            << "  {\"archive\": " << JsonString(PathToUtf8(archives[found[k].archive]))
            << ", \"entry\": ";
        out.Number(found[k].entry) << ", \"name\": " << JsonString(text.Utf8(found[k].name)) << "}";
    }
    out << (found.empty() ? "]\n" : "\n]\n");
}

int RunFind(const std::vector<std::string>& operandsGiven, size_t beforeDashes,
            const FindOptions& options) {
    CodePage page;
    if (!OpenCodePage(options.codePage, page)) return kFatal;
    const NameText text(page);
    const Operands operands = SplitOperands(operandsGiven, beforeDashes);
    if (operands.rest.empty()) {
        Message("no text to find after the archives");
        return kFatal;
    }
    const std::string& typed = operands.rest.front();
    if (typed.empty()) {
        Message("the text to find is empty");
        return kFatal;
    }
    Selection selection({operands.rest.begin() + 1, operands.rest.end()}, {}, text);
    // Without -i the text is compared byte for byte, as Find compares the text it is handed;
    // with -i both sides are upper-cased first.
    bool complete = true;
    const std::string bytes = text.Typed(typed, &complete);
    const std::string wanted = options.ignoreCase ? text.Upper(bytes) : bytes;

    std::vector<Found> found;
    int status = operands.unmatched ? kFatal : kAllDone;
    for (size_t a = 0; a < operands.archives.size(); ++a) {
        const std::string& path = operands.archives[a];
        status = Worse(status, ForArchive(path, [&] {
                           DirectoryRead read;
                           if (!ReadArchive(path, read)) return int(kFatal);
                           const PackedNames& names = read.directory.names;
                           for (size_t i = 0; i < names.size() && complete; ++i) {
                               if (!selection.Chooses(names[i])) continue;
                               if (options.ignoreCase ? NameContains(text.Upper(names[i]), wanted)
                                                      : NameContains(names[i], wanted))
                                   found.push_back({a, int32_t(i + 1), std::string(names[i])});
                           }
                           return int(kAllDone);
                       }));
    }
    DataOutput out;
    switch (options.format) {
    case Format::Table:
        if (!found.empty()) FoundTable(out, operands.archives, found, text);
        break;
    case Format::Tsv: FoundTsv(out, operands.archives, found, text); break;
    case Format::Json: FoundJson(out, operands.archives, found, text); break;
    }
    if (!out.Finish()) {
        Message("standard output: write failed: " + DescribeSystemError(out.Error()));
        return kFatal;
    }
    if (TellUnmatched(selection, "find", operands.archives,
                      found.empty() && beforeDashes == kNoDashes ? typed : ""))
        status = Worse(status, kFatal);
    if (found.empty()) {
        Message("no entry name contains \"" + EscapeControls(typed) + "\"");
        status = Worse(status, kSomeNotDone);
    }
    return status;
}

}  // namespace

void SetUpFind(CLI::App& app, Invocation& run) {
    auto options = std::make_shared<FindOptions>();
    CLI::App* find = app.add_subcommand("find", "Show the entries whose names contain a text");
    find->formatter(HelpText(
        "darvex-cli find [OPTIONS] ARCHIVE TEXT [PATTERN...]\n"
        "   or: darvex-cli find [OPTIONS] ARCHIVE... -- TEXT [PATTERN...]",
        std::string(
            "TEXT is the first operand after the archive (or after \"--\"); patterns after it "
            "limit the search "
            "to the entries they choose. Without -i the text is compared exactly, as the "
            "window's Find compares it; with -i letter case is ignored, by the letters of the "
            "code page.\n\n") +
            kPatternNotes +
            "\nExamples:\n"
            "  darvex-cli find '*.POD' -i bigfoot\n"
            "  darvex-cli find CARS.POD RAW 'TRUCK\\*'\n"));
    AddOperands(*find, options->operands);
    find->add_flag("-i,--ignore-case", options->ignoreCase, "Ignore letter case");
    AddFormatOption(*find, options->format);
    AddCodePageOption(*find, options->codePage);
    find->callback([options, &run] {
        run.status =
            RunFind(run.Operands(options->operands), run.BeforeDashes(options->operands), *options);
    });
}
