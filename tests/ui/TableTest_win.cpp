// The entry table of darvex.exe as a user sees it, read off the screen after real clicks and
// keys: numbers right-aligned in their columns, a name too long for its column ending in
// "...", the focus mark round the focused row while its list has the focus, and the tips that
// show a cut name over its row and a cut volume name whole.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "form/ControlIds.h"
#include "tests/support/DarvexDriver_win.h"
#include "tests/support/PodWriter.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/ScreenPixels_win.h"

namespace {

// As long as a name can be, in the widest letters: more than the name column shows at any DPI.
const char kLongName[] = "WWWWWWWW\\MMMMMMMMMMMMMMMMMMM.WWW";

PodRecipe Table() {
    PodRecipe s;
    s.volume = std::string(80, 'W');  // more than the volume name's two lines hold
    s.entries = {{kLongName, "x"}, {"A.BIN", Pattern(1234567, 3)}, {"B.BIN", "bb"}};
    return s;
}

bool Ink(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128; }

// The columns of `area` (screen) that hold ink, left to right.
std::vector<bool> InkColumns(const ScreenPixels& screen, const RECT& area) {
    std::vector<bool> ink(size_t(area.right - area.left), false);
    for (LONG x = area.left; x < area.right; ++x)
        for (LONG y = area.top; y < area.bottom; ++y)
            if (Ink(screen.At(x, y))) ink[size_t(x - area.left)] = true;
    return ink;
}

// The first and last columns with ink, counted from the area's left; -1 for none.
int FirstInk(const std::vector<bool>& ink) {
    for (size_t x = 0; x < ink.size(); ++x)
        if (ink[x]) return int(x);
    return -1;
}
int LastInk(const std::vector<bool>& ink) {
    for (size_t x = ink.size(); x-- > 0;)
        if (ink[x]) return int(x);
    return -1;
}

// Whether the text in `row` (screen) ends in three dots: the last three runs of inked columns
// are at most 2 pixels wide each and inked only in the lower half of the row.
bool EndsInDots(const ScreenPixels& screen, const RECT& row) {
    const std::vector<bool> ink = InkColumns(screen, row);
    int x = LastInk(ink);
    for (int dot = 0; dot < 3; ++dot) {
        const int end = x;
        while (x >= 0 && ink[size_t(x)]) --x;
        if (x < 0 || end - x > 2) return false;
        for (int column = x + 1; column <= end; ++column)
            for (LONG y = row.top; y < (row.top + row.bottom) / 2; ++y)
                if (Ink(screen.At(row.left + column, y))) return false;
        while (x >= 0 && !ink[size_t(x)]) --x;
    }
    return true;
}

// How often the colour changes along a line of pixels: a dotted focus mark changes at almost
// every other pixel, a plain row not at all.
int Changes(const ScreenPixels& screen, POINT from, POINT to) {
    int changes = 0;
    const int steps = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
    COLORREF last = screen.At(from.x, from.y);
    for (int i = 1; i <= steps; ++i) {
        const COLORREF c =
            screen.At(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
        changes += c != last;
        last = c;
    }
    return changes;
}

class TableTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SaveFile(folder.Child("PAINT.POD").string(), BuildPod(Table())));
        ASSERT_TRUE(d.Start(DarvexExePath(), folder.Path()));
        ASSERT_TRUE(d.Activate());
        d.Press(IDC_CMD_LOAD);
        ASSERT_TRUE(d.Sync());
        ASSERT_EQ(d.ListCount(IDC_LST_NAME), 3);
    }
    void TearDown() override { EXPECT_TRUE(d.Close()); }
    // Where each column's shown part ends on screen: at the control that lies over it, or at
    // the table's edge.
    LONG ShownRight(int list) const {
        if (list == IDC_LST_OFFSET) {
            HWND display = d.Control(IDC_PIC_DISPLAY);
            RECT table;
            GetClientRect(display, &table);
            MapWindowPoints(display, HWND_DESKTOP, reinterpret_cast<POINT*>(&table), 2);
            return table.right;
        }
        return ScreenRect(d.Control(list == IDC_LST_NAME ? IDC_VSB_TABLE : IDC_LST_OFFSET)).left;
    }
    // The row as it shows: up to its column's end.
    RECT Shown(int list, int row) const {
        RECT r = d.RowRect(list, row);
        r.right = std::min(r.right, ShownRight(list));
        return r;
    }
    ScreenPixels Screen() const {
        Sleep(300);  // the last paint
        return ScreenPixels(ScreenRect(d.Window()));
    }

    TempFolder folder{"GAME"};
    DarvexDriver d;
};

