// The entry lists (lstName, lstSize, lstOffset) as real list boxes. A list box holds only the
// count of its rows; their texts are read from the loaded directory when a row is drawn or
// asked for (ShowRows), so a list costs nothing per entry; the window has each list draw its
// visible rows (DrawRow). The three lists keep one top row between them and share the table's
// one scroll bar (TopRowLink). Each draws only into the part of it that shows: the list beside
// it, the scroll bar and the edge of the table cover the rest.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "form/Controls.h"
#include "ui/Win32Controls_win.h"

class TopRowLink;

// Sent by an entry list to the window when the user drags its selected rows out of it.
constexpr UINT kDragSelectedEntries = WM_APP + 1;

class Win32List : public ListControl, public Win32Control {
public:
    Win32List() = default;
    ~Win32List() override;
    Win32List(const Win32List&) = delete;
    Win32List& operator=(const Win32List&) = delete;

    void Attach(HWND hwnd, const LayoutRow& row) override;
    HWND Handle() const { return hwnd_; }

    void Clear() override;
    void AddItem(const std::string& text) override;
    int ListCount() const override;
    std::string List(int row) const override;
    int ListIndex() const override;
    void SetListIndex(int row) override;
    void OnClick(std::function<void()> handler) override { click_ = std::move(handler); }
    std::vector<int> SelectedRows() const override;
    void SetSelectedRows(const std::vector<int>& rows, int focus) override;
    void BeginFill(int expectedRows) override;
    void EndFill() override;
    void ShowRows(int count, RowText text) override;
    // As many entries as the free address space holds with the directory's tables and what
    // Extract All needs for them (AdmittedEntries).
    int MaxRows() const override;

    // The user changed the selection (LBN_SELCHANGE).
    void RaiseClick();
    // While LBN_DBLCLK is handled: whether that double-click fell on a row, by the point the
    // double-click itself carries (automation and accessibility tools send it without moving
    // the pointer). One below the last row opens nothing.
    bool DoubleClickOnRow() const { return doubleClickOnRow_; }
    // WM_DRAWITEM: one row, its text cut with "..." when it is too long for the part that
    // shows, numbers right-aligned.
    void DrawRow(const DRAWITEMSTRUCT& item) const;
    // Where the part of the list that shows ends, in its own coordinates: the left edge of the
    // first control that lies over it to its right end, or the edge of its container.
    int ShownRight() const;
    // Where the text of `row` goes (list coordinates), and whether it is cut there.
    RECT TextArea(int row) const;
    bool RowCut(int row) const;
    HWND Tip() const { return tip_; }
    int TopRow() const;
    void SetTopRow(int row);
    int RowsInView() const;  // whole rows
    // Shows `top` as the top row, or as near as the list allows, and then scrolls as little as
    // it takes to bring the selected row fully into view.
    void ScrollTo(int top);
    void LinkTopRow(TopRowLink& link) { link_ = &link; }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                 DWORD_PTR self);
    LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
    void ShowCount();
    void SelectByFirstLetter(char typed);
    // Selects `row` alone (none for -1), the caret and the anchor of Shift's selection on it,
    // as a plain click does; nothing is raised.
    void SelectOnly(int row);
    // Tells the window that the selection changed, as the list box does after a click.
    void NotifySelectionChanged();
    // The keys of several rows: Ctrl+A selects every row, Ctrl+C copies the selected names,
    // Shift+F10 and the menu key open the lists' menu. True when `key` was one of them.
    bool OnSelectionKey(UINT msg, WPARAM key);
    // Measures where the shown part ends and the rows' text margin, for the rows drawn next.
    void MeasureShownPart() const;
    // The tip that shows a cut row whole, over the row, once the pointer rests on it.
    void MakeTip();
    void PointerAt(LPARAM at);
    void ShowTip();
    void HideTip();

    HWND hwnd_ = nullptr;
    // The rows shown from a directory, then those added one by one.
    int shownRows_ = 0;
    RowText shown_;
    std::vector<std::string> added_;
    std::function<void()> click_;
    int fillDepth_ = 0;
    TopRowLink* link_ = nullptr;
    bool alignRight_ = false;
    static constexpr int kNotMeasured = INT32_MIN;
    mutable int shownRight_ = kNotMeasured, margin_ = 0;
    HWND tip_ = nullptr;
    int tipRow_ = -1;  // the row under the pointer, -1 when it is elsewhere
    bool doubleClickOnRow_ = false;
};

// Lists that show the same top row at all times: whatever scrolls one of them (the wheel, a
// key, a new selection, the scroll bar) scrolls the others to the same row. One scroll bar
// shows where the rows are and moves them all.
class TopRowLink {
public:
    void Add(Win32List& list);
    // Called after each message `list` has handled: when a list's top row has moved, the
    // others follow it, `list` first among the lists that moved; the scroll bar follows too.
    void Follow(Win32List& list);
    // The table's scroll bar (SBS_VERT), and its WM_VSCROLL.
    void SetScrollBar(HWND bar);
    void OnScroll(int code);

private:
    void ShowOnScrollBar();

    std::vector<Win32List*> lists_;
    int top_ = 0;
    bool busy_ = false;  // reading or moving the lists sends them messages too
    HWND bar_ = nullptr;
    bool tracking_ = false;  // the user drags the thumb
    int shownCount_ = -1, shownPage_ = -1, shownTop_ = -1;
};

// The table's scroll bar, made inside `display` (picDisplay), and placed at `dpi` at the right
// end of the name column: as wide as Windows makes a scroll bar at that DPI, from the top to
// the bottom of the rows of `names`, against the left edge of `sizes`. There it covers only
// names, which end in "..." and show whole in a tip when cut; every number up to ten digits
// shows whole in the size and offset columns.
HWND MakeTableScrollBar(HWND display, int id);
void PlaceTableScrollBar(HWND bar, HWND names, HWND sizes, int dpi);
