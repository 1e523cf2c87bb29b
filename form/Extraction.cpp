// Extract Selected and Extract All: the loaded archive's entries written as files under the
// application folder, through the extraction engine.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "archive/ExtractionEngine.h"
#include "form/PodArchive.h"

namespace {

// What the status line says once the entries asked for are done: "Ready" when all of them
// were written; how many were, when the user stopped the command; else how many were not, and
// whether for want of memory.
std::string ClosingStatus(int32_t notExtracted, int32_t tried, bool stopped, bool noMemory) {
    if (notExtracted == 0) return "Ready";
    const bool counted = stopped && !noMemory;  // then it tells what was written
    return std::string(noMemory  ? "Not enough memory - "
                       : stopped ? "Stopped - "
                                 : "Ready - ") +
           std::to_string(counted ? tried - notExtracted : notExtracted) + " of " +
           std::to_string(tried) +
           (counted ? " files were extracted." : " files could not be extracted.");
}

// Runs `work` on a thread of its own while the window answers what waits for it, about every
// WindowShell::kReplyInterval; true when the user asked meanwhile to stop. Work that cannot have a
// thread runs here.
template <class Work>
bool WhileAnswering(WindowShell& shell, Work work) {
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    std::exception_ptr failed;
    std::thread worker;
    try {
        worker = std::thread([&] {
            try {
                work();
            } catch (...) {
                failed = std::current_exception();
            }
            std::lock_guard<std::mutex> hold(lock);
            done = true;
            ended.notify_all();
        });
    } catch (const std::system_error&) {
        work();
        return false;
    }
    bool stop = false;
    std::unique_lock<std::mutex> wait(lock);
    while (!ended.wait_for(wait, WindowShell::kReplyInterval, [&] { return done; })) {
        wait.unlock();
        stop = shell.StopRequested() || stop;
        wait.lock();
    }
    wait.unlock();
    worker.join();
    if (failed) std::rethrow_exception(failed);
    return stop;
}

// Finding the folders of a directory this large takes long enough to be done while answering.
constexpr int32_t kManyEntries = 50000;

}  // namespace

const FolderPlan& PodArchive::Folders() {
    if (!folders_) folders_ = FoldersFor(pod_.FileName);
    return *folders_;
}

void PodArchive::MakeFolders() {
    if (!DirectoryDescribesPodPath()) return;
    files::OutputFolders made(appFolder_);
    Folders().ForEach(pod_.FileName, [&](const std::string& folder) {
        made.MakeFolder(folder);
        return true;
    });
}

int32_t PodArchive::Extract(const std::vector<int32_t>& entries, bool& stopped, bool& noMemory,
                            const std::string& folder) {
    ExtractionJob job;
    job.archivePath = pod_.PodPath;
    job.archiveStamp = *podPathStamp_;
    job.outputFolder = folder.empty() ? appFolder_ : folder;
    job.entries = entries;
    job.threads = threads_;
    std::atomic<bool> stop{false};
    job.stop = &stop;
    // The system's codes of reads and writes that failed, for the window to tell why; the
    // workers report them from their threads.
    std::mutex errorsLock;
    std::map<size_t, int> errors;
    job.finished = [&](size_t k, EntryOutcome, int systemError) {
        if (systemError == 0) return;
        std::lock_guard<std::mutex> hold(errorsLock);
        try {
            if (errors.size() < 4 * kFailuresKept) errors.emplace(k, systemError);
        } catch (const std::bad_alloc&) {
            // The reason is only left without the system's words.
        }
    };
    // The folders of every name, found once for each directory; without the memory for them
    // nothing is written.
    try {
        if (pod_.TotalFiles >= kManyEntries)
            stop = WhileAnswering(ui_.shell, [this, &job] { job.folders = &Folders(); });
        else job.folders = &Folders();
    } catch (const std::bad_alloc&) {
        stopped = stop;
        noMemory = true;
        return int32_t(entries.size());
    }
    // The name of the entry last started, whenever it changes; and at every report the window
    // answers what waits for it, and says whether the user asked to stop.
    int32_t shown = entries.empty() ? 0 : entries.front();
    const std::vector<EntryOutcome> outcomes =
        ::Extract(DirectoryView(pod_), job, pod_.FileData, [&](const ExtractionProgress& p) {
            if (p.latestStarted != 0 && p.latestStarted != shown) {
                shown = p.latestStarted;
                ui_.shell.SetStatus("Extracting - " +
                                    std::string(pod_.FileName[size_t(shown - 1)]));
            }
            if (!stop && ui_.shell.StopRequested()) stop = true;
        });
    stopped = stop;
    std::vector<Failure> failures;
    int32_t failureCount = 0;
    for (size_t k = 0; k < outcomes.size(); ++k) {
        if (!IsFailure(outcomes[k])) continue;
        ++failureCount;
        if (failures.size() >= kFailuresKept) continue;
        const auto error = errors.find(k);
        try {
            failures.push_back(
                {entries[k], outcomes[k], error == errors.end() ? 0 : error->second});
        } catch (const std::bad_alloc&) {
            break;
        }
    }
    failures_ = std::move(failures);
    failureCount_ = failureCount;
    if (outcomes.size() != entries.size()) {  // no memory at all
        noMemory = true;
        return int32_t(entries.size());
    }
    int32_t notExtracted = 0;
    for (EntryOutcome outcome : outcomes) {
        notExtracted += outcome != EntryOutcome::Extracted;
        noMemory = noMemory || outcome == EntryOutcome::OutOfMemory;
    }
    return notExtracted;
}

