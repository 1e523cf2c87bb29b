/*
 * Carries the operands, the chosen entries and the exit status of one command from archive to
 * archive, and turns every failed read into one message. Start must succeed first: it fills the
 * text_ that Choose hands to the selection, and TellUnmatched in turn asks that selection which
 * patterns found nothing. ReadArchive and OpenStreamed stand apart from that state. Both refuse
 * "-", fill a DirectoryRead and let Usable decide whether the caller may go on.
 */
#include "cli/ArchiveLoop.h"

#include "archive/Pod2Format.h"
#include "cli/Console.h"

namespace {

// Says on standard error why `read` of the archive at `path` gave no directory; false then.
bool Usable(const std::string& path, const DirectoryRead& read) {
    // The path goes to the terminal, so its control characters are escaped. The raw path is still
    // what WhyNotOpened needs to look at the file.
    const std::string shown = EscapeControls(path);
    switch (read.result) {
    case DirectoryResult::Loaded: return true;
    case DirectoryResult::WrongTag:
        Message(shown + ": not a POD2 archive (its tag is \"" +
                EscapeControls(pod2::UpToZero(read.directory.PodFormat)) + "\")");
        return false;
    case DirectoryResult::Damaged:
    case DirectoryResult::Stopped: break;
    }
    // Reached for Damaged and Stopped alone, where the fault and not the result says what went
    // wrong.
    switch (read.fault) {
    case DirectoryFault::CannotOpen: Message(shown + ": cannot open: " + WhyNotOpened(path)); break;
    case DirectoryFault::OutOfMemory: NotEnoughMemory(path); break;
    default: Message(shown + ": the archive " + DescribeFault(read.fault));
    }
    return false;
}

}  // namespace

bool ArchiveLoop::Start(unsigned codePage, const Invocation& run,
                        const std::vector<std::string>& parsed, bool onlyArchives) {
    if (!OpenCodePage(codePage, page_)) return false;
    // NameText keeps reading page_, so the page has to be open before this. When it cannot be
    // opened, the operands and the status stay untouched.
    text_.emplace(page_);
    operands_ = SplitOperands(run.Operands(parsed), run.BeforeDashes(parsed), onlyArchives);
    dashes_ = run.dashes;
    status_ = operands_.unmatched ? kFatal : kAllDone;
    return true;
}

Selection& ArchiveLoop::Choose(const std::vector<std::string>& patterns,
                               const std::vector<std::string>& excludes) {
    // A second call replaces the earlier selection, and with it the record of which patterns
    // matched.
    return selection_.emplace(patterns, excludes, *text_);
}

bool ArchiveLoop::TellUnmatched(const std::string& text) {
    const std::vector<std::string> unmatched = selection_->Unmatched();
    std::string named;  // the operands that look like archives the shell listed, as typed
    // Each name is added with a space before it, so that the list can be put straight after the
    // command's other words.
    if (!text.empty() && IsPod2File(text)) named += " " + EscapeControls(text);
    for (const std::string& pattern : unmatched) {
        Message("no entry matches \"" + EscapeControls(pattern) +
                "\" (operands after the archive are patterns)");
        if (IsPod2File(pattern)) named += " " + EscapeControls(pattern);
    }
    if (!named.empty()) {
        std::string given;
        for (const std::string& archive : Archives()) given += " " + EscapeControls(archive);
        const bool one = named.find(' ', 1) == std::string::npos;
        // With "list A.POD B.POD", where B.POD is an archive that matched no entry, given is "
        // A.POD" and named is " B.POD", so the hint shows "list A.POD B.POD --". substr(1) drops
        // the leading space where the names open the sentence.
        Message(named.substr(1) +
                (one ? " is an archive, not a pattern" : " are archives, not patterns") +
                ": to name several archives, end them with \"--\" (" + kProgram + " " + command_ +
                given + named + " --" + (command_ == "find" ? " TEXT" : "") +
                "), or quote a wildcard so that the shell leaves it to " + kProgram + " ('*.POD')");
    }
    // The hint may have been given for `text` alone. With no unmatched pattern the status is then
    // left as it is.
    if (unmatched.empty()) return false;
    Worsen(kFatal);
    return true;
}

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
    // A reference, so that what is recorded below is both what Usable reports and what the caller
    // finds in archive.header.
    DirectoryRead& read = archive.header;
    if (!archive.file.Open(path)) {
        // The result keeps the value it had. Usable gets to this fault only if that value is
        // neither Loaded nor WrongTag.
        read.fault = DirectoryFault::CannotOpen;
        return Usable(path, read);
    }
    read = ReadDirectoryHeader(archive.file);
    // Set after the header is read, because that assignment replaces the whole DirectoryRead.
    read.stamp = archive.file.Stamp();
    // The name table is gone through only when the header loaded, since its position and count
    // mean nothing otherwise. Names that end early turn Loaded into Damaged, so Usable refuses the
    // archive.
    if (read.result == DirectoryResult::Loaded &&
        !MarkNames(archive.file, read.directory.TotalFiles, every(read.directory.TotalFiles),
                   archive.marks, archive.tableEnd)) {
        read.result = DirectoryResult::Damaged;
        read.fault = DirectoryFault::NamesCut;
    }
    return Usable(path, read);
}
