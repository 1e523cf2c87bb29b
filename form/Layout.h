// The layout tables of the main window and the About dialog: every control's kind, container,
// position and size in twips, text and style. The window builds its child windows from them in one
// loop.
#pragma once

#include <cstddef>

enum class ControlKind { Frame, Label, TextBox, Button, List, FileList, Picture, Icon };

enum ControlStyle : unsigned {
    kPlain = 0,
    kDisabled = 1u << 0,
    kTransparent = 1u << 1,  // painted in its container's background
    kAutoSize = 1u << 2,     // sized to its text
    kHeader = 1u << 4,       // "MS Sans Serif" 8.25 pt bold, window-text colour
    kCentered = 1u << 5,
    kBorderless = 1u << 6,
    kBlack = 1u << 7,
    kNoTabStop = 1u << 8,
    kTitleFont = 1u << 9,      // "MS Sans Serif" 9.75 pt
    kSmallFont = 1u << 10,     // "Small Fonts" 6 pt
    kMenuColour = 1u << 11,    // system colour 4
    kWindowColour = 1u << 12,  // system colour 5
    kLightColour = 1u << 13,   // system colour 22, 3-D light
    kAlignRight = 1u << 14,    // numbers, right-aligned as Explorer shows them
    kEllipsis = 1u << 15,      // one line; a text too long ends in "..." and shows whole in a tip
    kWrap = 1u << 16,  // word-wrapped on as many lines as it is high; beyond them as kEllipsis
};

// One row of a layout table: one control.
struct LayoutRow {
    int id;
    int parent;  // id of the container, 0 for the form itself
    ControlKind kind;
    int left, top, width, height;  // twips, inside the container
    const char* text;
    unsigned style;
};

// The inside (client area) of each window, twips. The controls' positions fill exactly this
// area: the status line, for one, ends 90 twips above its bottom edge.
constexpr int kMainWidth = 8325, kMainHeight = 6180;
constexpr int kAboutWidth = 3975, kAboutHeight = 1185;
constexpr unsigned kResetStatusInterval = 5000;  // ms

// In creation order, which is also the stacking order (earlier lies on top) and the order in
// which Tab moves: the archive list first, then the archive's controls, then the status line.
extern const LayoutRow kMainLayout[];
extern const size_t kMainLayoutCount;
extern const LayoutRow kAboutLayout[];
extern const size_t kAboutLayoutCount;

// One window's table, with the look-ups the window code needs.
struct FormLayout {
    const LayoutRow* rows;
    size_t count;

    const LayoutRow* begin() const { return rows; }
    const LayoutRow* end() const { return rows + count; }
    const LayoutRow* Find(int id) const;  // nullptr when no row has `id`
    bool IsContainer(int id) const;       // some row lies inside it
};

extern const FormLayout kMainForm;
extern const FormLayout kAboutForm;
