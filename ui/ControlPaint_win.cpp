/*
 * Draws the parts of the controls that Windows does not draw as wanted, and measures text for
 * them. Colours start from a control's layout row: BackgroundColour picks a system colour, and
 * ControlColours applies it to a DC for both the WM_CTLCOLOR answers and the owner-drawn labels.
 * Those labels share BeginLabel, which prepares the DC and returns the font that the caller must
 * select back. StrokeWidth draws a sample into a PixelCanvas and reads the pixels to learn how
 * thick a font's stems are.
 */
#include "ui/ControlPaint_win.h"

#include <algorithm>
#include <string>

#include "ui/WindowText_win.h"

namespace {

HFONT FontOf(HWND control) {
    return reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
}

}  // namespace

// The first matching style wins, in the order tested. A transparent control takes the answer of
// its parent's row, and so on upwards: a transparent label in a kWindowColour container gives
// COLOR_WINDOW. The climb ends at a row that is not transparent or has no parent row, so parents
// must not form a loop.
int BackgroundColour(const FormLayout& form, const LayoutRow& control) {
    if (control.style & kMenuColour) return COLOR_MENU;
    if (control.style & kWindowColour) return COLOR_WINDOW;
    if (control.style & kLightColour) return COLOR_3DLIGHT;
    if (control.style & kTransparent)
        if (const LayoutRow* container = form.Find(control.parent))
            return BackgroundColour(form, *container);
    return COLOR_3DFACE;
}

HBRUSH ControlColours(const FormLayout& form, HWND control, HDC dc) {
    const LayoutRow* row = form.Find(GetDlgCtrlID(control));
    if (!row || row->kind == ControlKind::TextBox || row->kind == ControlKind::List ||
        row->kind == ControlKind::FileList)
        return nullptr;
    const int back = BackgroundColour(form, *row);
    SetBkColor(dc, GetSysColor(back));
    SetTextColor(dc, (row->style & kBlack) ? RGB(0, 0, 0) : GetSysColor(COLOR_WINDOWTEXT));
    // System colour brushes belong to Windows; callers must not delete them.
    return GetSysColorBrush(back);
}

void FillBackground(HWND container, HDC dc, int colour) {
    RECT r;
    GetClientRect(container, &r);
    FillRect(dc, &r, GetSysColorBrush(colour));
}

