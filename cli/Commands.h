// The sub-commands of darvex-cli. Each returns the program's exit status.
#pragma once

#include <string>
#include <vector>

#include "FileSystem.h"

enum ExitStatus {
    kAllDone = 0,
    kSomeNotDone = 1,  // entries not extracted, nothing found, a pattern that matched nothing
    kFatal = 2,        // bad usage, an archive or folder that could not be used
    kInterrupted = 130,
};

enum class Format { Table, Tsv, Json };

struct ListOptions {
    std::vector<std::string> archives;
    Format format = Format::Table;
};
int ListArchives(const ListOptions& options);

struct FindOptions {
    std::vector<std::string> archives;
    std::string text;
    bool ignoreCase = false;
    Format format = Format::Table;
};
int FindEntries(const FindOptions& options);

struct ExtractOptions {
    std::vector<std::string> archives;
    std::vector<std::string> patterns;  // none: every entry
    std::string directory = ".";
    unsigned threads = 0;  // 0: the engine's choice
    files::ExistingFile existing = files::ExistingFile::Replace;
    bool quiet = false;
};
int ExtractArchives(const ExtractOptions& options);

struct ResponseFileOptions {
    std::string archive;
    std::string file;  // "": beside the archive, its extension replaced by ".lst"; "-": stdout
};
int WriteResponseFile(const ResponseFileOptions& options);

// The response file's name for `archive` when none is given: the archive's path with ".lst"
// in place of its extension, or after its name when it has none.
std::string DefaultResponseFile(const std::string& archive);
