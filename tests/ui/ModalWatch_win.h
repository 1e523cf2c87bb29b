// Looking at a modal window of the test's own thread while it is open: `open` shows it and
// returns once it is closed; meanwhile a second thread finds it by its caption, hands it to
// `look` and then closes it as its OK button would.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <thread>

// True when the window was found (and closed). When `open` returns without having shown it,
// the watch ends there too.
inline bool WatchModal(const char* caption, const std::function<void()>& open,
                       const std::function<void(HWND)>& look, DWORD timeoutMs = 10000) {
    std::atomic<bool> opened{false}, found{false};
    std::thread watcher([&] {
        const DWORD start = GetTickCount();
        while (!opened && GetTickCount() - start < timeoutMs) {
            HWND dialog = FindWindowA("#32770", caption);
            if (dialog && IsWindowVisible(dialog)) {
                Sleep(100);  // let it finish painting
                look(dialog);
                found = true;
                PostMessageA(dialog, WM_COMMAND, IDOK, 0);
                return;
            }
            Sleep(20);
        }
    });
    open();
    opened = true;
    watcher.join();
    return found;
}
