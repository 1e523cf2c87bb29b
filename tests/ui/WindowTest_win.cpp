// MainWindow, the real main window in the test process: layout, start-up, Load, the list coupling,
// the status line and its timer, the busy pointer and the keyboard order.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <thread>

#include "form/ControlIds.h"
#include "form/Layout.h"
#include "form/MainForm.h"
#include "tests/support/ArchiveRecipes.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/WindowTesting_win.h"
#include "ui/MainWindow_win.h"

namespace {

class WindowTest : public ::testing::Test {
protected:
    void TearDown() override {
        window.reset();
        PumpMessages();
    }
    void Put(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(SaveFile(folder.Child(name).string(), bytes));
    }
    MainWindow& Open() {
        window = std::make_unique<MainWindow>(folder.Path(), OnClose::KeepLoop);
        PumpMessages();
        return *window;
    }
    MainWindow& OpenLoaded() {
        Put("CARS.POD", BuildPod(Trucks()));
        Open();
        ClickButton(C(IDC_CMD_LOAD));
        PumpMessages();
        return *window;
    }
    HWND C(int id) const { return window->Control(id); }
    std::string Text(int id) const { return WindowText(C(id)); }
    bool Enabled(int id) const { return IsWindowEnabled(C(id)) != FALSE; }
    // Runs `step` over and over on this thread, holding the loop as a long procedure does,
    // until Windows could have taken the window for hung (5 seconds); says whether it did.
    bool HungAfterHolding(const std::function<void()>& step) {
        std::atomic<int> hung{-1};
        HWND main = window->Handle();
        std::thread watcher([&] {
            Sleep(5500);
            hung = IsHungAppWindow(main) ? 1 : 0;
        });
        const DWORD start = GetTickCount();
        while (hung < 0 && GetTickCount() - start < 15000) step();
        watcher.join();
        return hung != 0;
    }
    std::vector<int> Rows() const {
        return {SelectedRow(C(IDC_LST_NAME)), SelectedRow(C(IDC_LST_SIZE)),
                SelectedRow(C(IDC_LST_OFFSET))};
    }

