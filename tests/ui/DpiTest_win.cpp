// The main window at 96, 120 and 144 DPI: laid out from the table at each, with one scroll bar for
// the table, laid out again when the DPI changes, declared per-monitor aware, and darvex.exe
// following the DPI of its monitor.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "form/ControlIds.h"
#include "tests/support/DarvexDriver_win.h"
#include "tests/support/PodWriter.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/LayoutChecks_win.h"
#include "tests/ui/ScreenPixels_win.h"
#include "tests/ui/WindowTesting_win.h"
#include "ui/ControlPaint_win.h"
#include "ui/MainWindow_win.h"
#include "ui/WindowPlacement_win.h"

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

namespace {

PodRecipe Trucks() {
    PodRecipe s;
    s.volume = "TRUCKS AND THEIR PAINT";
    for (int i = 0; i < 40; ++i)
        s.entries.push_back({"TRUCK\\PAINT" + std::to_string(i) + ".PCX", "paint"});
    return s;
}

// A window in the state a user leaves it in: loaded, and the last row found.
std::unique_ptr<MainWindow> OpenUsed(const TempFolder& folder, int dpi) {
    auto window = std::make_unique<MainWindow>(folder.Path(), OnClose::KeepLoop, dpi);
    ClickButton(window->Control(IDC_CMD_LOAD));
    SetWindowTextA(window->Control(IDC_TXT_FIND), "paint39");
    ClickButton(window->Control(IDC_CMD_FIND));
    PumpMessages();
    return window;
}

// The same, in front and painted, for what the screen shows of it.
std::unique_ptr<MainWindow> OpenShown(const TempFolder& folder, int dpi) {
    auto window = OpenUsed(folder, dpi);
    SetForegroundWindow(window->Handle());
    UpdateWindow(window->Handle());
    PumpFor(300);
    return window;
}

class DpiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SaveFile(folder.Child("CARS.POD").string(), BuildPod(Trucks())));
    }
    void TearDown() override { PumpMessages(); }
    TempFolder folder{"APP"};
};

TEST_F(DpiTest, AtEachDpiEveryControlLiesAndSizesAsTheTableSaysInItsFont) {
    for (int dpi : {96, 120, 144}) {
        auto window = OpenUsed(folder, dpi);
        EXPECT_EQ(window->Dpi(), dpi);
        ExpectLaidOutAsTable(window->Handle(), kMainForm, kMainWidth, kMainHeight, dpi);
        // The archive list is a plain list box: the entry lists give their rows its height.
        EXPECT_EQ(SendMessageA(window->Control(IDC_LST_NAME), LB_GETITEMHEIGHT, 0, 0),
                  SendMessageA(window->Control(IDC_FILE_PODS), LB_GETITEMHEIGHT, 0, 0));
    }
}

TEST_F(DpiTest, AfterADpiChangeTheWindowIsLaidOutAsIfItHadStartedAtTheNewDpi) {
    const struct { int from, to; } changes[] = {{96, 144}, {144, 96}, {96, 120}, {120, 144}};
    for (const auto& c : changes) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to) + " dpi");
        auto moved = OpenUsed(folder, c.from);
        HWND names = moved->Control(IDC_LST_NAME);
        const int top = int(SendMessageA(names, LB_GETTOPINDEX, 0, 0));
        RECT suggested;
        GetWindowRect(moved->Handle(), &suggested);
        OffsetRect(&suggested, 7, 5);
        SendMessageA(moved->Handle(), WM_DPICHANGED, MAKEWPARAM(c.to, c.to),
                     reinterpret_cast<LPARAM>(&suggested));
        PumpMessages();
        auto fresh = OpenUsed(folder, c.to);
        // Each window's timer puts "Ready" back in its own time: both at once, here.
        moved->Form().tmrResetStatus_Timer();
        fresh->Form().tmrResetStatus_Timer();

        EXPECT_EQ(moved->Dpi(), c.to);
        ExpectSameLayout(LayoutSnapshot(moved->Handle(), kMainForm),
                         LayoutSnapshot(fresh->Handle(), kMainForm));
        RECT now;
        GetWindowRect(moved->Handle(), &now);
        EXPECT_EQ(now.left, suggested.left);  // where Windows suggests
        EXPECT_EQ(now.top, suggested.top);

        // Nothing scrolls but what must: the same top row where the list allows it, the selected
        // row still in view, the three lists on one top row.
        RECT inside;
        GetClientRect(names, &inside);
        const int rows = inside.bottom / int(SendMessageA(names, LB_GETITEMHEIGHT, 0, 0));
        const int topNow = int(SendMessageA(names, LB_GETTOPINDEX, 0, 0));
        const int selected = SelectedRow(names), last = RowCount(names) - 1;
        ASSERT_EQ(selected, last);
        EXPECT_EQ(topNow, std::min(std::max(top, selected - rows + 1), last - rows + 1));
        for (int id : {IDC_LST_SIZE, IDC_LST_OFFSET})
            EXPECT_EQ(SendMessageA(moved->Control(id), LB_GETTOPINDEX, 0, 0), topNow) << id;
    }
}

