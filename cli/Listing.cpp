// list and find: an archive's directory, and the entries whose names contain a text, as a
// table, as tab-separated lines or as JSON.
#include <algorithm>

#include "Archives.h"
#include "Commands.h"
#include "Console.h"
#include "NameMatch.h"
#include "Output.h"
#include "Pod2Format.h"
#include "TextCase.h"

namespace {

const char kGap[] = "  ";

// --- list

void ListTable(DataOutput& out, const std::string& path, const PodDirectory& dir) {
    // Starting from the lengths of the headings keeps each width at least as wide as its heading,
    // so the subtractions that pad the headings cannot go below zero.
    int sizeWidth = 4, offsetWidth = 6;  // "Size", "Offset"
    for (int32_t i = 0; i < dir.count; ++i) {
        sizeWidth = std::max(sizeWidth, DecimalWidth(dir.sizes[size_t(i)]));
        offsetWidth = std::max(offsetWidth, DecimalWidth(dir.offsets[size_t(i)]));
    }
    // Entries are numbered from 1 to the count, so the count is the widest number in this column.
    // An archive of 100000 entries needs 6 places, which puts one space before "Entry".
    const int entryWidth = std::max(5, DecimalWidth(dir.count));  // "Entry"
    out.Shown(path) << "\n";
    out << "Format: ";
    out.Shown(pod2::UpToZero(dir.format)) << "\nVolume Name: ";
    out.Shown(pod2::UpToZero(dir.volumeName)) << "\nTotal Files: ";
    out.Number(dir.count) << "\n";
    // An empty archive shows its four heading lines and no column headings.
    if (dir.count == 0) return;
    out << std::string(size_t(entryWidth - 5), ' ') << "Entry" << kGap
        << std::string(size_t(sizeWidth - 4), ' ') << "Size" << kGap
        << std::string(size_t(offsetWidth - 6), ' ') << "Offset" << kGap << "Name\n";
    for (int32_t i = 0; i < dir.count; ++i) {
        out.Number(i + 1, entryWidth) << kGap;
        out.Number(dir.sizes[size_t(i)], sizeWidth) << kGap;
        out.Number(dir.offsets[size_t(i)], offsetWidth) << kGap;
        out.Shown(dir.names[size_t(i)]) << "\n";
    }
}

void ListTsv(DataOutput& out, const std::string& path, const PodDirectory& dir) {
    // Made once before the loop, since the same path starts every line.
    const std::string archive = Shown(path);
    for (int32_t i = 0; i < dir.count; ++i) {
        out << archive << '\t';
        out.Number(i + 1) << '\t';
        out.Number(dir.sizes[size_t(i)]) << '\t';
        out.Number(dir.offsets[size_t(i)]) << '\t';
        out.Shown(dir.names[size_t(i)]) << '\n';
    }
}

// The object ends without a comma or line end, because ListArchives writes those between archives.
// Tag, volume name and entry names are converted from ANSI, while the path has its own conversion.
void ListJson(DataOutput& out, const std::string& path, const PodDirectory& dir) {
    out << "  {\n    \"archive\": " << JsonString(PathToUtf8(path))
        << ",\n    \"format\": " << JsonString(AnsiToUtf8(pod2::UpToZero(dir.format)))
        << ",\n    \"volumeName\": " << JsonString(AnsiToUtf8(pod2::UpToZero(dir.volumeName)))
        << ",\n    \"totalFiles\": ";
    out.Number(dir.count) << ",\n    \"entries\": [";
    for (int32_t i = 0; i < dir.count; ++i) {
        // The separator goes before each entry, so none is left hanging after the last one, which
        // JSON would not allow.
        out << (i == 0 ? "\n" : ",\n") << "      {\"entry\": ";
        out.Number(i + 1) << ", \"size\": ";
        out.Number(dir.sizes[size_t(i)]) << ", \"offset\": ";
        out.Number(dir.offsets[size_t(i)])
            << ", \"name\": " << JsonString(AnsiToUtf8(std::string(dir.names[size_t(i)]))) << "}";
    }
    out << (dir.count == 0 ? "]\n  }" : "\n    ]\n  }");
}

// --- find

struct Found {
    // An index rather than a copy of the path: the output functions need the same list of archives
    // that the search went through.
    size_t archive;  // index into the archives given
    // Counted from 1, as shown to the user, so it is written without adding 1.
    int32_t entry;
    // A copy of its own, because the directory it was read from is gone once the search moves on
    // to the next archive.
    std::string name;
};

// Needs all the finds at hand, since the widths depend on the longest archive path and the highest
// entry number among them.
void FoundTable(DataOutput& out, const std::vector<std::string>& archives,
                const std::vector<Found>& found) {
    int archiveWidth = 7, entryWidth = 5;  // "Archive", "Entry"
    for (const Found& f : found) {
        // Measures the path as it will be shown, because escaping can make it longer than the path
        // given.
        archiveWidth = std::max(archiveWidth, int(Shown(archives[f.archive]).size()));
        entryWidth = std::max(entryWidth, DecimalWidth(f.entry));
    }
    out.Padded("Archive", archiveWidth)
        << kGap << std::string(size_t(entryWidth - 5), ' ') << "Entry" << kGap << "Name\n";
    for (const Found& f : found) {
        out.Padded(archives[f.archive], archiveWidth) << kGap;
        out.Number(f.entry, entryWidth) << kGap;
        out.Shown(f.name) << "\n";
    }
}

// Unlike the table it writes no heading line, so with nothing found it writes nothing at all.
void FoundTsv(DataOutput& out, const std::vector<std::string>& archives,
              const std::vector<Found>& found) {
    for (const Found& f : found) {
        out.Shown(archives[f.archive]) << '\t';
        out.Number(f.entry) << '\t';
        out.Shown(f.name) << '\n';
    }
}

void FoundJson(DataOutput& out, const std::vector<std::string>& archives,
               const std::vector<Found>& found) {
    out << "[";
    for (size_t k = 0; k < found.size(); ++k) {
        out << (k == 0 ? "\n" : ",\n")
            << "  {\"archive\": " << JsonString(PathToUtf8(archives[found[k].archive]))
            << ", \"entry\": ";
        out.Number(found[k].entry)
            << ", \"name\": " << JsonString(AnsiToUtf8(found[k].name)) << "}";
    }
    // With nothing found the output is "[]" and a line end, still a valid document.
    out << (found.empty() ? "]\n" : "\n]\n");
}

// Ends the output of both commands. Finish must be called before the status is settled, because a
// failed write replaces whatever status the work itself had reached.
int Finished(DataOutput& out, int status) {
    if (out.Finish()) return status;
    Message("standard output: write failed");
    return kFatal;
}

}  // namespace

