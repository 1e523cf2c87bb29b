// The About dialog: modal over the main window, centred and filled anew each time it opens.
#include <gtest/gtest.h>

#include <thread>

#include "form/ControlIds.h"
#include "tests/support/DarvexDriver_win.h"
#include "tests/support/PodWriter.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/WindowTesting_win.h"
#include "ui/AboutDialog_win.h"
#include "ui/MainWindow_win.h"

namespace {

// What a second thread saw of one opening of the dialog, which it then closed with OK.
struct Sighting {
    bool found = false;
    bool ownerEnabled = true;
    POINT centre = {};
    std::string caption, title, author, email, website, copyright;
    bool hasIcon = false;
    bool toolWindow = false;
    bool closedByOk = false;  // the real press of OK closed it
};

HWND FindAbout(DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < timeoutMs) {
        HWND about = FindWindowA("#32770", DARVEX_ABOUT_CAPTION);
        if (about && IsWindowVisible(about)) return about;
        Sleep(20);
    }
    return nullptr;
}

// Watches one opening: reads it, moves it and spoils its title (so the next opening must
// centre and fill it again), then clicks Load on the main window and presses OK, which has the
// focus, with the space bar. Both are real input, which the program takes in the order it came, so
// the click on Load reaches it while the dialog is open.
Sighting Watch(HWND main, HWND load) {
    Sighting s;
    HWND about = FindAbout(10000);
    if (!about) return s;
    s.found = true;
    Sleep(100);
    s.ownerEnabled = IsWindowEnabled(main) != FALSE;
    RECT r;
    GetWindowRect(about, &r);
    s.centre = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    s.caption = WindowText(about);
    s.title = WindowText(GetDlgItem(about, IDC_LBL_TITLE));
    s.author = WindowText(GetDlgItem(about, IDC_LBL_AUTHOR));
    s.email = WindowText(GetDlgItem(about, IDC_LBL_EMAIL));
    s.website = WindowText(GetDlgItem(about, IDC_LBL_WEBSITE));
    s.copyright = WindowText(GetDlgItem(about, IDC_LBL_COPYRIGHT));
    HWND picIcon = GetDlgItem(GetDlgItem(about, IDC_FRA_ICON), IDC_PIC_ICON);
    s.hasIcon =
        SendMessageA(picIcon, STM_GETICON, 0, 0) == SendMessageA(main, WM_GETICON, ICON_BIG, 0);
    s.hasIcon = s.hasIcon && SendMessageA(picIcon, STM_GETICON, 0, 0) != 0;
    s.toolWindow = (GetWindowLongA(about, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0;

    SetWindowPos(about, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetWindowTextA(GetDlgItem(about, IDC_LBL_TITLE), "spoilt");
    RealClick(load);
    RealKey(VK_SPACE);
    const DWORD pressed = GetTickCount();
    while (IsWindow(about) && IsWindowVisible(about) && GetTickCount() - pressed < 10000) Sleep(20);
    s.closedByOk = !IsWindow(about) || !IsWindowVisible(about);
    if (!s.closedByOk) PostMessageA(GetDlgItem(about, IDC_CMD_OK), BM_CLICK, 0, 0);
    return s;
}

TEST(AboutTest, OpensModalCentredAndFilledAnewEachTime) {
    TempFolder folder{"APP"};
    PodRecipe recipe;
    recipe.entries = {{"A.BIN", "a"}, {"B.BIN", "b"}};
    ASSERT_TRUE(SaveFile(folder.Child("CARS.POD").string(), BuildPod(recipe)));
    MainWindow window(folder.Path(), OnClose::KeepLoop);
    PumpMessages();
    HWND load = window.Control(IDC_CMD_LOAD);
    HWND names = window.Control(IDC_LST_NAME);

    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        Sighting s;
        std::thread watcher([&] { s = Watch(window.Handle(), load); });
        ClickButton(window.Control(IDC_CMD_ABOUT));  // returns when the dialog is closed
        watcher.join();
        PumpFor(300);

        ASSERT_TRUE(s.found);
        EXPECT_TRUE(s.closedByOk);
        EXPECT_FALSE(s.ownerEnabled);
        EXPECT_EQ(RowCount(names), 0);  // the click on Load did nothing
        EXPECT_TRUE(IsWindowEnabled(window.Handle()));
        EXPECT_NEAR(s.centre.x, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
        EXPECT_NEAR(s.centre.y, GetSystemMetrics(SM_CYSCREEN) / 2, 1);
        EXPECT_EQ(s.caption, "About...");
        EXPECT_EQ(s.title, "Darvex");
        EXPECT_EQ(s.author, kAboutAuthor);
        EXPECT_EQ(s.email.rfind("Email: ", 0), 0u);
        EXPECT_NE(s.email.find("@example.org"), std::string::npos);
        EXPECT_EQ(s.website.rfind("Web: ", 0), 0u);
        EXPECT_NE(s.website.find("example.org"), std::string::npos);
        EXPECT_EQ(s.copyright, kAboutCopyright);
        EXPECT_TRUE(s.hasIcon);
        EXPECT_TRUE(s.toolWindow);
    }

    // The same real click with no dialog open does load: the clicks above did reach the window.
    RealClick(load);
    EXPECT_TRUE(PumpUntil([&] { return RowCount(names) == 2; }, 5000));
}

}  // namespace
