/*
 * Draw asks FitPicture for the picture's place in the view, composes the pixels into shown_ and
 * copies them out, reusing shown_ while the view's size stays the same. Create must run first,
 * because Draw reads the picture through the pointer it keeps. SetDpi makes the cached pixels
 * stale, as the squares are part of them.
 */
#include "ui/viewer/PictureView_win.h"

#include "preview/PictureFit.h"

HWND PictureView::Create(HWND parent, int id, const Picture& picture) {
    picture_ = &picture;
    hwnd_ = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_TABSTOP | SS_OWNERDRAW | SS_NOTIFY, 0, 0,
                            0, 0, parent, reinterpret_cast<HMENU>(INT_PTR(id)),
                            reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(parent, GWLP_HINSTANCE)),
                            nullptr);
    return hwnd_;
}

void PictureView::SetDpi(int dpi) {
    square_ = MulDiv(8, dpi, 96);
    // No view is -1 wide, so the next Draw composes again with the new squares even at an
    // unchanged size.
    shownFor_[0] = -1;
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void PictureView::Draw(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    const RECT& inside = item.rcItem;
    const int width = inside.right - inside.left, height = inside.bottom - inside.top;
    const Placement p = FitPicture(picture_->width, picture_->height, width, height);
    if (shownFor_[0] != width || shownFor_[1] != height) {
        shown_ = ComposeOnCheckerboard(*picture_, p, square_);
        shownFor_[0] = width;
        shownFor_[1] = height;
    }
    // Around the picture, the face colour; then the picture itself.
    const int left = inside.left + p.left, top = inside.top + p.top;
    // The upper and lower bands take the full width and the side ones just the picture's height,
    // so no band paints over the picture.
    const RECT around[] = {{inside.left, inside.top, inside.right, top},
                           {inside.left, top + p.height, inside.right, inside.bottom},
                           {inside.left, top, left, top + p.height},
                           {left + p.width, top, inside.right, top + p.height}};
    for (const RECT& r : around) FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
    if (shown_.empty()) return;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = p.width;
    info.bmiHeader.biHeight = -p.height;  // the top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, left, top, DWORD(p.width), DWORD(p.height), 0, 0, 0, UINT(p.height),
                      shown_.data(), &info, DIB_RGB_COLORS);
}
