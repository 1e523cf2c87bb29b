// Plain in-memory controls: the main window as the archive procedures see it, for tests.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "form/Controls.h"

// A list that keeps the rows it is shown as the window's lists do: their texts are asked for
// when a row is read. Rows added one by one follow them.
class MemoryList : public ListControl {
public:
    // Empties shown and added rows alike and drops the selection without raising click, so
    // refilling a list never runs the handler.
    void Clear() override {
        shownRows = 0;
        shown = nullptr;
        added.clear();
        index = -1;
        selection.clear();
    }
    void AddItem(const std::string& text) override { added.push_back(text); }
    // The text function is kept, not its results: List calls it at each read, so whatever it
    // captures must stay alive until the next Clear or ShowRows.
    void ShowRows(int count, RowText text) override {
        Clear();
        shownRows = count;
        shown = std::move(text);
    }
    int ListCount() const override { return shownRows + int(added.size()); }
    // Shown rows come first. After ShowRows(3, ...) and one AddItem, row 2 is asked of shown and
    // row 3 is added[0].
    std::string List(int row) const override {
        if (row < 0 || row >= ListCount()) throw std::out_of_range("no such row");
        return row < shownRows ? shown(row) : added[size_t(row - shownRows)];
    }
    int ListIndex() const override { return index; }
    void SetListIndex(int row) override {
        // A row outside the list deselects instead of throwing: with 3 rows, 3 becomes -1.
        if (row < -1 || row >= ListCount()) row = -1;
        // Setting the row already selected raises no click, which also ends the recursion when a
        // handler sets the row again. While several rows are selected the call goes on, even for
        // the focused row, to reduce them to one.
        if (row == index && selection.empty()) return;
        index = row;
        selection.clear();
        // Runs last, so the handler already reads the new index and selection.
        if (click) click();
    }
    std::vector<int> SelectedRows() const override {
        if (!selection.empty()) return selection;
        return index < 0 ? std::vector<int>() : std::vector<int>{index};
    }
    // None or one row goes through SetListIndex, so selection is filled only for two or more.
    // Those rows and the focus are stored unchecked, so the caller must pass rows that exist.
    void SetSelectedRows(const std::vector<int>& rows, int focus) override {
        if (rows.size() <= 1) {
            SetListIndex(rows.empty() ? -1 : rows.front());
            return;
        }
        if (rows == selection && focus == index) return;
        selection = rows;
        index = focus;
        if (click) click();
    }
    void OnClick(std::function<void()> handler) override { click = std::move(handler); }
    int MaxRows() const override { return maxRows; }
    // Every row's text, as List reads it.
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (int r = 0; r < ListCount(); ++r) rows.push_back(List(r));
        return rows;
    }

    int shownRows = 0;
    RowText shown;
    std::vector<std::string> added;
    int maxRows = INT32_MAX;
    // The selected row, or the focused one while selection is filled; -1 means none. Writing it
    // directly moves the row without a click.
    int index = -1;
    std::vector<int> selection;  // while more than one row is selected
    // Holds a single handler: OnClick or a direct assignment replaces the one before.
    std::function<void()> click;
};

class MemoryLabel : public LabelControl {
public:
    explicit MemoryLabel(std::string initial = "") : caption(std::move(initial)) {}
    void SetCaption(const std::string& text) override { caption = text; }
    std::string caption;
};

// Being disabled is only recorded; Text and SetText work all the same.
class MemoryTextBox : public TextBoxControl {
public:
    std::string Text() const override { return text; }
    void SetText(const std::string& t) override { text = t; }
    void SetEnabled(bool e) override { enabled = e; }
    std::string text;
    bool enabled = false;
};

class MemoryButton : public ButtonControl {
public:
    void SetEnabled(bool e) override { enabled = e; }
    bool enabled = false;
};

// Keeps the latest value for checks on the end state and a history for checks on the sequence. The
// histories grow until a test clears them, and the initial "Ready" is not in statusHistory.
class MemoryShell : public WindowShell {
public:
    void SetStatus(const std::string& text) override {
        status = text;
        statusHistory.push_back(text);
    }
    void SetBusyPointer(bool b) override {
        busy = b;
        busyHistory.push_back(b);
    }
    void ShowErrorBox(const std::string& text, const std::string& title) override {
        errors.emplace_back(text, title);
    }
    // Counts each call, so a test can tell that a procedure asked at all, and gives the answer set
    // beforehand.
    bool StopRequested() override {
        ++stopAsked;
        return stopRequested;
    }
    std::string status = "Ready";
    std::vector<std::string> statusHistory;
    bool busy = false;
    std::vector<bool> busyHistory;
    std::vector<std::pair<std::string, std::string>> errors;  // text, title
    bool stopRequested = false;                               // what StopRequested answers
    int stopAsked = 0;
};

// The main window's controls in their start-up state; `Shell` may be lighter than MemoryShell.
template <class Shell>
struct BasicMemoryForm {
    MemoryList lstName, lstSize, lstOffset;
    MemoryLabel lblFormat{"Format:"}, lblVolumeName{"Volume Name:"}, lblTotalFile{"Total Files:"};
    MemoryTextBox txtResFile, txtFind;
    MemoryButton cmdExtractSel, cmdExtractAll, cmdFind, cmdMakeResFile;
    Shell shell;
    // Follows the member order of MainControls. Several neighbours share a type, so two swapped
    // names would still compile and couple the wrong controls.
    MainControls controls{lstName,      lstSize,        lstOffset, lblFormat,     lblVolumeName,
                          lblTotalFile, txtResFile,     txtFind,   cmdExtractSel, cmdExtractAll,
                          cmdFind,      cmdMakeResFile, shell};
};

using MemoryForm = BasicMemoryForm<MemoryShell>;
