#include "ControlBuilder_win.h"

#include <string>

namespace {

const char kOriginalProc[] = "DarvexContainerProc";

const ControlSpec* SpecOf(HWND control) {
    return reinterpret_cast<const ControlSpec*>(GetWindowLongPtrA(control, GWLP_USERDATA));
}

HFONT MakeFont(const char* face, int tenthsOfPoint, bool bold, int dpi) {
    LOGFONTA lf = {};
    lf.lfHeight = -MulDiv(tenthsOfPoint, dpi, 720);
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    lstrcpynA(lf.lfFaceName, face, LF_FACESIZE);
    return CreateFontIndirectA(&lf);
}

// The background a control shows, as a system colour index.
int BackgroundColour(const ControlSpec& desc, HWND control) {
    if (desc.style & kMenuColour) return COLOR_MENU;
    if (desc.style & kWindowColour) return COLOR_WINDOW;
    if (desc.style & kLightColour) return COLOR_3DLIGHT;
    if (desc.style & kTransparent) {
        HWND parent = GetParent(control);
        const ControlSpec* container = parent ? SpecOf(parent) : nullptr;
        if (container && container->kind == ControlKind::Picture)
            return BackgroundColour(*container, parent);
    }
    return COLOR_3DFACE;
}

// A frame as an opaque box: the face colour, an etched border and the caption in its top
// edge. A themed group box would leave its inside to show what lies beneath.
void PaintFrame(HWND frame, HDC dc) {
    RECT r;
    GetClientRect(frame, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(frame, WM_GETFONT, 0, 0)));
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    RECT border = r;
    border.top += tm.tmHeight / 2;
    DrawEdge(dc, &border, EDGE_ETCHED, BF_RECT);

