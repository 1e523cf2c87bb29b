// The entry lists (lstName, lstSize, lstOffset) as real list boxes. Each list keeps its rows'
// texts itself and gives the list box only their count, so a directory costs the same per
// entry to show however many entries it has; the window draws the visible rows
// (DrawEntryRow). The three lists also keep one top row between them (TopRowLink).
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "Controls.h"
#include "RowTexts.h"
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
    // As many rows as the free address space holds when each entry of the directory costs
    // what it does in the archive's tables and the three lists together.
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
    RowTexts rows_;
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
