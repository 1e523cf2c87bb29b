// Helpers for tests of the real window in the test process.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "ui/Win32Controls_win.h"

// Handles the messages waiting now, then returns.
inline void PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Handles messages until `done` holds or `ms` have passed; returns whether `done` held.
inline bool PumpUntil(const std::function<bool()>& done, DWORD ms) {
    const DWORD start = GetTickCount();
    for (;;) {
        PumpMessages();
        if (done()) return true;
        if (GetTickCount() - start >= ms) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

inline void PumpFor(DWORD ms) {
    PumpUntil([] { return false; }, ms);
}

inline int SelectedRow(HWND list) {
    LRESULT row = SendMessageA(list, LB_GETCURSEL, 0, 0);
    return row == LB_ERR ? -1 : int(row);
}

inline int RowCount(HWND list) { return int(SendMessageA(list, LB_GETCOUNT, 0, 0)); }

// The text of a list's row, asked of the list as any program would ask it.
inline std::string ListRow(HWND list, int row) {
    const LRESULT length = SendMessageA(list, LB_GETTEXTLEN, WPARAM(row), 0);
    if (length == LB_ERR) return "<no row " + std::to_string(row) + ">";
    std::string text(size_t(length) + 1, '\0');
    const LRESULT got =
        SendMessageA(list, LB_GETTEXT, WPARAM(row), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(got == LB_ERR ? 0 : size_t(got));
    return text;
}

// A user's click on a visible row: the list's own mouse handling selects it and notifies.
inline void ClickRow(HWND list, int row) {
    RECT r;
    SendMessageA(list, LB_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r));
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(list, WM_LBUTTONUP, 0, at);
}

// A user's click on a button, through the button's own handling.
inline void ClickButton(HWND button) { SendMessageA(button, BM_CLICK, 0, 0); }
