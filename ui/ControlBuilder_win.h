// Turns a layout table into real child windows, and places them at a DPI.
#pragma once

#include <windows.h>

#include <map>
#include <memory>

#include "form/Layout.h"

// The fonts a window's controls use, made for one DPI.
class ControlFonts {
public:
    explicit ControlFonts(int dpi);
    ~ControlFonts();
    ControlFonts(const ControlFonts&) = delete;
    ControlFonts& operator=(const ControlFonts&) = delete;
    HFONT For(unsigned style) const;
    // How many times a header's text is drawn, each a pixel further right (DrawBoldLabel).
    int HeaderPasses() const { return headerPasses_; }

private:
    HFONT dialog_, header_, title_, small_;
    int headerPasses_;
};

// Creates every control of `form` inside `window`, in table order, and places it at `dpi`.
// Containers pass their children's notifications on to the top-level window, so every click
// reaches its window procedure whatever the nesting, and paint their own background.
std::map<int, HWND> BuildControls(HWND window, const FormLayout& form, int dpi,
                                  const ControlFonts& fonts);

// Moves and sizes every control to its row of `form` at `dpi`, gives it its font, and sizes
// the labels that size themselves to their text again: the last step of BuildControls, and
// all a change of DPI needs.
void PlaceControls(const std::map<int, HWND>& controls, const FormLayout& form, int dpi,
                   const ControlFonts& fonts);

// Lays a window that BuildControls filled out again at `dpi`, fonts too, with its inside
// `width` x `height` twips and its corner where Windows suggests (`suggested` may be null): all
// a change of DPI needs. `fonts` gets the new fonts; the old go once no control uses them.
void LayOutAgain(HWND window, const std::map<int, HWND>& controls, const FormLayout& form,
                 int width, int height, int dpi, const RECT* suggested,
                 std::unique_ptr<ControlFonts>& fonts);

// Resizes a label to its text; a centred one keeps its centre.
void FitLabelToText(HWND label, bool centred);
