#include "ui/EntryLists_win.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "form/AdmittedEntries.h"
#include "ui/AddressSpace_win.h"
#include "ui/ControlPaint_win.h"
#include "ui/WindowPlacement_win.h"

namespace {

char Upper(char c) {
    return char(reinterpret_cast<UINT_PTR>(
        CharUpperA(reinterpret_cast<LPSTR>(UINT_PTR(static_cast<unsigned char>(c))))));
}

}  // namespace

// --- Entry list

Win32List::~Win32List() {
    if (hwnd_) RemoveWindowSubclass(hwnd_, Proc, 0);
    if (tip_ && IsWindow(tip_)) DestroyWindow(tip_);
}

void Win32List::Attach(HWND hwnd, const LayoutRow& row) {
    hwnd_ = hwnd;
    alignRight_ = (row.style & kAlignRight) != 0;
    // Other programs (accessibility tools, a test driver) read a row with LB_GETTEXT, and
    // Windows carries the text across to them only from a list whose style says it holds
    // strings. The list box took its own styles when it was made; the texts come from here.
    SetWindowLongA(hwnd, GWL_STYLE, GetWindowLongA(hwnd, GWL_STYLE) | LBS_HASSTRINGS);
    SetWindowSubclass(hwnd, Proc, 0, reinterpret_cast<DWORD_PTR>(this));
    MakeTip();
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

// Of several selected rows, the one with the caret (the one last clicked), or else the first.
int Win32List::ListIndex() const {
    if (!hwnd_ || SendMessageA(hwnd_, LB_GETSELCOUNT, 0, 0) <= 0) return -1;
    const LRESULT caret = SendMessageA(hwnd_, LB_GETCARETINDEX, 0, 0);
    if (caret != LB_ERR && SendMessageA(hwnd_, LB_GETSEL, WPARAM(caret), 0) > 0) return int(caret);
    int first = -1;
    SendMessageA(hwnd_, LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(&first));
    return first;
}

void Win32List::SetListIndex(int row) {
    const int count = int(SendMessageA(hwnd_, LB_GETCOUNT, 0, 0));
    if (row < 0 || row >= count) row = -1;
    if (row == ListIndex() && SendMessageA(hwnd_, LB_GETSELCOUNT, 0, 0) <= 1) return;
    SelectOnly(row);
    RaiseClick();
}

void Win32List::SelectOnly(int row) {
    SendMessageA(hwnd_, LB_SETSEL, FALSE, -1);
    if (row < 0) return;
    SendMessageA(hwnd_, LB_SETSEL, TRUE, row);
    SendMessageA(hwnd_, LB_SETANCHORINDEX, WPARAM(row), 0);
    SendMessageA(hwnd_, LB_SETCARETINDEX, WPARAM(row), FALSE);
}

std::vector<int> Win32List::SelectedRows() const {
    const LRESULT count = hwnd_ ? SendMessageA(hwnd_, LB_GETSELCOUNT, 0, 0) : 0;
    if (count <= 0) return {};
    std::vector<int> rows(size_t(count), -1);
    const LRESULT got =
        SendMessageA(hwnd_, LB_GETSELITEMS, WPARAM(count), reinterpret_cast<LPARAM>(rows.data()));
    rows.resize(got == LB_ERR ? 0 : size_t(got));
    std::sort(rows.begin(), rows.end());
    return rows;
}

void Win32List::SetSelectedRows(const std::vector<int>& rows, int focus) {
    if (rows.size() <= 1) {
        SetListIndex(rows.empty() ? -1 : rows.front());
        return;
    }
    if (focus == ListIndex() && rows == SelectedRows()) return;
    SendMessageA(hwnd_, LB_SETSEL, FALSE, -1);
    // In runs of rows next to each other: Ctrl+A over a million rows is one run.
    for (size_t i = 0; i < rows.size();) {
        size_t j = i + 1;
        while (j < rows.size() && rows[j] == rows[j - 1] + 1) ++j;
        SendMessageA(hwnd_, LB_SELITEMRANGEEX, WPARAM(rows[i]), LPARAM(rows[j - 1]));
        i = j;
    }
    SendMessageA(hwnd_, LB_SETANCHORINDEX, WPARAM(focus), 0);
    SendMessageA(hwnd_, LB_SETCARETINDEX, WPARAM(focus), FALSE);
    RaiseClick();
}

void Win32List::NotifySelectionChanged() {
    SendMessageA(GetParent(hwnd_), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd_), LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(hwnd_));
}

