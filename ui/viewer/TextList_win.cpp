/*
 * The list box knows its rows by number alone, and the text behind them stays in text_, which
 * lines_ cuts into lines. Create makes the list and gives it the line count; SetFont then sets the
 * row height and the column width that DrawLine and the scroll range depend on. Proc passes the
 * list's messages to OnMessage, which answers requests for text from memory and leaves the rest to
 * the list box.
 */
#include "ui/viewer/TextList_win.h"

#include <commctrl.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "preview/Allocation.h"
#include "ui/ControlPaint_win.h"
#include "ui/viewer/BytesList_win.h"
#include "ui/viewer/RowList_win.h"

namespace {

// Answers a text asked for by WM_GETTEXT or LB_GETTEXT: in UTF-16 when the window is a Unicode
// one (a list box of common controls 6), each ANSI byte one UTF-16 unit at most.
LRESULT GiveText(HWND hwnd, std::string_view text, WPARAM room, LPARAM to, bool bounded) {
    if (!to) return 0;
    size_t length = text.size();
    // LB_GETTEXT brings no buffer size, so its caller must have made room for the line and its
    // terminator. For WM_GETTEXT the room includes the terminator: a room of 5 takes 4 characters.
    if (bounded) {
        if (room == 0) return 0;
        if (length > room - 1) length = room - 1;
    }
    if (!IsWindowUnicode(hwnd)) {
        std::memcpy(reinterpret_cast<char*>(to), text.data(), length);
        reinterpret_cast<char*>(to)[length] = '\0';
        return LRESULT(length);
    }
    auto* wide = reinterpret_cast<wchar_t*>(to);
    const int got = MultiByteToWideChar(CP_ACP, 0, text.data(), int(length), wide, int(length));
    wide[got] = L'\0';
    return got;
}

}  // namespace

TextList::~TextList() {
    // The window may outlive this object, and Proc would then be called with a dangling pointer.
    // After WM_NCDESTROY hwnd_ is null and nothing is left to remove.
    if (hwnd_) RemoveWindowSubclass(hwnd_, Proc, 0);
}

HWND TextList::Create(HWND parent, int id) {
    if (!lines_.Ready()) return nullptr;
    hwnd_ = CreateRowList(parent, id, LBS_EXTENDEDSEL, Proc, this);
    if (hwnd_) SendMessageA(hwnd_, LB_SETCOUNT, WPARAM(lines_.Count()), 0);
    return hwnd_;
}

void TextList::SetFont(HFONT font) {
    SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    const TEXTMETRICA tm = FontMetrics(hwnd_, font);
    columnWidth_ = tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 8;
    SendMessageA(hwnd_, LB_SETITEMHEIGHT, 0, tm.tmHeight);
    const size_t widest = lines_.WidestColumns() * size_t(columnWidth_) + 4;
    SendMessageA(hwnd_, LB_SETHORIZONTALEXTENT, WPARAM(widest < 0x7FFFFFFF ? widest : 0x7FFFFFFF),
                 0);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

// Only the columns that fall inside the list are drawn, however long the line.
void TextList::DrawLine(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    const RECT& r = item.rcItem;
    // An empty list that has the focus is drawn with item -1: there is no line to fetch, just the
    // focus rectangle.
    if (item.itemID != UINT(-1)) {
        const bool selected = (item.itemState & ODS_SELECTED) != 0;
        RECT inside;
        GetClientRect(hwnd_, &inside);
        const int left = r.left + 2;
        // Scrolling sideways makes left negative. With columns of 8 pixels and left at -50, the
        // first 6 columns are skipped and drawing starts at -2. The 2 extra columns in count cover
        // those cut by either edge.
        const size_t first = left < 0 ? size_t(-left) / size_t(columnWidth_) : 0;
        const size_t count = size_t(inside.right) / size_t(columnWidth_) + 2;
        const std::string shown = TextLines::Columns(lines_.Line(item.itemID), first, count);
        HGDIOBJ old =
            SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(hwnd_, WM_GETFONT, 0, 0)));
        SetBkColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        ExtTextOutA(dc, left + int(first) * columnWidth_, r.top, ETO_OPAQUE | ETO_CLIPPED, &r,
                    shown.c_str(), UINT(shown.size()), nullptr);
        SelectObject(dc, old);
    }
    if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &r);
}

void TextList::SelectAll() { SendMessageA(hwnd_, LB_SETSEL, TRUE, -1); }

void TextList::CopySelectedLines() {
    const LRESULT count = SendMessageA(hwnd_, LB_GETSELCOUNT, 0, 0);
    std::vector<uint32_t> selected;  // the list's ints
    std::string copied;
    // Every line in text_ already ends with CR LF, so its size is enough for any selection and the
    // appends below need no further memory.
    if (count <= 0 || !TryResize(selected, size_t(count)) || !TryReserve(copied, text_.size()))
        return;
    const LRESULT got = SendMessageA(hwnd_, LB_GETSELITEMS, WPARAM(count),
                                     reinterpret_cast<LPARAM>(selected.data()));
    for (LRESULT i = 0; i < got; ++i) {
        const std::string_view line = lines_.Line(selected[size_t(i)]);
        copied.append(line.data(), line.size());
        copied += "\r\n";
    }
    if (!copied.empty()) CopyToClipboard(hwnd_, copied);
}

LRESULT CALLBACK TextList::Proc(HWND, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
    return reinterpret_cast<TextList*>(self)->OnMessage(msg, wp, lp);
}

LRESULT TextList::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
    // Kept in a local because WM_NCDESTROY clears hwnd_ before the message goes on to
    // DefSubclassProc.
    HWND hwnd = hwnd_;
    switch (msg) {
    case WM_GETTEXTLENGTH: return LRESULT(text_.size());
    case WM_GETTEXT: return GiveText(hwnd, text_, wp, lp, true);
    case LB_GETTEXTLEN:
        return wp < lines_.Count() ? LRESULT(lines_.Line(wp).size()) : LRESULT(LB_ERR);
    case LB_GETTEXT:
        return wp < lines_.Count() ? GiveText(hwnd, lines_.Line(wp), 0, lp, false) : LB_ERR;
    case WM_NCDESTROY:
        RemoveWindowSubclass(hwnd, Proc, 0);
        hwnd_ = nullptr;
        break;
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}
