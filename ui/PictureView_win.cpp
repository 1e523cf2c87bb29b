/*
 * Shows one image in a child window, fitted to its size and composed over a checkerboard. The
 * window finds its object through its user data, and painting goes from the window procedure to
 * Paint, which keeps the composed pixels until the client size or the DPI changes. The image is
 * held by pointer, so it must outlive the painting.
 */
#include "PictureView_win.h"

#include "PictureFit.h"

namespace {

const char kPictureClass[] = "DarvexViewerPicture";

}  // namespace

PictureView::~PictureView() {
    if (hwnd_) {
        // Unlinks the object first, so the messages that DestroyWindow sends find no object.
        SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

HWND PictureView::Create(HWND parent, int id, const Image& image) {
    image_ = &image;
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(parent, GWLP_HINSTANCE));
    WNDCLASSA wc = {};
    // The class is registered once per instance; later views find it here.
    if (!GetClassInfoA(instance, kPictureClass, &wc)) {
        wc.lpfnWndProc = Proc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = kPictureClass;
        RegisterClassA(&wc);
    }
    hwnd_ = CreateWindowExA(0, kPictureClass, "", WS_CHILD | WS_TABSTOP, 0, 0, 0, 0, parent,
                            reinterpret_cast<HMENU>(INT_PTR(id)), instance, nullptr);
    // Messages sent during creation arrive before this link, which is why Proc tests for null.
    if (hwnd_) SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return hwnd_;
}

void PictureView::SetDpi(int dpi) {
    // Checker squares scale with the DPI: 8 pixels at 96, 12 at 144.
    square_ = MulDiv(8, dpi, 96);
    // No client width is -1, so the next Paint composes again even at an unchanged size.
    shownFor_[0] = -1;
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

LRESULT CALLBACK PictureView::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<PictureView*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_ERASEBKGND: return 1;  // the paint covers it all
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (self) self->Paint(dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN: SetFocus(hwnd); return 0;
    case WM_NCDESTROY:
        // A parent destroys its children itself; forgetting the handle keeps the destructor from
        // using a dead window.
        if (self) self->hwnd_ = nullptr;
        break;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

void PictureView::Paint(HDC dc) {
    RECT inside;
    GetClientRect(hwnd_, &inside);
    const Placement p = FitPicture(image_->width, image_->height, inside.right, inside.bottom);
    if (shownFor_[0] != inside.right || shownFor_[1] != inside.bottom) {
        shown_ = ComposeOnCheckerboard(*image_, p, square_);
        shownFor_[0] = inside.right;
        shownFor_[1] = inside.bottom;
    }
    // Around the picture, the face colour; then the picture itself.
    const RECT around[] = {{0, 0, inside.right, p.top},
                           {0, p.top + p.height, inside.right, inside.bottom},
                           {0, p.top, p.left, p.top + p.height},
                           {p.left + p.width, p.top, inside.right, p.top + p.height}};
    for (const RECT& r : around) FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
    if (shown_.empty()) return;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = p.width;
    info.bmiHeader.biHeight = -p.height;  // the top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, p.left, p.top, DWORD(p.width), DWORD(p.height), 0, 0, 0, UINT(p.height),
                      shown_.data(), &info, DIB_RGB_COLORS);
}