    TempFolder folder{"APP"};
    std::unique_ptr<MainWindow> window;
};

TEST_F(WindowTest, EveryControlOfTheTableIsARealChildWindowWhereTheTableSaysIt) {
    Put("CARS.POD", BuildPod(Trucks()));
    Open();
    EnableWindow(C(IDC_CMD_LOAD), FALSE);  // start-up enabled it: the table has it disabled
    const int dpi = window->Dpi();
    RECT client;
    GetClientRect(window->Handle(), &client);
    EXPECT_EQ(client.right, MulDiv(8325, dpi, 1440));
    EXPECT_EQ(client.bottom, MulDiv(6180, dpi, 1440));
    EXPECT_EQ(WindowText(window->Handle()), "Darvex");
    const LONG style = GetWindowLongA(window->Handle(), GWL_STYLE);
    EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    EXPECT_EQ(GetMenu(window->Handle()), nullptr);
    EXPECT_NE(SendMessageA(window->Handle(), WM_GETICON, ICON_BIG, 0), 0);

    for (size_t i = 0; i < kMainLayoutCount; ++i) {
        const LayoutRow& s = kMainLayout[i];
        SCOPED_TRACE(s.id);
        HWND c = C(s.id);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(GetParent(c), s.parent ? C(s.parent) : window->Handle());
        EXPECT_EQ(GetDlgCtrlID(c), s.id);
        EXPECT_EQ(IsWindowEnabled(c) != FALSE, !(s.style & kDisabled));
        EXPECT_EQ(WindowText(c), s.text);
        RECT r;
        GetWindowRect(c, &r);
        MapWindowPoints(HWND_DESKTOP, GetParent(c), reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, MulDiv(s.left, dpi, 1440));
        EXPECT_EQ(r.top, MulDiv(s.top, dpi, 1440));
        if (!(s.style & kAutoSize)) {
            EXPECT_EQ(r.right - r.left, MulDiv(s.width, dpi, 1440));
            EXPECT_EQ(r.bottom - r.top, MulDiv(s.height, dpi, 1440));
        }
        LOGFONTA font = {};
        GetObjectA(reinterpret_cast<HFONT>(SendMessageA(c, WM_GETFONT, 0, 0)), sizeof font, &font);
        EXPECT_STREQ(font.lfFaceName, (s.style & kHeader) ? "MS Sans Serif" : "MS Shell Dlg");
        EXPECT_EQ(font.lfWeight, (s.style & kHeader) ? FW_BOLD : FW_NORMAL);
    }
}

TEST_F(WindowTest, InsideTheDisplayTheScrollBarAndTheRulesLieOverTheHeadersAndTheListsBeneath) {
    Open();
    const std::vector<int> topToBottom = {
        IDC_VSB_TABLE,     IDC_PIC_LINE2,     IDC_PIC_LINE1,  IDC_PIC_LINE3, IDC_FRA_FILE_OFFSET,
        IDC_FRA_FILE_SIZE, IDC_FRA_FILE_NAME, IDC_LST_OFFSET, IDC_LST_SIZE,  IDC_LST_NAME};
    std::vector<int> stack;
    for (HWND c = GetWindow(C(IDC_PIC_DISPLAY), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        stack.push_back(GetDlgCtrlID(c));
    EXPECT_EQ(stack, topToBottom);
}

TEST_F(WindowTest, StartUpWithArchivesCentresTheWindowAndSelectsTheFirst) {
    Put("tracks.pod", BuildPod(Trucks()));
    Put("CARS.POD", BuildPod(Trucks()));
    Put("X.POD2", "a longer extension");
    Put("NOTES.TXT", "text");
    Open();

    HWND pods = C(IDC_FILE_PODS);
    ASSERT_EQ(RowCount(pods), 2);
    EXPECT_EQ(ListRow(pods, 0), "CARS.POD");
    EXPECT_EQ(ListRow(pods, 1), "tracks.pod");
    EXPECT_EQ(SelectedRow(pods), 0);
    EXPECT_TRUE(Enabled(IDC_CMD_LOAD));
    EXPECT_EQ(Text(IDC_LBL_STATUS), "Ready");

    RECT r;
    GetWindowRect(window->Handle(), &r);
    EXPECT_NEAR((r.left + r.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
    EXPECT_NEAR((r.top + r.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 1);
}

TEST_F(WindowTest, StartUpWithoutArchivesSaysSoAndLeavesLoadDisabled) {
    Put("X.POD2", "a longer extension");
    Open();
    EXPECT_EQ(RowCount(C(IDC_FILE_PODS)), 0);
    EXPECT_FALSE(Enabled(IDC_CMD_LOAD));
    EXPECT_EQ(Text(IDC_LBL_STATUS), kNoArchivesText);
    EXPECT_TRUE(Enabled(IDC_CMD_ABOUT));
}

// The timer is set while the window is built and runs freely from then on: "Ready" comes 5 s
// after that, and a status set 2.5 s after a tick still gives way at the next tick (a timer
// that SetStatus restarted would wait 7.5 s). A window that started without archives keeps
// its message past every tick.
TEST_F(WindowTest, TheTimerPutsReadyBackEveryFiveSecondsAndNothingButStartUpStopsIt) {
    Put("CARS.POD", BuildPod(Trucks()));
    auto findHorn = [&] {
        SetWindowTextA(C(IDC_TXT_FIND), "horn");
        ClickButton(C(IDC_CMD_FIND));
        return Text(IDC_LBL_STATUS);
    };
    const DWORD beforeTimerSet = GetTickCount();
    window = std::make_unique<MainWindow>(folder.Path(), OnClose::KeepLoop);
    const DWORD afterTimerSet = GetTickCount();
    ClickButton(C(IDC_CMD_LOAD));  // no message is handled yet: no tick can come in between
    EXPECT_EQ(findHorn(), "Found HORN");
    TempFolder empty{"APP"};
    MainWindow noArchives(empty.Path(), OnClose::KeepLoop);

    ASSERT_TRUE(PumpUntil([&] { return Text(IDC_LBL_STATUS) == "Ready"; }, 9000));
    const DWORD firstTick = GetTickCount();
    EXPECT_GE(firstTick - beforeTimerSet, 4900u);
    EXPECT_LE(firstTick - afterTimerSet, 6000u);

    PumpFor(2500);
    EXPECT_EQ(findHorn(), "Found HORN");
    ASSERT_TRUE(PumpUntil([&] { return Text(IDC_LBL_STATUS) == "Ready"; }, 9000));
    EXPECT_LE(GetTickCount() - firstTick, 6000u) << "SetStatus must not restart the timer";

    EXPECT_EQ(WindowText(noArchives.Control(IDC_LBL_STATUS)), kNoArchivesText);
}

// A long command holds the loop across a tick of the reset timer: its closing status stays
// afterwards, until the next tick, instead of giving way to the tick that came late.
TEST_F(WindowTest, ATickThatFallsDuringALongCommandIsNotMadeUpForAfterIt) {
    PodRecipe recipe;
    for (int i = 0; i < 10000; ++i)
        recipe.entries.push_back(
            {"DATA\\F" + std::to_string(i % 50) + "\\E" + std::to_string(i), "e"});
    recipe.entries.push_back({"..\\OUTSIDE.TXT", "refused"});  // so the closing status differs
    Put("MANY.POD", BuildPod(recipe));
    Open();
    ClickButton(C(IDC_CMD_LOAD));
    window->Shell().SetStatus("waiting for a tick");
    ASSERT_TRUE(PumpUntil([&] { return Text(IDC_LBL_STATUS) == "Ready"; }, 9000));
    const DWORD tick = GetTickCount();
    PumpFor(4000);
    ClickButton(C(IDC_CMD_EXTRACT_ALL));  // holds the loop until the next tick is due, or later
    const std::string closing = "Ready - 1 of 10001 files could not be extracted.";
    ASSERT_GE(GetTickCount() - tick, 5100u) << "Extract All ended before the tick";
    EXPECT_EQ(Text(IDC_LBL_STATUS), closing);
    const DWORD ended = GetTickCount();
    PumpFor(500);
    EXPECT_EQ(Text(IDC_LBL_STATUS), closing);
    ASSERT_TRUE(PumpUntil([&] { return Text(IDC_LBL_STATUS) == "Ready"; }, 9000));
    EXPECT_GE(GetTickCount() - ended, 1000u);  // the next tick, about 5 s after the late one
}

TEST_F(WindowTest, LoadFillsTheLabelsAndTheThreeLists) {
    OpenLoaded();
    EXPECT_EQ(Text(IDC_LBL_FORMAT), "Format: POD2");
    EXPECT_EQ(Text(IDC_LBL_VOLUME_NAME), "Volume Name: TRUCKS");
    EXPECT_EQ(Text(IDC_LBL_TOTAL_FILE), "Total Files: 6");
    EXPECT_EQ(Text(IDC_TXT_RES_FILE), "CARS.lst");
    EXPECT_EQ(Text(IDC_LBL_STATUS), "Ready");
    for (int id : {IDC_LST_NAME, IDC_LST_SIZE, IDC_LST_OFFSET}) EXPECT_EQ(RowCount(C(id)), 6);
    EXPECT_EQ(ListRow(C(IDC_LST_NAME), 1), "TRUCK\\RAM.BIN");
    EXPECT_EQ(ListRow(C(IDC_LST_SIZE), 1), "9");
    EXPECT_EQ(Rows(), (std::vector<int>{-1, -1, -1}));
    for (int id :
         {IDC_CMD_EXTRACT_ALL, IDC_CMD_FIND, IDC_TXT_FIND, IDC_CMD_MAKE_RES_FILE, IDC_TXT_RES_FILE})
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_FALSE(Enabled(IDC_CMD_EXTRACT_SEL));
}

TEST_F(WindowTest, ClicksInAnyListKeepTheThreeOnTheNameListsRow) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> clicks;  // list, row
        int row;
        bool extractSel;
    } cases[] = {
        {"row 2 of lstName", {{IDC_LST_NAME, 2}}, 2, true},
        {"row 4 of lstSize while row 1 of lstName",
         {{IDC_LST_NAME, 1}, {IDC_LST_SIZE, 4}},
         1,
         true},
        {"row 3 of lstOffset while row 5 of lstName",
         {{IDC_LST_NAME, 5}, {IDC_LST_OFFSET, 3}},
         5,
         true},
        {"row 4 of lstSize right after a load", {{IDC_LST_SIZE, 4}}, -1, false},
        {"row 3 of lstOffset right after a load", {{IDC_LST_OFFSET, 3}}, -1, false},
    };
    OpenLoaded();
    for (const Case& c : cases) {
        ClickButton(C(IDC_CMD_LOAD));
        PumpMessages();
        for (const auto& click : c.clicks) ClickRow(C(click.first), click.second);
        PumpMessages();
        EXPECT_EQ(Rows(), (std::vector<int>{c.row, c.row, c.row})) << c.what;
        EXPECT_EQ(Enabled(IDC_CMD_EXTRACT_SEL), c.extractSel) << c.what;
    }
}

TEST_F(WindowTest, CommandsInsideTheFramesReachTheirHandlersAndLeaveTheirLastStatus) {
    OpenLoaded();
    SetWindowTextA(C(IDC_TXT_FIND), "horn");
    ClickButton(C(IDC_CMD_FIND));
    // "Searching for HORN" and "Found HORN" come within a moment: the second shows at the end.
    EXPECT_EQ(Text(IDC_LBL_STATUS), "Found HORN");
    EXPECT_EQ(Rows(), (std::vector<int>{4, 4, 4}));

    SetWindowTextA(C(IDC_TXT_RES_FILE), "NAMES");
    ClickButton(C(IDC_CMD_MAKE_RES_FILE));
    EXPECT_EQ(Text(IDC_LBL_STATUS), "Response File NAMES.lst Was Created Successfully.");
    EXPECT_EQ(LoadFile(folder.Child("NAMES.lst").string()),
              "TRUCK\\BIGFOOT.BIN\r\nTRUCK\\RAM.BIN\r\nART\\SELECT.PCX\r\nREADME.TXT\r\n"
              "SOUND\\HORN.WAV\r\nSOUND\\CRASH.WAV\r\n");

    ClickButton(C(IDC_CMD_EXTRACT_SEL));
    bool ok = false;
    EXPECT_EQ(LoadFile(folder.Child("SOUND\\HORN.WAV").string(), &ok), "honk");
    EXPECT_TRUE(ok);
    std::set<std::string> files;  // the selected entry's file alone, beside the folders
    for (const std::string& path : Tree(folder.Path()))
        if (path.back() != '/') files.insert(path);
    EXPECT_EQ(files, (std::set<std::string>{"CARS.POD", "NAMES.lst", "SOUND/HORN.WAV"}));

    ClickButton(C(IDC_CMD_EXTRACT_ALL));
    for (const PodEntry& e : Trucks().entries)
        EXPECT_EQ(LoadFile(folder.Child(e.name).string()), e.data) << e.name;
}

TEST_F(WindowTest, TheBusyPointerHoldsUntilTheProcedureEnds) {
    Open();
    HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT), arrow = LoadCursorA(nullptr, IDC_ARROW);
    window->Shell().SetBusyPointer(true);
    EXPECT_EQ(GetCursor(), wait);
    // A pointer move over a control asks the window for a shape: still the hourglass.
    SendMessageA(window->Handle(), WM_SETCURSOR, WPARAM(C(IDC_TXT_FIND)),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), wait);
    window->Shell().SetBusyPointer(false);
    EXPECT_EQ(GetCursor(), arrow);
}

// A procedure that holds the loop for over 5 seconds, setting a status per step, as a long
// Extract All does: Windows must not take the window for hung, the status is painted now and
// then, and a click that comes meanwhile is handled only afterwards.
TEST_F(WindowTest, ALongProcedureKeepsTheWindowAnsweringButHandlesNoInput) {
    OpenLoaded();
    HWND names = C(IDC_LST_NAME);
    RECT row;
    SendMessageA(names, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&row));
    const LPARAM at = MAKELPARAM(row.left + 5, (row.top + row.bottom) / 2);
    PostMessageA(names, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(names, WM_LBUTTONUP, 0, at);

    const unsigned paintsBefore = window->Status().Paints();
    const DWORD start = GetTickCount();
    unsigned steps = 0;
    EXPECT_FALSE(HungAfterHolding(
        [&] { window->Shell().SetStatus("Extracting - " + std::to_string(++steps)); }));
    const unsigned paints = window->Status().Paints() - paintsBefore;

    EXPECT_EQ(SelectedRow(names), -1);  // the click waits in the queue
    EXPECT_GE(paints, 10u);
    EXPECT_LE(paints, (GetTickCount() - start) / 50 + 2);
    EXPECT_GT(steps, 20 * paints);
    PumpMessages();
    EXPECT_EQ(Rows(), (std::vector<int>{2, 2, 2}));
}

// One long entry: the procedure sets the same status now and then. It is painted once, and the
// window still answers.
TEST_F(WindowTest, TheSameStatusAgainIsNotPaintedAgainButKeepsTheWindowAnswering) {
    OpenLoaded();
    const unsigned paintsBefore = window->Status().Paints();
    EXPECT_FALSE(HungAfterHolding([&] {
        window->Shell().SetStatus("Extracting - TRUCK\\BIGFOOT.BIN");
        Sleep(20);
    }));
    EXPECT_EQ(window->Status().Paints() - paintsBefore, 1u);
    EXPECT_EQ(Text(IDC_LBL_STATUS), "Extracting - TRUCK\\BIGFOOT.BIN");
}

TEST_F(WindowTest, TabMovesThroughTheControlsInReadingOrder) {
    OpenLoaded();
    ClickRow(C(IDC_LST_NAME), 0);  // Extract Selected becomes reachable too
    const std::vector<int> order = {
        IDC_FILE_PODS, IDC_CMD_LOAD, IDC_TXT_RES_FILE,    IDC_CMD_MAKE_RES_FILE, IDC_TXT_FIND,
        IDC_CMD_FIND,  IDC_LST_NAME, IDC_CMD_EXTRACT_SEL, IDC_CMD_EXTRACT_ALL,   IDC_CMD_ABOUT};
    std::vector<int> forward, backward;
    HWND at = C(IDC_FILE_PODS);
    for (size_t i = 0; i < order.size(); ++i) {
        forward.push_back(GetDlgCtrlID(at));
        at = GetNextDlgTabItem(window->Handle(), at, FALSE);
    }
    EXPECT_EQ(GetDlgCtrlID(at), IDC_FILE_PODS);  // round again
    for (size_t i = 0; i < order.size(); ++i) {
        at = GetNextDlgTabItem(window->Handle(), at, TRUE);
        backward.insert(backward.begin(), GetDlgCtrlID(at));
    }
    EXPECT_EQ(forward, order);
    EXPECT_EQ(backward, order);
}

}  // namespace
