/*
 * Runs a copy of the program inside a job and works its windows from another process, with sent
 * messages that have a time limit, with posted messages and with real input. Start fills process_
 * and window_, which most of the later calls read: Control searches below window_ for an id, and
 * the text and list methods build on it. RowPoint is the common step of the row methods: it
 * scrolls a row into view and gives its middle in client coordinates, which are posted as they are
 * or turned into screen coordinates for the pointer. Waiting for a change in the program means
 * polling a condition through WaitFor.
 */
#include "tests/support/DarvexDriver_win.h"

#include "tests/support/ProcessJob_win.h"

#include <commctrl.h>

#include <vector>

#include "form/ControlIds.h"

namespace {

// Gives up after ten seconds, or sooner once the window counts as hung, so a stuck program cannot
// block the test for good. A null window and a failed send give -1, the same value as LB_ERR, so
// callers treat both as no answer.
LRESULT Ask(HWND hwnd, UINT msg, WPARAM wp = 0, LPARAM lp = 0) {
    DWORD_PTR result = 0;
    if (!hwnd || !SendMessageTimeoutA(hwnd, msg, wp, lp, SMTO_ABORTIFHUNG, 10000, &result))
        return -1;
    return LRESULT(result);
}

// Texts cross the process boundary as UTF-16 (the system converts them for the W messages
// only), and come back in the ANSI code page the program itself uses.
LRESULT AskText(HWND hwnd, UINT msg, WPARAM wp, std::string& text) {
    // For WM_GETTEXT `wp` is the room wanted, terminator included. For LB_GETTEXT it is the row,
    // and that message carries no buffer size, so the buffer gets a fixed 65536 characters.
    std::vector<wchar_t> wide(size_t(wp > 0 && msg == WM_GETTEXT ? wp : 65536), L'\0');
    DWORD_PTR got = 0;
    if (!hwnd ||
        !SendMessageTimeoutW(hwnd, msg, msg == WM_GETTEXT ? WPARAM(wide.size()) : wp,
                             reinterpret_cast<LPARAM>(wide.data()), SMTO_ABORTIFHUNG, 10000, &got))
        return -1;
    const int length = int(LRESULT(got));
    if (length <= 0) {
        text.clear();
        return length;
    }
    // The first call only measures: in a multibyte code page one UTF-16 unit can take several
    // bytes, so n may differ from length. The caller still gets the UTF-16 count.
    const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    text.assign(size_t(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), length, &text[0], n, nullptr, nullptr);
    return length;
}

struct FindChild {
    int id;
    HWND found;
};

// FALSE ends the enumeration, so the first control with the id wins; without a match `found` stays
// null.
BOOL CALLBACK MatchChild(HWND hwnd, LPARAM lp) {
    auto* f = reinterpret_cast<FindChild*>(lp);
    if (GetDlgCtrlID(hwnd) != f->id) return TRUE;
    f->found = hwnd;
    return FALSE;
}

struct FindTop {
    DWORD pid;
    const char* className;
    std::vector<HWND> found;
};

// Goes on after a match to gather all of them in the order of EnumWindows. Hidden windows are left
// out, so Start keeps waiting while the main window exists but does not show yet.
BOOL CALLBACK MatchTop(HWND hwnd, LPARAM lp) {
    auto* f = reinterpret_cast<FindTop*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    char cls[64] = {};
    GetClassNameA(hwnd, cls, sizeof cls);
    if (pid == f->pid && IsWindowVisible(hwnd) && lstrcmpiA(cls, f->className) == 0)
        f->found.push_back(hwnd);
    return TRUE;
}

// The first of `process`'s top windows of `className` that is not `except`; null for none.
HWND FirstTopWindow(DWORD process, const char* className, HWND except = nullptr) {
    for (HWND window : TopWindowsOf(process, className))
        if (window != except) return window;
    return nullptr;
}

// A static control without text, for instance one that holds only an icon, adds nothing, not even
// an empty line.
BOOL CALLBACK CollectStatics(HWND hwnd, LPARAM lp) {
    char cls[32] = {};
    GetClassNameA(hwnd, cls, sizeof cls);
    if (lstrcmpiA(cls, "Static") != 0) return TRUE;
    std::string text;
    if (AskText(hwnd, WM_GETTEXT, 4096, text) <= 0) return TRUE;
    auto* out = reinterpret_cast<std::string*>(lp);
    if (!out->empty()) *out += '\n';
    *out += text;
    return TRUE;
}

}  // namespace

