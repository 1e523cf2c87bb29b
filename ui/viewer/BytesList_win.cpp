#include "ui/viewer/BytesList_win.h"

#include <commctrl.h>

#include <cstring>

#include "ui/viewer/RowList_win.h"

BytesList::~BytesList() {
    if (hwnd_) RemoveWindowSubclass(hwnd_, Proc, 0);
}

HWND BytesList::Create(HWND parent, int id) {
    hwnd_ = CreateRowList(parent, id, 0, Proc, this);
    if (!hwnd_) return nullptr;
    SendMessageA(hwnd_, LB_SETCOUNT, WPARAM(rows_.RowCount()), 0);
    // The keys move from the first row, as a cursor at the entry's start: without a row
    // selected, the first key would only select the first row.
    if (rows_.RowCount() > 0) SendMessageA(hwnd_, LB_SETCURSEL, 0, 0);
    return hwnd_;
}

void BytesList::SetFont(HFONT font) {
    SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    HDC dc = GetDC(hwnd_);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    SIZE row = {0, 0};
    const std::string widest =
        BytesRow(0, reinterpret_cast<const unsigned char*>("0123456789ABCDEF"), 16);
    GetTextExtentPoint32A(dc, widest.c_str(), int(widest.size()), &row);
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    SendMessageA(hwnd_, LB_SETITEMHEIGHT, 0, tm.tmHeight);
    SendMessageA(hwnd_, LB_SETHORIZONTALEXTENT, WPARAM(row.cx + tm.tmAveCharWidth), 0);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

// As a plain list box draws its rows: selected ones in the highlight colours, the focus mark
// round the focused one.
bool BytesList::DrawRow(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    const RECT& r = item.rcItem;
    bool read = true;
    if (item.itemID != UINT(-1)) {
        const bool selected = (item.itemState & ODS_SELECTED) != 0;
        const std::string text = rows_.Row(int64_t(item.itemID));
        read = !text.empty();
        HGDIOBJ old =
            SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(hwnd_, WM_GETFONT, 0, 0)));
        SetBkColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        ExtTextOutA(dc, r.left + 2, r.top, ETO_OPAQUE | ETO_CLIPPED, &r, text.c_str(),
                    UINT(text.size()), nullptr);
        SelectObject(dc, old);
    }
    if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &r);
    return read;
}

void BytesList::CopySelectedRow() {
    const LRESULT row = SendMessageA(hwnd_, LB_GETCURSEL, 0, 0);
    if (row != LB_ERR) CopyToClipboard(hwnd_, rows_.Row(row));
}

LRESULT CALLBACK BytesList::Proc(HWND, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
    return reinterpret_cast<BytesList*>(self)->OnMessage(msg, wp, lp);
}

LRESULT BytesList::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
    HWND hwnd = hwnd_;
    switch (msg) {
    // A list box of common controls 6 is a Unicode window, asked for its texts in UTF-16. A
    // row's characters are ANSI bytes, each one UTF-16 unit at most.
    case LB_GETTEXTLEN:
    case LB_GETTEXT: {
        if (int64_t(wp) >= rows_.RowCount()) return LB_ERR;
        const std::string text = rows_.Row(int64_t(wp));
        const int length = int(text.size());
        if (msg == LB_GETTEXTLEN) return length;
        if (!lp) return LB_ERR;
        if (!IsWindowUnicode(hwnd)) {
            std::memcpy(reinterpret_cast<char*>(lp), text.c_str(), size_t(length) + 1);
            return length;
        }
        auto* wide = reinterpret_cast<wchar_t*>(lp);
        const int got = MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide, length);
        wide[got] = L'\0';
        return got;
    }
    case WM_NCDESTROY:
        RemoveWindowSubclass(hwnd, Proc, 0);
        hwnd_ = nullptr;
        break;
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

void CopyToClipboard(HWND owner, const std::string& text) {
    if (!OpenClipboard(owner)) return;
    EmptyClipboard();
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
        std::memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
        GlobalUnlock(memory);
        if (!SetClipboardData(CF_TEXT, memory)) GlobalFree(memory);
    }
    CloseClipboard();
}