bool Win32List::OnSelectionKey(UINT msg, WPARAM key) {
    const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
    const bool menuKey = key == VK_APPS || (key == VK_F10 && shift);
    if (msg == WM_KEYUP || msg == WM_SYSKEYUP) return menuKey;  // taken on the way down
    if (menuKey) {
        SendMessageA(hwnd_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd_), LPARAM(-1));
        return true;
    }
    if (!ctrl || msg != WM_KEYDOWN) return false;
    if (key == 'A') {
        const int count = ListCount();
        if (count > 0) {
            SendMessageA(hwnd_, LB_SELITEMRANGEEX, 0, LPARAM(count - 1));
            NotifySelectionChanged();
        }
        return true;
    }
    if (key == 'C') {
        SendMessageA(GetAncestor(hwnd_, GA_ROOT), WM_COPY, 0, reinterpret_cast<LPARAM>(hwnd_));
        return true;
    }
    return false;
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
    if (!hwnd_ || row == TopRow()) return;
    HideTip();
    SendMessageA(hwnd_, LB_SETTOPINDEX, WPARAM(row), 0);
}

int Win32List::RowsInView() const {
    const int height = int(SendMessageA(hwnd_, LB_GETITEMHEIGHT, 0, 0));
    RECT inside;
    if (height <= 0 || !GetClientRect(hwnd_, &inside)) return 1;
    return std::max(1, int(inside.bottom) / height);
}

void Win32List::ScrollTo(int top) {
    SetTopRow(top);
    const int row = ListIndex();
    if (row < 0) return;
    const int rows = RowsInView();
    top = TopRow();
    if (row < top) SetTopRow(row);
    else if (row >= top + rows) SetTopRow(row - rows + 1);
}

// --- Drawing and the tip

int Win32List::ShownRight() const {
    RECT me, table;
    GetWindowRect(hwnd_, &me);
    HWND container = GetParent(hwnd_);
    GetClientRect(container, &table);
    MapWindowPoints(container, HWND_DESKTOP, reinterpret_cast<POINT*>(&table), 2);
    LONG right = std::min(me.right, table.right);
    const LONG middle = (me.top + me.bottom) / 2;
    // The rules over the lists' left edges are thin: only what covers the list to the end of
    // what shows of it counts.
    for (HWND above = GetWindow(hwnd_, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV)) {
        RECT r;
        if (!IsWindowVisible(above) || !GetWindowRect(above, &r)) continue;
        if (r.left > me.left && r.left < right && r.right >= right && r.top <= middle &&
            r.bottom > middle)
            right = r.left;
    }
    POINT edge = {right, me.top};
    ScreenToClient(hwnd_, &edge);
    return int(edge.x);
}

void Win32List::MeasureShownPart() const {
    shownRight_ = ShownRight();
    HDC dc = GetDC(hwnd_);
    HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(hwnd_, WM_GETFONT, 0, 0)));
    margin_ = RowTextMargin(dc);
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
}

RECT Win32List::TextArea(int row) const {
    MeasureShownPart();
    RECT r = {};
    SendMessageA(hwnd_, LB_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r));
    return {r.left + margin_, r.top, std::min(int(r.right), shownRight_) - margin_, r.bottom};
}

bool Win32List::RowCut(int row) const {
    const RECT area = TextArea(row);
    return RowTextWidth(hwnd_, List(row)) > area.right - area.left;
}

void Win32List::DrawRow(const DRAWITEMSTRUCT& item) const {
    if (shownRight_ == kNotMeasured) MeasureShownPart();
    DrawEntryRow(item, List(int(item.itemID)), alignRight_, shownRight_, margin_);
}

// A tracking tip, placed by the list itself exactly over the row's text, and transparent to
// the pointer, so a click on it reaches the row beneath.
void Win32List::MakeTip() {
    tip_ = CreateTipWindow(hwnd_, TTF_TRACK | TTF_ABSOLUTE | TTF_TRANSPARENT, hwnd_, 1);
    if (!tip_) return;
    SendMessageA(tip_, WM_SETFONT, SendMessageA(hwnd_, WM_GETFONT, 0, 0), FALSE);
}

