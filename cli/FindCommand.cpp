// find: the entries whose names contain a text, with their archive and number, as a table,
// as tab-separated lines or as JSON.
#include <CLI/CLI.hpp>

#include <algorithm>

#include "archive/NameMatch.h"
#include "cli/ArchiveLoop.h"
#include "cli/Commands.h"
#include "cli/Console.h"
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
    // Points at the string ForEach hands to the callback, so the loop must outlive the list of
    // matches; RunFind keeps both as locals, the loop declared first.
    const std::string* archive;  // one of the loop's archives
    // Counted from 1, unlike the index into the directory's names: the name at index 0 is entry 1.
    int32_t entry;
    // A copy, because the directory it comes from is a local of the callback in RunFind and is
    // gone before anything is printed.
    std::string name;
};

// Goes over the matches twice: first to find the widest archive and entry number, then to print.
// Widths are measured on the escaped archive name, the same text that is printed, and start at the
// lengths of the headings so that these always fit. With a largest entry number of 123456 the
// column is 6 wide, and "Entry" gets one space before it.
void FoundTable(DataOutput& out, const std::vector<Found>& found, const NameText& text) {
    int archiveWidth = 7, entryWidth = 5;  // "Archive", "Entry"
    for (const Found& f : found) {
        archiveWidth = std::max(archiveWidth, Columns(EscapeControls(*f.archive)));
        entryWidth = std::max(entryWidth, DecimalWidth(f.entry));
    }
    out.Padded("Archive", archiveWidth)
        << kGap << std::string(size_t(entryWidth - 5), ' ') << "Entry" << kGap << "Name\n";
    for (const Found& f : found) {
        out.Padded(EscapeControls(*f.archive), archiveWidth) << kGap;
        out.Number(f.entry, entryWidth) << kGap;
        out << text.Shown(f.name) << "\n";
    }
}

void FoundTsv(DataOutput& out, const std::vector<Found>& found, const NameText& text) {
    for (const Found& f : found) {
        out << EscapeControls(*f.archive) << '\t';
        out.Number(f.entry) << '\t';
        out << text.Shown(f.name) << '\n';
    }
}

// Each separator is written before its object, so no comma follows the last one. No match gives
// "[]" and a newline, still a valid document.
void FoundJson(DataOutput& out, const std::vector<Found>& found, const NameText& text) {
    out << "[";
    for (size_t k = 0; k < found.size(); ++k) {
        out << (k == 0 ? "\n" : ",\n")
            << "  {\"archive\": " << JsonString(PathToUtf8(*found[k].archive)) << ", \"entry\": ";
        out.Number(found[k].entry) << ", \"name\": " << JsonString(text.Utf8(found[k].name)) << "}";
    }
    out << (found.empty() ? "]\n" : "\n]\n");
}

int RunFind(const Invocation& run, const FindOptions& options) {
    ArchiveLoop loop("find");
    if (!loop.Start(options.codePage, run, options.operands)) return kFatal;
    const NameText& text = loop.Text();
    const std::vector<std::string>& rest = loop.Rest();
    // Must come before rest.front() below, which needs at least one element.
    if (rest.empty()) {
        Message("no text to find after the archives");
        return kFatal;
    }
    const std::string& typed = rest.front();
    if (typed.empty()) {
        Message("the text to find is empty");
        return kFatal;
    }
    // What follows the text becomes the patterns; with the text alone the range is empty.
    Selection& selection = loop.Choose({rest.begin() + 1, rest.end()});
    // Without -i the text is compared byte for byte, as Find compares the text it is handed;
    // with -i both sides are upper-cased first.
    bool complete = true;
    // When Typed clears `complete`, the loop below tests no name, so the archives are still read
    // but the search finds nothing.
    const std::string bytes = text.Typed(typed, &complete);
    const std::string wanted = options.ignoreCase ? text.Upper(bytes) : bytes;

    std::vector<Found> found;
    loop.ForEach([&](const std::string& path) {
        DirectoryRead read;
        if (!ReadArchive(path, read)) return int(kFatal);
        const PackedNames& names = read.directory.FileName;
        for (size_t i = 0; i < names.size() && complete; ++i) {
            // Asked before the text is compared, since Chooses also notes which patterns have
            // matched: a pattern that fits only names without the text still counts as matched for
            // TellUnmatched.
            if (!selection.Chooses(names[i])) continue;
            if (options.ignoreCase ? NameContains(text.Upper(names[i]), wanted)
                                   : NameContains(names[i], wanted))
                found.push_back({&path, int32_t(i + 1), std::string(names[i])});
        }
        return int(kAllDone);
    });
    // Printed only after the last archive, as the table's widths depend on every match.
    DataOutput out;
    switch (options.format) {
    case Format::Table:
        // Without a match not even the headings are printed, while JSON still gets its empty
        // array.
        if (!found.empty()) FoundTable(out, found, text);
        break;
    case Format::Tsv: FoundTsv(out, found, text); break;
    case Format::Json: FoundJson(out, found, text); break;
    }
    // Comes before the messages below; if the output cannot be completed, they are skipped and the
    // command fails.
    if (!FinishOutput(out)) return kFatal;
    loop.TellUnmatched(found.empty() && !loop.Dashes() ? typed : "");
    if (found.empty()) {
        Message("no entry name contains \"" + EscapeControls(typed) + "\"");
        // Finding nothing shows in the exit status too, even when every archive was read without
        // trouble.
        loop.Worsen(kSomeNotDone);
    }
    return loop.Status();
}

}  // namespace

void SetUpFind(CLI::App& app, Invocation& run) {
    // Shared with the callback, which runs during parsing, after this function has returned. `run`
    // is captured by reference and must still exist then.
    auto options = std::make_shared<FindOptions>();
    CLI::App* find = AddCommand(
        app, "find", "Show the entries whose names contain a text",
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
            "  darvex-cli find CARS.POD RAW 'TRUCK\\*'\n");
    AddOperands(*find, options->operands);
    find->add_flag("-i,--ignore-case", options->ignoreCase, "Ignore letter case");
    AddFormatOption(*find, options->format);
    AddCodePageOption(*find, options->codePage);
    find->callback([options, &run] { run.status = RunFind(run, *options); });
}
