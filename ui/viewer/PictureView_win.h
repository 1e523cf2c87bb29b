// The picture view: an owner-drawn control that paints a decoded picture as FitPicture places
// it, over a checkerboard where it is transparent. What it paints is made once for each size of
// the view, so painting again costs one copy to the screen.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "preview/Picture.h"

class PictureView {
public:
    // `picture` stays where it is while the view lives.
    HWND Create(HWND parent, int id, const Picture& picture);
    // The checkerboard's squares follow the DPI.
    void SetDpi(int dpi);
    // Paints the view (its parent's WM_DRAWITEM).
    void Draw(const DRAWITEMSTRUCT& item);

private:
    HWND hwnd_ = nullptr;
    const Picture* picture_ = nullptr;
    int square_ = 8;
    std::vector<uint32_t> shown_;  // as placed for the size below
    int shownFor_[2] = {-1, -1};
};
