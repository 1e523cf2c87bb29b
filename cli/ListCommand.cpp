// list: each archive's tag, volume name and entry count, and its entries (those that the
// patterns choose), as a table, as tab-separated lines or as JSON.
#include <CLI/CLI.hpp>

#include <algorithm>

#include "archive/EntryStream.h"
#include "archive/FileSystem.h"
#include "archive/Pod2Format.h"
#include "cli/ArchiveLoop.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/Operands.h"
#include "cli/Output.h"
#include "cli/Selection.h"

namespace {

// CLI11 fills this while it parses and RunList reads it afterwards; the values set here stand when
// an option is not given. `operands` holds archives and patterns together, as typed, and
// ArchiveLoop tells them apart.
struct ListOptions {
    std::vector<std::string> operands;
    std::vector<std::string> excludes;
    Format format = Format::Table;
    unsigned codePage = CodePage::kWestern;
};

const char kGap[] = "  ";
// Bounds the buffer of ListTable's width pass, which stays this size however many entries the
// archive has.
const int32_t kRecordsAtOnce = 3276;  // 64 KiB of records

// One row of a listing: the entry's number (from 1) and what the directory says of it.
struct Row {
    int32_t entry;
    // Refers to the one entry that ForChosen reads into again and again, so a Row is good only
    // during the call it is handed to.
    const StreamedEntry& at;
};

// Goes through the entries of `archive` that `selection` chooses, in entry order, handing each
// to `show`; false when the archive could not be read to its end (it was cut meanwhile).
template <class Show>
bool ForChosen(StreamedArchive& archive, Selection& selection, Show show) {
    EntryStream stream(archive.file, 0, archive.Count(), pod2::NameTableOffset(archive.Count()),
                       archive.tableEnd, true);
    StreamedEntry entry;
    while (stream.Next(entry))
        if (!selection.Filters() || selection.Chooses(entry.name)) show(Row{stream.Index(), entry});
    // Next() ends the loop both at the last entry and on a failed read; only Failed() tells the
    // two apart.
    return !stream.Failed();
}

// The table's columns are as wide as the widest number they show, found by a first pass over
// the entries, so that nothing of the directory is held for the second.
bool ListTable(DataOutput& out, const std::string& path, StreamedArchive& archive,
               Selection& selection, const NameText& text) {
    const PodDirectory& dir = archive.header.directory;
    // Starting from the headings' own lengths keeps the padding before them, `sizeWidth - 4` and
    // `offsetWidth - 6`, from going below zero.
    int sizeWidth = 4, offsetWidth = 6;  // "Size", "Offset"
    bool any = false;
    // A size of 1048576 has 7 digits, so it widens the size column from 4 to 7 and "Size" then
    // gets 3 spaces before it. `any` records that at least one row will follow.
    auto widen = [&](int32_t size, int32_t offset) {
        sizeWidth = std::max(sizeWidth, DecimalWidth(size));
        offsetWidth = std::max(offsetWidth, DecimalWidth(offset));
        any = true;
    };
    // Choosing needs the names, so with a filter this pass walks the entries just as the printing
    // pass does.
    if (selection.Filters()) {
        if (!ForChosen(archive, selection,
                       [&](const Row& row) { widen(row.at.size, row.at.offset); }))
            return false;
    } else {
        // Every entry is shown: the records alone give the widths.
        std::vector<unsigned char> piece(size_t(kRecordsAtOnce * pod2::kRecordSize));
        // The last piece may be short: 7000 entries are read as 3276, 3276 and 448 records.
        for (int32_t first = 0; first < dir.TotalFiles; first += kRecordsAtOnce) {
            const int32_t records = std::min(kRecordsAtOnce, dir.TotalFiles - first);
            if (!archive.file.ReadAt(pod2::kRecordsOffset + pod2::kRecordSize * first, piece.data(),
                                     size_t(records * pod2::kRecordSize)))
                return false;
            for (int32_t k = 0; k < records; ++k) {
                const unsigned char* r = piece.data() + size_t(k * pod2::kRecordSize);
                widen(pod2::ReadInt32(r + pod2::kRecordSizeField),
                      pod2::ReadInt32(r + pod2::kRecordOffsetField));
            }
        }
    }
    // Taken from the archive's whole count and not from the chosen rows, so the column is as wide
    // with patterns as without: 250000 entries make it 6 wide, even if only entry 3 is shown.
    const int entryWidth = std::max(5, DecimalWidth(dir.TotalFiles));  // "Entry"
    out << EscapeControls(path) << "\n";
    out << "Format: " << text.Shown(pod2::UpToZero(dir.PodFormat)) << "\n";
    out << "Volume Name: " << text.Shown(pod2::UpToZero(dir.VolumeName)) << "\n";
    out << "Total Files: ";
    out.Number(dir.TotalFiles) << "\n";
    // An archive that is empty, or of which nothing is chosen, ends after its count, without
    // column headings, and is no failure.
    if (!any) return true;
    std::string scratch;
    out << std::string(size_t(entryWidth - 5), ' ') << "Entry" << kGap
        << std::string(size_t(sizeWidth - 4), ' ') << "Size" << kGap
        << std::string(size_t(offsetWidth - 6), ' ') << "Offset" << kGap << "Name\n";
    return ForChosen(archive, selection, [&](const Row& row) {
        out.Number(row.entry, entryWidth) << kGap;
        out.Number(row.at.size, sizeWidth) << kGap;
        out.Number(row.at.offset, offsetWidth) << kGap;
        // `scratch` is reused from row to row, so the view that Shown returns must be written
        // before the next call.
        out << text.Shown(row.at.name, scratch) << "\n";
    });
}

// Writes no heading and no line for the archive itself, so an archive without chosen entries gives
// no output. Tabs and line ends inside a name come out as \xHH, which keeps each entry on one line
// of five fields.
bool ListTsv(DataOutput& out, const std::string& path, StreamedArchive& archive,
             Selection& selection, const NameText& text) {
    const std::string shown = EscapeControls(path);
    std::string scratch;
    return ForChosen(archive, selection, [&](const Row& row) {
        out << shown << '\t';
        out.Number(row.entry) << '\t';
        out.Number(row.at.size) << '\t';
        out.Number(row.at.offset) << '\t';
        out << text.Shown(row.at.name, scratch) << '\n';
    });
}

bool ListJson(DataOutput& out, const std::string& path, StreamedArchive& archive,
              Selection& selection, const NameText& text) {
    const PodDirectory& dir = archive.header.directory;
    // JSON text is UTF-8 with JsonString's quoting, so the names take Utf8() here and not Shown(),
    // whose \xHH escapes are meant for the terminal.
    out << "  {\n    \"archive\": " << JsonString(PathToUtf8(path))
        << ",\n    \"format\": " << JsonString(text.Utf8(pod2::UpToZero(dir.PodFormat)))
        << ",\n    \"volumeName\": " << JsonString(text.Utf8(pod2::UpToZero(dir.VolumeName)))
        << ",\n    \"totalFiles\": ";
    out.Number(dir.TotalFiles) << ",\n    \"entries\": [";
    bool first = true;
    const bool read = ForChosen(archive, selection, [&](const Row& row) {
        // The comma goes before every object but the first, since it is not known here whether
        // another entry follows.
        out << (first ? "\n" : ",\n") << "      {\"entry\": ";
        out.Number(row.entry) << ", \"size\": ";
        out.Number(row.at.size) << ", \"offset\": ";
        out.Number(row.at.offset) << ", \"name\": " << JsonString(text.Utf8(row.at.name)) << "}";
        first = false;
    });
    // Written even after a failed read, so that the object is closed and the array around it can
    // go on. With no entries it gives "entries": [].
    out << (first ? "]\n  }" : "\n    ]\n  }");
    return read;
}

// Start() comes first, and its failure returns before any output, so not even the JSON "["
// appears.
int RunList(const Invocation& run, const ListOptions& options) {
    ArchiveLoop loop("list");
    if (!loop.Start(options.codePage, run, options.operands)) return kFatal;
    const NameText& text = loop.Text();
    Selection& selection = loop.Choose(loop.Rest(), options.excludes);

    DataOutput out;
    bool first = true;
    if (options.format == Format::Json) out << "[";
    loop.ForEach([&](const std::string& path) {
        // Each archive is streamed: only its header and the marks of its name table are held,
        // whatever its count.
        StreamedArchive archive;
        // An archive that does not open returns before a separator is written or `first` changes,
        // so it leaves no trace in the output.
        if (!OpenStreamed(path, archive, [](int32_t) { return INT32_MAX; })) return int(kFatal);
        bool read = true;
        switch (options.format) {
        case Format::Table:
            if (!first) out << "\n";
            read = ListTable(out, path, archive, selection, text);
            break;
        case Format::Tsv: read = ListTsv(out, path, archive, selection, text); break;
        case Format::Json:
            out << (first ? "\n" : ",\n");
            read = ListJson(out, path, archive, selection, text);
            break;
        }
        // Cleared even when the read failed, because part of this archive may already be written
        // and the next one needs its separator.
        first = false;
        if (read) return int(kAllDone);
        Message(EscapeControls(path) +
                ": read error in the directory: " + DescribeSystemError(files::LastError()));
        return int(kFatal);
    });
    // With no archive listed the result is "[" and "]", an empty array.
    if (options.format == Format::Json) out << (first ? "]\n" : "\n]\n");
    // Output that could not be finished outranks whatever status the loop has gathered.
    if (!FinishOutput(out)) return kFatal;
    loop.TellUnmatched();
    return loop.Status();
}

}  // namespace

void SetUpList(CLI::App& app, Invocation& run) {
    // Shared with the callback, which runs during parsing, after this function has returned; the
    // options bound below refer to its fields. `run` is held by reference and must outlive the
    // parse.
    auto options = std::make_shared<ListOptions>();
    CLI::App* list = AddCommand(
        app, "list", "Show each archive's tag, volume name and entry count, and its entries",
        "darvex-cli list [OPTIONS] ARCHIVE [PATTERN...]\n"
        "   or: darvex-cli list [OPTIONS] ARCHIVE... -- [PATTERN...]",
        std::string("Each entry is shown with its number, size, offset and name; with patterns "
                    "only the entries they choose (the count is still the archive's). tsv "
                    "gives the archive, entry number, size, offset and name on each line.\n\n") +
            kPatternNotes +
            "\nExamples:\n"
            "  darvex-cli list CARS.POD\n"
            "  darvex-cli list CARS.POD '*.RAW'\n"
            "  darvex-cli list --format tsv '*.POD'\n");
    AddOperands(*list, options->operands);
    AddFormatOption(*list, options->format);
    AddExcludeOption(*list, options->excludes);
    AddCodePageOption(*list, options->codePage);
    list->callback([options, &run] { run.status = RunList(run, *options); });
}
