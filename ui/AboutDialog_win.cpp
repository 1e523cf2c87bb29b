#include "AboutDialog_win.h"

#include <vector>

#include "ControlBuilder_win.h"
#include "ControlIds.h"
#include "Layout.h"
#include "Win32Controls_win.h"

const char kAboutAuthor[] = "By the Darvex team";
const char kAboutEmail[] = "Email: darvex@example.org";
const char kAboutWebsite[] = "Web: www.example.org/darvex";
const char kAboutCopyright[] = "Copyright (C) 2026 The Darvex team";

namespace {

struct AboutDialog {
    HWND owner;
    int dpi;
    ControlFonts fonts;
};

void SetLabel(HWND dialog, int id, const char* text) {
    Win32Label label;
    label.Attach(GetDlgItem(dialog, id));
    label.SetCaption(text);
}

// frmAbout Load.
void LoadAbout(HWND dialog, AboutDialog& about) {
    const std::map<int, HWND> controls =
        BuildControls(dialog, kAboutLayout, kAboutLayoutCount, about.dpi, about.fonts);
    const SIZE outer = OuterSize(kAboutWidth, kAboutHeight, DWORD(GetWindowLongA(dialog, GWL_STYLE)),
                                 DWORD(GetWindowLongA(dialog, GWL_EXSTYLE)), about.dpi);
    const int width = outer.cx, height = outer.cy;
    const int top = GetSystemMetrics(SM_CYSCREEN) / 2 - height / 2;
    const int left = GetSystemMetrics(SM_CXSCREEN) / 2 - width / 2;
    SetWindowPos(dialog, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);

    HICON icon = reinterpret_cast<HICON>(SendMessageA(about.owner, WM_GETICON, ICON_BIG, 0));
    SendMessageA(controls.at(IDC_PIC_ICON), STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    SetLabel(dialog, IDC_LBL_TITLE, "Darvex");
    SetLabel(dialog, IDC_LBL_AUTHOR, kAboutAuthor);
    SetLabel(dialog, IDC_LBL_EMAIL, kAboutEmail);
    SetLabel(dialog, IDC_LBL_WEBSITE, kAboutWebsite);
    SetLabel(dialog, IDC_LBL_COPYRIGHT, kAboutCopyright);
}

INT_PTR CALLBACK AboutProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG: {
        auto* about = reinterpret_cast<AboutDialog*>(lp);
        SetWindowLongPtrA(dialog, DWLP_USER, lp);
        LoadAbout(dialog, *about);
        SetFocus(GetDlgItem(dialog, IDC_CMD_OK));
        return FALSE;  // focus set here
    }
    case WM_COMMAND:
        if (LOWORD(wp) == IDC_CMD_OK || LOWORD(wp) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wp));
            return TRUE;
        }
        return FALSE;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
        if (HBRUSH b = ControlColours(reinterpret_cast<HWND>(lp), reinterpret_cast<HDC>(wp)))
            return reinterpret_cast<INT_PTR>(b);
        return FALSE;
    }
    return FALSE;
}

// An empty in-memory dialog template: the controls come from the layout table.
std::vector<WORD> AboutTemplate() {
    std::vector<WORD> t(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    auto* d = reinterpret_cast<DLGTEMPLATE*>(t.data());
    d->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    d->dwExtendedStyle = WS_EX_TOOLWINDOW;
    d->cdit = 0;
    t.push_back(0);  // no menu
    t.push_back(0);  // the standard dialog class
    for (const char* c = DARVEX_ABOUT_CAPTION; *c; ++c) t.push_back(WORD(*c));
    t.push_back(0);
    return t;
}

}  // namespace

void ShowAboutDialog(HWND owner, int dpi) {
    AboutDialog about{owner, dpi, ControlFonts(dpi)};
    std::vector<WORD> dialogTemplate = AboutTemplate();
    DialogBoxIndirectParamA(GetModuleHandleA(nullptr),
                            reinterpret_cast<DLGTEMPLATE*>(dialogTemplate.data()), owner,
                            AboutProc, reinterpret_cast<LPARAM>(&about));
}
