// What the screen shows, pixel by pixel, and a few ways to ask about an area of it.
#pragma once

#include <windows.h>

#include <map>
#include <vector>

#include "ui/ControlPaint_win.h"

// A copy of the screen's pixels inside `area` (screen coordinates), taken when it is made.
class ScreenPixels {
public:
    explicit ScreenPixels(const RECT& area) : area_(area) {
        const int width = area.right - area.left, height = area.bottom - area.top;
        if (width <= 0 || height <= 0) return;
        const PixelCanvas canvas(width, height);
        if (!canvas.Ready()) return;
        HDC screen = GetDC(nullptr);
        BitBlt(canvas.Dc(), 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
        ReleaseDC(nullptr, screen);
        GdiFlush();
        pixels_.reserve(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) pixels_.push_back(canvas.At(x, y));
    }

    COLORREF At(int x, int y) const {  // screen coordinates
        return pixels_[size_t(y - area_.top) * size_t(area_.right - area_.left) +
                       size_t(x - area_.left)];
    }

    // How often each colour appears inside `part` (screen coordinates), less `holes`.
    std::map<COLORREF, int> Colours(const RECT& part, const std::vector<RECT>& holes = {}) const {
        std::map<COLORREF, int> counts;
        RECT r;
        if (!IntersectRect(&r, &part, &area_)) return counts;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                bool hole = false;
                for (const RECT& h : holes) hole = hole || PtInRect(&h, POINT{x, y});
                if (!hole) ++counts[At(x, y)];
            }
        return counts;
    }

    // The colour seen most often inside `part`, less `holes`; CLR_INVALID when none is.
    COLORREF MostSeen(const RECT& part, const std::vector<RECT>& holes = {}) const {
        COLORREF best = CLR_INVALID;
        int most = 0;
        for (const auto& c : Colours(part, holes))
            if (c.second > most) {
                best = c.first;
                most = c.second;
            }
        return best;
    }

private:
    RECT area_;
    std::vector<COLORREF> pixels_;
};

inline RECT ScreenRect(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    return r;
}
