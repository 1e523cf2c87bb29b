// The bytes view: a list box that holds only its row count. A row is made from the entry's
// pages when the list draws it (DrawRow, on the parent's WM_DRAWITEM) or when another program
// asks for it (LB_GETTEXT), so an entry of a gigabyte costs what an entry of a kilobyte does.
#pragma once

#include <windows.h>

#include <string>

#include "preview/BytesRows.h"

class BytesList {
public:
    explicit BytesList(BytesRows& rows) : rows_(rows) {}
    ~BytesList();
    BytesList(const BytesList&) = delete;
    BytesList& operator=(const BytesList&) = delete;

    HWND Create(HWND parent, int id);
    HWND Handle() const { return hwnd_; }
    // The font gives the rows their height; the list's width, what a row needs.
    void SetFont(HFONT font);
    // False when the row could not be read (the archive changed, say).
    bool DrawRow(const DRAWITEMSTRUCT& item);
    // Ctrl+C: the selected row, as text, to the clipboard.
    void CopySelectedRow();

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                 DWORD_PTR self);
    LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
    BytesRows& rows_;
    HWND hwnd_ = nullptr;
};

// Puts `text` (ANSI) on the clipboard for `owner`.
void CopyToClipboard(HWND owner, const std::string& text);
