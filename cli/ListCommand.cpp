// list: each archive's tag, volume name and entry count, and its entries (those that the
// patterns choose), as a table, as tab-separated lines or as JSON.
#include <CLI/CLI.hpp>

#include <algorithm>

#include "Archives.h"
#include "Commands.h"
#include "Console.h"
#include "Help.h"
#include "Operands.h"
#include "Output.h"
#include "Pod2Format.h"
#include "Selection.h"

namespace {

struct ListOptions {
    std::vector<std::string> operands;
    std::vector<std::string> excludes;
    Format format = Format::Table;
    unsigned codePage = CodePage::kWestern;
};

const char kGap[] = "  ";

// The entries a listing shows, by index from 0: all of them, or those chosen.
struct Rows {
    int32_t count;
    const std::vector<int32_t>* chosen;  // null: every entry
    size_t size() const { return chosen ? chosen->size() : size_t(count); }
    bool empty() const { return size() == 0; }
    int32_t operator[](size_t k) const { return chosen ? (*chosen)[k] : int32_t(k); }
};

void ListTable(DataOutput& out, const std::string& path, const PodDirectory& dir,
               const Rows& chosen, const NameText& text) {
    int sizeWidth = 4, offsetWidth = 6;  // "Size", "Offset"
    for (size_t k = 0; k < chosen.size(); ++k) {
        const int32_t i = chosen[k];
        sizeWidth = std::max(sizeWidth, DecimalWidth(dir.sizes[size_t(i)]));
        offsetWidth = std::max(offsetWidth, DecimalWidth(dir.offsets[size_t(i)]));
    }
    const int entryWidth = std::max(5, DecimalWidth(dir.count));  // "Entry"
    out << EscapeControls(path) << "\n";
    out << "Format: " << text.Shown(pod2::UpToZero(dir.format)) << "\n";
    out << "Volume Name: " << text.Shown(pod2::UpToZero(dir.volumeName)) << "\n";
    out << "Total Files: ";
    out.Number(dir.count) << "\n";
    if (chosen.empty()) return;
    std::string scratch;
    out << std::string(size_t(entryWidth - 5), ' ') << "Entry" << kGap
        << std::string(size_t(sizeWidth - 4), ' ') << "Size" << kGap
        << std::string(size_t(offsetWidth - 6), ' ') << "Offset" << kGap << "Name\n";
    for (size_t k = 0; k < chosen.size(); ++k) {
        const int32_t i = chosen[k];
        out.Number(i + 1, entryWidth) << kGap;
        out.Number(dir.sizes[size_t(i)], sizeWidth) << kGap;
        out.Number(dir.offsets[size_t(i)], offsetWidth) << kGap;
        out << text.Shown(dir.names[size_t(i)], scratch) << "\n";
    }
}

void ListTsv(DataOutput& out, const std::string& path, const PodDirectory& dir, const Rows& chosen,
             const NameText& text) {
    const std::string archive = EscapeControls(path);
    std::string scratch;
    for (size_t k = 0; k < chosen.size(); ++k) {
        const int32_t i = chosen[k];
        out << archive << '\t';
        out.Number(i + 1) << '\t';
        out.Number(dir.sizes[size_t(i)]) << '\t';
        out.Number(dir.offsets[size_t(i)]) << '\t';
        out << text.Shown(dir.names[size_t(i)], scratch) << '\n';
    }
}

void ListJson(DataOutput& out, const std::string& path, const PodDirectory& dir, const Rows& chosen,
              const NameText& text) {
    out << "  {\n    \"archive\": " << JsonString(PathToUtf8(path))
        << ",\n    \"format\": " << JsonString(text.Utf8(pod2::UpToZero(dir.format)))
        << ",\n    \"volumeName\": " << JsonString(text.Utf8(pod2::UpToZero(dir.volumeName)))
        << ",\n    \"totalFiles\": ";
    out.Number(dir.count) << ",\n    \"entries\": [";
    bool first = true;
    for (size_t k = 0; k < chosen.size(); ++k) {
        const int32_t i = chosen[k];
        out << (first ? "\n" : ",\n") << "      {\"entry\": ";
        out.Number(i + 1) << ", \"size\": ";
        out.Number(dir.sizes[size_t(i)]) << ", \"offset\": ";
        out.Number(dir.offsets[size_t(i)])
            << ", \"name\": " << JsonString(text.Utf8(dir.names[size_t(i)])) << "}";
        first = false;
    }
    out << (chosen.empty() ? "]\n  }" : "\n    ]\n  }");
}

int RunList(const std::vector<std::string>& operandsGiven, size_t beforeDashes,
            const ListOptions& options) {
    CodePage page;
    if (!OpenCodePage(options.codePage, page)) return kFatal;
    const NameText text(page);
    const Operands operands = SplitOperands(operandsGiven, beforeDashes);
    Selection selection(operands.rest, options.excludes, text);

    DataOutput out;
    int status = operands.unmatched ? kFatal : kAllDone;
    bool first = true;
    if (options.format == Format::Json) out << "[";
    for (const std::string& path : operands.archives) {
        status = Worse(status, ForArchive(path, [&] {
                           DirectoryRead read;
                           if (!ReadArchive(path, read)) return int(kFatal);
                           const PodDirectory& dir = read.directory;
                           std::vector<int32_t> picked;
                           if (selection.Filters())
                               for (int32_t i = 0; i < dir.count; ++i)
                                   if (selection.Chooses(dir.names[size_t(i)])) picked.push_back(i);
                           const Rows chosen{dir.count, selection.Filters() ? &picked : nullptr};
                           switch (options.format) {
                           case Format::Table:
                               if (!first) out << "\n";
                               ListTable(out, path, dir, chosen, text);
                               break;
                           case Format::Tsv: ListTsv(out, path, dir, chosen, text); break;
                           case Format::Json:
                               out << (first ? "\n" : ",\n");
                               ListJson(out, path, dir, chosen, text);
                               break;
                           }
                           first = false;
                           return int(kAllDone);
                       }));
    }
    if (options.format == Format::Json) out << (first ? "]\n" : "\n]\n");
    if (!out.Finish()) {
        Message("standard output: write failed: " + DescribeSystemError(out.Error()));
        return kFatal;
    }
    if (TellUnmatched(selection, "list", operands.archives)) status = Worse(status, kFatal);
    return status;
}

}  // namespace

void SetUpList(CLI::App& app, Invocation& run) {
    auto options = std::make_shared<ListOptions>();
    CLI::App* list = app.add_subcommand(
        "list", "Show each archive's tag, volume name and entry count, and its entries");
    list->formatter(HelpText(
        "darvex-cli list [OPTIONS] ARCHIVE [PATTERN...]\n"
        "   or: darvex-cli list [OPTIONS] ARCHIVE... -- [PATTERN...]",
        std::string("Each entry is shown with its number, size, offset and name; with patterns "
                    "only the entries they choose (the count is still the archive's). tsv "
                    "gives the archive, entry number, size, offset and name on each line.\n\n") +
            kPatternNotes +
            "\nExamples:\n"
            "  darvex-cli list CARS.POD\n"
            "  darvex-cli list CARS.POD '*.RAW'\n"
            "  darvex-cli list --format tsv '*.POD'\n"));
    AddOperands(*list, options->operands);
    AddFormatOption(*list, options->format);
    AddExcludeOption(*list, options->excludes);
    AddCodePageOption(*list, options->codePage);
    list->callback([options, &run] {
        run.status =
            RunList(run.Operands(options->operands), run.BeforeDashes(options->operands), *options);
    });
}
