// Several entries at once in darvex.exe, with real clicks and keys (SendInput, under Wine too):
// Shift and Ctrl select rows that all three lists show, Ctrl+A selects them all, Extract
// Selected writes every one, and the lists' menu (right button, Shift+F10, the menu key) and
// Ctrl+C put their names on the clipboard.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "form/ControlIds.h"
#include "tests/support/DarvexDriver_win.h"
#include "tests/support/PodWriter.h"
#include "tests/support/TempFolder.h"

namespace {

PodRecipe Six() {
    PodRecipe s;
    s.entries = {{"A.TXT", "aa"},    {"DIR\\B.TXT", "bbb"}, {"DIR\\C.TXT", "cccc"},
                 {"D.TXT", "ddddd"}, {"E.TXT", "eeeeee"},   {"DIR\\F.TXT", "fffffff"}};
    return s;
}

std::string ClipboardText() {
    std::string text;
    if (!OpenClipboard(nullptr)) return "<no clipboard>";
    if (HANDLE data = GetClipboardData(CF_TEXT))
        if (const char* chars = static_cast<const char*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    CloseClipboard();
    return text;
}

void EmptyTheClipboard() {
    if (!OpenClipboard(nullptr)) return;
    EmptyClipboard();
    CloseClipboard();
}

class SelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SaveFile(folder.Child("SIX.POD").string(), BuildPod(Six())));
        ASSERT_TRUE(d.Start(DarvexExePath(), folder.Path()));
        ASSERT_TRUE(d.Activate());
        d.Press(IDC_CMD_LOAD);
        ASSERT_TRUE(d.Sync());
        ASSERT_EQ(d.ListCount(IDC_LST_NAME), 6);
    }
    void TearDown() override { EXPECT_TRUE(d.Close()); }

    // Waits until all three lists show `rows` selected.
    ::testing::AssertionResult AllShow(const std::vector<int>& rows) {
        const bool shown = d.WaitFor(
            [&] {
                for (int id : {IDC_LST_NAME, IDC_LST_SIZE, IDC_LST_OFFSET})
                    if (d.SelectedRows(id) != rows) return false;
                return true;
            },
            5000);
        if (shown) return ::testing::AssertionSuccess();
        auto failure = ::testing::AssertionFailure();
        for (int id : {IDC_LST_NAME, IDC_LST_SIZE, IDC_LST_OFFSET})
            failure << "list " << id << ": " << ::testing::PrintToString(d.SelectedRows(id)) << " ";
        return failure;
    }
    // The entries' files in the folder, by name.
    std::set<std::string> Written() const {
        std::set<std::string> names;
        for (const PodEntry& e : Six().entries)
            if (std::filesystem::exists(folder.Child(e.name))) names.insert(e.name);
        return names;
    }
    bool MenuOpens() {
        return d.WaitFor([&] { return d.FindMenu() != nullptr; }, 5000);
    }

    TempFolder folder{"GAME"};
    DarvexDriver d;
};

TEST_F(SelectionTest, ShiftAndCtrlSelectRowsThatAllThreeListsShowAndExtractSelectedWritesThemAll) {
    d.ClickRow(IDC_LST_NAME, 1);
    d.ClickRowWith(VK_SHIFT, IDC_LST_NAME, 3);
    d.ClickRowWith(VK_CONTROL, IDC_LST_NAME, 5);
    ASSERT_TRUE(AllShow({1, 2, 3, 5}));
    EXPECT_EQ(d.ListIndex(IDC_LST_NAME), 5);
    // A click in the size column leaves the selection as lstName has it.
    d.ClickRow(IDC_LST_SIZE, 0);
    Sleep(300);
    EXPECT_TRUE(AllShow({1, 2, 3, 5}));

    ASSERT_TRUE(d.Enabled(IDC_CMD_EXTRACT_SEL));
    d.Click(IDC_CMD_EXTRACT_SEL);
    ASSERT_TRUE(d.WaitFor([&] { return Written().size() == 4; }, 10000));
    ASSERT_TRUE(d.Sync());
    EXPECT_EQ(Written(),
              (std::set<std::string>{"DIR\\B.TXT", "DIR\\C.TXT", "D.TXT", "DIR\\F.TXT"}));
    EXPECT_EQ(LoadFile(folder.Child("DIR\\F.TXT").string()), "fffffff");

    // Ctrl+A: every row.
    d.ClickRow(IDC_LST_NAME, 0);
    ASSERT_TRUE(AllShow({0}));
    RealChord(VK_CONTROL, 'A');
    EXPECT_TRUE(AllShow({0, 1, 2, 3, 4, 5}));
    // One click: one row again, in all three.
    d.ClickRow(IDC_LST_NAME, 4);
    EXPECT_TRUE(AllShow({4}));
}

