#include "ui/Win32Controls_win.h"

#include <commctrl.h>

#include "form/ArchiveList.h"
#include "ui/ControlBuilder_win.h"
#include "ui/ControlPaint_win.h"

namespace {

const DWORD kStatusPaintInterval = 50;  // ms between two paints of the status line

int Selected(HWND list) {
    LRESULT row = SendMessageA(list, LB_GETCURSEL, 0, 0);
    return row == LB_ERR ? -1 : int(row);
}

int ValidRow(HWND list, int row) {
    int count = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
    return (row < 0 || row >= count) ? -1 : row;
}

}  // namespace

HWND CreateTipWindow(HWND control, UINT flags, HWND toolWindow, UINT_PTR toolId) {
    INITCOMMONCONTROLSEX cc = {sizeof cc, ICC_BAR_CLASSES};
    InitCommonControlsEx(&cc);
    HWND tip = CreateWindowExA(
        WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, GetAncestor(control, GA_ROOT),
        nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!tip) return nullptr;
    TOOLINFOA tool = {};
    tool.cbSize = sizeof tool;
    tool.uFlags = flags;
    tool.hwnd = toolWindow;
    tool.uId = toolId;
    tool.lpszText = const_cast<char*>("");
    SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    return tip;
}

// --- Archive list

