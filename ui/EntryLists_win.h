// The entry lists (lstName, lstSize, lstOffset) as real list boxes. A list box holds only the
// count of its rows; their texts are read from the loaded directory when a row is drawn or
// asked for (ShowRows), so a list costs nothing per entry; the window draws the visible rows
// (DrawEntryRow). The three lists also keep one top row between them (TopRowLink).
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "Controls.h"
#include "Win32Controls_win.h"

class TopRowLink;

class Win32List : public ListControl, public Win32Control {
public:
    Win32List() = default;
    ~Win32List() override;
    Win32List(const Win32List&) = delete;
    Win32List& operator=(const Win32List&) = delete;

    void Attach(HWND hwnd, const ControlSpec& desc) override;
    HWND Handle() const { return hwnd_; }

    void Clear() override;
    void AddItem(const std::string& text) override;
    int ListCount() const override;
    std::string List(int row) const override;
    int ListIndex() const override;
    void SetListIndex(int row) override;
    void OnClick(std::function<void()> handler) override { click_ = std::move(handler); }
    void BeginFill(int expectedRows) override;
    void EndFill() override;
    void ShowRows(int count, RowText text) override;
    // As many entries as the free address space holds with the directory's tables and what
    // Extract All needs for them (AdmittedEntries).
    int MaxRows() const override;

    // The user changed the selection (LBN_SELCHANGE).
    void RaiseClick();
    int TopRow() const;
    void SetTopRow(int row);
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

    HWND hwnd_ = nullptr;
    // The rows shown from a directory, then those added one by one.
    int shownRows_ = 0;
    RowText shown_;
    std::vector<std::string> added_;
    std::function<void()> click_;
    int fillDepth_ = 0;
    TopRowLink* link_ = nullptr;
};

// Lists that show the same top row at all times: whatever scrolls one of them (the wheel, the
// scroll bar, a key, a new selection) scrolls the others to the same row.
class TopRowLink {
public:
    void Add(Win32List& list);
    // Called after each message `list` has handled: when a list's top row has moved, the
    // others follow it, `list` first among the lists that moved.
    void Follow(Win32List& list);

private:
    std::vector<Win32List*> lists_;
    int top_ = 0;
    bool busy_ = false;  // reading or moving the lists sends them messages too
};
