// Pictures of the main window for people to look at, at 96 and 144 DPI: a large archive's
// ten-digit offsets, a long volume name, several rows selected and the lists' menu open. Taken
// only when DARVEX_SCREENSHOTS names a folder (scripts/screenshots.sh sets it); each picture is
// a BMP file there.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "form/ControlIds.h"
#include "tests/support/MediaWriter.h"
#include "tests/support/PodWriter.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/ScreenPixels_win.h"
#include "tests/ui/WindowTesting_win.h"
#include "ui/MainWindow_win.h"

namespace {

bool SaveShot(const RECT& area, const std::string& path) {
    const ScreenPixels screen(area);
    ArgbPicture picture;
    picture.width = area.right - area.left;
    picture.height = area.bottom - area.top;
    for (LONG y = area.top; y < area.bottom; ++y)
        for (LONG x = area.left; x < area.right; ++x) {
            const COLORREF c = screen.At(x, y);
            picture.pixels.push_back(0xFF000000u | (uint32_t(GetRValue(c)) << 16) |
                                     (uint32_t(GetGValue(c)) << 8) | GetBValue(c));
        }
    return SaveFile(path, BmpFile(picture, 24));
}

// Entries of a game archive past 95 MB: every offset of nine or ten digits.
PodRecipe LargeGameArchive() {
    PodRecipe s;
    s.volume = "PAINT SHOP - EVERY COLOUR SCHEME OF EVERY TRUCK IN THE GAME, WITH DECALS AND RI";
    const char* names[] = {"TRUCK\\BIGFOOT.BIN", "TRUCK\\BIGFOOT.PCX", "TRUCK\\RAM.BIN",
                           "TRUCK\\RAM.PCX",     "WORLD\\DESERT.RAW",  "WORLD\\DESERT.TXT",
                           "SOUND\\ENGINE1.WAV", "SOUND\\ENGINE2.WAV", "README.TXT",
                           "ART\\SPLASH.BMP",    "ART\\LOGO.TGA",      "ART\\FONT.PCX",
                           "DATA\\ALL.BIN",      "DATA\\MORE.BIN",     "DATA\\LAST.BIN"};
    for (const char* name : names) s.entries.push_back({name, "x"});
    return s;
}

TEST(ScreenshotTest, TheMainWindowAt96And144Dpi) {
    const char* folderOut = std::getenv("DARVEX_SCREENSHOTS");
    if (!folderOut || !*folderOut) GTEST_SKIP() << "DARVEX_SCREENSHOTS names no folder";
    TempFolder folder{"GAME"};
    const PodRecipe recipe = LargeGameArchive();
    std::string bytes = BuildPod(recipe);
    for (int entry = 1; entry <= int(recipe.entries.size()); ++entry) {
        PatchInt32(bytes, SizeFieldPos(entry), 1000 + entry * 123457);
        PatchInt32(bytes, OffsetFieldPos(entry),
                   int32_t(99999999 + int64_t(entry) * 143165576 % 2047483647));
    }
    ASSERT_TRUE(SaveFile(folder.Child("PAINT.POD").string(), bytes));
    for (int dpi : {96, 144}) {
        auto window = std::make_unique<MainWindow>(folder.Path(), OnClose::KeepLoop, dpi);
        ClickButton(window->Control(IDC_CMD_LOAD));
        HWND names = window->Control(IDC_LST_NAME);
        // Rows 2 to 5 selected, as Shift and a click select them.
        ClickRow(names, 2);
        SendMessageA(names, LB_SELITEMRANGEEX, 2, 5);
        SendMessageA(window->Handle(), WM_COMMAND, MAKEWPARAM(IDC_LST_NAME, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(names));
        SetForegroundWindow(window->Handle());
        SetFocus(names);
        PumpFor(500);
        const std::string base = std::string(folderOut) + "\\main-" + std::to_string(dpi);
        const RECT whole = ScreenRect(window->Handle());
        EXPECT_TRUE(SaveShot(whole, base + ".bmp"));

        // The lists' menu over row 4, taken from another thread while the menu runs its loop.
        RECT row;
        SendMessageA(names, LB_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&row));
        POINT at = {row.left + 40, (row.top + row.bottom) / 2};
        ClientToScreen(names, &at);
        std::thread shooter([&] {
            Sleep(800);
            RECT area = whole;
            area.right += 250;  // the menu may reach past the window's edge
            area.bottom += 100;
            area.right = std::min<LONG>(area.right, GetSystemMetrics(SM_CXSCREEN));
            area.bottom = std::min<LONG>(area.bottom, GetSystemMetrics(SM_CYSCREEN));
            area.left = std::max<LONG>(area.left, 0);
            area.top = std::max<LONG>(area.top, 0);
            EXPECT_TRUE(SaveShot(area, base + "-menu.bmp"));
            INPUT key[2] = {};
            key[0].type = key[1].type = INPUT_KEYBOARD;
            key[0].ki.wVk = key[1].ki.wVk = VK_ESCAPE;
            key[1].ki.dwFlags = KEYEVENTF_KEYUP;
            SendInput(2, key, sizeof(INPUT));
        });
        SendMessageA(names, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(names),
                     MAKELPARAM(at.x, at.y));
        shooter.join();
        PumpMessages();
    }
}

}  // namespace
