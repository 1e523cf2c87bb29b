// extract: entries of archives written as files under a folder, through the engine that
// darvex.exe extracts with, with a progress bar, a closing summary and a message for each
// entry that could not be written.
#include <algorithm>
#include <atomic>
#include <chrono>

#include "Archives.h"
#include "Commands.h"
#include "Console.h"
#include "ExtractionEngine.h"
#include "NameMatch.h"
#include "Output.h"
#include "Progress.h"

namespace {

using Clock = std::chrono::steady_clock;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Makes `folder` and the folders above it, as mkdir -p does; true when it is a folder then.
bool MakeFolderPath(const std::string& folder) {
    if (files::IsFolder(folder)) return true;
    // Cuts the path before each separator that follows another character: "a//b/c" makes "a" and
    // "a//b" here, then "a//b/c" below. Starting at 1 skips a leading separator. Results are
    // ignored because a parent may exist already; the last IsFolder decides.
    for (size_t k = 1; k < folder.size(); ++k)
        if (IsSeparator(folder[k]) && !IsSeparator(folder[k - 1]))
            files::CreateFolder(folder.substr(0, k));
    files::CreateFolder(folder);
    return files::IsFolder(folder);
}

// Outcomes that the engine gives every entry when it cannot use the archive at all.
bool RefusesArchive(EntryOutcome outcome) {
    return outcome == EntryOutcome::ArchiveChanged || outcome == EntryOutcome::ArchiveUnreadable;
}

bool IsRefusal(EntryOutcome outcome) {
    return IsDecidedFromDirectory(outcome);
}

// ExtractOne adds each outcome to one of these, so together they make up the number of entries
// chosen.
struct Counts {
    int32_t extracted = 0, kept = 0, refused = 0, failed = 0, notTried = 0;
};

std::string Summary(const std::string& archive, const Counts& c, int64_t bytes, double seconds) {
    char time[32];
    std::snprintf(time, sizeof time, "%.2f s", seconds);
    std::string text = Shown(archive) + ": " + std::to_string(c.extracted) + " extracted, " +
                       std::to_string(c.kept) + " kept, " + std::to_string(c.refused) +
                       " refused, " + std::to_string(c.failed) + " failed";
    if (c.notTried > 0) text += ", " + std::to_string(c.notTried) + " not tried";
    return text + ", " + std::to_string(bytes) + " bytes, " + time;
}

// Extracts the entries of one archive that the patterns choose (all, without patterns);
// marks the patterns that chose any. Returns the exit status for this archive.
int ExtractOne(const ExtractOptions& options, const std::string& path,
               const std::vector<NamePattern>& patterns, std::vector<bool>& patternUsed,
               const std::atomic<bool>& stop, std::vector<char>& buffer) {
    DirectoryRead read;
    if (!ReadArchive(path, read)) return kFatal;
    const PodDirectory& dir = read.directory;

    ExtractionJob job;
    PackedNames chosenNames;
    for (int32_t i = 0; i < dir.count; ++i) {
        bool chosen = patterns.empty();
        // The loop goes on after a match so that every pattern that fits is marked. With "*.RAW"
        // and "TRUCK*", an entry TRUCK.RAW marks both; stopping early would report the second as
        // matching nothing.
        for (size_t p = 0; p < patterns.size(); ++p) {
            if (patterns[p].Matches(std::string(dir.names[size_t(i)]))) {
                chosen = true;
                patternUsed[p] = true;
            }
        }
        if (!chosen) continue;
        // Entry numbers start at 1, so index 0 becomes entry 1; the messages below subtract 1 to
        // find the name again.
        job.entries.push_back(i + 1);
        chosenNames.Add(dir.names[size_t(i)]);
    }
    if (!patterns.empty() && job.entries.empty())
        return kAllDone;  // the patterns are told of later

    const std::vector<std::string> folders = FoldersFor(chosenNames);
    job.archivePath = path;
    job.archiveStamp = read.stamp;
    job.outputFolder = options.directory;
    // The job only points to `folders` and `stop`, so both must stay alive until Extract returns.
    job.folders = &folders;
    job.existing = options.existing;
    job.threads = options.threads;
    job.stop = &stop;

    const Clock::time_point start = Clock::now();
    ProgressBar bar(path, !options.quiet && ErrorIsTerminal());
    ExtractionProgress last;
    // The callback keeps the latest progress in `last`, from which the bar is finished and the
    // summary takes its byte count.
    const std::vector<EntryOutcome> outcomes =
        Extract(EntryTables{dir.sizes, dir.offsets, dir.names}, job, buffer,
                [&](const ExtractionProgress& p) {
                    last = p;
                    bar.Update(p);
                });
    bar.Finish(last);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    // The first outcome speaks for the whole archive here, so one message replaces the same one
    // for each entry.
    if (!outcomes.empty() && RefusesArchive(outcomes.front())) {
        Message(Shown(path) + ": nothing extracted: " + DescribeOutcome(outcomes.front()));
        return kFatal;
    }
    Counts counts;
    for (size_t k = 0; k < outcomes.size(); ++k) {
        const int32_t entry = job.entries[k];
        const EntryOutcome outcome = outcomes[k];
        // `continue` inside the switch moves the for loop on, so only refused and failed entries
        // reach the message below. outcomes[k] belongs to job.entries[k].
        switch (outcome) {
        case EntryOutcome::Extracted: ++counts.extracted; continue;
        case EntryOutcome::Kept: ++counts.kept; continue;
        case EntryOutcome::NotTried: ++counts.notTried; continue;
        default: break;
        }
        ++(IsRefusal(outcome) ? counts.refused : counts.failed);
        Message(Shown(path) + ": entry " + std::to_string(entry) + " \"" +
                Shown(std::string(dir.names[size_t(entry - 1)])) +
                "\": " + DescribeOutcome(outcome));
    }
    if (!options.quiet) Message(Summary(path, counts, last.bytesDone, seconds));
    // Kept and not tried entries leave the status at kAllDone; only a refusal or a failure changes
    // it.
    return counts.refused + counts.failed > 0 ? kSomeNotDone : kAllDone;
}

}  // namespace

int ExtractArchives(const ExtractOptions& options) {
    if (!MakeFolderPath(options.directory)) {
        Message(Shown(options.directory) + ": the folder cannot be made");
        return kFatal;
    }
    std::vector<NamePattern> patterns;
    for (const std::string& p : options.patterns) patterns.emplace_back(p);
    // Shared by all archives: a pattern counts as used when it matches in any of them, so it can
    // be judged only after the last.
    std::vector<bool> patternUsed(patterns.size(), false);

    std::atomic<bool> stop{false};
    // Declared after `stop`, so it is destroyed first and the interrupt handling lets go of the
    // flag while the flag still exists.
    const InterruptWatch watch(stop);
    std::vector<char> buffer;
    int status = kAllDone;
    for (const std::string& path : options.archives) {
        if (stop) break;
        // max keeps the highest status so far; a later archive that goes well cannot lower it.
        status = std::max(status, ExtractOne(options, path, patterns, patternUsed, stop, buffer));
    }
    // Comes before the check of the patterns, because an archive that was not reached might have
    // held the match.
    if (stop) {
        Message("interrupted: the entries being written were finished, no others were started");
        return kInterrupted;
    }
    for (size_t p = 0; p < patterns.size(); ++p) {
        if (patternUsed[p]) continue;
        Message("no entry matches \"" + Shown(patterns[p].Text()) + "\"");
        status = std::max(status, int(kSomeNotDone));
    }
    return status;
}
