// The window class of each of the program's own top-level windows (the main window, the entry
// viewers): the arrow pointer, the dialog face behind the controls and the program's icon.
#pragma once

#include <windows.h>

// Registers the class `name` with the window procedure `proc`, once: a later call finds it.
void RegisterWindowClass(const char* name, WNDPROC proc);
