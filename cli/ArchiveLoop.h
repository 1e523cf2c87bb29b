// The loop over the archives named on the command line, which list, find, extract and test
// share: the code page their names are read in, the operands split into archives and patterns
// (Operands.h), the entries the patterns choose, each archive in turn (memory that runs out
// while one is worked on told with its path), and the patterns that matched no entry. A
// command hands it its work on one archive. Here too: how an archive is read for that work,
// with one message for each that cannot be.
#pragma once

#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "archive/CodePage.h"
#include "archive/DirectoryReader.h"
#include "archive/EntryStream.h"
#include "cli/Commands.h"
#include "cli/NameText.h"
#include "cli/Operands.h"
#include "cli/Output.h"
#include "cli/Selection.h"

class ArchiveLoop {
public:
    // `command` is the command's name as the hints write it ("list").
    explicit ArchiveLoop(std::string command) : command_(std::move(command)) {}
    ArchiveLoop(const ArchiveLoop&) = delete;
    ArchiveLoop& operator=(const ArchiveLoop&) = delete;

    // Opens code page `codePage` and splits the command's operands: `parsed`, those CLI11
    // parsed, and those after its "--" that `run` holds. False (told on standard error) when
    // the code page cannot be used. With `onlyArchives` every operand names archives.
    bool Start(unsigned codePage, const Invocation& run, const std::vector<std::string>& parsed,
               bool onlyArchives = false);

    const NameText& Text() const { return *text_; }
    const std::vector<std::string>& Archives() const { return operands_.archives; }
    // The operands after the archives, as typed.
    const std::vector<std::string>& Rest() const { return operands_.rest; }
    // True when an archive operand named nothing (told on standard error).
    bool Unmatched() const { return operands_.unmatched; }
    bool Dashes() const { return dashes_; }  // the operands had a "--"

    // Chooses the entries that `patterns` match (every entry without patterns), less those
    // that `excludes` match.
    Selection& Choose(const std::vector<std::string>& patterns,
                      const std::vector<std::string>& excludes = {});

    // The loop's exit status so far: kFatal from the start when an archive operand named
    // nothing, and the worst of what each archive's work gave.
    int Status() const { return status_; }
    void Worsen(int status) { status_ = Worse(status_, status); }

    // Runs `work(path)`, which returns an exit status, for each archive of `archives` in turn,
    // and takes its status into the loop's. Where memory runs out inside it, says so with the
    // archive's path and takes the status of an archive that could not be used, so that the
    // other archives are still worked on. The loop ends early after an archive for which
    // `goesOn(status)` is false.
    template <class Work, class GoesOn>
    void ForEach(const std::vector<std::string>& archives, Work work, GoesOn goesOn);
    template <class Work>
    void ForEach(Work work) {
        ForEach(Archives(), work, [](int) { return true; });
    }

    // Tells on standard error of each pattern that matched no entry, with a hint at the rule
    // that made it a pattern; true, and the status kFatal, when there was any. Where such a
    // pattern (or `text`, find's text to find) names a POD2 archive, as the shell's own
    // expansion of *.POD gives them, says how to name several archives to the command.
    bool TellUnmatched(const std::string& text = "");

private:
    std::string command_;
    CodePage page_;
    std::optional<NameText> text_;  // reads page_
    Operands operands_;
    bool dashes_ = false;
    std::optional<Selection> selection_;
    int status_ = kAllDone;
};

// The message for an archive that memory did not suffice for.
inline void NotEnoughMemory(const std::string& path) {
    Message(EscapeControls(path) + ": not enough memory");
}

template <class Work, class GoesOn>
void ArchiveLoop::ForEach(const std::vector<std::string>& archives, Work work, GoesOn goesOn) {
    for (const std::string& path : archives) {
        int done = kFatal;
        try {
            done = work(path);
        } catch (const std::bad_alloc&) {
            NotEnoughMemory(path);
        }
        Worsen(done);
        if (!goesOn(done)) return;
    }
}

// --- Reading one archive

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
    int32_t Count() const { return header.directory.TotalFiles; }
};

// Opens the archive at `path`, reads its header and goes once through its name table, marking
// every `every(count)`th name. When it is not a POD2 archive whose names are all there, says why
// as ReadArchive does and returns false.
bool OpenStreamed(const std::string& path, StreamedArchive& archive,
                  const std::function<int32_t(int32_t count)>& every);

// The message for "-" given as an archive: a POD2 directory is read by offset, which a pipe
// cannot give.
void NotFromStandardInput();
