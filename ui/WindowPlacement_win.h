// Where a window goes and how large it is: the display's DPI, twips in pixels, a window's
// inside size, and centring on the screen.
#pragma once

#include <windows.h>

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0  // older SDK headers lack it
#endif

// The system's DPI: what every window uses where Windows has no DPI of its own per monitor.
int SystemDpi();

// The DPI of the monitor `window` is on (Windows 10 1607 and later, looked up at run time);
// the system's DPI on older systems.
int WindowDpi(HWND window);

// A system metric (SM_CXVSCROLL, ...) as Windows gives it at `dpi` (Windows 10 1607 and later,
// looked up at run time); on older systems the system's, scaled from its DPI.
int SystemMetricForDpi(int index, int dpi);

inline int TwipsToPixels(int twips, int dpi) { return MulDiv(twips, dpi, 1440); }

// Sizes `window` so that its inside is `width` x `height` twips at `dpi`, whatever its frame
// measures, with its top-left corner at `at` (or where it is now).
void SetInsideSize(HWND window, int width, int height, int dpi, const POINT* at = nullptr);

// Top at half the screen's height less half the window's, left likewise.
void CenterOnScreen(HWND window);