// The pointer moved to `at`: on another row, the tip goes and waits for the pointer to rest.
void Win32List::PointerAt(LPARAM at) {
    const POINT p = {GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    const int height = int(SendMessageA(hwnd_, LB_GETITEMHEIGHT, 0, 0));
    RECT inside;
    GetClientRect(hwnd_, &inside);
    int row = -1;
    if (height > 0 && p.y >= 0 && p.y < inside.bottom && p.x >= 0 && p.x < ShownRight()) {
        row = TopRow() + p.y / height;
        if (row >= int(SendMessageA(hwnd_, LB_GETCOUNT, 0, 0))) row = -1;
    }
    if (row == tipRow_) return;
    HideTip();
    tipRow_ = row;
    TRACKMOUSEEVENT track = {sizeof track, TME_HOVER | TME_LEAVE, hwnd_, HOVER_DEFAULT};
    TrackMouseEvent(&track);
}

void Win32List::ShowTip() {
    if (!tip_ || tipRow_ < 0 || !RowCut(tipRow_)) return;
    const std::string text = List(tipRow_);
    TOOLINFOA tool = {};
    tool.cbSize = sizeof tool;
    tool.hwnd = hwnd_;
    tool.uId = 1;
    tool.lpszText = const_cast<char*>(text.c_str());
    SendMessageA(tip_, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
    // The tip's text where the row's is: it shows at the text's corner first, and then moves
    // by its margins, the same on either side, once its size is known.
    RECT at = TextArea(tipRow_);
    MapWindowPoints(hwnd_, HWND_DESKTOP, reinterpret_cast<POINT*>(&at), 2);
    SendMessageA(tip_, TTM_TRACKPOSITION, 0, MAKELPARAM(at.left, at.top));
    SendMessageA(tip_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    RECT bubble;
    GetWindowRect(tip_, &bubble);
    const int left =
        int(at.left) - (int(bubble.right - bubble.left) - RowTextWidth(hwnd_, text)) / 2;
    const int top = int(at.top + at.bottom - (bubble.bottom - bubble.top)) / 2;
    SendMessageA(tip_, TTM_TRACKPOSITION, 0, MAKELPARAM(left, top));
}

void Win32List::HideTip() {
    if (!tip_) return;
    TOOLINFOA tool = {};
    tool.cbSize = sizeof tool;
    tool.hwnd = hwnd_;
    tool.uId = 1;
    SendMessageA(tip_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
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
        if (row != ListIndex() || SendMessageA(hwnd_, LB_GETSELCOUNT, 0, 0) > 1) {
            SelectOnly(row);
            NotifySelectionChanged();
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
    // A list that lets several rows be selected answers LB_GETCURSEL with its caret, even on
    // no selection, and ignores LB_SETCURSEL: here both mean the row that ListIndex means.
    case LB_GETCURSEL: {
        const int row = ListIndex();
        return row < 0 ? LRESULT(LB_ERR) : LRESULT(row);
    }
    case LB_SETCURSEL: {
        const int row = int(wp) < ListCount() ? int(wp) : -1;
        SelectOnly(row);
        result = row < 0 ? LRESULT(LB_ERR) : LRESULT(row);
        break;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
        HideTip();
        tipRow_ = -1;
        if (OnSelectionKey(msg, wp)) break;
        result = DefSubclassProc(hwnd, msg, wp, lp);
        break;
    case WM_RBUTTONDOWN:
        // The menu that follows acts on the row clicked (see MainWindow::ShowListMenu).
        HideTip();
        tipRow_ = -1;
        SetFocus(hwnd);
        result = DefSubclassProc(hwnd, msg, wp, lp);
        break;
    case WM_CONTEXTMENU:
        // To the window itself, as coming from this list: passed up through the containers,
        // it would come from the outermost of them.
        SendMessageA(GetAncestor(hwnd, GA_ROOT), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd),
                     lp);
        return 0;
    case WM_CHAR:
        if (static_cast<unsigned char>(wp) < ' ') return DefSubclassProc(hwnd, msg, wp, lp);
        SelectByFirstLetter(char(wp));
        break;
    case WM_MOUSEMOVE:
        PointerAt(lp);
        result = DefSubclassProc(hwnd, msg, wp, lp);
        break;
    case WM_MOUSEHOVER:
        ShowTip();
        result = DefSubclassProc(hwnd, msg, wp, lp);
        break;
    case WM_MOUSELEAVE:
        HideTip();
        tipRow_ = -1;
        result = DefSubclassProc(hwnd, msg, wp, lp);
        break;
    case WM_LBUTTONDBLCLK:
        // The list box reports the double-click (LBN_DBLCLK) while it handles it.
        doubleClickOnRow_ = HIWORD(SendMessageA(hwnd, LB_ITEMFROMPOINT, 0, lp)) == 0;
        HideTip();
        tipRow_ = -1;
        result = DefSubclassProc(hwnd, msg, wp, lp);
        doubleClickOnRow_ = false;
        break;
    case WM_LBUTTONDOWN: {
        HideTip();
        tipRow_ = -1;
        // A press on a selected row that the pointer then drags away drags the selected rows
        // out; one let go where it was is a click as ever.
        const LRESULT at = SendMessageA(hwnd, LB_ITEMFROMPOINT, 0, lp);
        POINT p = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ClientToScreen(hwnd, &p);
        if (!(wp & (MK_SHIFT | MK_CONTROL)) && HIWORD(at) == 0 &&
            SendMessageA(hwnd, LB_GETSEL, WPARAM(LOWORD(at)), 0) > 0) {
            if (DragDetect(hwnd, p)) {
                SendMessageA(GetAncestor(hwnd, GA_ROOT), kDragSelectedEntries, 0,
                             reinterpret_cast<LPARAM>(hwnd));
                break;
            }
            // Waiting for the drag took the button's release: the list box gets both now.
            result = DefSubclassProc(hwnd, msg, wp, lp);
            DefSubclassProc(hwnd, WM_LBUTTONUP, wp & ~WPARAM(MK_LBUTTON), lp);
            break;
        }
        result = DefSubclassProc(hwnd, msg, wp, lp);
        break;
    }
    case WM_MOUSEWHEEL:
    case WM_VSCROLL:
    case WM_KILLFOCUS:
        // The rows move or the user acts on them: the tip comes back when the pointer rests.
        HideTip();
        tipRow_ = -1;
        result = DefSubclassProc(hwnd, msg, wp, lp);
        break;
    case WM_SETFONT:
        if (tip_) SendMessageA(tip_, WM_SETFONT, wp, FALSE);
        result = DefSubclassProc(hwnd, msg, wp, lp);
        break;
    case WM_PAINT:
        // Where the shown part ends is measured once a paint, not for every row: the rows of
        // this paint are drawn while the list box handles it.
        MeasureShownPart();
        result = DefSubclassProc(hwnd, msg, wp, lp);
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
    ShowOnScrollBar();
    busy_ = false;
}

void TopRowLink::SetScrollBar(HWND bar) {
    bar_ = bar;
    shownCount_ = shownPage_ = shownTop_ = -1;
    ShowOnScrollBar();
}

// The rows, the rows in view and the top row, on the bar; it stays in its place, disabled,
// when every row is in view, so the columns never move.
void TopRowLink::ShowOnScrollBar() {
    if (!bar_ || lists_.empty() || tracking_) return;
    const Win32List& first = *lists_.front();
    const int count = int(SendMessageA(first.Handle(), LB_GETCOUNT, 0, 0));
    const int page = first.RowsInView();
    if (count == shownCount_ && page == shownPage_ && top_ == shownTop_) return;
    shownCount_ = count;
    shownPage_ = page;
    shownTop_ = top_;
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    info.nMax = std::max(0, count - 1);
    info.nPage = UINT(page);
    info.nPos = top_;
    SetScrollInfo(bar_, SB_CTL, &info, TRUE);
}

void TopRowLink::OnScroll(int code) {
    if (!bar_ || lists_.empty()) return;
    Win32List& first = *lists_.front();
    const int count = int(SendMessageA(first.Handle(), LB_GETCOUNT, 0, 0));
    const int page = first.RowsInView();
    int top = top_;
    switch (code) {
    case SB_LINEUP: --top; break;
    case SB_LINEDOWN: ++top; break;
    case SB_PAGEUP: top -= page; break;
    case SB_PAGEDOWN: top += page; break;
    case SB_TOP: top = 0; break;
    case SB_BOTTOM: top = count; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // The position in 32 bits: the message's own is 16, too few for a large archive.
        SCROLLINFO info = {};
        info.cbSize = sizeof info;
        info.fMask = SIF_TRACKPOS;
        GetScrollInfo(bar_, SB_CTL, &info);
        top = info.nTrackPos;
        tracking_ = code == SB_THUMBTRACK;
        break;
    }
    case SB_ENDSCROLL:
        tracking_ = false;
        ShowOnScrollBar();
        return;
    default: return;
    }
    first.SetTopRow(std::max(0, std::min(top, count - page)));
}

HWND MakeTableScrollBar(HWND display, int id) {
    HWND bar = CreateWindowExA(0, "SCROLLBAR", nullptr, WS_CHILD | WS_VISIBLE | SBS_VERT, 0, 0, 0,
                               0, display, reinterpret_cast<HMENU>(INT_PTR(id)),
                               GetModuleHandleA(nullptr), nullptr);
    if (bar) SetWindowPos(bar, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return bar;
}

void PlaceTableScrollBar(HWND bar, HWND names, HWND sizes, int dpi) {
    if (!bar || !names || !sizes) return;
    HWND display = GetParent(bar);
    RECT table, rows, sizeColumn;
    GetClientRect(display, &table);
    GetClientRect(names, &rows);
    MapWindowPoints(names, display, reinterpret_cast<POINT*>(&rows), 2);
    GetWindowRect(sizes, &sizeColumn);
    MapWindowPoints(HWND_DESKTOP, display, reinterpret_cast<POINT*>(&sizeColumn), 2);
    const int width = SystemMetricForDpi(SM_CXVSCROLL, dpi);
    const LONG bottom = std::min(rows.bottom, table.bottom);
    SetWindowPos(bar, HWND_TOP, sizeColumn.left - width, rows.top, width, bottom - rows.top,
                 SWP_NOACTIVATE);
}