    std::string caption(size_t(GetWindowTextLengthA(frame)) + 1, '\0');
    caption.resize(size_t(GetWindowTextA(frame, &caption[0], int(caption.size()))));
    if (!caption.empty()) {
        SetBkColor(dc, GetSysColor(COLOR_3DFACE));
        SetBkMode(dc, OPAQUE);
        SetTextColor(dc, GetSysColor(IsWindowEnabled(frame) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        RECT text = {r.left + tm.tmAveCharWidth, r.top, r.right, r.top + tm.tmHeight};
        DrawTextA(dc, (" " + caption + " ").c_str(), -1, &text, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    }
    SelectObject(dc, old);
}

// Frames and picture boxes hold other controls. A group box or a static control drops its
// children's notifications, so the container passes them on to the form; it also paints its
// own background, which a group box otherwise leaves to whatever lies beneath.
LRESULT CALLBACK ContainerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    WNDPROC original = reinterpret_cast<WNDPROC>(GetPropA(hwnd, kOriginalProc));
    switch (msg) {
    case WM_COMMAND:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_DRAWITEM:
        return SendMessageA(GetAncestor(hwnd, GA_ROOT), msg, wp, lp);
    case WM_ERASEBKGND: {
        const ControlSpec* desc = SpecOf(hwnd);
        if (desc && desc->kind == ControlKind::Frame) return 1;  // WM_PAINT fills it all
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(reinterpret_cast<HDC>(wp), &r,
                 GetSysColorBrush(desc ? BackgroundColour(*desc, hwnd) : COLOR_3DFACE));
        return 1;
    }
    case WM_PAINT: {
        const ControlSpec* desc = SpecOf(hwnd);
        if (!desc || desc->kind != ControlKind::Frame) break;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        PaintFrame(hwnd, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_NCDESTROY:
        RemovePropA(hwnd, kOriginalProc);
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        break;
    }
    return CallWindowProcA(original, hwnd, msg, wp, lp);
}

struct WindowKind {
    const char* className;
    DWORD style;
    DWORD exStyle;
};

WindowKind KindOf(const ControlSpec& s, bool isContainer) {
    const bool tab = !(s.style & kNoTabStop);
    switch (s.kind) {
    case ControlKind::Frame:
        return {"BUTTON", BS_GROUPBOX, WS_EX_CONTROLPARENT};
    case ControlKind::Label: {
        DWORD align = (s.style & kCentered) ? SS_CENTER
                      : (s.style & kWordWrap) ? SS_LEFT
                                              : SS_LEFTNOWORDWRAP;
        return {"STATIC", align | SS_NOPREFIX, 0};
    }
    case ControlKind::TextBox:
        return {"EDIT", ES_AUTOHSCROLL | (tab ? WS_TABSTOP : 0u), WS_EX_CLIENTEDGE};
    case ControlKind::Button:
        return {"BUTTON", BS_PUSHBUTTON | (tab ? WS_TABSTOP : 0u), 0};
    case ControlKind::List:
    case ControlKind::FileList:
        return {"LISTBOX",
                LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | (tab ? WS_TABSTOP : 0u),
                WS_EX_CLIENTEDGE};
    case ControlKind::Picture:
        return {"STATIC", SS_NOTIFY,
                DWORD((s.style & kBorderless) ? 0 : WS_EX_CLIENTEDGE) |
                    (isContainer ? WS_EX_CONTROLPARENT : 0u)};
    case ControlKind::Icon:
        return {"STATIC", SS_ICON | SS_CENTERIMAGE, 0};
    }
    return {"STATIC", 0, 0};
}

}  // namespace

int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

SIZE OuterSize(int width, int height, DWORD style, DWORD exStyle, int dpi) {
    RECT r = {0, 0, TwipsToPixels(width, dpi), TwipsToPixels(height, dpi)};
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    return {r.right - r.left, r.bottom - r.top};
}

ControlFonts::ControlFonts(int dpi)
    : dialog_(MakeFont("MS Shell Dlg", 80, false, dpi)),
      header_(MakeFont("MS Sans Serif", 83, true, dpi)),
      title_(MakeFont("MS Sans Serif", 98, false, dpi)),
      small_(MakeFont("Small Fonts", 60, false, dpi)) {}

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

std::map<int, HWND> BuildControls(HWND form, const ControlSpec* layout, size_t count, int dpi,
                                  const ControlFonts& fonts) {
    std::map<int, HWND> made;
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(form, GWLP_HINSTANCE));
    for (size_t i = 0; i < count; ++i) {
        const ControlSpec& s = layout[i];
        bool isContainer = false;
        for (size_t j = 0; j < count; ++j) isContainer = isContainer || layout[j].parent == s.id;

        const WindowKind kind = KindOf(s, isContainer);
        HWND parent = s.parent ? made.at(s.parent) : form;
        DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | kind.style;
        if (isContainer) style |= WS_CLIPCHILDREN;
        if (s.style & kDisabled) style |= WS_DISABLED;

        HWND hwnd = CreateWindowExA(kind.exStyle, kind.className, s.text, style,
                                    TwipsToPixels(s.left, dpi), TwipsToPixels(s.top, dpi),
                                    TwipsToPixels(s.width, dpi), TwipsToPixels(s.height, dpi),
                                    parent, reinterpret_cast<HMENU>(INT_PTR(s.id)), instance,
                                    nullptr);
        if (!hwnd) continue;
        // Created one after another, each new sibling would go below the last; say so plainly.
        SetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&s));
        SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(fonts.For(s.style)), FALSE);
        if (isContainer || s.kind == ControlKind::Frame) {
            LONG_PTR original =
                SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ContainerProc));
            SetPropA(hwnd, kOriginalProc, reinterpret_cast<HANDLE>(original));
        }
        if (s.style & kAutoSize) FitLabelToText(hwnd);
        made[s.id] = hwnd;
    }
    return made;
}

void FitLabelToText(HWND label) {
    const ControlSpec* desc = SpecOf(label);
    std::string text(size_t(GetWindowTextLengthA(label)) + 1, '\0');
    text.resize(size_t(GetWindowTextA(label, &text[0], int(text.size()))));

    HDC dc = GetDC(label);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(label, WM_GETFONT, 0, 0)));
    RECT r = {0, 0, 0, 0};
    DrawTextA(dc, text.empty() ? " " : text.c_str(), -1, &r,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    const int width = text.empty() ? 0 : r.right;

    RECT now;
    GetWindowRect(label, &now);
    MapWindowPoints(HWND_DESKTOP, GetParent(label), reinterpret_cast<POINT*>(&now), 2);
    int left = now.left;
    if (desc && (desc->style & kCentered)) left = (now.left + now.right) / 2 - width / 2;
    SetWindowPos(label, nullptr, left, now.top, width, r.bottom,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

HBRUSH ControlColours(HWND control, HDC dc) {
    const ControlSpec* desc = SpecOf(control);
    if (!desc) return nullptr;
    if (desc->kind == ControlKind::TextBox || desc->kind == ControlKind::List ||
        desc->kind == ControlKind::FileList)
        return nullptr;
    const int back = BackgroundColour(*desc, control);
    SetBkColor(dc, GetSysColor(back));
    SetTextColor(dc, (desc->style & kBlack) ? RGB(0, 0, 0) : GetSysColor(COLOR_WINDOWTEXT));
    return GetSysColorBrush(back);
}
