// Turns a layout table into real child windows, scaled from twips by the display's DPI.
#pragma once

#include <windows.h>

#include <map>

#include "Layout.h"

int ScreenDpi();
inline int TwipsToPixels(int twips, int dpi) { return MulDiv(twips, dpi, 1440); }

// The outer size of a window of `style` whose inside is `width` x `height` twips.
SIZE OuterSize(int width, int height, DWORD style, DWORD exStyle, int dpi);

// The fonts a window's controls use; made for one DPI, freed with the window.
class ControlFonts {
public:
    explicit ControlFonts(int dpi);
    ~ControlFonts();
    ControlFonts(const ControlFonts&) = delete;
    ControlFonts& operator=(const ControlFonts&) = delete;
    HFONT For(unsigned style) const;

private:
    HFONT dialog_, header_, title_, small_;
};

// Creates every control of `layout` inside `form`, in table order. Each control keeps a pointer
// to its ControlSpec (GWLP_USERDATA); containers pass their children's notifications on to
// `form`, so every click reaches the form's window procedure whatever the nesting.
std::map<int, HWND> BuildControls(HWND form, const ControlSpec* layout, size_t count, int dpi,
                                  const ControlFonts& fonts);

// Resizes a label that sizes itself to its text (a centred one keeps its centre).
void FitLabelToText(HWND label);

// The WM_CTLCOLOR* answer for one of our controls: its colours, or nullptr for the default.
HBRUSH ControlColours(HWND control, HDC dc);
