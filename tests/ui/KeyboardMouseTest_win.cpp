// Enter, Esc and the double-click in darvex.exe, pressed as a user presses them: Enter runs
// the command beside the box that has the focus and presses a focused button, a double-click on
// an archive loads it, one on an entry selects it as a click does and opens its viewer, Esc
// closes About and the viewer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "form/ControlIds.h"
#include "tests/support/DarvexDriver_win.h"
#include "tests/support/PodWriter.h"
#include "tests/support/TempFolder.h"
#include "ui/viewer/ViewerIds.h"

namespace {

PodRecipe Cars() {
    PodRecipe s;
    s.entries = {{"TRUCK\\BIGFOOT.BIN", "bigfoot"},
                 {"TRUCK\\RAM.BIN", "ram bytes"},
                 {"ART\\SELECT.PCX", "pcx"},
                 {"README.TXT", "read me"},
                 {"SOUND\\HORN.WAV", "honk"}};
    return s;
}

PodRecipe Tracks() {
    PodRecipe s;
    s.entries = {{"TRACK\\MUD.TRK", "mud"}, {"TRACK\\SAND.TRK", "sand"}};
    return s;
}

TEST(KeyboardMouseTest, EnterDoubleClickAndEscDoWhatWindowsUsersExpect) {
    TempFolder folder{"GAME"};
    ASSERT_TRUE(SaveFile(folder.Child("CARS.POD").string(), BuildPod(Cars())));
    ASSERT_TRUE(SaveFile(folder.Child("TRACKS.POD").string(), BuildPod(Tracks())));
    DarvexDriver d;
    ASSERT_TRUE(d.Start(DarvexExePath(), folder.Path()));
    ASSERT_TRUE(d.Activate());
    auto loaded = [&](int entries) {
        const std::string text = "Total Files: " + std::to_string(entries);
        return d.WaitFor([&] { return d.Text(IDC_LBL_TOTAL_FILE) == text; }, 10000);
    };

    // A double-click on an archive loads it.
    d.DoubleClickRow(IDC_FILE_PODS, 1);
    EXPECT_TRUE(loaded(2)) << "TRACKS.POD";
    EXPECT_EQ(d.ListItem(IDC_LST_NAME, 1), "TRACK\\SAND.TRK");

    // Enter in the archive list loads the archive selected there.
    d.ClickRow(IDC_FILE_PODS, 0);
    ASSERT_TRUE(d.WaitFor(
        [&] { return d.FocusedId() == IDC_FILE_PODS && d.ListIndex(IDC_FILE_PODS) == 0; }));
    d.PressKey(VK_RETURN);
    EXPECT_TRUE(loaded(5)) << "CARS.POD";

    // Enter in txtFind runs Find.
    d.SetText(IDC_TXT_FIND, "horn");
    d.Click(IDC_TXT_FIND);
    ASSERT_TRUE(d.WaitFor([&] { return d.FocusedId() == IDC_TXT_FIND; }));
    d.PressKey(VK_RETURN);
    EXPECT_TRUE(d.WaitFor([&] { return d.ListIndex(IDC_LST_NAME) == 4; }));
    EXPECT_EQ(d.ListIndex(IDC_LST_SIZE), 4);

    // Enter in txtResFile runs Make Response File.
    d.SetText(IDC_TXT_RES_FILE, "NAMES");
    d.Click(IDC_TXT_RES_FILE);
    ASSERT_TRUE(d.WaitFor([&] { return d.FocusedId() == IDC_TXT_RES_FILE; }));
    d.PressKey(VK_RETURN);
    EXPECT_TRUE(d.WaitFor([&] { return std::filesystem::exists(folder.Child("NAMES.lst")); }));

    // A double-click on an entry selects it, as a click does, and opens its viewer; so does
    // Enter in a list of entries. Escape closes the viewer. Nothing is written.
    const auto before = Tree(folder.Sandbox());
    auto viewer = [&] { return FindWindowA(DARVEX_VIEWER_CLASS, "TRUCK\\RAM.BIN - Darvex"); };
    d.DoubleClickRow(IDC_LST_NAME, 1);
    EXPECT_TRUE(d.WaitFor([&] { return d.ListIndex(IDC_LST_OFFSET) == 1; }));
    EXPECT_TRUE(d.WaitFor([&] { return viewer() && GetForegroundWindow() == viewer(); }));
    d.PressKey(VK_ESCAPE);
    EXPECT_TRUE(d.WaitFor([&] { return !viewer(); }));
    ASSERT_TRUE(d.Activate());
    ASSERT_TRUE(d.WaitFor([&] { return d.FocusedId() == IDC_LST_NAME; }));
    d.PressKey(VK_RETURN);
    EXPECT_TRUE(d.WaitFor([&] { return viewer() && GetForegroundWindow() == viewer(); }));
    d.PressKey(VK_ESCAPE);
    EXPECT_TRUE(d.WaitFor([&] { return !viewer(); }));
    ASSERT_TRUE(d.Activate());
    ASSERT_TRUE(d.Sync());
    EXPECT_EQ(d.ListIndex(IDC_LST_NAME), 1);
    EXPECT_TRUE(d.Enabled(IDC_CMD_EXTRACT_SEL));
    EXPECT_EQ(Tree(folder.Sandbox()), before);

    // Esc closes About.
    d.Click(IDC_CMD_ABOUT);
    HWND about = nullptr;
    ASSERT_TRUE(d.WaitFor([&] { return (about = d.FindDialog()) != nullptr; }));
    EXPECT_FALSE(d.IsEnabledWindow());
    d.PressKey(VK_ESCAPE);
    EXPECT_TRUE(d.WaitFor([&] { return !IsWindow(about) && d.IsEnabledWindow(); }, 5000));

    // Enter on a button presses it, as Space does.
    ASSERT_TRUE(d.WaitFor([&] { return d.FocusedId() == IDC_CMD_ABOUT; }));
    d.PressKey(VK_RETURN);
    ASSERT_TRUE(d.WaitFor([&] { return (about = d.FindDialog()) != nullptr; }));
    d.PressKey(VK_ESCAPE);
    EXPECT_TRUE(d.WaitFor([&] { return !IsWindow(about) && d.IsEnabledWindow(); }, 5000));
    EXPECT_TRUE(d.Responding());
    EXPECT_TRUE(d.Close());
}

}  // namespace
