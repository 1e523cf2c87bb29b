#include "ui/viewer/RowList_win.h"

HWND CreateRowList(HWND parent, int id, DWORD style, SUBCLASSPROC proc, void* owner) {
    style |= WS_CHILD | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT |
             LBS_NODATA | LBS_OWNERDRAWFIXED;
    HWND list = CreateWindowExA(
        WS_EX_CLIENTEDGE, "LISTBOX", "", style, 0, 0, 0, 0, parent,
        reinterpret_cast<HMENU>(INT_PTR(id)),
        reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(parent, GWLP_HINSTANCE)), nullptr);
    if (!list) return nullptr;
    // Windows carries a row's text to other programs only from a list whose style says it
    // holds strings; the texts come from the owner (see Win32List).
    SetWindowLongA(list, GWL_STYLE, GetWindowLongA(list, GWL_STYLE) | LBS_HASSTRINGS);
    SetWindowSubclass(list, proc, 0, reinterpret_cast<DWORD_PTR>(owner));
    return list;
}
