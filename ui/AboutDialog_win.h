// The About dialog: modal over the main window.
#pragma once

#include <windows.h>

// Shows the About dialog over `owner` and returns when it is closed; `owner` takes no input
// meanwhile. The dialog is centred on the screen and filled anew each time.
void ShowAboutDialog(HWND owner, int dpi);

extern const char kAboutAuthor[];
extern const char kAboutEmail[];
extern const char kAboutWebsite[];
extern const char kAboutCopyright[];
