// frmAbout: the modal About dialog.
#pragma once

#include <windows.h>

// Shows frmAbout over `owner` and returns when it is closed; `owner` takes no input meanwhile.
// The dialog is centred on the screen and filled anew each time.
void ShowAboutDialog(HWND owner, int dpi);

extern const char kAboutAuthor[];
extern const char kAboutEmail[];
extern const char kAboutWebsite[];
extern const char kAboutCopyright[];
