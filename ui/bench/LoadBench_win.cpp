// Times frmMain on large archives in the real window: loading a 200,000-entry archive through
// the Load button, and 200,000 status changes as Extract All makes them.
// Run on a display: scripts/with-display.sh scripts/wine-run.sh load_bench.exe [ENTRIES]
#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ControlIds.h"
#include "MainWindow_win.h"
#include "PodWriter.h"
#include "TempFolder.h"

namespace {

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void PumpPending() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int entries = argc > 1 ? std::atoi(argv[1]) : 200000;
    INITCOMMONCONTROLSEX cc = {sizeof cc, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&cc);

    TempFolder folder;
    PodSpec recipe;
    recipe.entries.reserve(size_t(entries));
    for (int i = 0; i < entries; ++i)
        recipe.entries.push_back({"DATA\\FOLDER" + std::to_string(i % 100) + "\\FILE" +
                                    std::to_string(i) + ".BIN",
                                "x"});
    if (!SaveFile(folder.Child("BIG.POD").string(), BuildPod(recipe))) return 1;

    MainWindow window(folder.Path(), OnClose::KeepLoop);
    PumpPending();

    auto start = std::chrono::steady_clock::now();
    SendMessageA(window.Control(IDC_CMD_LOAD), BM_CLICK, 0, 0);  // returns when the load ends
    const double loadMs = MsSince(start);
    UpdateWindow(window.Handle());
    PumpPending();
    const double shownMs = MsSince(start);

    const int rows = int(SendMessageA(window.Control(IDC_LST_NAME), LB_GETCOUNT, 0, 0));
    std::printf("load: %d entries, %d rows in lstName; Load click %.0f ms, shown %.0f ms\n",
                entries, rows, loadMs, shownMs);

    // Status changes at Extract All's rate: one per entry, painted only now and then.
    WindowShell& shell = window.Shell();
    const unsigned paintsBefore = window.Status().Paints();
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < entries; ++i) shell.SetStatus("Extracting - " + recipe.entries[size_t(i)].name);
    const double statusMs = MsSince(start);
    std::printf("status: %d changes in %.0f ms (%.2f us each), %u paints\n", entries, statusMs,
                1000.0 * statusMs / entries, window.Status().Paints() - paintsBefore);
    return rows == entries ? 0 : 1;
}
