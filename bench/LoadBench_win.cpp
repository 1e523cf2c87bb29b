// Times the main window on large archives. For each size it writes an archive of
// that many entries with names of 32 characters (the longest a name can be), reads it with
// LoadPod into in-memory controls (the core alone), then loads it through the Load button of
// a real MainWindow, and prints both times and their ratio (a ratio that stays level from size to
// size means the window's load grows linearly with the count) and the address space the
// loaded directory takes per entry. It prints the most entries a window admits, 200,000 status
// changes at Extract All's rate, then the address space of a window that loads 1,000,000 names
// 11 folders deep and plans their Extract All, and last how long the viewer takes to open texts
// of 1 MiB whose lines run in different ways.
// Run on a display: scripts/with-display.sh scripts/wine-run.sh bench/load_bench.exe [ENTRIES...]
// (default 100000 1000000 5000000).
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive/ExtractionEngine.h"
#include "bench/QuietForm.h"
#include "form/ControlIds.h"
#include "form/MainForm.h"
#include "form/PodArchive.h"
#include "tests/support/PodFileWriter.h"
#include "tests/support/PodWriter.h"
#include "tests/support/TempFolder.h"
#include "ui/AddressSpace_win.h"
#include "ui/EntryLists_win.h"
#include "ui/MainWindow_win.h"
#include "ui/viewer/EntryViewer_win.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void PumpPending() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// The goal for the address space a loaded entry of 32-character names takes.
constexpr double kBytesPerEntryGoal = 64;

// 32 characters: "DATA\FOLDER07\ENTRY000000007.BIN".
std::string EntryName(size_t i) {
    char name[40];
    std::snprintf(name, sizeof name, "DATA\\FOLDER%02u\\ENTRY%09u.BIN", unsigned(i % 100),
                  unsigned(i));
    return name;
}

bool WriteArchive(const std::string& path, int entries) {
    std::vector<PodFileEntry> list(static_cast<size_t>(entries));
    for (size_t i = 0; i < list.size(); ++i) list[i] = {EntryName(i), 1};
    return WritePodFile(path, list, [](size_t, int64_t, char* out, size_t n) {
        for (size_t k = 0; k < n; ++k) out[k] = 'x';
    });
}

// LoadPod into in-memory lists; the rows it made, or -1 when it refused the file.
int CoreLoad(const std::string& folder, double& ms) {
    QuietForm form;
    PodArchive archive(folder, form.controls);
    const auto start = Clock::now();
    archive.LoadPod("BIG.POD");
    ms = MsSince(start);
    return form.shell.error.empty() ? form.lstName.ListCount() : -1;
}

// 30 characters, 11 folders deep, the first folder of each name its own, so that every folder
// of every name differs: "0LFLS\1\2\3\4\5\6\7\8\9\A\B.BIN".
std::string DeepName(size_t i) {
    char first[6];
    for (int k = 4; k >= 0; --k, i /= 36) first[k] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[i % 36];
    first[5] = '\0';
    return std::string(first) + "\\1\\2\\3\\4\\5\\6\\7\\8\\9\\A\\B.BIN";
}

double UsedSince(uint64_t freeBefore) {
    return double(freeBefore) - double(MeasureFreeAddressSpace().total);
}

// The window's address space after it loads `entries` deep names, and after it plans their
// Extract All: the folder plan kept with the directory, and the engine's plan, measured once it
// is made (the run is stopped then, before a file is written; no folder is made).
bool DeepNames(int entries) {
    TempFolder folder;
    std::vector<PodFileEntry> list(static_cast<size_t>(entries));
    for (size_t i = 0; i < list.size(); ++i) list[i] = {DeepName(i), 1};
    if (!WritePodFile(folder.Child("BIG.POD").string(), list,
                      [](size_t, int64_t, char* out, size_t n) { std::memset(out, 'x', n); }))
        return false;
    MainWindow window(folder.Path(), OnClose::KeepLoop);
    PumpPending();
    const uint64_t freeBefore = MeasureFreeAddressSpace().total;
    SendMessageA(window.Control(IDC_CMD_LOAD), BM_CLICK, 0, 0);
    PumpPending();
    const double loaded = UsedSince(freeBefore);
    const PodData& pod = window.Form().Archive().Data();
    if (pod.TotalFiles != entries) return false;

    const DirectoryView directory(pod);
    const auto start = Clock::now();
    const FolderPlan folders = FoldersFor(directory);
    const double folderMs = MsSince(start);
    const double withFolders = UsedSince(freeBefore);
    ExtractionJob job;
    job.archivePath = pod.PodPath;
    job.archiveStamp = *window.Form().Archive().PodPathStamp();
    job.outputFolder = folder.Child("OUT").string();
    for (int32_t i = 1; i <= entries; ++i) job.entries.push_back(i);
    std::atomic<bool> stop{false};
    job.stop = &stop;
    double planned = 0;
    std::vector<char> buffer;
    Extract(directory, job, buffer, [&](const ExtractionProgress& p) {
        if (p.planned && !stop) {
            planned = UsedSince(freeBefore);
            stop = true;
        }
    });
    const double perLoad = loaded / entries, perPlan = (planned - loaded) / entries;
    std::printf(
        "deep names: %d names 11 folders deep: loaded %.1f bytes of address space per entry "
        "(goal: at most %.0f) %s; the folder plan %.1f more (%.0f ms), with Extract All's plan "
        "and its entry numbers %.1f more (goal: at most %.0f) %s\n",
        entries, perLoad, kBytesPerEntryGoal, perLoad <= kBytesPerEntryGoal ? "met" : "NOT MET",
        (withFolders - loaded) / entries, folderMs, perPlan, kBytesPerEntryGoal,
        planned > 0 && perPlan <= kBytesPerEntryGoal ? "met" : "NOT MET");
    std::fflush(stdout);
    return planned > 0;
}