void PodArchive::ExtractFile(int32_t entry) {
    failures_.clear();
    failureCount_ = 0;
    ui_.shell.SetBusyPointer(true);
    int32_t notExtracted = 1;
    bool stopped = false, noMemory = false;
    // After a rejected file the directory describes another archive: nothing of it is written.
    if (DirectoryDescribesPodPath()) {
        const bool exists = entry >= 1 && entry <= pod_.TotalFiles;
        if (exists)
            ui_.shell.SetStatus("Extracting - " + std::string(pod_.FileName[size_t(entry - 1)]));
        // The folders of every name are made even when there is no such entry.
        const int32_t missed = Extract(
            exists ? std::vector<int32_t>{entry} : std::vector<int32_t>{}, stopped, noMemory);
        notExtracted = exists ? missed : 1;
        stopped = stopped && exists;
    }
    ui_.shell.SetStatus(ClosingStatus(notExtracted, 1, stopped, noMemory));
    ui_.shell.SetBusyPointer(false);
}

void PodArchive::ExtractAll() {
    failures_.clear();
    failureCount_ = 0;
    ui_.shell.SetBusyPointer(true);
    const int32_t total = DirectoryDescribesPodPath() ? pod_.TotalFiles : 0;
    int32_t notExtracted = 0;
    bool stopped = false, noMemory = false;
    if (total > 0) {
        ui_.shell.SetStatus("Extracting - " + std::string(pod_.FileName[0]));
        try {
            std::vector<int32_t> entries(static_cast<size_t>(total));
            for (int32_t i = 1; i <= total; ++i) entries[size_t(i - 1)] = i;
            notExtracted = Extract(entries, stopped, noMemory);
        } catch (const std::bad_alloc&) {
            notExtracted = total;  // not even the list of entries fits: none is written
            noMemory = true;
        }
    }
    ui_.shell.SetStatus(ClosingStatus(notExtracted, total, stopped, noMemory));
    ui_.shell.SetBusyPointer(false);
}

void PodArchive::ExtractEntries(const std::vector<int32_t>& entries, const std::string& folder) {
    failures_.clear();
    failureCount_ = 0;
    ui_.shell.SetBusyPointer(true);
    const int32_t total = DirectoryDescribesPodPath() ? int32_t(entries.size()) : 0;
    int32_t notExtracted = 0;
    bool stopped = false, noMemory = false;
    if (total > 0) {
        ui_.shell.SetStatus("Extracting - " +
                            std::string(pod_.FileName[size_t(entries.front() - 1)]));
        try {
            notExtracted = Extract(entries, stopped, noMemory, folder);
        } catch (const std::bad_alloc&) {
            notExtracted = total;
            noMemory = true;
        }
    }
    ui_.shell.SetStatus(ClosingStatus(notExtracted, total, stopped, noMemory));
    ui_.shell.SetBusyPointer(false);
}
