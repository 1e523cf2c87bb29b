// darvex.exe as a separate process, started in a folder and driven from outside.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "form/ControlIds.h"
#include "tests/support/ArchiveRecipes.h"
#include "tests/support/DarvexDriver_win.h"
#include "tests/support/TempFolder.h"

namespace {

// Started from a working folder that holds an archive of its own, the program lists and
// writes only in its own folder, and answers real clicks as a user makes them.
TEST(EndToEndTest, WorksInItsOwnFolderWhateverTheWorkingFolderAndFollowsTheUsersClicks) {
    TempFolder folder{"GAME"};
    ASSERT_TRUE(SaveFile(folder.Child("CARS.POD").string(), BuildPod(Trucks())));
    ASSERT_TRUE(SaveFile(folder.Child("NOTES.TXT").string(), "not an archive"));
    TempFolder working{"ELSEWHERE"};
    ASSERT_TRUE(SaveFile(working.Child("OTHER.POD").string(), BuildPod(ThreeCars())));
    const std::set<std::string> workingBefore = Tree(working.Path());
    DarvexDriver d;
    ASSERT_TRUE(d.Start(DarvexExePath(), folder.Path(), working.Path())) << DarvexExePath();

    EXPECT_EQ(d.ListCount(IDC_FILE_PODS), 1);
    EXPECT_EQ(d.ListItem(IDC_FILE_PODS, 0), "CARS.POD");
    EXPECT_EQ(d.ListIndex(IDC_FILE_PODS), 0);
    EXPECT_TRUE(d.Enabled(IDC_CMD_LOAD));
    EXPECT_EQ(d.Text(IDC_LBL_STATUS), "Ready");

    d.Click(IDC_CMD_LOAD);
    ASSERT_TRUE(d.WaitFor([&] { return d.Text(IDC_LBL_TOTAL_FILE) == "Total Files: 6"; }));
    EXPECT_EQ(d.Text(IDC_LBL_FORMAT), "Format: POD2");
    EXPECT_EQ(d.ListCount(IDC_LST_NAME), 6);
    EXPECT_EQ(d.ListItem(IDC_LST_NAME, 1), "TRUCK\\RAM.BIN");
    EXPECT_EQ(d.ListItem(IDC_LST_SIZE, 1), "9");
    EXPECT_EQ(d.Text(IDC_TXT_RES_FILE), "CARS.lst");
    EXPECT_FALSE(d.Enabled(IDC_CMD_EXTRACT_SEL));

    d.ClickRow(IDC_LST_NAME, 1);
    ASSERT_TRUE(d.WaitFor([&] { return d.ListIndex(IDC_LST_OFFSET) == 1; }));
    EXPECT_EQ(d.ListIndex(IDC_LST_SIZE), 1);
    EXPECT_TRUE(d.Enabled(IDC_CMD_EXTRACT_SEL));

    // The size column goes back to the name list's row, so the rows show nothing of the click.
    // The focus does: lstSize takes it as the button goes down. A second real click, on
    // txtFind, is handled after the first one's release, whose handling sets the rows.
    d.ClickRow(IDC_LST_SIZE, 3);
    ASSERT_TRUE(d.WaitFor([&] { return d.FocusedId() == IDC_LST_SIZE; }));
    d.Click(IDC_TXT_FIND);
    ASSERT_TRUE(d.WaitFor([&] { return d.FocusedId() == IDC_TXT_FIND; }));
    EXPECT_EQ(d.ListIndex(IDC_LST_SIZE), 1);
    EXPECT_EQ(d.ListIndex(IDC_LST_NAME), 1);

    d.Press(IDC_CMD_EXTRACT_SEL);
    d.Press(IDC_CMD_MAKE_RES_FILE);
    ASSERT_TRUE(d.Sync());
    bool ok = false;
    EXPECT_EQ(LoadFile(folder.Child("TRUCK\\RAM.BIN").string(), &ok), "ram bytes");
    EXPECT_TRUE(ok);
    std::string names;
    for (const PodEntry& e : Trucks().entries) names += e.name + "\r\n";
    EXPECT_EQ(LoadFile(folder.Child("CARS.lst").string()), names);
    EXPECT_EQ(Tree(working.Path()), workingBefore);

    EXPECT_TRUE(d.Close());
    EXPECT_EQ(d.ExitCode(), 0u);
}

TEST(EndToEndTest, TabAndShiftTabMoveTheFocusAndSpacePressesTheFocusedButton) {
    TempFolder folder{"GAME"};
    ASSERT_TRUE(SaveFile(folder.Child("CARS.POD").string(), BuildPod(Trucks())));
    DarvexDriver d;
    ASSERT_TRUE(d.Start(DarvexExePath(), folder.Path()));
    ASSERT_TRUE(d.Activate());
    ASSERT_TRUE(d.WaitFor([&] { return d.FocusedId() == IDC_FILE_PODS; }, 5000));

    // Before a load the other commands are disabled and Tab passes them by.
    const int forward[] = {IDC_CMD_LOAD, IDC_LST_NAME, IDC_CMD_ABOUT, IDC_FILE_PODS};
    for (int id : forward) {
        d.PressKey(VK_TAB);
        EXPECT_TRUE(d.WaitFor([&] { return d.FocusedId() == id; }, 5000)) << id;
    }
    d.PressKey(VK_TAB, true);
    EXPECT_TRUE(d.WaitFor([&] { return d.FocusedId() == IDC_CMD_ABOUT; }, 5000));

    d.PressKey(VK_SPACE);
    HWND about = nullptr;
    ASSERT_TRUE(d.WaitFor([&] { return (about = d.FindDialog()) != nullptr; }, 5000));
    EXPECT_NE(d.DialogText(about).find("Darvex"), std::string::npos);
    d.Dismiss(about);
    EXPECT_TRUE(d.Close());
}

TEST(EndToEndTest, ADamagedArchiveShowsItsErrorBoxAndTheProgramGoesOn) {
    TempFolder folder{"GAME"};
    std::string cut = BuildPod(Trucks());
    cut.resize(size_t(RecordPos(3)));  // ends inside the records
    ASSERT_TRUE(SaveFile(folder.Child("CUT.POD").string(), cut));
    DarvexDriver d;
    ASSERT_TRUE(d.Start(DarvexExePath(), folder.Path()));

    d.Press(IDC_CMD_LOAD);
    ASSERT_TRUE(d.Sync());  // the message box's own loop takes the marker
    HWND box = nullptr;
    ASSERT_TRUE(d.WaitFor([&] { return (box = d.FindDialog()) != nullptr; }, 5000));
    EXPECT_EQ(d.Caption(box), "Error");
    EXPECT_EQ(d.DialogText(box),
              "An Unknown Error Occured While Opening: " + folder.Path() + "\\CUT.POD");
    d.Dismiss(box);
    ASSERT_TRUE(d.Sync());
    EXPECT_EQ(d.FindDialog(), nullptr);
    EXPECT_TRUE(d.Responding());
    EXPECT_EQ(d.Text(IDC_LBL_STATUS), "Ready");
    EXPECT_TRUE(d.Close());
}

}  // namespace
