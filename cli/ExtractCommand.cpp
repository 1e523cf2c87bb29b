// extract: the entries of archives written as files under a folder, through the engine that
// darvex.exe extracts with, or their bytes to standard output (-O); with a progress bar, a
// closing summary and a message for each entry that could not be written.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <unordered_map>

#include "archive/EntryName.h"
#include "archive/ExtractionEngine.h"
#include "archive/FileSystem.h"
#include "archive/SafeName.h"
#include "archive/Sweeper.h"
#include "cli/ArchiveLoop.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/Operands.h"
#include "cli/Output.h"
#include "cli/Progress.h"
#include "cli/Selection.h"

namespace {

using Clock = std::chrono::steady_clock;

struct ExtractOptions {
    std::vector<std::string> operands;
    std::vector<std::string> excludes;
    std::string directory = ".";
    unsigned threads = 0;  // 0: the engine's choice
    files::ExistingFile existing = files::ExistingFile::Replace;
    bool keepOld = false;
    bool quiet = false;
    bool verbose = false;
    bool toStdout = false;
    unsigned strip = 0;  // leading folders left out of each name (--strip-components)
    bool flat = false;   // every entry straight into DIR, without its folders
    unsigned codePage = CodePage::kWestern;
};

// An entry that a reshaped name was written for, kept across the archives of one command.
struct Claim {
    std::string shaped, original, archive;  // the names as in the archive; the archive as shown
    int32_t entry;
};
// The claims by the key of the shaped name (OutputKey).
using Claims = std::unordered_map<uint64_t, std::vector<Claim>>;

// What one extraction shares across its archives.
struct Extraction {
    const ExtractOptions& options;
    const NameText& text;
    Selection& selection;
    const std::atomic<bool>& stop;
    std::vector<char> buffer;
    Claims claims;  // the files that reshaped names were written to
};

// Makes `folder` and the folders above it, as mkdir -p does. When it is no folder then, says
// why and returns false.
bool MakeFolderPath(const std::string& folder) {
    if (files::IsFolder(folder)) return true;
    for (size_t k = 1; k < folder.size(); ++k)
        if (IsSeparator(folder[k]) && !IsSeparator(folder[k - 1]))
            files::CreateFolder(folder.substr(0, k));
    if (files::CreateFolder(folder)) return true;
    int error = files::LastError();
    if (files::IsFolder(folder)) return true;
    files::InputFile file;  // a file in the way: mkdir's "File exists" says less
    if (file.Open(folder)) error = NotAFolderError();
    Message(EscapeControls(folder) + ": cannot make the folder: " + DescribeSystemError(error));
    return false;
}

bool RefusesArchive(EntryOutcome outcome) {
    return outcome == EntryOutcome::ArchiveChanged || outcome == EntryOutcome::ArchiveUnreadable;
}

// ToFiles adds each outcome to one of these counters. The summary leaves out those at 0, except
// `extracted`, which it always names.
struct Counts {
    int32_t extracted = 0, kept = 0, refused = 0, failed = 0, notTried = 0;
};

// "CARS.POD: 6 extracted, 57.2 KiB in 0.01 s", with the counts that are not 0 after the first.
std::string Summary(const std::string& archive, const Counts& c, int64_t bytes, double seconds) {
    std::string text = archive + ": " + std::to_string(c.extracted) + " extracted";
    const std::pair<int32_t, const char*> others[] = {
        {c.kept, "kept"}, {c.refused, "refused"}, {c.failed, "failed"}, {c.notTried, "not tried"}};
    // Two kept and nothing else wrong gives "6 extracted, 2 kept, 57.2 KiB in 0.01 s"; the zero
    // counts add no words.
    for (const auto& other : others)
        if (other.first > 0) text += ", " + std::to_string(other.first) + " " + other.second;
    char time[32];
    std::snprintf(time, sizeof time, "%.2f s", seconds);
    return text + ", " + Amount(bytes) + " in " + time;
}

// The one form for messages about an entry, shared by both ways of extracting. `archive` must come
// with its control characters escaped already, while the name is made printable here.
void TellEntry(const std::string& archive, int32_t entry, const NameText& text,
               std::string_view name, const std::string& what) {
    Message(archive + ": entry " + std::to_string(entry) + " \"" + text.Shown(name) +
            "\": " + what);
}

// The entry numbers that `selection` chooses, room made for `expected` of them.
std::vector<int32_t> Chosen(const PodDirectory& dir, Selection& selection, size_t expected = 0) {
    std::vector<int32_t> entries;
    entries.reserve(expected);
    for (int32_t i = 0; i < dir.TotalFiles; ++i)
        if (selection.Chooses(dir.FileName[size_t(i)])) entries.push_back(i + 1);
    return entries;
}

// --- Into files

// The names that entries are written under when --strip-components or a flat extraction
// reshapes them: the name's parts after the first `strip`, or only its last; "" for an entry
// that has no part left, which is then not extracted. A name refused as it stands keeps its
// own form, so that it is refused for its own reason.
std::string Reshaped(std::string_view name, const ExtractOptions& options,
                     const WrittenNames& written) {
    if (written.Check(name) != NameVerdict::Safe) return std::string(name);
    std::vector<std::string_view> parts;
    for (std::string_view part : NameComponents(name)) parts.push_back(part);
    const size_t from = options.flat ? (parts.empty() ? 0 : parts.size() - 1) : options.strip;
    std::string shaped;
    for (size_t k = from; k < parts.size(); ++k)
        shaped.append(k == from ? "" : "\\").append(parts[k]);
    return shaped;
}

struct Shaping {
    PackedNames names;  // every entry's name as written (index 0 is entry 1)
    // The chosen entries left out because their reshaped name is another entry's: each with
    // the entry whose file it would replace.
    std::vector<std::pair<int32_t, Claim>> clashes;
};

// Reshapes the names of `entries`, and takes out of them those without a name left and those
// whose reshaped name leads to the file of an earlier entry of another name, in this archive or
// an earlier one: a flat extraction of A\X.TXT and B\X.TXT writes the first and reports the
// second, never replaces one file by another silently. Entries of one name keep the usual rule
// (the later wins, also from a later archive).
Shaping Reshape(const PodDirectory& dir, std::vector<int32_t>& entries,
                const ExtractOptions& options, const WrittenNames& written,
                const std::string& archive, Claims& claims) {
    Shaping s;
    std::vector<std::string> shaped(size_t(dir.TotalFiles));
    for (int32_t entry : entries)
        shaped[size_t(entry - 1)] = Reshaped(dir.FileName[size_t(entry - 1)], options, written);
    std::vector<int32_t> kept;
    for (int32_t entry : entries) {
        const std::string& name = shaped[size_t(entry - 1)];
        if (name.empty()) continue;
        const std::string_view original = dir.FileName[size_t(entry - 1)];
        std::vector<Claim>& same = claims[OutputKey::Of(name)];
        const auto first = std::find_if(same.begin(), same.end(), [&](const Claim& claim) {
            return OutputKey::Same(claim.shaped, name);
        });
        if (first == same.end()) {
            same.push_back({name, std::string(original), archive, entry});
        } else if (!OutputKey::Same(first->original, original)) {
            s.clashes.push_back({entry, *first});
            continue;
        }
        kept.push_back(entry);
    }
    entries.swap(kept);
    s.names = PackedNames(shaped);
    return s;
}

int ToFiles(Extraction& x, const std::string& path) {
    DirectoryRead read;
    if (!ReadArchive(path, read)) return kFatal;
    const PodDirectory& dir = read.directory;
    const std::string archive = EscapeControls(path);

    ExtractionJob job;
    job.entries = Chosen(dir, x.selection, x.selection.Filters() ? 0 : size_t(dir.TotalFiles));
    Shaping shaping;
    const bool reshaped = x.options.flat || x.options.strip > 0;
    if (reshaped)
        shaping = Reshape(dir, job.entries, x.options, x.text.Written(), archive, x.claims);
    if (job.entries.empty() && shaping.clashes.empty()) return kAllDone;
    const DirectoryView directory(dir, reshaped ? shaping.names : dir.FileName);
    const FolderPlan folders = FoldersFor(directory, job.entries, x.text.Written());
    job.archivePath = path;
    job.archiveStamp = read.stamp;
    job.outputFolder = x.options.directory;
    job.folders = &folders;
    job.existing = x.options.keepOld ? files::ExistingFile::Keep : x.options.existing;
    job.threads = x.options.threads;
    job.stop = &x.stop;
    job.names = &x.text.Written();
    std::mutex printing;
    // For a failure the system's reason; for an entry extracted over the file of an earlier
    // one, that one's index in job.entries + 1.
    std::vector<int> notes(job.entries.size(), 0);
    // -v names the entries written in entry order, as tar does, whichever worker finished
    // first: an entry's name waits for the entries before it.
    enum : char { kPending, kWritten, kNotWritten };
    std::vector<char> shown(x.options.verbose ? job.entries.size() : 0, kPending);
    size_t nextShown = 0;
    const auto showReady = [&] {
        for (; nextShown < shown.size() && shown[nextShown] != kPending; ++nextShown) {
            if (shown[nextShown] != kWritten) continue;
            const std::string line =
                x.text.Shown(dir.FileName[size_t(job.entries[nextShown] - 1)]) + "\n";
            std::fwrite(line.data(), 1, line.size(), stdout);
        }
    };
    job.finished = [&](size_t k, EntryOutcome outcome, int error) {
        notes[k] = error;
        if (!x.options.verbose) return;
        std::lock_guard<std::mutex> hold(printing);
        shown[k] = outcome == EntryOutcome::Extracted ? kWritten : kNotWritten;
        showReady();
    };

    job.replaced = [&](size_t k, size_t earlier) { notes[k] = int(earlier) + 1; };

    const Clock::time_point start = Clock::now();
    ProgressBar bar(archive, !x.options.quiet && !x.options.verbose && ErrorIsTerminal());
    ExtractionProgress last;
    const std::vector<EntryOutcome> outcomes =
        Extract(directory, job, x.buffer, [&](const ExtractionProgress& p) {
            last = p;
            bar.Update(p);
        });
    bar.Finish(last, x.stop);
    for (char& state : shown)  // entries never finished hold back no name after them
        if (state == kPending) state = kNotWritten;
    showReady();
    std::fflush(stdout);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    if (outcomes.size() != job.entries.size()) {
        NotEnoughMemory(path);
        return kFatal;
    }
    if (!outcomes.empty() && RefusesArchive(outcomes.front())) {
        Message(archive + ": nothing extracted: " + DescribeOutcome(outcomes.front()));
        return kFatal;
    }
    Counts counts;
    for (const auto& clash : shaping.clashes) {
        ++counts.refused;
        const Claim& other = clash.second;
        TellEntry(archive, clash.first, x.text, dir.FileName[size_t(clash.first - 1)],
                  "not extracted: it would be written as \"" +
                      x.text.Shown(shaping.names[size_t(clash.first - 1)]) + "\", as entry " +
                      std::to_string(other.entry) + " \"" + x.text.Shown(other.original) + "\"" +
                      (other.archive == archive ? "" : " of " + other.archive) + " is");
    }
    bool memory = false;
    for (size_t k = 0; k < outcomes.size(); ++k) {
        const EntryOutcome outcome = outcomes[k];
        switch (outcome) {
        case EntryOutcome::Extracted:
            ++counts.extracted;
            if (notes[k] > 0) {
                const int32_t earlier = job.entries[size_t(notes[k] - 1)];
                TellEntry(archive, job.entries[k], x.text, dir.FileName[size_t(job.entries[k] - 1)],
                          "replaced the file of entry " + std::to_string(earlier) + " \"" +
                              x.text.Shown(dir.FileName[size_t(earlier - 1)]) +
                              "\" (the later wins)");
            }
            continue;
        case EntryOutcome::Kept: ++counts.kept; continue;
        case EntryOutcome::NotTried: ++counts.notTried; continue;
        case EntryOutcome::OutOfMemory: memory = true; break;
        default: break;
        }
        ++(IsDecidedFromDirectory(outcome) ? counts.refused : counts.failed);
        if (outcome == EntryOutcome::OutOfMemory) continue;
        const int32_t entry = job.entries[k];
        std::string what = DescribeOutcome(outcome);
        if (notes[k] != 0) what += ": " + DescribeSystemError(notes[k]);
        TellEntry(archive, entry, x.text, dir.FileName[size_t(entry - 1)], what);
    }
    if (!x.options.quiet) Message(Summary(archive, counts, last.bytesDone, seconds));
    if (memory) {
        NotEnoughMemory(path);
        return kFatal;
    }
    return counts.refused + counts.failed > 0 ? kSomeNotDone : kAllDone;
}

// --- To standard output

const size_t kStreamPiece = size_t(1) << 18;  // as large as a read from the cache is fast

int ToStandardOutput(Extraction& x, const std::string& path) {
    DirectoryRead read;
    if (!ReadArchive(path, read)) return kFatal;
    const PodDirectory& dir = read.directory;
    const std::string archive = EscapeControls(path);
    const std::vector<int32_t> entries = Chosen(dir, x.selection);
    if (entries.empty()) return kAllDone;

    files::InputFile file;
    if (!file.Open(path)) {
        Message(archive + ": cannot open: " + WhyNotOpened(path));
        return kFatal;
    }
    if (file.Stamp() != read.stamp) {
        Message(archive + ": nothing extracted: " + DescribeOutcome(EntryOutcome::ArchiveChanged));
        return kFatal;
    }
    const int64_t archiveSize = file.Size();
    x.buffer.resize(kStreamPiece);
    int status = kAllDone;
    for (int32_t entry : entries) {
        if (x.stop) return kInterrupted;
        const std::string_view name = dir.FileName[size_t(entry - 1)];
        int64_t offset = dir.FileOffset[size_t(entry - 1)], size = dir.FileSize[size_t(entry - 1)];
        const EntryOutcome refused =
            RefusedFromDirectory(x.text.Written().Check(name), size, offset, archiveSize);
        if (refused != EntryOutcome::Extracted) {
            TellEntry(archive, entry, x.text, name, DescribeOutcome(refused));
            status = kSomeNotDone;
            continue;
        }
        if (x.options.verbose) Message(archive + ": " + x.text.Shown(name));
        while (size > 0) {
            if (x.stop) return kInterrupted;
            const size_t piece = size_t(std::min<int64_t>(size, int64_t(kStreamPiece)));
            if (!file.ReadAt(offset, x.buffer.data(), piece)) {
                TellEntry(archive, entry, x.text, name, DescribeOutcome(EntryOutcome::ReadFailed));
                return kFatal;  // what follows on standard output would be out of place
            }
            if (!WriteStandardOutput(x.buffer.data(), piece)) {
                OutputFailed(files::LastError());
                return kFatal;
            }
            offset += int64_t(piece);
            size -= int64_t(piece);
        }
    }
    return status;
}

int RunExtract(const Invocation& run, const ExtractOptions& options) {
    // The helper that removes what a kill leaves, before any thread runs; only a command that
    // writes files starts it, as its start costs a run of any other (under Wine about 50 ms).
    if (!options.toStdout) files::Sweeper::Start();
    ArchiveLoop loop("extract");
    if (!loop.Start(options.codePage, run, options.operands)) return kFatal;
    Selection& selection = loop.Choose(loop.Rest(), options.excludes);

    // Nothing is written unless every operand stands for something: an archive that is there,
    // a pattern that matches an entry.
    bool missing = loop.Unmatched();
    for (const std::string& path : loop.Archives()) {
        files::InputFile file;
        if (file.Open(path)) continue;
        Message(EscapeControls(path) + ": cannot open: " + WhyNotOpened(path));
        missing = true;
    }
    std::vector<std::string> readable = loop.Archives();
    if (!missing && selection.HasPatterns()) {
        // Every archive's directory is read first: a pattern that matches nothing means that
        // nothing is written.
        readable.clear();
        loop.ForEach([&](const std::string& path) {
            DirectoryRead read;
            if (!ReadArchive(path, read)) return int(kFatal);
            for (int32_t i = 0; i < read.directory.TotalFiles; ++i)
                selection.Chooses(read.directory.FileName[size_t(i)]);
            readable.push_back(path);
            return int(kAllDone);
        });
        missing = loop.TellUnmatched();
    }
    if (missing) {
        Message("nothing extracted: every archive must be there and every pattern must match");
        return kFatal;
    }
    if (!options.toStdout && !MakeFolderPath(options.directory)) return kFatal;
    if (options.toStdout) BinaryStandardOutput();

    std::atomic<bool> stop{false};
    const InterruptWatch watch(stop);
    Extraction x{options, loop.Text(), selection, stop, {}, {}};
    loop.ForEach(
        readable,
        [&](const std::string& path) {
            if (stop) return int(kInterrupted);
            return options.toStdout ? ToStandardOutput(x, path) : ToFiles(x, path);
        },
        // What follows an archive that failed on standard output would be out of place.
        [&](int done) { return !stop && !(options.toStdout && done == kFatal); });
    if (stop) {
        Message("interrupted: the entries being written were finished, no others were started");
        return kInterrupted;
    }
    return loop.Status();
}

}  // namespace