std::vector<HWND> TopWindowsOf(DWORD process, const char* className) {
    FindTop f{process, className, {}};
    EnumWindows(MatchTop, reinterpret_cast<LPARAM>(&f));
    return f.found;
}

void RealMoveTo(POINT at) {
    // Under Wine the pointer moves through the X server, whose late word of an earlier move
    // can put it back: it is moved until it stays.
    for (int tries = 0; tries < 20; ++tries) {
        SetCursorPos(at.x, at.y);
        // The pause comes before the check, so that a late move has time to show. Twenty tries of
        // 30 ms make about 0.6 s at most; then the function returns wherever the pointer is.
        Sleep(30);
        POINT now;
        if (GetCursorPos(&now) && now.x == at.x && now.y == at.y) break;
    }
}

namespace {

// A press and a release of one mouse button (its MOUSEEVENTF_ flags) at `at`.
void RealButtonAt(POINT at, DWORD down, DWORD up) {
    RealMoveTo(at);
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = down;
    SendInput(1, &in, sizeof in);
    Sleep(30);
    in.mi.dwFlags = up;
    SendInput(1, &in, sizeof in);
}

}  // namespace

void RealClickAt(POINT at) { RealButtonAt(at, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP); }

void RealRightClickAt(POINT at) { RealButtonAt(at, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP); }

void RealClickWith(WORD modifier, POINT at) {
    RealMoveTo(at);
    // One batch, so that no other input comes between the key and the click.
    INPUT in[4] = {};
    // The order is key down, button down, button up, key up: entries 0 and 3 are the key, 1 and 2
    // the button.
    in[0].type = in[3].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[3].ki.wVk = modifier;
    in[3].ki.dwFlags = KEYEVENTF_KEYUP;
    in[1].type = in[2].type = INPUT_MOUSE;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(4, in, sizeof(INPUT));
}

