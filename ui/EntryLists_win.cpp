#include "EntryLists_win.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "AdmittedEntries.h"
#include "AddressSpace_win.h"

namespace {

char Upper(char c) {
    return char(reinterpret_cast<UINT_PTR>(
        CharUpperA(reinterpret_cast<LPSTR>(UINT_PTR(static_cast<unsigned char>(c))))));
}

}  // namespace

// --- Entry list

Win32List::~Win32List() {
    if (hwnd_) RemoveWindowSubclass(hwnd_, Proc, 0);
}

void Win32List::Attach(HWND hwnd, const ControlSpec&) {
    hwnd_ = hwnd;
    // Other programs (accessibility tools, a test driver) read a row with LB_GETTEXT, and
    // Windows carries the text across to them only from a list whose style says it holds
    // strings. The list box took its own styles when it was made; the texts come from here.
    SetWindowLongA(hwnd, GWL_STYLE, GetWindowLongA(hwnd, GWL_STYLE) | LBS_HASSTRINGS);
    SetWindowSubclass(hwnd, Proc, 0, reinterpret_cast<DWORD_PTR>(this));
}

void Win32List::Clear() {
    shownRows_ = 0;
    shown_ = nullptr;
    std::vector<std::string>().swap(added_);
    SendMessageA(hwnd_, LB_RESETCONTENT, 0, 0);
}

void Win32List::AddItem(const std::string& text) {
    try {
        added_.push_back(text);
    } catch (const std::bad_alloc&) {
        return;  // out of memory all the same: the list keeps the rows it has
    }
    if (fillDepth_ == 0) ShowCount();
}

void Win32List::ShowRows(int count, RowText text) {
    Clear();
    shownRows_ = std::max(0, count);
    shown_ = std::move(text);
    ShowCount();
}

int Win32List::ListCount() const { return shownRows_ + int(added_.size()); }

std::string Win32List::List(int row) const {
    if (row < 0 || row >= ListCount()) return std::string();
    return row < shownRows_ ? shown_(row) : added_[size_t(row - shownRows_)];
}

int Win32List::ListIndex() const {
    const LRESULT row = SendMessageA(hwnd_, LB_GETCURSEL, 0, 0);
    return row == LB_ERR ? -1 : int(row);
}

void Win32List::SetListIndex(int row) {
    const int count = int(SendMessageA(hwnd_, LB_GETCOUNT, 0, 0));
    if (row < 0 || row >= count) row = -1;
    if (row == ListIndex()) return;
    SendMessageA(hwnd_, LB_SETCURSEL, WPARAM(row), 0);
    RaiseClick();
}

void Win32List::BeginFill(int expectedRows) {
    ++fillDepth_;
    if (expectedRows <= 0) return;
    try {
        added_.reserve(added_.size() + size_t(expectedRows));
    } catch (const std::bad_alloc&) {
        // The rows then find room one at a time, or not at all.
    }
}

void Win32List::EndFill() {
    if (fillDepth_ == 0 || --fillDepth_ > 0) return;
    ShowCount();
}

int Win32List::MaxRows() const { return AdmittedEntries(MeasureFreeAddressSpace().regions); }

void Win32List::RaiseClick() {
    if (click_) click_();
}

int Win32List::TopRow() const { return hwnd_ ? int(SendMessageA(hwnd_, LB_GETTOPINDEX, 0, 0)) : 0; }

void Win32List::SetTopRow(int row) {
    if (hwnd_) SendMessageA(hwnd_, LB_SETTOPINDEX, WPARAM(row), 0);
}

void Win32List::ScrollTo(int top) {
    SetTopRow(top);
    const int row = ListIndex();
    const int height = int(SendMessageA(hwnd_, LB_GETITEMHEIGHT, 0, 0));
    RECT inside;
    if (row < 0 || height <= 0 || !GetClientRect(hwnd_, &inside)) return;
    const int rows = std::max(1, int(inside.bottom) / height);
    top = TopRow();
    if (row < top) SetTopRow(row);
    else if (row >= top + rows) SetTopRow(row - rows + 1);
}

void Win32List::ShowCount() {
    SendMessageA(hwnd_, LB_SETCOUNT, WPARAM(ListCount()), 0);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

// A plain list box moves to the next row that starts with the letter typed; this one holds no
// strings of its own, so it is done here, and reported as a user's selection.
void Win32List::SelectByFirstLetter(char typed) {
    const int count = ListCount();
    if (count == 0) return;
    const int caret = int(SendMessageA(hwnd_, LB_GETCARETINDEX, 0, 0));
    const char wanted = Upper(typed);
    for (int step = 1; step <= count; ++step) {
        const int row = int((int64_t(caret < 0 ? -1 : caret) + step) % count);
        const std::string text = List(row);
        if (text.empty() || Upper(text[0]) != wanted) continue;
        if (row != ListIndex()) {
            SendMessageA(hwnd_, LB_SETCURSEL, WPARAM(row), 0);
            SendMessageA(GetParent(hwnd_), WM_COMMAND,
                         MAKEWPARAM(GetDlgCtrlID(hwnd_), LBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(hwnd_));
        }
        return;
    }
}

LRESULT CALLBACK Win32List::Proc(HWND, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
    return reinterpret_cast<Win32List*>(self)->OnMessage(msg, wp, lp);
}

LRESULT Win32List::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
    HWND hwnd = hwnd_;
    LRESULT result = 0;
    switch (msg) {
    // The texts are ANSI; a list box of common controls 6 is a Unicode window, and is asked
    // for its texts in UTF-16 whoever asks.
    case LB_GETTEXTLEN: {
        if (wp >= WPARAM(ListCount())) return LB_ERR;
        const std::string text = List(int(wp));
        if (!IsWindowUnicode(hwnd)) return LRESULT(text.size());
        return MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
    }
    case LB_GETTEXT: {
        if (wp >= WPARAM(ListCount()) || !lp) return LB_ERR;
        const std::string text = List(int(wp));
        if (!IsWindowUnicode(hwnd)) {
            std::memcpy(reinterpret_cast<char*>(lp), text.c_str(), text.size() + 1);
            return LRESULT(text.size());
        }
        auto* wide = reinterpret_cast<wchar_t*>(lp);
        const int got =
            MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), wide, int(text.size()));
        wide[got] = L'\0';
        return got;
    }
    case WM_CHAR:
        if (static_cast<unsigned char>(wp) < ' ') return DefSubclassProc(hwnd, msg, wp, lp);
        SelectByFirstLetter(char(wp));
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(hwnd, Proc, 0);
        hwnd_ = nullptr;
        return DefSubclassProc(hwnd, msg, wp, lp);
    default: result = DefSubclassProc(hwnd, msg, wp, lp);
    }
    if (link_) link_->Follow(*this);
    return result;
}

// --- Top row link

void TopRowLink::Add(Win32List& list) {
    lists_.push_back(&list);
    list.LinkTopRow(*this);
}

void TopRowLink::Follow(Win32List& list) {
    if (busy_) return;
    busy_ = true;
    Win32List* moved = list.TopRow() != top_ ? &list : nullptr;
    for (Win32List* other : lists_)
        if (!moved && other->TopRow() != top_) moved = other;
    if (moved) {
        top_ = moved->TopRow();
        for (Win32List* other : lists_)
            if (other != moved && other->TopRow() != top_) other->SetTopRow(top_);
    }
    busy_ = false;
}