TEST_F(TableTest, NumbersLineUpOnTheRightAndANameTooLongForItsColumnEndsInThreeDots) {
    const ScreenPixels screen = Screen();
    for (int list : {IDC_LST_SIZE, IDC_LST_OFFSET}) {
        SCOPED_TRACE(list);
        // "1" and "1234567" (sizes), three and seven digits (offsets): both end at the right.
        const RECT shortRow = Shown(list, 0), longRow = Shown(list, 1);
        const std::vector<bool> shortInk = InkColumns(screen, shortRow);
        const std::vector<bool> longInk = InkColumns(screen, longRow);
        ASSERT_GE(LastInk(shortInk), 0);
        EXPECT_NEAR(LastInk(shortInk), LastInk(longInk), 1);
        EXPECT_GE(LastInk(longInk), int(longRow.right - longRow.left) - 8) << "not at the right";
        EXPECT_GT(FirstInk(shortInk), int(shortRow.right - shortRow.left) / 2);
    }
    const RECT cut = Shown(IDC_LST_NAME, 0), whole = Shown(IDC_LST_NAME, 1);
    EXPECT_TRUE(EndsInDots(screen, cut)) << kLongName;
    EXPECT_LE(LastInk(InkColumns(screen, cut)), int(cut.right - cut.left) - 2);
    EXPECT_FALSE(EndsInDots(screen, whole)) << "A.BIN";
    EXPECT_LT(FirstInk(InkColumns(screen, whole)), 6) << "names start at the left";
}

TEST_F(TableTest, TheFocusedRowShowsTheFocusMarkRoundWhatShowsOfItWhileItsListHasTheFocus) {
    auto focusMarked = [&](const ScreenPixels& screen, int list, int row) {
        const RECT r = Shown(list, row);
        const int across = Changes(screen, {r.left + 3, r.top}, {r.right - 4, r.top});
        const int down = Changes(screen, {r.right - 1, r.top + 1}, {r.right - 1, r.bottom - 2});
        return across > (r.right - r.left) / 4 && down >= (r.bottom - r.top) / 4;
    };
    // Tab into the list: the first row has the focus, none is selected.
    for (int i = 0; i < 10 && d.FocusedId() != IDC_LST_NAME; ++i) {
        d.PressKey(VK_TAB);
        d.WaitFor([&] { return false; }, 100);
    }
    ASSERT_EQ(d.FocusedId(), IDC_LST_NAME);
    EXPECT_TRUE(focusMarked(Screen(), IDC_LST_NAME, 0));

    d.ClickRow(IDC_LST_NAME, 2);
    ASSERT_TRUE(d.WaitFor([&] { return d.ListIndex(IDC_LST_OFFSET) == 2; }));
    ScreenPixels screen = Screen();
    EXPECT_TRUE(focusMarked(screen, IDC_LST_NAME, 2));
    EXPECT_FALSE(focusMarked(screen, IDC_LST_NAME, 0));
    EXPECT_FALSE(focusMarked(screen, IDC_LST_SIZE, 2)) << "selected, without the focus";

    d.Click(IDC_TXT_FIND);
    ASSERT_TRUE(d.WaitFor([&] { return d.FocusedId() == IDC_TXT_FIND; }));
    EXPECT_FALSE(focusMarked(Screen(), IDC_LST_NAME, 2));
}

TEST_F(TableTest, ACutNameShowsWholeInATipOverItsRowAndACutVolumeNameInATip) {
    auto rest = [&](POINT at) {
        RealMoveTo({at.x - 2, at.y});
        RealMoveTo(at);
    };
    auto centre = [](const RECT& r) {
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };

    const RECT row = Shown(IDC_LST_NAME, 0);
    rest(centre(row));
    HWND tip = nullptr;
    ASSERT_TRUE(d.WaitFor([&] { return (tip = d.FindTip()) != nullptr; }, 5000));
    EXPECT_EQ(d.Caption(tip), kLongName);
    const RECT over = ScreenRect(tip);
    EXPECT_LE(over.top, centre(row).y);
    EXPECT_GE(over.bottom, centre(row).y);
    EXPECT_NEAR(over.left, row.left, 8) << "the tip lies over the row";

    // A name that shows whole has none.
    rest(centre(Shown(IDC_LST_NAME, 1)));
    EXPECT_TRUE(d.WaitFor([&] { return d.FindTip() == nullptr; }, 2000));
    Sleep(1500);
    EXPECT_EQ(d.FindTip(), nullptr);

    const RECT volume = ScreenRect(d.Control(IDC_LBL_VOLUME_NAME));
    rest({volume.left + 40, (volume.top + volume.bottom) / 2 - 2});
    ASSERT_TRUE(d.WaitFor([&] { return (tip = d.FindTip()) != nullptr; }, 5000));
    EXPECT_EQ(d.Caption(tip), "Volume Name: " + Table().volume);
}

}  // namespace