void Win32FileList::SetPath(const std::string& folder) {
    SendMessageA(hwnd_, WM_SETREDRAW, FALSE, 0);
    SendMessageA(hwnd_, LB_RESETCONTENT, 0, 0);
    for (const std::string& name : ArchiveNames(folder))
        SendMessageA(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    SendMessageA(hwnd_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

int Win32FileList::ListCount() const { return int(SendMessageA(hwnd_, LB_GETCOUNT, 0, 0)); }

std::string Win32FileList::List(int row) const {
    LRESULT length = SendMessageA(hwnd_, LB_GETTEXTLEN, WPARAM(row), 0);
    if (length == LB_ERR) return std::string();
    std::string text(size_t(length) + 1, '\0');
    LRESULT got = SendMessageA(hwnd_, LB_GETTEXT, WPARAM(row), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(got == LB_ERR ? 0 : size_t(got));
    return text;
}

int Win32FileList::ListIndex() const { return Selected(hwnd_); }

void Win32FileList::SetListIndex(int row) {
    SendMessageA(hwnd_, LB_SETCURSEL, WPARAM(ValidRow(hwnd_, row)), 0);
}

// --- Labels and the status line

Win32Label::~Win32Label() {
    if (tip_ && IsWindow(tip_)) DestroyWindow(tip_);
}

void Win32Label::Attach(HWND hwnd, const LayoutRow& row) {
    hwnd_ = hwnd;
    autoSize_ = (row.style & kAutoSize) != 0;
    centred_ = (row.style & kCentered) != 0;
    wrap_ = (row.style & kWrap) != 0;
    if (!(row.style & kEllipsis) || tip_) return;
    tip_ = CreateTipWindow(hwnd, TTF_IDISHWND | TTF_SUBCLASS, GetParent(hwnd),
                           reinterpret_cast<UINT_PTR>(hwnd));
}

void Win32Label::SetCaption(const std::string& text) {
    SetWindowTextA(hwnd_, text.c_str());
    if (autoSize_) FitLabelToText(hwnd_, centred_);
    FitTip();
}

void Win32Label::FitTip() {
    if (!tip_) return;
    const std::string text = WindowText(hwnd_);
    RECT inside;
    GetClientRect(hwnd_, &inside);
    HDC dc = GetDC(hwnd_);
    HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(hwnd_, WM_GETFONT, 0, 0)));
    bool cut = false;
    if (wrap_) {
        WrapLabelLines(dc, text, inside.right, inside.bottom, cut);
    } else {
        SIZE size = {};
        GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
        cut = size.cx > inside.right;
    }
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    cut_ = cut;
    const std::string tipText = cut ? text : std::string();
    TOOLINFOA tool = {};
    tool.cbSize = sizeof tool;
    tool.hwnd = GetParent(hwnd_);
    tool.uId = reinterpret_cast<UINT_PTR>(hwnd_);
    tool.lpszText = const_cast<char*>(tipText.c_str());
    SendMessageA(tip_, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageA(tip_, WM_SETFONT, SendMessageA(hwnd_, WM_GETFONT, 0, 0), FALSE);
}

void StatusLine::SetCaption(const std::string& text) {
    pending_ = text;
    shown_ = text;
    Win32Label::SetCaption(text);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void StatusLine::Post(const std::string& text) {
    pending_ = text;
    const DWORD now = GetTickCount();
    if (painted_ && now - lastPaint_ < kStatusPaintInterval) return;
    if (pending_ != shown_) Paint(pending_);  // the same text again is not painted again
    lastPaint_ = now;
    painted_ = true;
    // Looking at the queue is what tells Windows the program still answers; nothing is
    // removed, so no click or key is handled before the procedure ends.
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
}

void StatusLine::Flush() {
    if (pending_ != shown_) Paint(pending_);
}

void StatusLine::Paint(const std::string& text) {
    shown_ = text;
    Win32Label::SetCaption(text);
    // Paint now, with the loop held: the label and what lies under the text it replaced.
    RedrawWindow(GetParent(hwnd_), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    ++paints_;
}

// --- Timer

void Win32Timer::Attach(HWND owner, UINT_PTR id, UINT intervalMs) {
    owner_ = owner;
    id_ = id;
    interval_ = intervalMs;
}

void Win32Timer::SetEnabled(bool running) {
    if (running && !running_) SetTimer(owner_, id_, interval_, nullptr);
    if (!running && running_) KillTimer(owner_, id_);
    running_ = running;
}

// --- Shell

void Win32Shell::SetBusyPointer(bool busy) {
    busy_ = busy;
    // WM_SETCURSOR keeps this shape while busy_ holds (see the window procedure).
    SetCursor(LoadCursorA(nullptr, busy ? IDC_WAIT : IDC_ARROW));
    if (!busy) {
        POINT at;
        GetCursorPos(&at);
        SetCursorPos(at.x, at.y);  // lets the control under the pointer choose its shape again
    }
}

void Win32Shell::BeginCommand() {
    stop_ = closeAsked_ = false;
    status_.BeginCommand();
}

bool Win32Shell::StopRequested() {
    status_.Refresh();
    HWND window = owner_;
    if (!window) return stop_;
    MSG msg;
    // Keys and clicks for the window or any of its controls.
    while (PeekMessageA(&msg, window, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) stop_ = true;
        if (msg.message == WM_SYSKEYDOWN && msg.wParam == VK_F4) AskToClose();
    }
    while (PeekMessageA(&msg, window, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
    while (PeekMessageA(&msg, window, WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK, PM_REMOVE))
        if (msg.message == WM_NCLBUTTONDOWN && msg.wParam == HTCLOSE) AskToClose();
    // Closing, however it is asked: a posted WM_CLOSE (a sent one reaches the window procedure,
    // which asks the same), or Close on the window menu, from the taskbar or a window manager.
    while (PeekMessageA(&msg, window, WM_CLOSE, WM_CLOSE, PM_REMOVE)) AskToClose();
    while (PeekMessageA(&msg, window, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE))
        if ((msg.wParam & 0xFFF0) == SC_CLOSE) AskToClose();
    // Paints, of every window of this thread; a bounded number, in case one never validates.
    for (int i = 0; i < 256 && PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++i)
        DispatchMessageA(&msg);
    return stop_;
}

void Win32Shell::ShowErrorBox(const std::string& text, const std::string& title) {
    status_.Flush();
    MessageBoxA(owner_, text.c_str(), title.c_str(), MB_OK | MB_ICONSTOP);
}