// How long the viewer takes to open each 1 MiB text, from Enter on its row to its first paint.
void TextViewers() {
    const size_t mib = size_t(1) << 20;
    auto lines = [&](size_t length) {
        std::string text;
        while (text.size() + length + 2 <= mib) text += std::string(length, 'x') + "\r\n";
        return text + std::string(mib - text.size(), 'y');
    };
    PodRecipe s;
    s.entries = {{"ONE-CHARACTER.TXT", lines(1)},
                 {"EIGHTY.TXT", lines(80)},
                 {"LONG-LINES.TXT", lines(1022)},
                 {"ONE-LINE.TXT", std::string(mib, 'z')}};
    TempFolder folder;
    if (!SaveFile(folder.Child("TEXT.POD").string(), BuildPod(s))) return;
    MainWindow window(folder.Path(), OnClose::KeepLoop);
    SendMessageA(window.Control(IDC_CMD_LOAD), BM_CLICK, 0, 0);
    PumpPending();
    for (size_t row = 0; row < s.entries.size(); ++row) {
        SendMessageA(window.Control(IDC_LST_NAME), LB_SETCURSEL, WPARAM(row), 0);
        SetFocus(window.Control(IDC_LST_NAME));
        const auto start = Clock::now();
        SendMessageA(window.Handle(), WM_COMMAND, IDOK, 0);  // the viewer opens and paints
        PumpPending();
        const double ms = MsSince(start);
        std::printf("text viewer: %-18s opens in %5.0f ms (goal: at most 1000) %s\n",
                    s.entries[row].name.c_str(), ms, ms <= 1000 ? "met" : "NOT MET");
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {100000, 1000000, 5000000};
    INITCOMMONCONTROLSEX cc = {sizeof cc, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&cc);
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    std::printf("load: %lu processors; times are one run each\n", system.dwNumberOfProcessors);
    {
        TempFolder empty;
        MainWindow fresh(empty.Path(), OnClose::KeepLoop);
        PumpPending();
        std::printf("load: a window admits at most %d entries (%.0f MiB of address space free)\n",
                    Win32List().MaxRows(), double(MeasureFreeAddressSpace().total) / (1 << 20));
    }

    bool ok = true;
    std::unique_ptr<MainWindow> window;
    for (int entries : sizes) {
        TempFolder folder;
        if (!WriteArchive(folder.Child("BIG.POD").string(), entries)) {
            std::printf("load: could not write an archive of %d entries\n", entries);
            return 1;
        }
        double coreMs = 0;
        const int coreRows = CoreLoad(folder.Path(), coreMs);

        window.reset();
        window = std::make_unique<MainWindow>(folder.Path(), OnClose::KeepLoop);
        PumpPending();
        const uint64_t freeBefore = MeasureFreeAddressSpace().total;
        auto start = Clock::now();
        SendMessageA(window->Control(IDC_CMD_LOAD), BM_CLICK, 0, 0);  // returns when loaded
        const double loadMs = MsSince(start);
        UpdateWindow(window->Handle());
        PumpPending();
        const double shownMs = MsSince(start);
        const double used = double(freeBefore) - double(MeasureFreeAddressSpace().total);

        const int rows = int(SendMessageA(window->Control(IDC_LST_NAME), LB_GETCOUNT, 0, 0));
        const double perEntry = used / entries;
        std::printf(
            "load: %9d entries: core %7.0f ms; window %7.0f ms, shown %7.0f ms, "
            "%.2f x the core; %4.1f bytes of address space per entry (goal: at most %.0f) %s\n",
            entries, coreMs, loadMs, shownMs, shownMs / coreMs, perEntry, kBytesPerEntryGoal,
            perEntry <= kBytesPerEntryGoal ? "met" : "NOT MET");
        std::fflush(stdout);
        ok = ok && rows == entries && coreRows == entries;
    }

    // Status changes at Extract All's rate: one per entry, painted only now and then.
    const int changes = 200000;
    WindowShell& shell = window->Shell();
    const unsigned paintsBefore = window->Status().Paints();
    auto start = Clock::now();
    for (int i = 0; i < changes; ++i) shell.SetStatus("Extracting - " + EntryName(size_t(i)));
    const double statusMs = MsSince(start);
    std::printf("status: %d changes in %.0f ms (%.2f us each), %u paints\n", changes, statusMs,
                1000.0 * statusMs / changes, window->Status().Paints() - paintsBefore);
    window.reset();
    ok = DeepNames(1000000) && ok;
    TextViewers();
    return ok ? 0 : 1;
}