void PaintFrame(HWND frame, HDC dc) {
    RECT r;
    GetClientRect(frame, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
    HGDIOBJ old = SelectObject(dc, FontOf(frame));
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    RECT border = r;
    // The top edge runs through the middle of the caption: with 16-pixel text it lies 8 pixels
    // down.
    border.top += tm.tmHeight / 2;
    DrawEdge(dc, &border, EDGE_ETCHED, BF_RECT);

    const std::string caption = WindowText(frame);
    if (!caption.empty()) {
        SetBkColor(dc, GetSysColor(COLOR_3DFACE));
        // Opaque text, with a space at each end of the caption, wipes out the etched line behind
        // it.
        SetBkMode(dc, OPAQUE);
        SetTextColor(dc, GetSysColor(IsWindowEnabled(frame) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        RECT text = {r.left + tm.tmAveCharWidth, r.top, r.right, r.top + tm.tmHeight};
        DrawTextA(dc, (" " + caption + " ").c_str(), -1, &text,
                  DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    }
    SelectObject(dc, old);
}

int RowTextMargin(HDC dc) {
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    // An average width of 7 gives 3 pixels; a width of 3 would give 1 and is raised to 2.
    return std::max(2, int(tm.tmAveCharWidth) / 2);
}

void DrawEntryRow(const DRAWITEMSTRUCT& item, const std::string& text, bool alignRight,
                  int shownRight, int margin) {
    HDC dc = item.hDC;
    RECT shown = item.rcItem;
    // Text and focus mark keep to the part that shows, while the background below fills the whole
    // row.
    shown.right = std::min(int(shown.right), shownRight);
    if (item.itemID == UINT(-1)) {  // an empty list that has the focus
        if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &shown);
        return;
    }
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    HGDIOBJ old = SelectObject(dc, FontOf(item.hwndItem));
    SetBkColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    // Disabled is tested before selected, so a row that is both has grey text on the highlight
    // colour.
    SetTextColor(dc, GetSysColor(disabled   ? COLOR_GRAYTEXT
                                 : selected ? COLOR_HIGHLIGHTTEXT
                                            : COLOR_WINDOWTEXT));
    // With ETO_OPAQUE and no text, this fills the row with the background colour just set.
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &item.rcItem, "", 0, nullptr);
    RECT area = {shown.left + margin, shown.top, shown.right - margin, shown.bottom};
    DrawTextA(dc, text.c_str(), int(text.size()), &area,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS |
                  (alignRight ? DT_RIGHT : DT_LEFT));
    // Drawn last because DrawFocusRect inverts what is already there.
    if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &shown);
    SelectObject(dc, old);
}

int RowTextWidth(HWND list, const std::string& text) {
    HDC dc = GetDC(list);
    HGDIOBJ old = SelectObject(dc, FontOf(list));
    SIZE size = {};
    GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(list, dc);
    return int(size.cx);
}

int TextLineHeight(HWND control) { return FontMetrics(control, FontOf(control)).tmHeight; }

TEXTMETRICA FontMetrics(HWND window, HFONT font) {
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return tm;
}

std::vector<std::string> WrapLabelLines(HDC dc, const std::string& text, int width, int height,
                                        bool& cut) {
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    const int lineHeight = std::max(1, int(tm.tmHeight));
    // A line counts once its ascent fits. With 16-pixel lines and an ascent of 13, a height of 45
    // gives (45 - 13) / 16 + 1 = 3 lines, though three full lines need 48. At least one line is
    // shown.
    const int lines = std::max(1, (height - int(tm.tmAscent)) / lineHeight + 1);
    std::vector<std::string> shown;
    size_t at = 0;
    cut = false;
    while (at < text.size()) {
        while (!shown.empty() && at < text.size() && text[at] == ' ') ++at;  // no line starts blank
        if (at == text.size()) break;
        const std::string rest = text.substr(at);
        if (int(shown.size()) == lines - 1) {  // the last line holds the rest, or ends in "..."
            SIZE size = {};
            GetTextExtentPoint32A(dc, rest.c_str(), int(rest.size()), &size);
            cut = size.cx > width;
            shown.push_back(rest);
            break;
        }
        int fit = 0;
        SIZE size = {};
        GetTextExtentExPointA(dc, rest.c_str(), int(rest.size()), std::max(0, width), &fit, nullptr,
                              &size);
        // Taking at least one character keeps the loop moving even when nothing fits.
        size_t take = size_t(std::max(1, fit));
        if (take < rest.size()) {
            // The search includes the character just after the fitted text, so a word that ends
            // exactly at the edge stays whole. In "alpha beta", a fit of 5 or of 8 both break at
            // the space at 5, and the next round skips that space. A space at 0 is refused, since
            // it would take nothing and never end.
            const size_t space = rest.rfind(' ', take);
            if (space != std::string::npos && space > 0) take = space;
        }
        shown.push_back(rest.substr(0, take));
        at += take;
    }
    return shown;
}

namespace {

// The start of drawing an owner-drawn label: its background and colours as a static control of
// `form` shows them, its font selected into the item's DC and its text to go on top. Returns
// the font that was selected before.
HGDIOBJ BeginLabel(const FormLayout& form, const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    // This also sets the DC's colours, so the grey for a disabled label has to come after it.
    const HBRUSH back = ControlColours(form, item.hwndItem, dc);
    FillRect(dc, &item.rcItem, back ? back : GetSysColorBrush(COLOR_3DFACE));
    HGDIOBJ old = SelectObject(dc, FontOf(item.hwndItem));
    // Text must leave the background alone, or each later pass of DrawBoldLabel would erase part
    // of the one before.
    SetBkMode(dc, TRANSPARENT);
    if (!IsWindowEnabled(item.hwndItem)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    return old;
}

}  // namespace

void DrawWrappedLabel(const FormLayout& form, const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    HGDIOBJ old = BeginLabel(form, item);
    const RECT& r = item.rcItem;
    bool cut = false;
    // Needs the label's font in the DC, which BeginLabel has selected.
    const std::vector<std::string> lines =
        WrapLabelLines(dc, WindowText(item.hwndItem), r.right - r.left, r.bottom - r.top, cut);
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    for (size_t i = 0; i < lines.size(); ++i) {
        // The last line may reach below the label, as WrapLabelLines allows; DT_NOCLIP keeps this
        // rectangle from trimming it.
        RECT line = {r.left, r.top + LONG(i) * tm.tmHeight, r.right,
                     r.top + LONG(i + 1) * tm.tmHeight};
        const bool last = i + 1 == lines.size();
        DrawTextA(dc, lines[i].c_str(), int(lines[i].size()), &line,
                  DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP |
                      (last && cut ? DT_END_ELLIPSIS : 0u));
    }
    SelectObject(dc, old);
}

void DrawBoldLabel(const FormLayout& form, const DRAWITEMSTRUCT& item, int passes) {
    HDC dc = item.hDC;
    HGDIOBJ old = BeginLabel(form, item);
    const std::string text = WindowText(item.hwndItem);
    // Two passes turn a one-pixel stem into two pixels; zero passes would leave just the
    // background.
    for (int pass = 0; pass < passes; ++pass) {
        RECT line = item.rcItem;
        OffsetRect(&line, pass, 0);
        DrawTextA(dc, text.c_str(), int(text.size()), &line,
                  DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
    }
    SelectObject(dc, old);
}

// If the DC or bitmap cannot be made, or a side is not positive, `bits_` stays null and Ready() is
// false. Check that before drawing or calling At.
PixelCanvas::PixelCanvas(int width, int height) : width_(width) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    if (dc_ && width > 0 && height > 0)
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    if (bitmap_) old_ = SelectObject(dc_, bitmap_);
}

PixelCanvas::~PixelCanvas() {
    // A bitmap cannot be deleted while selected into a DC, so the old one goes back first.
    if (bitmap_) {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
    }
    if (dc_) DeleteDC(dc_);
}

COLORREF PixelCanvas::At(int x, int y) const {
    // Rows of 32-bit pixels have no padding, so at width 600 the pixel (5, 2) is number 1205. The
    // range is not checked.
    const RGBQUAD q = static_cast<const RGBQUAD*>(bits_)[size_t(y) * size_t(width_) + size_t(x)];
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

int StrokeWidth(HFONT font) {
    static const char kSample[] = "File Path Name Size Offset";
    const int width = 600, height = 80;
    PixelCanvas canvas(width, height);
    if (!canvas.Ready()) return 1;
    HDC dc = canvas.Dc();
    HGDIOBJ old = SelectObject(dc, font);
    RECT all = {0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 2, 2, kSample, int(sizeof kSample - 1));
    SelectObject(dc, old);
    // GDI may still hold drawing calls in a batch; they must reach the bitmap before its pixels
    // are read.
    GdiFlush();
    // Across each row, the runs of ink: most cross a stem, so the commonest length is a stem's.
    std::vector<int> runs(width + 1, 0);
    for (int y = 0; y < height; ++y) {
        int run = 0;
        // Goes one step past the right edge so that a run touching it is counted too; `x < width`
        // keeps At from being called there.
        for (int x = 0; x <= width; ++x) {
            if (x < width && GetGValue(canvas.At(x, y)) < 128) {
                ++run;
            } else if (run > 0) {
                ++runs[size_t(run)];
                run = 0;
            }
        }
    }
    // Index 0 is left out because no run has that length. Between equally common lengths the
    // shorter wins, and a sample without ink gives 1.
    return int(std::max_element(runs.begin() + 1, runs.end()) - runs.begin());
}
