// Checks of a real window against its layout table at one DPI: where each control lies, how
// large it is and which font it uses, in pixels as the table's twips give them.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form/Layout.h"
#include "ui/WindowText_win.h"

struct ControlSearch {
    int id;
    HWND found;
};

inline BOOL CALLBACK MatchControlId(HWND child, LPARAM lp) {
    auto* search = reinterpret_cast<ControlSearch*>(lp);
    if (GetDlgCtrlID(child) != search->id) return TRUE;
    search->found = child;
    return FALSE;
}

// A control of `window` at any depth, by its id.
inline HWND FindControl(HWND window, int id) {
    ControlSearch search{id, nullptr};
    EnumChildWindows(window, MatchControlId, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

inline RECT RectInParent(HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

inline LOGFONTA FontOf(HWND control) {
    LOGFONTA font = {};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)), sizeof font,
               &font);
    return font;
}

// The size `text` takes on one line in `control`'s font.
inline SIZE TextSize(HWND control, const std::string& text) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
    SIZE size = {};
    GetTextExtentPoint32A(dc, text.empty() ? " " : text.c_str(),
                          int(text.empty() ? 1 : text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    if (text.empty()) size.cx = 0;
    return size;
}

inline int LineHeight(HWND control) { return TextSize(control, " ").cy; }

// The height of the characters `control`'s font really draws, without the space above them.
inline int DrawnHeight(HWND control) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return int(tm.tmHeight - tm.tmInternalLeading);
}

// The font each style asks for: face, size in tenths of a point, bold.
struct ExpectedFont {
    const char* face;
    int tenths;
    bool bold;
};

inline ExpectedFont FontFor(unsigned style) {
    if (style & kHeader) return {"MS Sans Serif", 83, true};
    if (style & kTitleFont) return {"MS Sans Serif", 98, false};
    if (style & kSmallFont) return {"Small Fonts", 60, false};
    return {"MS Shell Dlg", 80, false};
}

// Every control of `form` in `window`: position and size from the table at `dpi` (labels that
// size themselves to their text: position, or centre, from the table and the size of their
// text), its container, its font at `dpi`, and for the entry lists a row height fit for it.
inline void ExpectLaidOutAsTable(HWND window, const FormLayout& form, int width, int height,
                                 int dpi) {
    auto px = [dpi](int twips) { return MulDiv(twips, dpi, 1440); };
    RECT inside;
    GetClientRect(window, &inside);
    EXPECT_EQ(inside.right, px(width));
    EXPECT_EQ(inside.bottom, px(height));
    for (const LayoutRow& s : form) {
        SCOPED_TRACE("control " + std::to_string(s.id) + " at " + std::to_string(dpi) + " dpi");
        HWND c = FindControl(window, s.id);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(GetParent(c), s.parent ? FindControl(window, s.parent) : window);
        const RECT r = RectInParent(c);
        if (!(s.style & kAutoSize)) {
            EXPECT_EQ(r.left, px(s.left));
            EXPECT_EQ(r.right - r.left, px(s.width));
        } else {
            const SIZE text = TextSize(c, WindowText(c));
            EXPECT_EQ(r.right - r.left, text.cx);
            if (s.style & kCentered) {
                EXPECT_NEAR((r.left + r.right) / 2.0, px(s.left) + px(s.width) / 2.0, 1.0);
            } else {
                EXPECT_EQ(r.left, px(s.left));
            }
        }
        EXPECT_EQ(r.top, px(s.top));
        EXPECT_EQ(r.bottom - r.top, (s.style & kAutoSize) ? LineHeight(c) : px(s.height));

        if (s.kind == ControlKind::Icon) continue;  // shows no text, keeps no font
        const ExpectedFont want = FontFor(s.style);
        const LOGFONTA font = FontOf(c);
        // The face asked for; above 96 DPI Tahoma may stand in for a bitmap face that has no
        // bitmap so large. Either way the characters come at the size asked, or nearly.
        if (dpi == 96) {
            EXPECT_STREQ(font.lfFaceName, want.face);
        } else {
            EXPECT_TRUE(std::string(font.lfFaceName) == want.face ||
                        std::string(font.lfFaceName) == "Tahoma")
                << font.lfFaceName;
        }
        EXPECT_EQ(font.lfHeight, -MulDiv(want.tenths, dpi, 720));
        EXPECT_GE(DrawnHeight(c) * 10, -font.lfHeight * 9) << "drawn smaller than asked";
        EXPECT_EQ(font.lfWeight, want.bold ? FW_BOLD : FW_NORMAL);
        if (s.kind == ControlKind::List) {
            EXPECT_EQ(SendMessageA(c, LB_GETITEMHEIGHT, 0, 0), LineHeight(c));
        }
    }
}

// What a window shows of its layout, one line per control, for comparing two windows: where
// each control is, its size, font and text, and for lists their row height and selection.
inline std::vector<std::string> LayoutSnapshot(HWND window, const FormLayout& form) {
    std::vector<std::string> lines;
    RECT inside;
    GetClientRect(window, &inside);
    lines.push_back("inside " + std::to_string(inside.right) + "x" + std::to_string(inside.bottom));
    for (const LayoutRow& s : form) {
        HWND c = FindControl(window, s.id);
        if (!c) {
            lines.push_back(std::to_string(s.id) + " missing");
            continue;
        }
        const RECT r = RectInParent(c);
        const LOGFONTA font = FontOf(c);
        std::string line = std::to_string(s.id) + " at " + std::to_string(r.left) + "," +
                           std::to_string(r.top) + " size " + std::to_string(r.right - r.left) +
                           "x" + std::to_string(r.bottom - r.top) + " font " + font.lfFaceName +
                           " " + std::to_string(font.lfHeight) + " " +
                           std::to_string(font.lfWeight) + " text \"" + WindowText(c) + "\"";
        if (s.kind == ControlKind::List || s.kind == ControlKind::FileList)
            line += " rows of " + std::to_string(SendMessageA(c, LB_GETITEMHEIGHT, 0, 0)) +
                    ", selected " + std::to_string(SendMessageA(c, LB_GETCURSEL, 0, 0));
        lines.push_back(line);
    }
    return lines;
}

// Two snapshots line by line, so that a failure names only the controls that differ.
inline void ExpectSameLayout(const std::vector<std::string>& seen,
                             const std::vector<std::string>& wanted) {
    ASSERT_EQ(seen.size(), wanted.size());
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], wanted[i]);
}
