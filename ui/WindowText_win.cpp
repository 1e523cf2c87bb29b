/*
 * Reads a window's ANSI text, sized by a first call and cut to the length copied.
 */
#include "ui/WindowText_win.h"

std::string WindowText(HWND window) {
    std::string text(size_t(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(size_t(GetWindowTextA(window, &text[0], int(text.size()))));
    return text;
}