// The part of `list` that shows, on screen, inside its border: up to the control that lies
// over its right end (`neighbour`, or the table's edge for 0), below the column headers. A
// scroll bar of its own, outside its inside, would lie in it.
RECT ShownRows(const MainWindow& window, int list, int neighbour) {
    HWND c = window.Control(list);
    RECT r;
    GetClientRect(c, &r);
    MapWindowPoints(c, HWND_DESKTOP, reinterpret_cast<POINT*>(&r), 2);
    const RECT outer = ScreenRect(c);
    const LONG border = r.left - outer.left;
    RECT table;
    HWND display = window.Control(IDC_PIC_DISPLAY);
    GetClientRect(display, &table);
    MapWindowPoints(display, HWND_DESKTOP, reinterpret_cast<POINT*>(&table), 2);
    r.right = std::min(outer.right - border,
                       neighbour ? ScreenRect(window.Control(neighbour)).left : table.right);
    r.top = std::max(r.top, ScreenRect(window.Control(IDC_FRA_FILE_NAME)).bottom);
    return r;
}

// The lists have no scroll bar of their own: the table's one lies at the right end of the name
// column, against the size column, as wide as Windows makes a scroll bar at the DPI. On
// screen, the colours of that bar show in it and nowhere in the size and offset columns.
TEST_F(DpiTest, AtEachDpiTheTableShowsOneWholeScrollBarAndTheListsNoneOfTheirOwn) {
    const COLORREF plain[] = {GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT),
                              GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHTTEXT)};
    for (int dpi : {96, 120, 144}) {
        SCOPED_TRACE(std::to_string(dpi) + " dpi");
        auto window = OpenShown(folder, dpi);
        for (int id : {IDC_LST_NAME, IDC_LST_SIZE, IDC_LST_OFFSET})
            EXPECT_FALSE(GetWindowLongA(window->Control(id), GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL))
                << id;

        HWND bar = window->Control(IDC_VSB_TABLE);
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(IsWindowVisible(bar) && IsWindowEnabled(bar));
        RECT table, lists;
        HWND display = window->Control(IDC_PIC_DISPLAY);
        GetClientRect(display, &table);
        MapWindowPoints(display, HWND_DESKTOP, reinterpret_cast<POINT*>(&table), 2);
        GetClientRect(window->Control(IDC_LST_NAME), &lists);
        MapWindowPoints(window->Control(IDC_LST_NAME), HWND_DESKTOP,
                        reinterpret_cast<POINT*>(&lists), 2);
        const RECT r = ScreenRect(bar);
        EXPECT_EQ(r.right, ScreenRect(window->Control(IDC_LST_SIZE)).left);
        EXPECT_EQ(r.right - r.left, SystemMetricForDpi(SM_CXVSCROLL, dpi));
        EXPECT_EQ(r.top, lists.top);
        EXPECT_EQ(r.bottom, std::min(lists.bottom, table.bottom));
        EXPECT_GE(r.left, table.left);

        const ScreenPixels screen(ScreenRect(window->Handle()));
        std::map<COLORREF, int> barColours = screen.Colours(r);
        for (COLORREF c : plain) barColours.erase(c);
        EXPECT_FALSE(barColours.empty()) << "the scroll bar is not on screen";
        const std::vector<RECT> rules = {ScreenRect(window->Control(IDC_PIC_LINE1)),
                                         ScreenRect(window->Control(IDC_PIC_LINE2))};
        const struct {
            int list, neighbour;
        } columns[] = {{IDC_LST_SIZE, IDC_LST_OFFSET}, {IDC_LST_OFFSET, 0}};
        for (const auto& column : columns) {
            const std::map<COLORREF, int> seen =
                screen.Colours(ShownRows(*window, column.list, column.neighbour), rules);

            for (const auto& c : barColours)
                EXPECT_EQ(seen.count(c.first), 0u) << "list " << column.list << " shows colour "
                                                   << std::hex << c.first << " of a scroll bar";
        }
    }
}

