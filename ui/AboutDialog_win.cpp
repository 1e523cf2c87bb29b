/*
 * Runs the About box as a modal dialog from a template made in memory. ShowAboutDialog keeps the
 * state in a local AboutDialog and passes its address to WM_INITDIALOG, where AboutProc stores it
 * in DWLP_USER and LoadAbout builds and fills the controls. A later DPI change finds the same
 * state through that slot. The modal call returns after the dialog has closed, so the state
 * outlives the window that points to it.
 */
#include "ui/AboutDialog_win.h"

#include <map>
#include <memory>
#include <vector>

#include "form/ControlIds.h"
#include "form/Layout.h"
#include "ui/ControlBuilder_win.h"
#include "ui/ControlPaint_win.h"
#include "ui/ProductInfo.h"
#include "ui/Win32Controls_win.h"
#include "ui/WindowPlacement_win.h"

const char kAboutAuthor[] = "By the Darvex team";
const char kAboutEmail[] = "Email: darvex@example.org";
const char kAboutWebsite[] = "Web: www.example.org/darvex";
const char kAboutCopyright[] = DARVEX_COPYRIGHT;

namespace {

struct AboutDialog {
    HWND owner;
    int dpi;
    // The controls use these font handles without owning them, so the fonts must live as long as
    // the controls do.
    std::unique_ptr<ControlFonts> fonts;
    std::map<int, HWND> controls;
};

void SetLabel(HWND dialog, int id, const char* text) {
    Win32Label label;
    // The row is dereferenced unchecked, so `id` must have one in kAboutForm.
    label.Attach(GetDlgItem(dialog, id), *kAboutForm.Find(id));
    label.SetCaption(text);
}

// The About dialog's Load: built from its layout table, centred and filled.
void LoadAbout(HWND dialog, AboutDialog& about) {
    // The fonts come first because BuildControls hands their handles to the controls.
    about.fonts = std::make_unique<ControlFonts>(about.dpi);
    about.controls = BuildControls(dialog, kAboutForm, about.dpi, *about.fonts);
    SetInsideSize(dialog, kAboutWidth, kAboutHeight, about.dpi);
    CenterOnScreen(dialog);

    // The icon is borrowed from the owner window, so it is not destroyed here.
    HICON icon = reinterpret_cast<HICON>(SendMessageA(about.owner, WM_GETICON, ICON_BIG, 0));
    SendMessageA(about.controls.at(IDC_PIC_ICON), STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    SetLabel(dialog, IDC_LBL_TITLE, DARVEX_PRODUCT_NAME);
    SetLabel(dialog, IDC_LBL_AUTHOR, kAboutAuthor);
    SetLabel(dialog, IDC_LBL_EMAIL, kAboutEmail);
    SetLabel(dialog, IDC_LBL_WEBSITE, kAboutWebsite);
    SetLabel(dialog, IDC_LBL_COPYRIGHT, kAboutCopyright);
}

// As the main window: laid out again from the table at the new DPI.
void ChangeDpi(HWND dialog, AboutDialog& about, int dpi, const RECT* suggested) {
    if (dpi <= 0) return;
    about.dpi = dpi;
    LayOutAgain(dialog, about.controls, kAboutForm, kAboutWidth, kAboutHeight, dpi, suggested,
                about.fonts);
}

INT_PTR CALLBACK AboutProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    // Null until WM_INITDIALOG has stored the pointer; messages sent before that find nothing
    // here.
    auto* about = reinterpret_cast<AboutDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dialog, DWLP_USER, lp);
        LoadAbout(dialog, *reinterpret_cast<AboutDialog*>(lp));
        SetFocus(GetDlgItem(dialog, IDC_CMD_OK));
        return FALSE;  // focus set here
    case WM_COMMAND:
        // IDCANCEL is what the dialog manager sends for Esc and the close box.
        if (LOWORD(wp) == IDC_CMD_OK || LOWORD(wp) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wp));
            return TRUE;
        }
        return FALSE;
    case WM_DPICHANGED:
        if (!about) return FALSE;
        ChangeDpi(dialog, *about, LOWORD(wp), reinterpret_cast<const RECT*>(lp));
        return TRUE;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
        // For the WM_CTLCOLOR messages a dialog procedure returns the brush itself, not TRUE.
        if (HBRUSH b =
                ControlColours(kAboutForm, reinterpret_cast<HWND>(lp), reinterpret_cast<HDC>(wp)))
            return reinterpret_cast<INT_PTR>(b);
        return FALSE;
    }
    return FALSE;
}

// An empty in-memory dialog template: the controls come from the layout table.
std::vector<WORD> AboutTemplate() {
    // DLGTEMPLATE is 18 bytes, so this makes 9 zeroed WORDs. Position and size stay zero, since
    // LoadAbout sets both.
    std::vector<WORD> t(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    auto* d = reinterpret_cast<DLGTEMPLATE*>(t.data());
    d->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    d->dwExtendedStyle = WS_EX_TOOLWINDOW;
    d->cdit = 0;
    // push_back may move the buffer, so `d` must not be used from here on.
    t.push_back(0);  // no menu
    t.push_back(0);  // the standard dialog class
    for (const char* c = DARVEX_ABOUT_CAPTION; *c; ++c) t.push_back(WORD(*c));
    // Ends the caption. Without DS_SETFONT in the style, no font fields follow it.
    t.push_back(0);
    return t;
}

}  // namespace

void ShowAboutDialog(HWND owner, int dpi) {
    AboutDialog about{owner, dpi, nullptr, {}};
    std::vector<WORD> dialogTemplate = AboutTemplate();
    DialogBoxIndirectParamA(GetModuleHandleA(nullptr),
                            reinterpret_cast<DLGTEMPLATE*>(dialogTemplate.data()), owner, AboutProc,
                            reinterpret_cast<LPARAM>(&about));
}
