// The text view of a text of many lines: a list box that holds only its line count, as the
// bytes view does, and draws the lines on screen from the text when it paints them. Lines are
// selected whole (click, Shift, drag, Ctrl+A) and Ctrl+C copies them; other programs read the
// whole text with WM_GETTEXT and a line with LB_GETTEXT.
#pragma once

#include <windows.h>

#include <string>

#include "preview/TextLines.h"

class TextList {
public:
    // `text` ends every line with CR LF and stays where it is while the list lives.
    explicit TextList(const std::string& text) : text_(text), lines_(text) {}
    ~TextList();
    TextList(const TextList&) = delete;
    TextList& operator=(const TextList&) = delete;

    // Nothing when the lines cannot be held.
    HWND Create(HWND parent, int id);
    HWND Handle() const { return hwnd_; }
    // A fixed-width font: it gives the lines their height and the columns their width.
    void SetFont(HFONT font);
    void DrawLine(const DRAWITEMSTRUCT& item);
    void SelectAll();
    // The selected lines, each with its CR LF, to the clipboard.
    void CopySelectedLines();

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                 DWORD_PTR self);
    LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);

    const std::string& text_;
    TextLines lines_;
    HWND hwnd_ = nullptr;
    int columnWidth_ = 8;
};
