// Extract Selected and Extract All: the loaded archive's entries written as files under the
// application folder, through the extraction engine.
#include <chrono>
#include <new>

#include "ExtractionEngine.h"
#include "PodArchive.h"

namespace {

std::string ClosingStatus(int32_t notExtracted, int32_t tried) {
    if (notExtracted == 0) return "Ready";
    return "Ready - " + std::to_string(notExtracted) + " of " + std::to_string(tried) +
           " files could not be extracted.";
}

}  // namespace

void PodArchive::MakeFolders() {
    if (!TablesDescribePodPath()) return;
    files::OutputFolders made(appFolder_);
    for (const std::string& folder : Folders()) made.MakeFolder(folder);
}

int32_t PodArchive::Extract(const std::vector<int32_t>& entries) {
    ExtractionJob job;
    job.archivePath = pod_.PodPath;
    job.archiveStamp = *podPathStamp_;
    job.outputFolder = appFolder_;
    job.entries = entries;
    job.folders = &Folders();
    job.threads = threads_;
    // The name of the entry last started, whenever it changes; while one long entry is
    // written, the same text again now and then, which tells the window to keep answering.
    using Clock = std::chrono::steady_clock;
    int32_t shown = entries.empty() ? 0 : entries.front();
    Clock::time_point lastShown = Clock::now();
    const std::vector<EntryOutcome> outcomes = ::Extract(
        EntryTables{pod_.FileSize, pod_.FileOffset, pod_.FileName}, job, pod_.FileData,
        [&](const ExtractionProgress& p) {
            // Before the first entry starts (while the job is planned), the first
            // entry's name stays.
            const int32_t latest = p.latestStarted ? p.latestStarted : shown;
            const Clock::time_point now = Clock::now();
            if (latest == 0 || (latest == shown && now - lastShown < std::chrono::seconds(1)))
                return;
            shown = latest;
            lastShown = now;
            ui_.shell.SetStatus("Extracting - " + std::string(pod_.FileName[size_t(shown - 1)]));
        });
    if (outcomes.size() != entries.size()) return int32_t(entries.size());  // no memory at all
    int32_t notExtracted = 0;
    for (EntryOutcome outcome : outcomes) notExtracted += outcome != EntryOutcome::Extracted;
    return notExtracted;
}

void PodArchive::ExtractFile(int32_t entry) {
    ui_.shell.SetBusyPointer(true);
    int32_t notExtracted = 1;
    // After a rejected file the tables describe another archive: nothing of them is written.
    if (TablesDescribePodPath()) {
        const bool exists = entry >= 1 && entry <= pod_.TotalFiles;
        if (exists)
            ui_.shell.SetStatus("Extracting - " + std::string(pod_.FileName[size_t(entry - 1)]));
        // The folders of every name are made even when there is no such entry.
        const int32_t missed =
            Extract(exists ? std::vector<int32_t>{entry} : std::vector<int32_t>{});
        notExtracted = exists ? missed : 1;
    }
    ui_.shell.SetStatus(ClosingStatus(notExtracted, 1));
    ui_.shell.SetBusyPointer(false);
}

void PodArchive::ExtractAll() {
    ui_.shell.SetBusyPointer(true);
    const int32_t total = TablesDescribePodPath() ? pod_.TotalFiles : 0;
    int32_t notExtracted = 0;
    if (total > 0) {
        ui_.shell.SetStatus("Extracting - " + std::string(pod_.FileName[0]));
        try {
            std::vector<int32_t> entries(static_cast<size_t>(total));
            for (int32_t i = 1; i <= total; ++i) entries[size_t(i - 1)] = i;
            notExtracted = Extract(entries);
        } catch (const std::bad_alloc&) {
            notExtracted = total;  // not even the list of entries fits: none is written
        }
    }
    ui_.shell.SetStatus(ClosingStatus(notExtracted, total));
    ui_.shell.SetBusyPointer(false);
}
