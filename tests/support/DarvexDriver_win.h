// Drives a darvex.exe process from outside, as a user would: it starts the program in a
// folder, finds its window and controls by their ids (ControlIds.h), clicks, and reads back
// what the window shows. Reusable by any Windows test program:
//
//     DarvexDriver d;
//     d.Start(DarvexExePath(), folder);     // copies darvex.exe into folder and runs it there
//     d.Press(IDC_CMD_LOAD); d.Sync();       // click Load, wait until its handling has ended
//     HWND box = d.FindDialog();             // a message box, if the load showed one
//     if (box) { d.DialogText(box); d.Dismiss(box); }
//     d.Text(IDC_LBL_STATUS); d.ListCount(IDC_LST_NAME); d.Responding();
//     d.Close();                             // WM_CLOSE; ends the process if it hangs
//
// Press/PressRow post their clicks to the control, and Sync posts a marker behind them: the
// program's own loop takes both in order, so Sync returns only once every handler the clicks
// ran has ended (or a modal dialog or message box runs its own loop). Click/ClickRow move the
// real mouse pointer and press its button instead. Real input comes after posted messages, so
// a Sync can overtake it: follow them with WaitFor on what the click changes.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// darvex.exe of this build: $DARVEX_EXE, or ui\darvex.exe two folders above the test program.
std::string DarvexExePath();

// Real input, as a user makes it, to whichever window is under the pointer or has the focus:
// a press and release of the left button at `at` (screen) or at the middle of `window`, and
// a press and release of `key`, with Shift held when `shift` is set. Real input reaches a
// program in the order it was made.
void RealMoveTo(POINT at);
void RealClickAt(POINT at);
void RealClick(HWND window);
void RealKey(WORD key, bool shift = false);
// `key` pressed and released while `modifier` (VK_MENU for Alt, VK_CONTROL) is held.
void RealChord(WORD modifier, WORD key);
// A press and release of the right button at `at`.
void RealRightClickAt(POINT at);
// A press and release of the left button at `at` while `modifier` (VK_SHIFT, VK_CONTROL) is
// held. The pointer goes there first and the key is pressed only then: under Wine a move of
// the pointer drops a key that SendInput holds down.
void RealClickWith(WORD modifier, POINT at);

// The visible top-level windows of `process` whose class is `className`, front first.
std::vector<HWND> TopWindowsOf(DWORD process, const char* className);

class DarvexDriver {
public:
    DarvexDriver() = default;
    ~DarvexDriver();
    DarvexDriver(const DarvexDriver&) = delete;
    DarvexDriver& operator=(const DarvexDriver&) = delete;

    // Copies `exe` into `folder` as darvex.exe, starts it with `workingFolder` as its working
    // folder (`folder` itself when empty) and waits for its window.
    bool Start(const std::string& exe, const std::string& folder,
               const std::string& workingFolder = "", DWORD timeoutMs = 30000);
    // What the next Start gives the program on its command line after its name.
    void SetArguments(const std::string& arguments) { arguments_ = arguments; }
    HWND Window() const { return window_; }
    bool Running() const;
    DWORD ExitCode() const;                   // STILL_ACTIVE while it runs
    bool WaitForExit(DWORD timeoutMs) const;  // true once the process has ended

    HWND Control(int id) const;  // at any depth inside the main window
    std::string Text(int id) const;
    // The text the control holds now, read without asking the program, which may be busy: for
    // the status line, what it shows.
    std::string HeldText(int id) const;
    bool Enabled(int id) const;
    int ListCount(int id) const;
    std::string ListItem(int id, int row) const;
    int ListIndex(int id) const;

    void Press(int id);              // a click on a button, through the program's queue
    void PressRow(int id, int row);  // a click on a row of a list, through the queue
    // A double-click on a row, through the queue, as automation tools send one: the pointer
    // stays where it is.
    void PressRowTwice(int id, int row);
    bool Sync(DWORD timeoutMs = 60000);  // false when the program did not get there in time

    void Click(int id);  // the real pointer: move, press, release
    void ClickRow(int id, int row);
    void DoubleClickRow(int id, int row);  // two such clicks, well within the double-click time
    // A real click with Shift or Ctrl (VK_SHIFT, VK_CONTROL) held (RealClickWith).
    void ClickRowWith(WORD modifier, int id, int row);
    void RightClickRow(int id, int row);
    std::vector<int> SelectedRows(int id) const;    // the rows of a list that show selected
    void SetText(int id, const std::string& text);  // as if typed: WM_SETTEXT
    bool WaitFor(const std::function<bool()>& done, DWORD timeoutMs = 30000) const;

    // The keyboard: brings the main window to the front, presses keys, reads which control has
    // focus.
    bool Activate();
    void PressKey(WORD key, bool shift = false);
    int FocusedId() const;  // 0 when no control of the program has the focus

    // A row of a list on the screen, scrolled into view first as a user would; empty when
    // there is no such row.
    RECT RowRect(int id, int row) const;

    // A dialog of the program other than the main window (a message box, the About dialog), or
    // nullptr.
    HWND FindDialog() const;
    // A tip of the program that shows now, or nullptr.
    HWND FindTip() const;
    // A menu of the program that is open now, or nullptr.
    HWND FindMenu() const;
    std::string DialogText(HWND dialog) const;  // the texts of its static controls, '\n' between
    std::string Caption(HWND window) const;     // its title
    void Dismiss(HWND dialog);                  // presses its OK button
    bool IsEnabledWindow() const { return window_ && IsWindowEnabled(window_); }

    // Whether the program's loop answers a message within `timeoutMs`.
    bool Responding(DWORD timeoutMs = 5000) const;
    // Asks the program to close; ends the process if it has not ended after `timeoutMs`.
    // True when it ended by itself.
    bool Close(DWORD timeoutMs = 10000);

private:
    bool RowPoint(int id, int row, POINT& client) const;

    PROCESS_INFORMATION process_ = {};
    HANDLE job_ = nullptr;  // the program and what it starts
    HWND window_ = nullptr;
    unsigned syncSerial_ = 0;
    std::string arguments_;
};
