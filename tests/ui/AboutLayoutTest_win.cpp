// The About dialog's layout and fonts at 96, 120 and 144 DPI, and laid out again when the DPI
// changes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "form/ControlIds.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/LayoutChecks_win.h"
#include "tests/ui/ModalWatch_win.h"
#include "tests/ui/WindowTesting_win.h"
#include "ui/MainWindow_win.h"

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

namespace {

// Opens the About dialog over a main window of `dpi` and hands it to `look` while it is open.
bool WithAbout(int dpi, const std::function<void(HWND)>& look) {
    TempFolder folder{"APP"};
    MainWindow window(folder.Path(), OnClose::KeepLoop, dpi);
    PumpMessages();
    return WatchModal(
        DARVEX_ABOUT_CAPTION, [&] { ClickButton(window.Control(IDC_CMD_ABOUT)); }, look);
}

TEST(AboutLayoutTest, AtEachDpiEveryControlLiesAndSizesAsTheTableSaysInItsFont) {
    for (int dpi : {96, 120, 144}) {
        EXPECT_TRUE(WithAbout(dpi, [&](HWND about) {
            ExpectLaidOutAsTable(about, kAboutForm, kAboutWidth, kAboutHeight, dpi);
            // What the layout does not say: every label is filled.
            for (const LayoutRow& s : kAboutForm) {
                if (s.kind == ControlKind::Label) {
                    EXPECT_FALSE(WindowText(FindControl(about, s.id)).empty()) << s.id;
                }
            }
        })) << dpi;
    }
}

TEST(AboutLayoutTest, AfterADpiChangeTheDialogIsLaidOutAsIfItHadOpenedAtTheNewDpi) {
    std::vector<std::string> moved, fresh;
    EXPECT_TRUE(WithAbout(96, [&](HWND about) {
        RECT suggested;
        GetWindowRect(about, &suggested);
        SendMessageA(about, WM_DPICHANGED, MAKEWPARAM(144, 144),
                     reinterpret_cast<LPARAM>(&suggested));
        moved = LayoutSnapshot(about, kAboutForm);
    }));
    EXPECT_TRUE(WithAbout(144, [&](HWND about) { fresh = LayoutSnapshot(about, kAboutForm); }));
    ASSERT_FALSE(fresh.empty());
    ExpectSameLayout(moved, fresh);
}

}  // namespace
