// MainForm, the main window's handlers, on in-memory controls: start-up, the commands and the list
// coupling.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "form/MainForm.h"
#include "tests/form/ArchiveFixture.h"
#include "tests/form/MemoryFormControls.h"
#include "tests/support/ArchiveRecipes.h"

namespace {

class MainFormTest : public ::testing::Test, public ArchiveFixture {
protected:
    // Start-up as the program runs it, once the folder holds what the test needs.
    MainForm& Start() {
        main = std::make_unique<MainForm>(folder.Path(), form.controls, parts.controls);
        main->Form_Load();
        return *main;
    }
    MainForm& StartLoaded() {
        PutPod("CARS.POD", Trucks());
        Start().cmdLoad_Click();
        form.shell.statusHistory.clear();
        return *main;
    }
    std::vector<int> Rows() const {
        return {form.lstName.index, form.lstSize.index, form.lstOffset.index};
    }

    MemoryFormParts parts;
    std::unique_ptr<MainForm> main;
};

TEST_F(MainFormTest, StartUpWithArchivesSelectsTheFirstAndEnablesLoad) {
    PutPod("tracks.pod", Trucks());
    PutPod("CARS.POD", Trucks());
    Put("X.POD2", "not an archive");
    Start();

    EXPECT_EQ(parts.window.centred, 1);
    EXPECT_EQ(parts.FilePods.path, folder.Path());
    EXPECT_EQ(parts.FilePods.rows, (std::vector<std::string>{"CARS.POD", "tracks.pod"}));
    EXPECT_EQ(parts.FilePods.index, 0);
    EXPECT_TRUE(parts.cmdLoad.enabled);
    EXPECT_EQ(parts.lblStatus.caption, "Ready");
    EXPECT_TRUE(parts.tmrResetStatus.running);
}

TEST_F(MainFormTest, StartUpWithoutArchivesKeepsItsMessageForGood) {
    Put("X.POD2", "long extension");
    Put("NOTES.TXT", "text");
    Start();

    EXPECT_TRUE(parts.FilePods.rows.empty());
    EXPECT_FALSE(parts.cmdLoad.enabled);
    EXPECT_EQ(parts.lblStatus.caption,
              "No PODS in current directory. Make sure you have this in your 4x4e Directory");
    EXPECT_FALSE(parts.tmrResetStatus.running);
    main->cmdLoad_Click();  // nothing selected: nothing to load
    EXPECT_TRUE(form.shell.statusHistory.empty());
}

TEST_F(MainFormTest, LoadLoadsTheArchiveSelectedInTheList) {
    PutPod("A.POD", PodRecipe{});
    PutPod("B.POD", Trucks());
    Start();
    parts.FilePods.SetListIndex(1);
    main->cmdLoad_Click();

    EXPECT_EQ(main->Archive().Data().PodPath, folder.Path() + "\\B.POD");
    EXPECT_EQ(form.lstName.ListCount(), 6);
    EXPECT_EQ(form.lblTotalFile.caption, "Total Files: 6");
    EXPECT_EQ(form.shell.statusHistory, (std::vector<std::string>{"Loading - B.POD", "Ready"}));
}

TEST_F(MainFormTest, TheThreeListsFollowTheRowSelectedInTheNameList) {
    struct Step {
        ListControl* list;
        int row;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int row;
        bool extractSel;
    } cases[] = {
        {"row 2 of lstName", {{&form.lstName, 2}}, 2, true},
        {"row 4 of lstSize while row 1 of lstName",
         {{&form.lstName, 1}, {&form.lstSize, 4}},
         1,
         true},
        {"row 3 of lstOffset while row 5 of lstName",
         {{&form.lstName, 5}, {&form.lstOffset, 3}},
         5,
         true},
        {"row 4 of lstSize right after a load", {{&form.lstSize, 4}}, -1, false},
        {"row 3 of lstOffset right after a load", {{&form.lstOffset, 3}}, -1, false},
        {"lstName set to the row it has", {{&form.lstName, 2}, {&form.lstName, 2}}, 2, true},
    };
    PutPod("CARS.POD", Trucks());
    Start();
    for (const Case& c : cases) {
        main->cmdLoad_Click();
        ASSERT_EQ(Rows(), (std::vector<int>{-1, -1, -1})) << c.what;
        // A user's click selects the row, then raises the list's Click, as SetListIndex does.
        for (const Step& s : c.steps) s.list->SetListIndex(s.row);
        EXPECT_EQ(Rows(), (std::vector<int>{c.row, c.row, c.row})) << c.what;
        EXPECT_EQ(form.cmdExtractSel.enabled, c.extractSel) << c.what;
    }
}

TEST_F(MainFormTest, TheTimerTickPutsReadyBack) {
    StartLoaded();
    parts.lblStatus.caption = "Found RAM";
    main->tmrResetStatus_Timer();
    EXPECT_EQ(parts.lblStatus.caption, "Ready");
    EXPECT_TRUE(parts.tmrResetStatus.running);
}

TEST_F(MainFormTest, FindSearchesForTheUpperCasedTextAndNothingWhenEmpty) {
    StartLoaded();
    main->cmdFind_Click();  // empty text: no search at all
    EXPECT_TRUE(form.shell.statusHistory.empty());

    form.txtFind.text = "horn";
    main->cmdFind_Click();
    EXPECT_EQ(form.shell.status, "Found HORN");
    EXPECT_EQ(Rows(), (std::vector<int>{4, 4, 4}));
    EXPECT_TRUE(form.cmdExtractSel.enabled);
}

TEST_F(MainFormTest, MakeResponseFileWritesTheNamedFileAndNothingWhenEmpty) {
    StartLoaded();
    form.txtResFile.text = "";
    main->cmdMakeResFile_Click();
    EXPECT_TRUE(form.shell.statusHistory.empty());
    EXPECT_FALSE(Exists("CARS.lst"));

    form.txtResFile.text = "LIST.lst";
    main->cmdMakeResFile_Click();
    bool ok = false;
    std::string written = Get("LIST.lst", &ok);
    ASSERT_TRUE(ok);
    EXPECT_NE(written.find("TRUCK\\RAM.BIN"), std::string::npos);
    EXPECT_NE(written.find("SOUND\\CRASH.WAV"), std::string::npos);
}

// Shift and Ctrl select several rows of lstName: the other two lists show them all, and a
// click in either puts them back on lstName's rows.
TEST_F(MainFormTest, SeveralRowsSelectedInTheNameListShowInAllThree) {
    StartLoaded();
    form.lstName.SetSelectedRows({1, 3, 4}, 3);
    for (const MemoryList* list : {&form.lstSize, &form.lstOffset}) {
        EXPECT_EQ(list->SelectedRows(), (std::vector<int>{1, 3, 4}));
        EXPECT_EQ(list->ListIndex(), 3);
    }
    EXPECT_TRUE(form.cmdExtractSel.enabled);
    form.lstSize.SetListIndex(0);
    EXPECT_EQ(form.lstSize.SelectedRows(), (std::vector<int>{1, 3, 4}));
    // One row again: the lists are as a single click leaves them.
    form.lstName.SetListIndex(2);
    EXPECT_EQ(Rows(), (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(form.lstOffset.SelectedRows(), (std::vector<int>{2}));
}

// Extract Selected writes every selected entry, with Extract All's texts; with one selected it
// is ExtractFile, as ever (its texts exactly); into another folder ("Extract to...") it writes
// there alone.
TEST_F(MainFormTest, ExtractSelectedWritesEverySelectedEntryWithTheTextsOfExtractAll) {
    const struct {
        const char* what;
        std::vector<int> rows;
        bool elsewhere;
        std::vector<std::string> statuses;
        std::vector<std::string> written;  // besides the folders of every name
    } cases[] = {
        {"three rows",
         {0, 2, 5},
         false,
         {"Extracting - TRUCK\\BIGFOOT.BIN", "Extracting - ART\\SELECT.PCX",
          "Extracting - SOUND\\CRASH.WAV", "Ready"},
         {"TRUCK\\BIGFOOT.BIN", "ART\\SELECT.PCX", "SOUND\\CRASH.WAV"}},
        {"one row", {3}, false, {"Extracting - README.TXT", "Ready"}, {"README.TXT"}},
        {"two rows into another folder",
         {1, 4},
         true,
         {"Extracting - TRUCK\\RAM.BIN", "Extracting - SOUND\\HORN.WAV", "Ready"},
         {"TRUCK\\RAM.BIN", "SOUND\\HORN.WAV"}},
    };
    StartLoaded();
    main->Archive().SetExtractionThreads(1);  // one entry after another, each named
    const PodRecipe recipe = Trucks();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder other{"OUT"};
        const TempFolder& into = c.elsewhere ? other : folder;
        for (const PodEntry& e : recipe.entries) std::filesystem::remove(into.Child(e.name));
        form.lstName.SetSelectedRows(c.rows, c.rows.front());
        form.shell.statusHistory.clear();
        if (c.elsewhere) main->ExtractSelectedTo(other.Path());
        else main->cmdExtractSel_Click();
        // The first entry's name at once, then any of the others' as they start, then Ready.
        const std::vector<std::string>& seen = form.shell.statusHistory;
        ASSERT_GE(seen.size(), 2u);
        EXPECT_EQ(seen.front(), c.statuses.front());
        EXPECT_EQ(seen.back(), "Ready");
        for (const std::string& text : seen)
            EXPECT_NE(std::find(c.statuses.begin(), c.statuses.end(), text), c.statuses.end())
                << text;
        if (c.rows.size() == 1) {
            EXPECT_EQ(seen, c.statuses);
        }
        for (size_t i = 0; i < recipe.entries.size(); ++i) {
            const PodEntry& e = recipe.entries[i];
            const bool wanted =
                std::find(c.written.begin(), c.written.end(), e.name) != c.written.end();
            bool ok = false;
            const std::string bytes = LoadFile(into.Child(e.name).string(), &ok);
            EXPECT_EQ(ok, wanted) << e.name;
            if (wanted) {
                EXPECT_EQ(bytes, e.data) << e.name;
            }
        }
        if (c.elsewhere) {
            EXPECT_FALSE(Exists("TRUCK\\RAM.BIN")) << "written beside the archive too";
        }
    }
}

// A folder or an archive opened from the command line or dropped on the window: its folder is
// listed and becomes the one extraction writes to; an archive is loaded.
TEST_F(MainFormTest, OpeningAnArchiveElsewhereListsItsFolderLoadsItAndExtractsBesideIt) {
    PutPod("HOME.POD", Trucks());
    Start();
    main->cmdLoad_Click();
    TempFolder game{"GAME"};
    PodRecipe recipe;
    recipe.entries = {{"MAP\\ONE.TXT", "one"}};
    ASSERT_TRUE(SaveFile(game.Child("A.POD").string(), BuildPod(Trucks())));
    ASSERT_TRUE(SaveFile(game.Child("B.POD").string(), BuildPod(recipe)));

    main->OpenFolder(game.Path());
    EXPECT_EQ(parts.FilePods.rows, (std::vector<std::string>{"A.POD", "B.POD"}));
    EXPECT_EQ(parts.FilePods.index, 0);
    EXPECT_EQ(form.lstName.ListCount(), 0) << "HOME.POD's entries stay shown";
    EXPECT_EQ(form.lblTotalFile.caption, "Total Files:");
    EXPECT_FALSE(form.cmdExtractAll.enabled);

    main->OpenArchive(game.Child("B.POD").string());
    EXPECT_EQ(parts.FilePods.index, 1);
    EXPECT_EQ(form.lblTotalFile.caption, "Total Files: 1");
    main->cmdExtractAll_Click();
    EXPECT_EQ(LoadFile(game.Child("MAP\\ONE.TXT").string()), "one");
    EXPECT_FALSE(Exists("MAP"));
}

}  // namespace
