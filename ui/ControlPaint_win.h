// How the controls look: the system colour each one shows, the opaque frames, and the rows of
// the entry lists, which the window draws itself.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "form/Layout.h"

// The background `control` of `form` shows, as a system colour index. A transparent control
// shows its container's.
int BackgroundColour(const FormLayout& form, const LayoutRow& control);

// The WM_CTLCOLOR* answer for a control of `form`: its colours, or nullptr for the default.
HBRUSH ControlColours(const FormLayout& form, HWND control, HDC dc);

// Fills the inside of `container` with system colour `colour`.
void FillBackground(HWND container, HDC dc, int colour);

// A frame as an opaque box: the face colour, an etched border and the caption in its top
// edge. A themed group box would leave its inside to show what lies beneath.
void PaintFrame(HWND frame, HDC dc);

// How far the text of an entry list's row keeps from the edges of the part of the row that
// shows, in the font selected into `dc`.
int RowTextMargin(HDC dc);

// One row of an entry list (WM_DRAWITEM), drawn as a plain list box draws its rows, with its
// text up to `shownRight`, where the part of the list that shows ends (list coordinates),
// `margin` in from either edge: from the left, or from the right for numbers, ending in "..."
// when it is too long. The focus mark goes round the part of the row that shows.
void DrawEntryRow(const DRAWITEMSTRUCT& item, const std::string& text, bool alignRight,
                  int shownRight, int margin);

// How wide `text` is in `list`'s font.
int RowTextWidth(HWND list, const std::string& text);
// How high a line of text is in `control`'s font.
int TextLineHeight(HWND control);
// The metrics of `font` as `window` draws it (the screen's, for null).
TEXTMETRICA FontMetrics(HWND window, HFONT font);

// The lines a word-wrapping label of `width` x `height` pixels shows of `text` in the font
// selected into `dc`: broken after the last space that fits (inside a word only when the word
// alone is wider than the label), as many as the height holds (a line whose letters fit above
// its descenders counts); `cut` tells whether text is left over, which the last line then ends
// in "..." to say.
std::vector<std::string> WrapLabelLines(HDC dc, const std::string& text, int width, int height,
                                        bool& cut);

// An owner-drawn word-wrapping label (WM_DRAWITEM), in the colours of `form`.
void DrawWrappedLabel(const FormLayout& form, const DRAWITEMSTRUCT& item);

// A label in a bold font (WM_DRAWITEM), in the colours of `form`: its text drawn `passes` times,
// each a pixel to the right of the one before, which makes the strokes that much thicker.
void DrawBoldLabel(const FormLayout& form, const DRAWITEMSTRUCT& item, int passes);

// How thick the strokes of `font` are as it draws them, in pixels: the commonest length of the
// runs of ink across the rows of a sample text, most of which cross a stem.
int StrokeWidth(HFONT font);

// A bitmap of 32-bit pixels, top row first, in a memory DC of its own: to draw into and read
// back pixel by pixel (after GdiFlush).
class PixelCanvas {
public:
    PixelCanvas(int width, int height);
    ~PixelCanvas();
    PixelCanvas(const PixelCanvas&) = delete;
    PixelCanvas& operator=(const PixelCanvas&) = delete;
    bool Ready() const { return bits_ != nullptr; }
    HDC Dc() const { return dc_; }
    COLORREF At(int x, int y) const;

private:
    int width_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    void* bits_ = nullptr;
};
