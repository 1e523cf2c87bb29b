// The operations the archive procedures perform on the main window's controls.
// The window implements them with real Win32 controls; tests use plain in-memory ones.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The text of row `row` of a list, asked for whenever the list needs it.
using RowText = std::function<std::string(int row)>;

class ListControl {
public:
    virtual ~ListControl() = default;
    virtual void Clear() = 0;
    virtual void AddItem(const std::string& text) = 0;
    virtual int ListCount() const = 0;
    virtual std::string List(int row) const = 0;
    virtual int ListIndex() const = 0;  // -1 when no row is selected
    // Selects `row` (-1 for none). When that changes the selection it raises the list's
    // Click handling, just as a user's click does; the same row again raises nothing.
    virtual void SetListIndex(int row) = 0;
    virtual void OnClick(std::function<void()> handler) = 0;
    // Every selected row, in ascending order. A list that lets only one row be selected has
    // ListIndex's row, or none.
    virtual std::vector<int> SelectedRows() const {
        const int row = ListIndex();
        return row < 0 ? std::vector<int>() : std::vector<int>{row};
    }
    // Selects exactly `rows` (ascending), with ListIndex on `focus`, one of them; raises the
    // Click handling when that changes the selection, as SetListIndex does. A list that lets
    // only one row be selected selects `focus` alone.
    virtual void SetSelectedRows(const std::vector<int>& rows, int focus) {
        SetListIndex(rows.empty() ? -1 : focus);
    }
    // Brackets a long run of AddItem calls, so the list can reserve room and skip redraws.
    virtual void BeginFill(int expectedRows) { (void)expectedRows; }
    virtual void EndFill() {}
    // Shows `count` rows in place of the list's rows, row r reading text(r). A list may keep
    // `text` and ask it for a row's text whenever it needs one, until it is cleared or shown
    // other rows, so what `text` reads must last that long; a list that holds texts of its
    // own is filled with them here.
    virtual void ShowRows(int count, RowText text) {
        Clear();
        BeginFill(count);
        for (int row = 0; row < count; ++row) AddItem(text(row));
        EndFill();
    }
    // The most rows the list can hold. A directory of more entries is refused as damaged
    // before its tables are read, rather than filling memory until something gives way.
    virtual int MaxRows() const { return INT32_MAX; }
};

class LabelControl {
public:
    virtual ~LabelControl() = default;
    virtual void SetCaption(const std::string& text) = 0;
};

class TextBoxControl {
public:
    virtual ~TextBoxControl() = default;
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual void SetEnabled(bool enabled) = 0;
};

class ButtonControl {
public:
    virtual ~ButtonControl() = default;
    virtual void SetEnabled(bool enabled) = 0;
};

// The window as a whole: status line, mouse pointer and message boxes.
class WindowShell {
public:
    virtual ~WindowShell() = default;
    virtual void SetStatus(const std::string& text) = 0;
    virtual void SetBusyPointer(bool busy) = 0;  // hourglass while true, default pointer otherwise
    virtual void ShowErrorBox(const std::string& text, const std::string& title) = 0;
    // Called about every kReplyInterval while a long command (Load, Extract Selected, Extract
    // All) works: the window answers what is waiting for it (paints, Escape, closing) and
    // returns true once the user has asked the command to stop. The command then ends as soon
    // as it can, leaving only whole files.
    virtual bool StopRequested() { return false; }
    // How often a long command lets the window answer: often enough that the window never
    // seems to hang, seldom enough to cost the command nothing.
    static constexpr std::chrono::milliseconds kReplyInterval{50};
};

// The controls of the main window that the archive procedures use.
struct MainControls {
    ListControl& lstName;
    ListControl& lstSize;
    ListControl& lstOffset;
    LabelControl& lblFormat;
    LabelControl& lblVolumeName;
    LabelControl& lblTotalFile;
    TextBoxControl& txtResFile;
    TextBoxControl& txtFind;
    ButtonControl& cmdExtractSel;
    ButtonControl& cmdExtractAll;
    ButtonControl& cmdFind;
    ButtonControl& cmdMakeResFile;
    WindowShell& shell;
};