// Writes each archive as soon as it is read. One that cannot be read makes the status fatal, but
// those after it are still listed.
int ListArchives(const ListOptions& options) {
    DataOutput out;
    int status = kAllDone;
    bool first = true;
    if (options.format == Format::Json) out << "[";
    for (const std::string& path : options.archives) {
        DirectoryRead read;
        if (!ReadArchive(path, read)) {
            status = kFatal;
            continue;
        }
        switch (options.format) {
        case Format::Table:
            // The blank line goes between tables only: first stays true until an archive has been
            // written, so failed ones before it do not count.
            if (!first) out << "\n";
            ListTable(out, path, read.directory);
            break;
        case Format::Tsv: ListTsv(out, path, read.directory); break;
        case Format::Json:
            out << (first ? "\n" : ",\n");
            ListJson(out, path, read.directory);
            break;
        }
        first = false;
    }
    // The opening bracket was written before any archive was read, so it is closed here even when
    // none could be.
    if (options.format == Format::Json) out << (first ? "]\n" : "\n]\n");
    return Finished(out, status);
}

// Collects the finds from every archive before writing any, then writes them in one format.
// Archives keep the order given and entries their order in the directory.
int FindEntries(const FindOptions& options) {
    // Without -i the text is compared byte for byte as given, as Find compares the text it is
    // handed; with -i both sides are upper-cased first.
    const std::string text = options.ignoreCase ? UpperCaseAnsi(options.text) : options.text;
    std::vector<Found> found;
    int status = kAllDone;
    for (size_t a = 0; a < options.archives.size(); ++a) {
        DirectoryRead read;
        if (!ReadArchive(options.archives[a], read)) {
            status = kFatal;
            continue;
        }
        const PackedNames& names = read.directory.names;
        for (size_t i = 0; i < names.size(); ++i)
            if (options.ignoreCase ? NameContains(UpperCaseAnsi(std::string(names[i])), text)
                                   : NameContains(names[i], text))
                found.push_back({a, int32_t(i + 1), std::string(names[i])});
    }
    DataOutput out;
    switch (options.format) {
    case Format::Table:
        // A table without finds would be headings alone, so only the message below appears; the
        // JSON form still writes its empty array.
        if (!found.empty()) FoundTable(out, options.archives, found);
        break;
    case Format::Tsv: FoundTsv(out, options.archives, found); break;
    case Format::Json: FoundJson(out, options.archives, found); break;
    }
    if (found.empty()) {
        // Quotes the text as the user gave it, not the upper-cased form that -i compares.
        Message("no entry name contains \"" + Shown(options.text) + "\"");
        // The larger status wins: if an archive could not be read, its exit status of 2 is not
        // lowered to the 1 that stands for finding nothing.
        status = std::max(status, int(kSomeNotDone));
    }
    return Finished(out, status);
}
