// The response file: every row of the name list, CRLF after each, in a ".lst" file.
#include <gtest/gtest.h>

#include <set>

#include "tests/form/ArchiveFixture.h"
#include "tests/support/FileSizeLimit.h"

namespace {

// Runs archive.MakeResponseFile and compares the file it leaves on disk, read back with Get, and
// the messages in form.shell with expected text. SetUp loads CARS.POD first, which fills
// form.lstName with the three rows that kLines spells out. Tests that need other rows add them to
// that list or load a different archive before the call. The failure tests also look at the folder
// itself, because a refused or broken write must leave it as it was.
class ResponseFileTest : public ::testing::Test, public ArchiveFixture {
protected:
    void SetUp() override {
        PodRecipe recipe;
        recipe.entries = {{"TRUCK\\BIGFOOT.BIN", "1"},
                          {"README.TXT", "2"},
                          {"SOUNDS\\" + std::string(30, 'S') + ".WAV", "3"}};  // cut to 32
        PutPod("CARS.POD", recipe);
        archive.LoadPod("CARS.POD");
        // Must come after the load: tests compare the history as a whole, so anything left from
        // loading would stand before the expected messages.
        form.shell.statusHistory.clear();
    }
    // The third name has 7 + 30 + 4 = 41 characters; cut to 32 it keeps the folder and 25 of the
    // S, and loses its extension.
    const std::string kLines =
        "TRUCK\\BIGFOOT.BIN\r\nREADME.TXT\r\nSOUNDS\\" + std::string(25, 'S') + "\r\n";
};

TEST_F(ResponseFileTest, WritesTheNameListWithCrLfLineEnds) {
    ASSERT_EQ(form.txtResFile.Text(), "CARS.lst");
    archive.MakeResponseFile(form.txtResFile.Text());
    bool ok = false;
    EXPECT_EQ(Get("CARS.lst", &ok), kLines);
    EXPECT_TRUE(ok);
    EXPECT_EQ(form.shell.statusHistory,
              (std::vector<std::string>{"Creating Response File.",
                                        "Response File CARS.lst Was Created Successfully."}));
    // SetUp leaves busyHistory uncleared, so a further entry here would come from
    // MakeResponseFile.
    EXPECT_TRUE(form.shell.busyHistory.size() == 2u) << "only the load set the pointer";
}

TEST_F(ResponseFileTest, CompletesTheNameWithDotLst) {
    struct Case {
        std::string name, file;
    };
    // The ending is matched with its dot and in lower case: "lst", "CARS.LST" and "X.Lst" each get
    // another .lst.
    const Case cases[] = {{"CARS", "CARS.lst"},           {"CARS.LST", "CARS.LST.lst"},
                          {"CARS.lst", "CARS.lst"},       {"lst", "lst.lst"},
                          {"NAMES.TXT", "NAMES.TXT.lst"}, {"X.Lst", "X.Lst.lst"}};
    for (const Case& c : cases) {
        archive.MakeResponseFile(c.name);
        EXPECT_EQ(Get(c.file), kLines) << c.name;
        EXPECT_EQ(form.shell.status, "Response File " + c.file + " Was Created Successfully.");
    }
}

TEST_F(ResponseFileTest, ListsWhatTheNameListShows) {
    form.lstName.AddItem("ADDED LATER");  // the rows are written, not the table
    archive.MakeResponseFile("ROWS.lst");
    EXPECT_EQ(Get("ROWS.lst"), kLines + "ADDED LATER\r\n");
}

TEST_F(ResponseFileTest, AnEmptyListGivesAnEmptyFile) {
    PodRecipe bad;
    // With this tag the load leaves the name list empty, the rows of CARS.POD included.
    bad.tag = "POD1";
    PutPod("BAD.POD", bad);
    archive.LoadPod("BAD.POD");
    archive.MakeResponseFile("BAD.lst");
    bool ok = false;
    EXPECT_EQ(Get("BAD.lst", &ok), "");
    EXPECT_TRUE(ok);
    EXPECT_EQ(form.shell.status, "Response File BAD.lst Was Created Successfully.");
}

TEST_F(ResponseFileTest, ReplacesALongerFileWhole) {
    // The new text is 19 + 12 + 34 = 65 bytes, so leftover x's would show if the old file were
    // overwritten in place without being cut.
    Put("CARS.lst", std::string(10000, 'x'));
    archive.MakeResponseFile("CARS.lst");
    EXPECT_EQ(Get("CARS.lst"), kLines);
}

TEST_F(ResponseFileTest, AManyRowListIsWrittenWhole) {
    std::string expected;
    for (int i = 0; i < 20000; ++i) {
        std::string row = "ROW" + std::to_string(i);
        form.lstName.AddItem(row);
        expected += row + "\r\n";
    }
    archive.MakeResponseFile("MANY");
    EXPECT_EQ(Get("MANY.lst"), kLines + expected);
}

TEST_F(ResponseFileTest, ANameThatLeavesTheFolderOrCannotBeWrittenFails) {
    // SUB exists so that names inside it fail for their own sake, not for want of a folder;
    // NOFOLDER is left out on purpose.
    std::filesystem::create_directory(folder.Child("SUB"));
    std::filesystem::create_directory(folder.Child("TAKEN.lst"));
    const std::string names[] = {"..\\OUTSIDE",
                                 "../OUTSIDE",
                                 "SUB\\..\\..\\OUTSIDE",
                                 "\\ROOTED",
                                 "/ROOTED",
                                 "C:\\X",
                                 "C:X",
                                 "\\\\server\\share\\X",
                                 "X.lst:stream",
                                 "NUL",
                                 "CON.lst",
                                 "SUB\\AUX",
                                 "com1",
                                 "LPT9.txt",
                                 "NOFOLDER\\X",
                                 "TAKEN"};
    for (const std::string& n : names) {
        // Without this, the second name would find four messages where two are expected.
        form.shell.statusHistory.clear();
        archive.MakeResponseFile(n);
        // The length test comes first because for "NUL" the subtraction would wrap and substr
        // would throw.
        std::string completed = n.size() >= 4 && n.substr(n.size() - 4) == ".lst" ? n : n + ".lst";
        EXPECT_EQ(
            form.shell.statusHistory,
            (std::vector<std::string>{"Creating Response File.",
                                      "Response File " + completed + " Could Not Be Created."}))
            << n;
    }
    // Nothing was written beside or above the application folder.
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder.Sandbox()))
        EXPECT_EQ(e.path().filename().string().find("OUTSIDE"), std::string::npos) << e.path();
    EXPECT_TRUE(std::filesystem::is_directory(folder.Child("TAKEN.lst")));
    EXPECT_TRUE(std::filesystem::is_empty(folder.Child("SUB")));
}