// Sizes and offsets of ten digits (an archive of more than 95 MB has them) show whole in their
// columns at every DPI: on screen, the ink of each number is as wide as its text, nothing of it
// is cut off by the table's scroll bar or edge.
TEST(DpiNumbersTest, TenDigitSizesAndOffsetsShowWholeAtEveryDpi) {
    TempFolder folder{"APP"};
    PodRecipe recipe;
    recipe.entries = {{"A.BIN", "a"}, {"B.BIN", "b"}, {"C.BIN", "c"}};
    std::string bytes = BuildPod(recipe);
    const int32_t values[] = {2147483647, int32_t(-2147483647 - 1), 1999999999};
    for (int entry = 1; entry <= 3; ++entry) {
        PatchInt32(bytes, SizeFieldPos(entry), values[entry - 1]);
        PatchInt32(bytes, OffsetFieldPos(entry), values[entry - 1]);
    }
    ASSERT_TRUE(SaveFile(folder.Child("BIG.POD").string(), bytes));
    for (int dpi : {96, 144}) {
        SCOPED_TRACE(std::to_string(dpi) + " dpi");
        auto window = std::make_unique<MainWindow>(folder.Path(), OnClose::KeepLoop, dpi);
        ClickButton(window->Control(IDC_CMD_LOAD));
        SetForegroundWindow(window->Handle());
        UpdateWindow(window->Handle());
        PumpFor(300);
        const ScreenPixels screen(ScreenRect(window->Handle()));
        const COLORREF back = GetSysColor(COLOR_WINDOW);
        for (int id : {IDC_LST_SIZE, IDC_LST_OFFSET}) {
            HWND list = window->Control(id);
            const RECT shown = ShownRows(*window, id, id == IDC_LST_SIZE ? IDC_LST_OFFSET : 0);
            for (int row = 0; row < 3; ++row) {
                const std::string text = ListRow(list, row);
                SCOPED_TRACE(text);
                RECT r;
                SendMessageA(list, LB_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r));
                MapWindowPoints(list, HWND_DESKTOP, reinterpret_cast<POINT*>(&r), 2);
                LONG first = -1, last = -1;
                for (LONG x = shown.left; x < shown.right; ++x)
                    for (LONG y = std::max(r.top, shown.top); y < r.bottom; ++y)
                        if (screen.At(x, y) != back) {
                            if (first < 0) first = x;
                            last = x;
                        }
                ASSERT_GE(first, 0) << "no ink";
                HDC dc = GetDC(list);
                HGDIOBJ old = SelectObject(
                    dc, reinterpret_cast<HGDIOBJ>(SendMessageA(list, WM_GETFONT, 0, 0)));
                SIZE size = {};
                GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
                SelectObject(dc, old);
                ReleaseDC(list, dc);
                // A glyph's ink may stop a pixel or two short of its advance on either side.
                EXPECT_GE(last - first + 1, size.cx - 3) << "ink " << first << " to " << last;
                EXPECT_LT(last, shown.right - 1) << "the number touches the column's end";
            }
        }
    }
}

