// Reading the archives named on the command line, with one message for each that cannot be
// read, and what a command does when memory runs out while it works on one.
#pragma once

#include <functional>
#include <new>
#include <string>

#include "archive/DirectoryReader.h"
#include "archive/EntryStream.h"
#include "cli/Output.h"

// Reads the directory of the archive at `path` (as the user gave it). When it is not a POD2
// directory read whole, says why on standard error and returns false.
bool ReadArchive(const std::string& path, DirectoryRead& read);

// An archive opened for a command that streams its entries rather than holding them: its
// header, and where every `every`th name of its table starts (MarkNames).
struct StreamedArchive {
    files::InputFile file;
    DirectoryRead header;  // its tables stay empty
    std::vector<int64_t> marks;
    int64_t tableEnd = 0;  // just past the last name
    int32_t Count() const { return header.directory.count; }
};

// Opens the archive at `path`, reads its header and goes once through its name table, marking
// every `every(count)`th name. When it is not a POD2 archive whose names are all there, says why
// as ReadArchive does and returns false.
bool OpenStreamed(const std::string& path, StreamedArchive& archive,
                  const std::function<int32_t(int32_t count)>& every);

// The message for "-" given as an archive: a POD2 directory is read by offset, which a pipe
// cannot give.
void NotFromStandardInput();

// The message for an archive that memory did not suffice for.
inline void NotEnoughMemory(const std::string& path) {
    Message(EscapeControls(path) + ": not enough memory");
}

// Runs `work` (which returns an exit status) for the archive at `path`; where memory runs out
// inside it, says so with the archive's path and gives the status of an archive that could not
// be used, so that the other archives are still worked on.
template <class Work>
int ForArchive(const std::string& path, Work work) {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        NotEnoughMemory(path);
        return 2;
    }
}
