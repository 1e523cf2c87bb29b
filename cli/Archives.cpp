/*
 * Opens an archive either with its whole directory (ReadArchive) or with its header and marks into
 * its name table (OpenStreamed). Both turn "-" away before touching a file and end in Usable,
 * which writes the one message for a failure and gives the result to return. The caller's
 * DirectoryRead holds the result and fault that the message is made from.
 */
#include "cli/Archives.h"

#include "archive/Pod2Format.h"
#include "cli/Console.h"

namespace {

// Says on standard error why `read` of the archive at `path` gave no directory; false then.
bool Usable(const std::string& path, const DirectoryRead& read) {
    const std::string shown = EscapeControls(path);
    switch (read.result) {
    case DirectoryResult::Loaded: return true;
    case DirectoryResult::WrongTag:
        Message(shown + ": not a POD2 archive (its tag is \"" +
                EscapeControls(pod2::UpToZero(read.directory.format)) + "\")");
        return false;
    case DirectoryResult::Damaged:
    case DirectoryResult::Stopped: break;
    }
    // WrongTag has returned by now with its own message, so what is left is told by its fault.
    // Running out of memory has the same wording here as in ForArchive.
    switch (read.fault) {
    case DirectoryFault::CannotOpen: Message(shown + ": cannot open: " + WhyNotOpened(path)); break;
    case DirectoryFault::OutOfMemory: NotEnoughMemory(path); break;
    default: Message(shown + ": the archive " + DescribeFault(read.fault));
    }
    return false;
}

}  // namespace

void NotFromStandardInput() {
    Message(
        "-: an archive cannot be read from standard input (its directory and entries are "
        "read by offset); give its file name");
}

bool ReadArchive(const std::string& path, DirectoryRead& read) {
    if (path == "-") {
        NotFromStandardInput();
        return false;
    }
    read = ReadDirectory(path);
    return Usable(path, read);
}

bool OpenStreamed(const std::string& path, StreamedArchive& archive,
                  const std::function<int32_t(int32_t count)>& every) {
    if (path == "-") {
        NotFromStandardInput();
        return false;
    }
    DirectoryRead& read = archive.header;
    if (!archive.file.Open(path)) {
        read.fault = DirectoryFault::CannotOpen;
        return Usable(path, read);
    }
    read = ReadDirectoryHeader(archive.file);
    // The line above overwrites all of `read`, so the stamp has to be put in after it.
    read.stamp = archive.file.Stamp();
    // The count goes to `every` and MarkNames only once the header has loaded. A failure there
    // downgrades the result, as a header without all its names is no use to a command that
    // streams.
    if (read.result == DirectoryResult::Loaded &&
        !MarkNames(archive.file, read.directory.count, every(read.directory.count), archive.marks,
                   archive.tableEnd)) {
        read.result = DirectoryResult::Damaged;
        read.fault = DirectoryFault::NamesCut;
    }
    return Usable(path, read);
}
