// The system colours the main window and the About dialog show, read off the screen with every
// colour they use set to one that no other shares: labels in their container's colour and their own
// text colour, frames opaque in the face colour with their captions in the button-text colour, and
// the rules of the entry table.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "form/ControlIds.h"
#include "form/Layout.h"
#include "tests/support/PodWriter.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/LayoutChecks_win.h"
#include "tests/ui/ModalWatch_win.h"
#include "tests/ui/ScreenPixels_win.h"
#include "tests/ui/WindowTesting_win.h"
#include "ui/MainWindow_win.h"

namespace {

const COLORREF kFace = RGB(200, 180, 160);
const COLORREF kWindowText = RGB(150, 0, 0);
const COLORREF kButtonText = RGB(0, 0, 170);
const COLORREF kMenu = RGB(160, 200, 180);
const COLORREF kWindow = RGB(250, 250, 210);
const COLORREF kLight = RGB(120, 160, 220);

// System colours changed for this process while it lives, and put back afterwards.
class SystemColours {
public:
    explicit SystemColours(const std::vector<std::pair<int, COLORREF>>& colours) {
        for (const auto& c : colours) {
            indexes_.push_back(c.first);
            old_.push_back(GetSysColor(c.first));
            new_.push_back(c.second);
        }
        SetSysColors(int(indexes_.size()), indexes_.data(), new_.data());
    }
    ~SystemColours() { SetSysColors(int(indexes_.size()), indexes_.data(), old_.data()); }

private:
    std::vector<int> indexes_;
    std::vector<COLORREF> old_, new_;
};

std::string Hex(COLORREF c) {
    char text[16];
    wsprintfA(text, "%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

// The part of `control` on screen: inside its containers, less what lies over it (its own
// children and the siblings above it), as a rectangle and the holes in it.
struct Visible {
    RECT area;
    std::vector<RECT> holes;
};

Visible VisibleArea(HWND control) {
    Visible v{ScreenRect(control), {}};
    for (HWND up = GetParent(control); up; up = GetParent(up)) {
        RECT inside;
        GetClientRect(up, &inside);
        MapWindowPoints(up, HWND_DESKTOP, reinterpret_cast<POINT*>(&inside), 2);
        IntersectRect(&v.area, &v.area, &inside);
        if (!(GetWindowLongA(up, GWL_STYLE) & WS_CHILD)) break;
    }
    for (HWND c = GetWindow(control, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        v.holes.push_back(ScreenRect(c));
    for (HWND c = GetWindow(control, GW_HWNDPREV); c; c = GetWindow(c, GW_HWNDPREV))
        v.holes.push_back(ScreenRect(c));
    return v;
}

int Seen(const ScreenPixels& screen, const Visible& v, COLORREF colour) {
    const auto counts = screen.Colours(v.area, v.holes);
    auto found = counts.find(colour);
    return found == counts.end() ? 0 : found->second;
}

// Every label, frame and rule of `form` as `screen` shows it: the label's background is its
// container's colour (all of them lie on the face colour) and it shows its text colour; a
// frame is the face colour inside and shows its caption in the button-text colour.
void ExpectColours(const ScreenPixels& screen, HWND window, const FormLayout& form) {
    for (const LayoutRow& s : form) {
        SCOPED_TRACE("control " + std::to_string(s.id));
        HWND c = FindControl(window, s.id);
        ASSERT_NE(c, nullptr);
        const Visible v = VisibleArea(c);
        if (s.kind == ControlKind::Label) {
            EXPECT_EQ(Hex(screen.MostSeen(v.area, v.holes)), Hex(kFace));
            EXPECT_GT(Seen(screen, v, (s.style & kBlack) ? RGB(0, 0, 0) : kWindowText), 0)
                << "no pixel in the text colour";
        } else if (s.kind == ControlKind::Frame) {
            // Inside its etched border, which runs through the middle of the caption's line.
            RECT inside = ScreenRect(c);
            InflateRect(&inside, -2, -2);
            inside.top += LineHeight(c) / 2;
            Visible within = v;
            IntersectRect(&within.area, &v.area, &inside);
            EXPECT_EQ(Hex(screen.MostSeen(within.area, within.holes)), Hex(kFace));
            if (*s.text) {
                EXPECT_GT(Seen(screen, v, kButtonText), 0) << "caption";
            }
        } else if (s.style & (kLightColour | kWindowColour)) {
            EXPECT_EQ(Hex(screen.MostSeen(v.area, v.holes)),
                      Hex((s.style & kLightColour) ? kLight : kWindow));
        }
    }
}

class ColoursTest : public ::testing::Test {
protected:
    void SetUp() override {
        PodRecipe recipe;
        recipe.volume = "TRUCKS";
        recipe.entries = {{"TRUCK\\RAM.BIN", "ram"}, {"README.TXT", "read me"}};
        ASSERT_TRUE(SaveFile(folder.Child("CARS.POD").string(), BuildPod(recipe)));
    }
    SystemColours colours{{{COLOR_3DFACE, kFace},
                           {COLOR_WINDOWTEXT, kWindowText},
                           {COLOR_BTNTEXT, kButtonText},
                           {COLOR_MENU, kMenu},
                           {COLOR_WINDOW, kWindow},
                           {COLOR_3DLIGHT, kLight}}};
    TempFolder folder{"APP"};
};

TEST_F(ColoursTest, TheMainWindowsLabelsFramesAndRulesShowTheirSystemColours) {
    MainWindow window(folder.Path(), OnClose::KeepLoop);
    ClickButton(window.Control(IDC_CMD_LOAD));
    RedrawWindow(window.Handle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpFor(300);
    const ScreenPixels screen(ScreenRect(window.Handle()));
    ExpectColours(screen, window.Handle(), kMainForm);
}

TEST_F(ColoursTest, TheAboutDialogsLabelsAreBlackOnTheFaceColourAndItsFrameOpaque) {
    MainWindow window(folder.Path(), OnClose::KeepLoop);
    PumpMessages();
    EXPECT_TRUE(WatchModal(
        DARVEX_ABOUT_CAPTION, [&] { ClickButton(window.Control(IDC_CMD_ABOUT)); },
        [&](HWND about) {
            const ScreenPixels screen(ScreenRect(about));
            ExpectColours(screen, about, kAboutForm);
        }));
}

}  // namespace
