// The control interfaces over real Win32 child windows (the entry lists are in EntryLists_win).
#pragma once

#include <windows.h>

#include <string>

#include "form/Controls.h"
#include "form/FormControls.h"
#include "form/Layout.h"
#include "ui/WindowText_win.h"

// A wrapper that the window attaches to one of its child windows, with that control's row of
// the layout table.
class Win32Control {
public:
    virtual ~Win32Control() = default;
    virtual void Attach(HWND hwnd, const LayoutRow& row) = 0;
};

// A tip window for `control`, over the window that holds it, with one tool of `flags` (TTF_...)
// for `toolWindow` and `toolId`, its text empty; null when the system makes none.
HWND CreateTipWindow(HWND control, UINT flags, HWND toolWindow, UINT_PTR toolId);

class Win32FileList : public FileListControl, public Win32Control {
public:
    void Attach(HWND hwnd, const LayoutRow&) override { hwnd_ = hwnd; }
    void SetPath(const std::string& folder) override;
    int ListCount() const override;
    std::string List(int row) const override;
    int ListIndex() const override;
    void SetListIndex(int row) override;

private:
    HWND hwnd_ = nullptr;
};

// A label; one that ends a long text in "..." (kEllipsis) shows the whole text in a tip while
// the pointer rests on it, and only while the text is cut; one that wraps (kWrap) does so once
// its lines are full.
class Win32Label : public LabelControl, public Win32Control {
public:
    Win32Label() = default;
    ~Win32Label() override;
    Win32Label(const Win32Label&) = delete;
    Win32Label& operator=(const Win32Label&) = delete;

    void Attach(HWND hwnd, const LayoutRow& row) override;
    void SetCaption(const std::string& text) override;
    // Gives the tip the text again, as the label now shows it: after a change of font.
    void FitTip();
    HWND Tip() const { return tip_; }
    // Whether the label shows less than its whole text (and its tip shows the whole).
    bool Cut() const { return cut_; }

protected:
    HWND hwnd_ = nullptr;

private:
    bool autoSize_ = false;  // sized to its text
    bool centred_ = false;
    bool wrap_ = false;  // word-wrapped, drawn by the window (kWrap)
    bool cut_ = false;
    HWND tip_ = nullptr;
};

// lblStatus. A procedure may set a new status for every entry of an archive, so a change is
// painted at once only when the last paint is old enough, or when it is the first of a
// command; a text that waits is painted by the next Refresh, which a long command calls about
// every 50 ms, or by Flush once the command is over. The text already shown is not painted
// again. While a procedure holds the loop, each post that comes after that interval also peeks
// at the message queue, without taking or dispatching anything, so Windows does not mark the
// window Not Responding, even while the text stays the same.
class StatusLine : public Win32Label {
public:
    void SetCaption(const std::string& text) override;  // shown at once
    void Post(const std::string& text);                 // shown at once or within a moment
    void BeginCommand() { painted_ = false; }           // its first post is painted at once
    void Refresh() { Flush(); }
    void Flush();
    unsigned Paints() const { return paints_; }

private:
    void Paint(const std::string& text);

    std::string pending_;  // the latest text; painted when it differs from shown_
    std::string shown_;
    DWORD lastPaint_ = 0;
    bool painted_ = false;
    unsigned paints_ = 0;
};

class Win32TextBox : public TextBoxControl, public Win32Control {
public:
    void Attach(HWND hwnd, const LayoutRow&) override { hwnd_ = hwnd; }
    std::string Text() const override { return WindowText(hwnd_); }
    void SetText(const std::string& text) override { SetWindowTextA(hwnd_, text.c_str()); }
    void SetEnabled(bool enabled) override { EnableWindow(hwnd_, enabled); }

private:
    HWND hwnd_ = nullptr;
};

class Win32Button : public ButtonControl, public Win32Control {
public:
    void Attach(HWND hwnd, const LayoutRow&) override { hwnd_ = hwnd; }
    void SetEnabled(bool enabled) override { EnableWindow(hwnd_, enabled); }

private:
    HWND hwnd_ = nullptr;
};

// A window timer: WM_TIMER with `id` reaches the owner's window procedure.
class Win32Timer : public TimerControl {
public:
    void Attach(HWND owner, UINT_PTR id, UINT intervalMs);
    void SetEnabled(bool running) override;
    bool Enabled() const override { return running_; }

private:
    HWND owner_ = nullptr;
    UINT_PTR id_ = 0;
    UINT interval_ = 0;
    bool running_ = false;
};

// The window as the procedures see it. While a command works, StopRequested answers what waits
// for the window without running another command: it paints, lets other programs' questions
// (WM_GETTEXT, WM_NULL) through, and takes the keys and clicks meant for the window out of the
// queue. Escape asks the command to stop; closing the window (WM_CLOSE, the window menu's
// Close, Alt+F4, the close box) asks it to stop and the window to close once it has. Every
// other key and click is dropped, as Windows drops them while a modal copy runs: none is left
// to start a command of its own when this one ends.
class Win32Shell : public WindowShell {
public:
    Win32Shell(HWND& owner, StatusLine& status) : owner_(owner), status_(status) {}
    void SetStatus(const std::string& text) override { status_.Post(text); }
    void SetBusyPointer(bool busy) override;
    void ShowErrorBox(const std::string& text, const std::string& title) override;
    bool StopRequested() override;
    bool Busy() const { return busy_; }

    // A command's handler starts: nothing asked before it stops it.
    void BeginCommand();
    // The window was asked to close while a command worked.
    void AskToClose() { stop_ = closeAsked_ = true; }
    bool CloseAsked() const { return closeAsked_; }

private:
    HWND& owner_;
    StatusLine& status_;
    bool busy_ = false;
    bool stop_ = false;
    bool closeAsked_ = false;
};
