/*
 * Registers a window class unless this module already has one of that name, in which case the
 * first procedure stays.
 */
#include "ui/WindowClass_win.h"

#include "ui/ResourceIds.h"

void RegisterWindowClass(const char* name, WNDPROC proc) {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    if (GetClassInfoExA(instance, name, &wc)) return;
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // A system colour serves as a class brush only as its index plus one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1);
    wc.lpszClassName = name;
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_DARVEX));
    RegisterClassExA(&wc);
}
