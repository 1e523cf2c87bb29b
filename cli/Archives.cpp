#include "Archives.h"

#include "Console.h"
#include "Pod2Format.h"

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
    switch (read.fault) {
    case DirectoryFault::CannotOpen: Message(shown + ": cannot open: " + WhyNotOpened(path)); break;
    case DirectoryFault::OutOfMemory: NotEnoughMemory(path); break;
    default: Message(shown + ": the archive " + DescribeFault(read.fault));
    }
    return false;
}