// A long volume name wraps onto the label's second line at every DPI; only a name that two lines
// cannot hold is cut, and then its tip shows it whole.
TEST(DpiVolumeNameTest, ALongVolumeNameWrapsOntoASecondLineAndIsCutOnlyBeyondIt) {
    const struct {
        std::string volume;
        bool cut;
    } cases[] = {
        {"PAINT SHOP - EVERY COLOUR SCHEME OF EVERY TRUCK IN THE GAME, WITH DECALS AND RI", false},
        {std::string(80, 'W'), true},
    };
    for (const auto& c : cases) {
        TempFolder folder{"APP"};
        PodRecipe recipe;
        recipe.volume = c.volume;
        recipe.entries = {{"A.BIN", "a"}};
        ASSERT_TRUE(SaveFile(folder.Child("A.POD").string(), BuildPod(recipe)));
        for (int dpi : {96, 144}) {
            SCOPED_TRACE(c.volume + " at " + std::to_string(dpi) + " dpi");
            auto window = std::make_unique<MainWindow>(folder.Path(), OnClose::KeepLoop, dpi);
            ClickButton(window->Control(IDC_CMD_LOAD));
            SetForegroundWindow(window->Handle());
            UpdateWindow(window->Handle());
            PumpFor(300);
            EXPECT_EQ(window->VolumeName().Cut(), c.cut);
            HWND label = window->Control(IDC_LBL_VOLUME_NAME);
            const RECT r = ScreenRect(label);
            const LONG secondLine = r.top + TextLineHeight(label);
            const ScreenPixels screen(r);
            const COLORREF back = GetSysColor(COLOR_3DFACE);
            int inkFirst = 0, inkSecond = 0;
            for (LONG y = r.top; y < r.bottom; ++y)
                for (LONG x = r.left; x < r.right; ++x)
                    if (screen.At(x, y) != back) ++(y < secondLine ? inkFirst : inkSecond);
            EXPECT_GT(inkFirst, 0);
            EXPECT_GT(inkSecond, 0) << "nothing on the second line";
        }
    }
}

// How the text of `control` shows on the screen: how thick its strokes are (the commonest length
// of the runs of ink across its rows, most of which cross a stem), how high its first letter
// stands (the ink of its leftmost inked column, a capital's stem) and how wide the ink is that
// ends it, at its rightmost inked column.
struct Ink {
    int stroke = 0, letter = 0, last = 0;
};

Ink InkOf(HWND control) {
    const RECT r = ScreenRect(control);
    const ScreenPixels screen(r);
    const auto inked = [&](LONG x, LONG y) {
        if (x < r.left || x >= r.right) return false;
        const COLORREF c = screen.At(x, y);
        return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128;
    };
    std::map<int, int> runs;
    LONG left = r.right, right = -1;
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left, run = 0; x <= r.right; ++x)
            if (inked(x, y)) {
                ++run;
                left = std::min(left, x);
                right = std::max(right, x);
            } else if (run > 0) {
                ++runs[int(run)];
                run = 0;
            }
    Ink ink;
    int most = 0;
    for (const auto& length : runs)
        if (length.second > most) {
            most = length.second;
            ink.stroke = length.first;
        }
    for (LONG y = r.top; y < r.bottom; ++y) {
        if (inked(left, y)) ++ink.letter;
        int run = 0;
        while (inked(right - run, y)) ++run;
        ink.last = std::max(ink.last, run);
    }
    return ink;
}

