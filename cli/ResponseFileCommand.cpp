// lst: the response file that the window's Make Response File writes, for an archive named on
// the command line: every name as the archive holds it, CR LF after each.
#include <CLI/CLI.hpp>

#include <cstdio>

#include "archive/FileSystem.h"
#include "archive/ResponseFileWriter.h"
#include "cli/ArchiveLoop.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/Operands.h"
#include "cli/Output.h"

namespace {

struct ResponseFileOptions {
    std::string archive;
    std::string file;  // "": beside the archive, its extension replaced by ".lst"; "-": stdout
};

int RunResponseFile(const ResponseFileOptions& options) {
    DirectoryRead read;
    if (!ReadArchive(options.archive, read)) return kFatal;
    const PackedNames& names = read.directory.FileName;
    const NameAt name = [&names](size_t r) { return std::string(names[r]); };

    if (options.file == "-") {
        BinaryStandardOutput();  // the lines end in CR LF as they are, on Windows too
        const bool written = WriteNameList(names.size(), name, [](const char* data, size_t size) {
            return std::fwrite(data, 1, size, stdout) == size;
        });
        if (written && std::fflush(stdout) == 0) return kAllDone;
        OutputFailed(files::LastError());
        return kFatal;
    }
    const std::string file =
        options.file.empty() ? DefaultResponseFile(options.archive) : options.file;
    // `lst *.POD` as the shell expands it names a second archive for FILE: never write over an
    // archive, and above all not over the one being read, whatever name leads to it.
    files::InputFile there;
    if (there.Open(file)) {
        const bool itself = there.Stamp().identity == read.stamp.identity;
        there.Close();
        if (itself || IsPod2File(file)) {
            Message(EscapeControls(file) + ": not written over: it is " +
                    (itself ? "the archive being read" : "a POD2 archive") +
                    " (lst writes the names of one archive, to FILE or beside it as NAME.lst)");
            return kFatal;
        }
    }
    if (SaveNameList(file, names.size(), name)) return kAllDone;
    const int error = files::LastError();
    // A folder in the way is told as such, whatever the last call that failed said of it.
    const std::string reason =
        files::IsFolder(file) || error == 0 ? WhyNotOpened(file) : DescribeSystemError(error);
    Message(EscapeControls(file) + ": the response file could not be written: " + reason);
    return kFatal;
}

}  // namespace

void SetUpResponseFile(CLI::App& app, Invocation& run) {
    auto options = std::make_shared<ResponseFileOptions>();
    CLI::App* lst = AddCommand(
        app, "lst", "Write the response file of an archive: every name, CR LF after each",
        "darvex-cli lst [OPTIONS] ARCHIVE [FILE]",
        "The file holds the names byte for byte as the archive holds them, as darvex.exe's "
        "Make Response File writes it. FILE is by default the archive's path with .lst for its "
        "extension; - writes to standard output. A POD2 archive, the one read above all, is "
        "never written over (as lst *.POD would ask of the second archive).\n"
        "\nExamples:\n"
        "  darvex-cli lst CARS.POD\n"
        "  darvex-cli lst CARS.POD - | head -2\n");
    lst->add_option("ARCHIVE", options->archive)->required();
    lst->add_option("FILE", options->file);
    lst->callback([options, &run] { run.status = RunResponseFile(*options); });
}