// Real clicks with Shift or Ctrl held and Shift with the arrow keys select as a list box of
// several rows does, and all three lists show it. Each case starts with a plain click.
TEST_F(SelectionTest, RealClicksAndKeysWithShiftAndCtrlSelectAsAListOfSeveralRowsDoes) {
    enum class Do { Click, ShiftClick, CtrlClick, ShiftDown, ShiftUp };
    struct Step {
        Do what;
        int row;  // for the clicks
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
        std::vector<int> selected;
    } cases[] = {
        {"Shift: the rows from the one clicked before",
         {{Do::Click, 1}, {Do::ShiftClick, 4}},
         {1, 2, 3, 4}},
        {"Shift: upwards too", {{Do::Click, 4}, {Do::ShiftClick, 2}}, {2, 3, 4}},
        {"Ctrl: adds a row, and takes a selected one away",
         {{Do::Click, 0}, {Do::CtrlClick, 2}, {Do::CtrlClick, 4}, {Do::CtrlClick, 2}},
         {0, 4}},
        {"Shift after Ctrl: from the row Ctrl clicked, and nothing else",
         {{Do::Click, 0}, {Do::CtrlClick, 3}, {Do::ShiftClick, 5}},
         {3, 4, 5}},
        {"Shift with the arrow keys",
         {{Do::Click, 1},
          {Do::ShiftDown, 0},
          {Do::ShiftDown, 0},
          {Do::ShiftUp, 0},
          {Do::ShiftDown, 0},
          {Do::ShiftDown, 0}},
         {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sleep(GetDoubleClickTime() + 100);  // no first click makes a double-click of the last
        for (const Step& step : c.steps) {
            switch (step.what) {
            case Do::Click: d.ClickRow(IDC_LST_NAME, step.row); break;
            case Do::ShiftClick: d.ClickRowWith(VK_SHIFT, IDC_LST_NAME, step.row); break;
            case Do::CtrlClick: d.ClickRowWith(VK_CONTROL, IDC_LST_NAME, step.row); break;
            case Do::ShiftDown: RealKey(VK_DOWN, true); break;
            case Do::ShiftUp: RealKey(VK_UP, true); break;
            }
        }
        EXPECT_TRUE(AllShow(c.selected));
    }
}

TEST_F(SelectionTest, TheListsMenuAndCtrlCCopyTheSelectedNamesAndTheMenuExtractsThem) {
    d.ClickRow(IDC_LST_NAME, 1);
    d.ClickRowWith(VK_SHIFT, IDC_LST_NAME, 2);
    ASSERT_TRUE(AllShow({1, 2}));
    const std::string names = "DIR\\B.TXT\r\nDIR\\C.TXT\r\n";

    // The right button on a selected row keeps the selection; "Copy names" by its letter.
    EmptyTheClipboard();
    d.RightClickRow(IDC_LST_NAME, 2);
    ASSERT_TRUE(MenuOpens()) << "no menu on the right button";
    EXPECT_TRUE(AllShow({1, 2}));
    RealKey('C');
    EXPECT_TRUE(d.WaitFor([&] { return ClipboardText() == names; }, 5000)) << ClipboardText();
    EXPECT_TRUE(d.WaitFor([&] { return d.FindMenu() == nullptr; }, 5000));

    EmptyTheClipboard();
    RealChord(VK_CONTROL, 'C');
    EXPECT_TRUE(d.WaitFor([&] { return ClipboardText() == names; }, 5000)) << ClipboardText();

    // Shift+F10 opens it, Escape closes it; the menu key opens it, and Extract writes the rows.
    RealKey(VK_F10, true);
    ASSERT_TRUE(MenuOpens()) << "no menu on Shift+F10";
    RealKey(VK_ESCAPE);
    ASSERT_TRUE(d.WaitFor([&] { return d.FindMenu() == nullptr; }, 5000));
    EXPECT_TRUE(Written().empty());
    RealKey(VK_APPS);
    ASSERT_TRUE(MenuOpens()) << "no menu on the menu key";
    RealKey('E');
    EXPECT_TRUE(d.WaitFor([&] { return Written().size() == 2; }, 10000));
    ASSERT_TRUE(d.Sync());
    EXPECT_EQ(Written(), (std::set<std::string>{"DIR\\B.TXT", "DIR\\C.TXT"}));

    // The right button on a row that is not selected selects it alone.
    d.RightClickRow(IDC_LST_OFFSET, 4);
    ASSERT_TRUE(MenuOpens());
    EXPECT_TRUE(AllShow({4}));
    RealKey(VK_ESCAPE);
    EXPECT_TRUE(d.WaitFor([&] { return d.FindMenu() == nullptr; }, 5000));
}

// After an Extract All that left entries out, the lists' menu says which and why.
TEST(WhyNotExtractedTest, TheListsMenuListsTheEntriesLeftOutWithTheirReasons) {
    TempFolder folder{"GAME"};
    PodRecipe recipe;
    recipe.entries = {{"GOOD.TXT", "good"}, {"CON.TXT", "device"}, {"BAD?.TXT", "mark"}};
    ASSERT_TRUE(SaveFile(folder.Child("BAD.POD").string(), BuildPod(recipe)));
    DarvexDriver d;
    ASSERT_TRUE(d.Start(DarvexExePath(), folder.Path()));
    ASSERT_TRUE(d.Activate());
    d.Press(IDC_CMD_LOAD);
    d.Press(IDC_CMD_EXTRACT_ALL);
    ASSERT_TRUE(d.Sync());
    EXPECT_EQ(d.HeldText(IDC_LBL_STATUS), "Ready - 2 of 3 files could not be extracted.");
    d.RightClickRow(IDC_LST_NAME, 0);
    ASSERT_TRUE(d.WaitFor([&] { return d.FindMenu() != nullptr; }, 5000));
    RealKey('W');
    HWND box = nullptr;
    ASSERT_TRUE(d.WaitFor([&] { return (box = d.FindDialog()) != nullptr; }, 5000));
    EXPECT_EQ(d.Caption(box), "Not extracted");
    EXPECT_NE(d.DialogText(box).find("CON.TXT: unsafe name\nBAD?.TXT: a name Windows cannot hold"),
              std::string::npos)
        << d.DialogText(box);
    d.Dismiss(box);
    EXPECT_TRUE(d.Close());
}

}  // namespace