// The columns' headers read as bold at every DPI: their strokes are thicker than a regular
// label's, and nearly as thick for their size as at 96 DPI. MS Sans Serif's bold only thickens
// each stroke by a pixel, which at 144 DPI leaves a header hardly bolder than the rows under it.
TEST_F(DpiTest, TheColumnsHeadersAreAsBoldForTheirSizeAtEveryDpiAsAt96) {
    std::map<int, double> at96;
    for (int dpi : {96, 120, 144}) {
        SCOPED_TRACE(std::to_string(dpi) + " dpi");
        auto window = OpenShown(folder, dpi);
        const Ink regular = InkOf(window->Control(IDC_LBL_FORMAT));
        ASSERT_GT(regular.stroke, 0) << "no text in the format label";
        for (int id : {IDC_LBL_FILE_NAME, IDC_LBL_FILE_SIZE, IDC_LBL_FILE_OFFSET}) {
            SCOPED_TRACE("header " + std::to_string(id));
            const Ink header = InkOf(window->Control(id));
            ASSERT_GT(header.letter, 0) << "no text in the header";
            EXPECT_GE(header.stroke * 2, regular.stroke * 3)
                << header.stroke << " pixels against the regular " << regular.stroke;
            const double weight = double(header.stroke) / header.letter;
            if (dpi == 96) at96[id] = weight;
            EXPECT_GE(weight, at96[id] * 0.85) << "strokes of " << header.stroke
                                               << " beside a letter " << header.letter << " high";
            // The colon that ends each header shows whole, as thick as the other strokes.
            EXPECT_EQ(header.last, header.stroke) << "the header's end is cut";
        }
    }
}

TEST_F(DpiTest, TheExecutableDeclaresPerMonitorAwarenessThatTheSystemApplies) {
    HMODULE exe = LoadLibraryExA(DarvexExePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(exe, nullptr) << DarvexExePath();
    HRSRC found = FindResourceA(exe, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));  // RT_MANIFEST
    ASSERT_NE(found, nullptr);
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(exe, found)));
    const std::string manifest(bytes, SizeofResource(exe, found));
    FreeLibrary(exe);
    EXPECT_NE(manifest.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos)
        << manifest;
    EXPECT_NE(manifest.find(">true/pm</dpiAware>"), std::string::npos);

    // This test program carries the same manifest.
    using GetContext = HANDLE(WINAPI*)();
    using AwarenessOf = int(WINAPI*)(HANDLE);
    HMODULE user32 = GetModuleHandleA("user32.dll");
    auto getContext = reinterpret_cast<GetContext>(
        reinterpret_cast<void (*)()>(GetProcAddress(user32, "GetThreadDpiAwarenessContext")));
    auto awarenessOf = reinterpret_cast<AwarenessOf>(reinterpret_cast<void (*)()>(
        GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
    if (!getContext || !awarenessOf) GTEST_SKIP() << "no DPI awareness contexts on this system";
    EXPECT_EQ(awarenessOf(getContext()), 2);  // DPI_AWARENESS_PER_MONITOR_AWARE
}

// Under Wine every monitor has the DPI the session started with (LogPixels in HKCU\Control
// Panel\Desktop): run this program in a session started at 144 DPI to see darvex.exe there.
TEST_F(DpiTest, DarvexLaysItselfOutAtTheDpiOfItsMonitor) {
    TempFolder game{"GAME"};
    ASSERT_TRUE(SaveFile(game.Child("CARS.POD").string(), BuildPod(Trucks())));
    DarvexDriver d;
    ASSERT_TRUE(d.Start(DarvexExePath(), game.Path()));
    const int dpi = WindowDpi(d.Window());
    RecordProperty("dpi", dpi);
    auto px = [dpi](int twips) { return MulDiv(twips, dpi, 1440); };
    RECT inside;
    GetClientRect(d.Window(), &inside);
    EXPECT_EQ(inside.right, px(kMainWidth));
    EXPECT_EQ(inside.bottom, px(kMainHeight));
    for (const LayoutRow& s : kMainForm) {
        if (s.style & kAutoSize) continue;  // sized by a font this program cannot see
        SCOPED_TRACE(s.id);
        const RECT r = RectInParent(d.Control(s.id));
        EXPECT_EQ(r.left, px(s.left));
        EXPECT_EQ(r.top, px(s.top));
        EXPECT_EQ(r.right - r.left, px(s.width));
        EXPECT_EQ(r.bottom - r.top, px(s.height));
    }
    EXPECT_TRUE(d.Close());
}

}  // namespace