void RealClick(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    RealClickAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

void RealKey(WORD key, bool shift) {
    std::vector<INPUT> keys;
    auto add = [&](WORD vk, bool up) {
        INPUT in = {};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        keys.push_back(in);
    };
    if (shift) add(VK_SHIFT, false);
    add(key, false);
    add(key, true);
    if (shift) add(VK_SHIFT, true);
    // One call for the whole batch keeps other input from falling between Shift and the key.
    SendInput(UINT(keys.size()), keys.data(), sizeof(INPUT));
}

void RealChord(WORD modifier, WORD key) {
    INPUT keys[4] = {};
    const WORD order[4] = {modifier, key, key, modifier};
    for (int i = 0; i < 4; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = order[i];
        // The first two entries press and the last two release, so the modifier encloses the key.
        keys[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
    }
    SendInput(4, keys, sizeof(INPUT));
}

std::string DarvexExePath() {
    char buffer[MAX_PATH * 2];
    DWORD n = GetEnvironmentVariableA("DARVEX_EXE", buffer, sizeof buffer);
    // When the value does not fit, n is the size it needs, and 0 means unset or empty; both fall
    // through to the path derived from the test program.
    if (n > 0 && n < sizeof buffer) return std::string(buffer, n);
    n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    std::string path(buffer, n < sizeof buffer ? n : 0);
    for (int up = 0; up < 3; ++up) {  // the program, tests\ui, tests
        size_t slash = path.find_last_of("\\/");
        if (slash == std::string::npos) return "darvex.exe";
        path.resize(slash);
    }
    return path + "\\ui\\darvex.exe";
}

DarvexDriver::~DarvexDriver() {
    if (process_.hProcess) {
        // Close waits on the process handle, so it has to come before that handle is closed.
        Close(5000);
        CloseHandle(process_.hProcess);
        CloseHandle(process_.hThread);
    }
    if (job_) CloseHandle(job_);  // ends a helper the program left
}

bool DarvexDriver::Start(const std::string& exe, const std::string& folder,
                         const std::string& workingFolder, DWORD timeoutMs) {
    const std::string copy = folder + "\\darvex.exe";
    if (!CopyFileA(exe.c_str(), copy.c_str(), FALSE)) return false;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    // The quotes keep a folder with spaces in one word; the arguments follow exactly as given.
    std::string command = "\"" + copy + "\"";
    if (!arguments_.empty()) command += " " + arguments_;
    if (!job_) job_ = NewProcessJob();
    if (!CreateProcessInJob(job_, copy.c_str(), &command[0], false, 0,
                            workingFolder.empty() ? folder.c_str() : workingFolder.c_str(), &si,
                            &process_))
        return false;
    // The result is ignored because the window search below decides. Each of the two waits may
    // take the whole timeoutMs, so Start can last about twice that. If no window comes, the
    // process stays in process_ for Close or the destructor to end.
    WaitForInputIdle(process_.hProcess, timeoutMs);
    return WaitFor(
        [&] {
            window_ = FirstTopWindow(process_.dwProcessId, DARVEX_MAIN_CLASS);
            return window_ != nullptr;
        },
        timeoutMs);
}

bool DarvexDriver::Running() const { return ExitCode() == STILL_ACTIVE; }

DWORD DarvexDriver::ExitCode() const {
    DWORD code = 0;
    // 0 also stands for no process, so Running() is false before Start.
    if (!process_.hProcess || !GetExitCodeProcess(process_.hProcess, &code)) return 0;
    return code;
}

bool DarvexDriver::WaitForExit(DWORD timeoutMs) const {
    return process_.hProcess && WaitForSingleObject(process_.hProcess, timeoutMs) == WAIT_OBJECT_0;
}

HWND DarvexDriver::Control(int id) const {
    // With a null parent EnumChildWindows would go through the desktop's top-level windows
    // instead.
    if (!window_) return nullptr;
    FindChild f{id, nullptr};
    EnumChildWindows(window_, MatchChild, reinterpret_cast<LPARAM>(&f));
    return f.found;
}

std::string DarvexDriver::Text(int id) const {
    HWND c = Control(id);
    LRESULT length = Ask(c, WM_GETTEXTLENGTH);
    std::string text;
    // One more than the length makes room for the terminator. A missing or silent control gave -1
    // and leaves the text empty.
    if (length >= 0) AskText(c, WM_GETTEXT, WPARAM(length) + 1, text);
    return text;
}

std::string DarvexDriver::HeldText(int id) const {
    wchar_t wide[1024] = {};
    // Reads the copy of the text that the system keeps and sends no message; a text longer than
    // 1023 characters is cut.
    const int length = InternalGetWindowText(Control(id), wide, 1024);
    if (length <= 0) return std::string();
    const int n = WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr);
    std::string text(size_t(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide, length, &text[0], n, nullptr, nullptr);
    return text;
}

bool DarvexDriver::Enabled(int id) const {
    HWND c = Control(id);
    return c && IsWindowEnabled(c);
}

// -1 when the list does not answer; RowPoint then refuses every row and SelectedRows returns none.
int DarvexDriver::ListCount(int id) const { return int(Ask(Control(id), LB_GETCOUNT)); }

std::string DarvexDriver::ListItem(int id, int row) const {
    std::string text;
    AskText(Control(id), LB_GETTEXT, WPARAM(row), text);
    return text;
}

int DarvexDriver::ListIndex(int id) const {
    // In a multiple-selection list this message tells the row with the focus rectangle, which is
    // why SelectedRows asks row by row.
    LRESULT row = Ask(Control(id), LB_GETCURSEL);
    return row < 0 ? -1 : int(row);
}

// A sent BM_CLICK would return only after the handler, which a modal dialog holds up until it is
// dismissed; a posted one returns at once.
void DarvexDriver::Press(int id) { PostMessageA(Control(id), BM_CLICK, 0, 0); }

bool DarvexDriver::RowPoint(int id, int row, POINT& client) const {
    HWND c = Control(id);
    if (!c || row < 0 || row >= ListCount(id)) return false;
    LRESULT top = Ask(c, LB_GETTOPINDEX);
    LRESULT height = Ask(c, LB_GETITEMHEIGHT, 0);
    RECT r;
    GetClientRect(c, &r);
    // Only whole rows count, so a row cut off at the bottom is scrolled too.
    const int visible = height > 0 ? int(r.bottom / height) : 0;
    if (row < top || row >= top + visible) {
        Ask(c, LB_SETTOPINDEX, WPARAM(row));  // scroll the row into view, as a user would
        // Asked again because a list does not scroll past its end. With 10 rows of 16 pixels and 6
        // visible, asking for row 9 on top gives top 4, and y becomes (9 - 4) * 16 + 8 = 88.
        top = Ask(c, LB_GETTOPINDEX);
    }
    client.x = r.right / 2;
    client.y = int((row - top) * height + height / 2);
    return true;
}

RECT DarvexDriver::RowRect(int id, int row) const {
    POINT middle;
    RECT r = {};
    if (!RowPoint(id, row, middle)) return r;
    HWND c = Control(id);
    const LRESULT height = Ask(c, LB_GETITEMHEIGHT, 0);
    GetClientRect(c, &r);
    // Takes off the same rounded half that RowPoint added, so the top is exact for odd heights as
    // well: 15 adds 7 and takes 7 off.
    r.top = middle.y - LONG(height) / 2;
    r.bottom = r.top + LONG(height);
    // A RECT lies in memory as two POINTs, so a count of 2 maps both corners.
    MapWindowPoints(c, HWND_DESKTOP, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void DarvexDriver::PressRow(int id, int row) {
    POINT at;
    if (!RowPoint(id, row, at)) return;
    HWND c = Control(id);
    PostMessageA(c, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    PostMessageA(c, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
}

void DarvexDriver::PressRowTwice(int id, int row) {
    POINT at;
    if (!RowPoint(id, row, at)) return;
    HWND c = Control(id);
    const LPARAM where = MAKELPARAM(at.x, at.y);
    PostMessageA(c, WM_LBUTTONDOWN, MK_LBUTTON, where);
    PostMessageA(c, WM_LBUTTONUP, 0, where);
    // Posted presses are not joined into a double-click by their timing, so the double-click
    // message itself takes the place of the second press.
    PostMessageA(c, WM_LBUTTONDBLCLK, MK_LBUTTON, where);
    PostMessageA(c, WM_LBUTTONUP, 0, where);
}

// The marker: a harmless new text limit for txtFind, which only the program's own loop can
// hand to the control, after whatever was posted before it.
bool DarvexDriver::Sync(DWORD timeoutMs) {
    HWND marker = Control(IDC_TXT_FIND);
    if (!marker) return false;
    // Each call gets a limit unlike the one before, so an earlier marker cannot pass for this one:
    // the first is 0x7FFFFF01, the highest 0x7FFFFFEF, and they repeat after 240 calls.
    const LPARAM limit = LPARAM(0x7FFFFF00 + (++syncSerial_ % 0xF0));
    PostMessageA(marker, EM_SETLIMITTEXT, WPARAM(limit), 0);
    // The question is sent and may overtake posted messages; it keeps getting the old limit until
    // the loop has taken the marker.
    return WaitFor([&] { return Ask(marker, EM_GETLIMITTEXT) == limit; }, timeoutMs);
}

void DarvexDriver::Click(int id) {
    if (HWND c = Control(id)) RealClick(c);
}

void DarvexDriver::ClickRow(int id, int row) {
    POINT at;
    if (!RowPoint(id, row, at)) return;
    ClientToScreen(Control(id), &at);
    RealClickAt(at);
}

void DarvexDriver::DoubleClickRow(int id, int row) {
    POINT at;
    if (!RowPoint(id, row, at)) return;
    ClientToScreen(Control(id), &at);
    // The second press follows the first by about 60 ms if the pointer stays put: 30 ms of holding
    // and 30 ms in RealMoveTo.
    RealClickAt(at);
    RealClickAt(at);
}

void DarvexDriver::SetText(int id, const std::string& text) {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(Control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                        SMTO_ABORTIFHUNG, 10000, &result);
}

bool DarvexDriver::WaitFor(const std::function<bool()>& done, DWORD timeoutMs) const {
    // The unsigned difference holds across the wrap of the tick count: from 0xFFFFFFF0 to 0x10 it
    // is 32 ms. The condition is tested before the time, so a timeout of 0 still tests once, and a
    // slow condition can stretch the wait.
    const DWORD start = GetTickCount();
    for (;;) {
        if (done()) return true;
        if (GetTickCount() - start >= timeoutMs) return false;
        Sleep(20);
    }
}

bool DarvexDriver::Activate() {
    if (!window_) return false;
    SetForegroundWindow(window_);
    // The system may refuse or delay the change, so the answer is which window really is in front.
    return WaitFor([&] { return GetForegroundWindow() == window_; }, 5000);
}

void DarvexDriver::PressKey(WORD key, bool shift) { RealKey(key, shift); }

int DarvexDriver::FocusedId() const {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    // GetFocus would see only the test's own thread; this asks about the first thread of the
    // program.
    if (!GetGUIThreadInfo(process_.dwThreadId, &info) || !info.hwndFocus) return 0;
    return GetDlgCtrlID(info.hwndFocus);
}

HWND DarvexDriver::FindDialog() const {
    return FirstTopWindow(process_.dwProcessId, "#32770", window_);
}

HWND DarvexDriver::FindMenu() const {
    return FirstTopWindow(process_.dwProcessId, "#32768", window_);
}

void DarvexDriver::ClickRowWith(WORD modifier, int id, int row) {
    POINT at;
    if (!RowPoint(id, row, at)) return;
    ClientToScreen(Control(id), &at);
    RealClickWith(modifier, at);
}

void DarvexDriver::RightClickRow(int id, int row) {
    POINT at;
    if (!RowPoint(id, row, at)) return;
    ClientToScreen(Control(id), &at);
    RealRightClickAt(at);
}

std::vector<int> DarvexDriver::SelectedRows(int id) const {
    std::vector<int> rows;
    for (int row = 0; row < ListCount(id); ++row)
        if (Ask(Control(id), LB_GETSEL, WPARAM(row)) > 0) rows.push_back(row);
    return rows;
}

// A tooltip window can exist while hidden, so the visibility check in MatchTop is what makes a
// result mean a tip on the screen.
HWND DarvexDriver::FindTip() const {
    return FirstTopWindow(process_.dwProcessId, TOOLTIPS_CLASSA, window_);
}

std::string DarvexDriver::DialogText(HWND dialog) const {
    std::string text;
    EnumChildWindows(dialog, CollectStatics, reinterpret_cast<LPARAM>(&text));
    return text;
}

std::string DarvexDriver::Caption(HWND window) const {
    std::string text;
    AskText(window, WM_GETTEXT, 4096, text);
    return text;
}

void DarvexDriver::Dismiss(HWND dialog) {
    HWND ok = GetDlgItem(dialog, IDOK);
    if (ok) PostMessageA(ok, BM_CLICK, 0, 0);
    else PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

bool DarvexDriver::Responding(DWORD timeoutMs) const {
    DWORD_PTR result = 0;
    // WM_NULL does nothing and normally answers 0, so success of the call is tested and not
    // `result`.
    return window_ &&
           SendMessageTimeoutA(window_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, timeoutMs, &result) != 0;
}

bool DarvexDriver::Close(DWORD timeoutMs) {
    if (!process_.hProcess || !Running()) return true;
    for (int i = 0; i < 3; ++i) {  // a message box or the About dialog first, as a user would
        HWND dialog = FindDialog();
        if (!dialog) break;
        Dismiss(dialog);
        // A dialog gets two seconds to go; the next turn looks again and may find the same one or
        // another below it.
        WaitFor([&] { return !IsWindow(dialog); }, 2000);
    }
    if (window_) PostMessageA(window_, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process_.hProcess, timeoutMs) == WAIT_OBJECT_0) return true;
    Kill();
    return false;
}

void DarvexDriver::Kill() {
    if (!process_.hProcess) return;
    TerminateProcess(process_.hProcess, 1);
    // TerminateProcess returns before the process is gone, and until then its files may still be
    // in use.
    WaitForSingleObject(process_.hProcess, 5000);
}

bool DarvexDriver::WaitForItsHelpers(DWORD timeoutMs) const {
    return !job_ || WaitForJob(job_, timeoutMs);
}
