#include "ui/ControlBuilder_win.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "ui/ControlPaint_win.h"
#include "ui/WindowPlacement_win.h"
#include "ui/WindowText_win.h"

namespace {

HFONT MakeFace(const char* face, int height, bool bold) {
    LOGFONTA lf = {};
    lf.lfHeight = -height;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    lstrcpynA(lf.lfFaceName, face, LF_FACESIZE);
    return CreateFontIndirectA(&lf);
}

// The height of the characters that `font` really draws, in pixels.
int DrawnHeight(HFONT font) {
    const TEXTMETRICA tm = FontMetrics(nullptr, font);
    return int(tm.tmHeight - tm.tmInternalLeading);
}

// `face` at the size asked. Small Fonts and MS Sans Serif are bitmap fonts that grow no further
// than their largest bitmap: where that falls short of the size, the text comes in Tahoma,
// which grows with the DPI as the other texts do.
HFONT MakeFont(const char* face, int tenthsOfPoint, bool bold, int dpi) {
    const int height = MulDiv(tenthsOfPoint, dpi, 720);
    HFONT font = MakeFace(face, height, bold);
    if (!font || DrawnHeight(font) * 10 >= height * 9) return font;
    DeleteObject(font);
    return MakeFace("Tahoma", height, bold);
}

// The columns' headers: MS Sans Serif 8.25 pt bold.
HFONT MakeHeaderFont(int dpi) { return MakeFont("MS Sans Serif", 83, true, dpi); }

// How many times a header's text is drawn, each a pixel to the right of the one before, for its
// strokes to be as thick for their size at `dpi` as they are at 96 DPI. MS Sans Serif's bold is
// its regular face a pixel thicker, by Windows and Wine alike, at every size: at 96 DPI that
// doubles a stem, at 144 DPI (the 20-pixel face, whose stems are one pixel too) it hardly reads
// as bold beside the regular text. Tahoma's bold is no way out: Wine draws it as the regular
// face from 13 pixels up. Measured rather than assumed, so that a face whose bold grows with
// its size is drawn once.
int PassesForBold(HFONT header, int dpi) {
    if (dpi <= 96) return 1;
    HFONT at96 = MakeHeaderFont(96);
    if (!at96) return 1;
    const int wanted = (StrokeWidth(at96) * dpi + 47) / 96;  // to the nearest, a half down
    DeleteObject(at96);
    return std::max(1, 1 + wanted - StrokeWidth(header));
}

// Frames and picture boxes hold other controls. A group box or a static control drops its
// children's notifications, so the container passes them on to the top-level window; it also
// paints its own background, which a group box otherwise leaves to whatever lies beneath.
// The subclass carries the container's row and, as its id, the table it belongs to.
LRESULT CALLBACK ContainerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR formId,
                               DWORD_PTR rowAddress) {
    const auto& form = *reinterpret_cast<const FormLayout*>(formId);
    const auto& row = *reinterpret_cast<const LayoutRow*>(rowAddress);
    switch (msg) {
    case WM_COMMAND:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_DRAWITEM:
    case WM_VSCROLL: return SendMessageA(GetAncestor(hwnd, GA_ROOT), msg, wp, lp);
    case WM_ERASEBKGND:
        if (row.kind != ControlKind::Frame)  // a frame's WM_PAINT fills it all
            FillBackground(hwnd, reinterpret_cast<HDC>(wp), BackgroundColour(form, row));
        return 1;
    case WM_PAINT:
        if (row.kind == ControlKind::Frame) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            PaintFrame(hwnd, dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        break;
    case WM_NCDESTROY: RemoveWindowSubclass(hwnd, ContainerProc, formId); break;
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

struct WindowKind {
    const char* className;
    DWORD style;
    DWORD exStyle;
};

WindowKind KindOf(const LayoutRow& s, bool isContainer) {
    const DWORD tab = (s.style & kNoTabStop) ? 0u : DWORD(WS_TABSTOP);
    switch (s.kind) {
    case ControlKind::Frame: return {"BUTTON", BS_GROUPBOX, WS_EX_CONTROLPARENT};
    case ControlKind::Label: {
        // No label wraps onto the controls below it. One that shows what an archive says cuts
        // a long text with "..." and hears the pointer, for the tip that shows it whole.
        // One that wraps is drawn by the window (WrapLabelLines), which a static control cannot
        // do: word-wrapped and, on its last line, cut with "...".
        if (s.style & kWrap) return {"STATIC", SS_OWNERDRAW | SS_NOTIFY, 0};
        // A header is drawn by the window too (DrawBoldLabel), as bold at every DPI.
        if (s.style & kHeader) return {"STATIC", SS_OWNERDRAW, 0};
        if (s.style & kEllipsis)
            return {"STATIC", SS_LEFTNOWORDWRAP | SS_ENDELLIPSIS | SS_NOTIFY | SS_NOPREFIX, 0};
        return {"STATIC",
                DWORD((s.style & kCentered) ? SS_CENTER : SS_LEFTNOWORDWRAP) | SS_NOPREFIX, 0};
    }
    case ControlKind::TextBox: return {"EDIT", ES_AUTOHSCROLL | tab, WS_EX_CLIENTEDGE};
    case ControlKind::Button: return {"BUTTON", BS_PUSHBUTTON | tab, 0};
    case ControlKind::List:
        // An entry list keeps no rows of its own: Win32List holds them and the window draws
        // them, so that millions of rows cost no more each than a few. The three share the
        // table's one scroll bar (TopRowLink), so none has a bar of its own. Shift and Ctrl
        // select several rows, which all three show.
        return {"LISTBOX",
                LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_NODATA | LBS_OWNERDRAWFIXED |
                    LBS_EXTENDEDSEL | tab,
                WS_EX_CLIENTEDGE};
    case ControlKind::FileList:
        return {"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | tab, WS_EX_CLIENTEDGE};
    case ControlKind::Picture:
        return {"STATIC", SS_NOTIFY,
                DWORD((s.style & kBorderless) ? 0 : WS_EX_CLIENTEDGE) |
                    (isContainer ? WS_EX_CONTROLPARENT : 0u)};
    case ControlKind::Icon: return {"STATIC", SS_ICON | SS_CENTERIMAGE, 0};
    }
    return {"STATIC", 0, 0};
}

}  // namespace

ControlFonts::ControlFonts(int dpi)
    : dialog_(MakeFont("MS Shell Dlg", 80, false, dpi)),
      header_(MakeHeaderFont(dpi)),
      title_(MakeFont("MS Sans Serif", 98, false, dpi)),
      small_(MakeFont("Small Fonts", 60, false, dpi)),
      headerPasses_(header_ ? PassesForBold(header_, dpi) : 1) {}

ControlFonts::~ControlFonts() {
    for (HFONT f : {dialog_, header_, title_, small_})
        if (f) DeleteObject(f);
}

HFONT ControlFonts::For(unsigned style) const {
    if (style & kHeader) return header_;
    if (style & kTitleFont) return title_;
    if (style & kSmallFont) return small_;
    return dialog_;
}

std::map<int, HWND> BuildControls(HWND window, const FormLayout& form, int dpi,
                                  const ControlFonts& fonts) {
    std::map<int, HWND> made;
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
    for (const LayoutRow& s : form) {
        const bool isContainer = form.IsContainer(s.id);
        const WindowKind kind = KindOf(s, isContainer);
        auto parent = made.find(s.parent);
        DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | kind.style;
        if (isContainer) style |= WS_CLIPCHILDREN;
        if (s.style & kDisabled) style |= WS_DISABLED;

        HWND hwnd = CreateWindowExA(kind.exStyle, kind.className, s.text, style, 0, 0, 0, 0,
                                    parent == made.end() ? window : parent->second,
                                    reinterpret_cast<HMENU>(INT_PTR(s.id)), instance, nullptr);
        if (!hwnd) continue;
        // Created one after another, each new sibling would go below the last; say so plainly.
        SetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (isContainer || s.kind == ControlKind::Frame)
            SetWindowSubclass(hwnd, ContainerProc, reinterpret_cast<UINT_PTR>(&form),
                              reinterpret_cast<DWORD_PTR>(&s));
        made[s.id] = hwnd;
    }
    PlaceControls(made, form, dpi, fonts);
    return made;
}

void PlaceControls(const std::map<int, HWND>& controls, const FormLayout& form, int dpi,
                   const ControlFonts& fonts) {
    for (const LayoutRow& s : form) {
        auto found = controls.find(s.id);
        if (found == controls.end()) continue;
        HWND hwnd = found->second;
        SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(fonts.For(s.style)), FALSE);
        SetWindowPos(hwnd, nullptr, TwipsToPixels(s.left, dpi), TwipsToPixels(s.top, dpi),
                     TwipsToPixels(s.width, dpi), TwipsToPixels(s.height, dpi),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        if (s.kind == ControlKind::List)
            SendMessageA(hwnd, LB_SETITEMHEIGHT, 0, TextLineHeight(hwnd));
        if (s.style & kAutoSize) FitLabelToText(hwnd, (s.style & kCentered) != 0);
    }
}

void FitLabelToText(HWND label, bool centred) {
    const std::string text = WindowText(label);
    HDC dc = GetDC(label);
    HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(label, WM_GETFONT, 0, 0)));
    RECT r = {0, 0, 0, 0};
    DrawTextA(dc, text.empty() ? " " : text.c_str(), -1, &r,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    const int width = text.empty() ? 0 : r.right;

    RECT now;
    GetWindowRect(label, &now);
    MapWindowPoints(HWND_DESKTOP, GetParent(label), reinterpret_cast<POINT*>(&now), 2);
    const int left = centred ? (now.left + now.right) / 2 - width / 2 : now.left;
    SetWindowPos(label, nullptr, left, now.top, width, r.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
}

void LayOutAgain(HWND window, const std::map<int, HWND>& controls, const FormLayout& form,
                 int width, int height, int dpi, const RECT* suggested,
                 std::unique_ptr<ControlFonts>& fonts) {
    auto made = std::make_unique<ControlFonts>(dpi);
    PlaceControls(controls, form, dpi, *made);
    fonts = std::move(made);
    const POINT corner = {suggested ? suggested->left : 0, suggested ? suggested->top : 0};
    SetInsideSize(window, width, height, dpi, suggested ? &corner : nullptr);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}
