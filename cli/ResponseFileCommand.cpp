// lst: the response file that the window's Make Response File writes, for an archive named on
// the command line.
#include <cstdio>

#include "Archives.h"
#include "Commands.h"
#include "Console.h"
#include "NameList.h"
#include "Output.h"

std::string DefaultResponseFile(const std::string& archive) {
    const size_t name = archive.find_last_of("\\/") + 1;  // 0 when there is no folder
    const size_t dot = archive.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > name;
    return (hasExtension ? archive.substr(0, dot) : archive) + ".lst";
}

int WriteResponseFile(const ResponseFileOptions& options) {
    DirectoryRead read;
    if (!ReadArchive(options.archive, read)) return kFatal;
    const PackedNames& names = read.directory.names;
    const NameAt name = [&names](size_t r) { return std::string(names[r]); };

    if (options.file == "-") {
        BinaryStandardOutput();  // the lines end in CR LF as they are, on Windows too
        const bool written = WriteNameList(names.size(), name, [](const char* data, size_t size) {
            return std::fwrite(data, 1, size, stdout) == size;
        });
        if (written && std::fflush(stdout) == 0) return kAllDone;
        Message("standard output: write failed");
        return kFatal;
    }
    const std::string file =
        options.file.empty() ? DefaultResponseFile(options.archive) : options.file;
    if (SaveNameList(file, names.size(), name)) return kAllDone;
    Message(Shown(file) + ": the response file could not be written");
    return kFatal;
}