namespace {

// extract, and e: the same command with `flat` set, as 7-Zip's e is its x without folders.
void AddExtractCommand(CLI::App& app, Invocation& run, bool flat) {
    auto options = std::make_shared<ExtractOptions>();
    options->flat = flat;
    const std::string name = flat ? "e" : "extract";
    const std::string usage = "darvex-cli " + name +
                              " [OPTIONS] ARCHIVE [PATTERN...]\n   or: " + "darvex-cli " + name +
                              " [OPTIONS] ARCHIVE... -- [PATTERN...]";
    const std::string about =
        flat ? "Each entry is written as a file of DIR under the last part of its name, as "
               "unzip -j and 7-Zip's e write them. Two entries of different names that come to "
               "one file are told, and only the first is written. Otherwise as extract: see "
               "'darvex-cli extract --help'.\n\n"
             : "Each archive is written as darvex.exe writes it, into its own folders under DIR; "
               "later archives replace what earlier ones wrote. Entries whose names would leave "
               "DIR or open a device are refused, and nothing is ever written outside DIR. On a "
               "terminal a progress bar is shown on standard error. x is the same command.\n\n";
    const std::string examples =
        flat ? "\nExamples:\n"
               "  darvex-cli e CARS.POD '*.RAW' -C raws\n"
               "  darvex-cli e -k SOUNDS.POD -C sounds\n"
             : "\nExamples:\n"
               "  darvex-cli extract CARS.POD\n"
               "  darvex-cli x '*.POD' -C unpacked\n"
               "  darvex-cli extract CARS.POD '*.RAW' 'ART\\*' -C unpacked\n"
               "  darvex-cli extract CARS.POD --exclude '*.PCX' -k -v -C unpacked\n"
               "  darvex-cli extract --strip-components 1 CARS.POD 'TRUCK\\*' -C trucks\n"
               "  darvex-cli extract -O CARS.POD README.TXT | less\n";
    CLI::App* extract = AddCommand(
        app, name,
        flat ? "Write entries as files straight into a folder, without their folders "
               "(extract --flat)"
             : "Write entries as files under a folder, every entry or those that patterns "
               "choose",
        usage, about + kPatternNotes + examples);
    AddOperands(*extract, options->operands);
    extract
        ->add_option("-C,--directory", options->directory,
                     "The folder to write into, made when missing (default: the current one)")
        ->option_text("DIR");
    AddExcludeOption(*extract, options->excludes);
    extract->add_flag("-O,--to-stdout", options->toStdout,
                      "Write the entries' bytes to standard output, one after another in entry "
                      "order, instead of files");
    extract->add_flag("-k,--keep-old-files", options->keepOld,
                      "Keep the files that are already there (the same as --overwrite=never)");
    extract
        ->add_option_function<std::string>(
            "--overwrite",
            [options](const std::string& value) {
                options->existing = CLI::detail::to_lower(value) == "never"
                                        ? files::ExistingFile::Keep
                                        : files::ExistingFile::Replace;
            },
            "A file already there: always replace it (the default), or never")
        ->check(OneOf("a choice", {"always", "never"}))
        ->option_text("WHEN");
    AddNumberOption(*extract, "-j,--jobs", options->threads,
                    "Worker threads, 1 to 64 (default: one per processor, up to 8; up to 4 on "
                    "Windows)",
                    "a number of workers", 1, 64);
    extract->add_flag(
        "-v,--verbose", options->verbose,
        "Name each entry written, in entry order (with -O, on standard error); no bar");
    extract->add_flag("-q,--quiet", options->quiet, "No progress bar and no summary");
    AddNumberOption(*extract, "--strip-components", options->strip,
                    "Leave out the first N folders of each name; an entry with no more "
                    "folders than that is not written (as GNU tar's)",
                    "a number of folders", 0, 1000);
    if (!flat)
        extract->add_flag("--flat", options->flat,
                          "Write each entry straight into DIR, without its folders; two entries "
                          "that come to one file are told, and the later is not written");
    AddCodePageOption(*extract, options->codePage);
    extract->callback([options, &run] { run.status = RunExtract(run, *options); });
}

}  // namespace

void SetUpExtract(CLI::App& app, Invocation& run) {
    AddExtractCommand(app, run, false);
    AddExtractCommand(app, run, true);
}
