/*
 * Finds the DPI and DPI-dependent metrics, and sizes or centres windows with them. The per-window
 * DPI functions are looked up at run time, with the screen's DPI as the fallback, so the program
 * also starts where user32 lacks them.
 */
#include "ui/WindowPlacement_win.h"

namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);

// Null when the module is not loaded or lacks the function; callers test for that.
template <class Fn>
Fn SystemFunction(const char* dll, const char* name) {
    HMODULE module = GetModuleHandleA(dll);
    FARPROC found = module ? GetProcAddress(module, name) : nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(found));
}

}  // namespace

int SystemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    // Never zero, as SystemMetricForDpi divides by it.
    return dpi > 0 ? dpi : 96;
}

int WindowDpi(HWND window) {
    if (auto getDpi = SystemFunction<GetDpiForWindowFn>("user32.dll", "GetDpiForWindow")) {
        const UINT dpi = getDpi(window);
        if (dpi > 0) return int(dpi);
    }
    return SystemDpi();
}

int SystemMetricForDpi(int index, int dpi) {
    if (auto metric =
            SystemFunction<GetSystemMetricsForDpiFn>("user32.dll", "GetSystemMetricsForDpi"))
        return metric(index, UINT(dpi));
    // Scales the system's value: 17 pixels at 96 DPI become 26 at 144, as MulDiv rounds 25.5 up.
    return MulDiv(GetSystemMetrics(index), dpi, SystemDpi());
}

void SetInsideSize(HWND window, int width, int height, int dpi, const POINT* at) {
    const int insideWidth = TwipsToPixels(width, dpi), insideHeight = TwipsToPixels(height, dpi);
    // The frame is measured rather than computed, so it is right at any DPI. A second round
    // covers a frame that changed with the first move (a move onto a monitor of another DPI).
    for (int round = 0; round < 2; ++round) {
        RECT outer, inside;
        GetWindowRect(window, &outer);
        GetClientRect(window, &inside);
        // Only the second round may stop here; the first must still move the window to `at`.
        if (round > 0 && inside.right == insideWidth && inside.bottom == insideHeight) return;
        // An outer width of 416 around 400 inside gives a frame of 16, so 600 inside needs 616.
        const int frameWidth = (outer.right - outer.left) - inside.right;
        const int frameHeight = (outer.bottom - outer.top) - inside.bottom;
        const POINT corner = at ? *at : POINT{outer.left, outer.top};
        SetWindowPos(window, nullptr, corner.x, corner.y, insideWidth + frameWidth,
                     insideHeight + frameHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CenterOnScreen(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    // Centres on the primary screen; a window taller than it gets a negative top.
    const int top = GetSystemMetrics(SM_CYSCREEN) / 2 - height / 2;
    const int left = GetSystemMetrics(SM_CXSCREEN) / 2 - width / 2;
    SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