// A disk that fills up part-way: an old file stays whole, a new one is not left half
// written, and no temporary file is left beside them.
TEST_F(ResponseFileTest, AWriteFailingHalfWayKeepsTheOldFileAndLeavesNothingElse) {
    FileSizeLimit limit(1 << 16);
    if (!limit.Active()) GTEST_SKIP() << "writes cannot be limited in this run";
    const std::string row(31, 'R');
    // Each row takes 31 + 2 = 33 bytes, so at 65536 bytes the loop adds 1986 rows, 65538 bytes:
    // the write starts well and fails near its end.
    for (int64_t written = 0; written <= limit.Bytes(); written += int64_t(row.size()) + 2)
        form.lstName.AddItem(row);
    Put("KEEP.lst", "old contents");
    // Taken once KEEP.lst exists and before the first attempt, so a leftover NEW.lst or temporary
    // file makes the sets differ.
    const std::set<std::string> before = Tree(folder.Path());

    archive.MakeResponseFile("KEEP.lst");
    EXPECT_EQ(form.shell.status, "Response File KEEP.lst Could Not Be Created.");
    archive.MakeResponseFile("NEW.lst");
    EXPECT_EQ(form.shell.status, "Response File NEW.lst Could Not Be Created.");

    EXPECT_EQ(Get("KEEP.lst"), "old contents");
    EXPECT_EQ(Tree(folder.Path()), before);
}

TEST_F(ResponseFileTest, ASafeNameInASubfolderIsWritten) {
    // The folder has to be made beforehand, as a missing one makes the call fail.
    std::filesystem::create_directory(folder.Child("LISTS"));
    archive.MakeResponseFile("LISTS\\CARS");
    EXPECT_EQ(Get("LISTS\\CARS.lst"), kLines);
}

}  // namespace
