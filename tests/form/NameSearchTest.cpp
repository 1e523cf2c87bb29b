// Find: stepping from match to match, wrapping round once, binary comparison.
#include <gtest/gtest.h>

#include "archive/TextCase.h"
#include "tests/form/ArchiveFixture.h"

namespace {

// Each test loads an archive with chosen names, calls FindFile and reads the outcome from the
// in-memory form: the selected row, the status texts, the busy pointer and the number of clicks.
class NameSearchTest : public ::testing::Test, public ArchiveFixture {
protected:
    // May be called repeatedly in one test, since it writes FIND.POD anew and loads it. The
    // counter and the cleared histories come after the load, so that what a test sees stems from
    // the search alone.
    void Load(const std::vector<std::string>& names) {
        PodRecipe recipe;
        for (const std::string& n : names) recipe.entries.push_back({n, "data of " + n});
        PutPod("FIND.POD", recipe);
        archive.LoadPod("FIND.POD");
        // Takes the place of any handler the list had, so a selection is only counted here.
        form.lstName.click = [this] { ++clicks; };
        form.shell.statusHistory.clear();
        form.shell.busyHistory.clear();
    }
    // Load does not reset this, so it adds up over several loads in one test.
    int clicks = 0;
};

TEST_F(NameSearchTest, FindsTheFirstMatchWhenNothingIsSelected) {
    Load({"A.TXT", "B.TXT", "C.TXT"});
    archive.FindFile(UpperCaseAnsi("txt"));
    EXPECT_EQ(form.lstName.ListIndex(), 0);
    EXPECT_EQ(clicks, 1) << "selecting the row acts as a click";
    EXPECT_EQ(form.shell.statusHistory,
              (std::vector<std::string>{"Searching for TXT", "Found TXT"}));
    EXPECT_EQ(form.shell.busyHistory, (std::vector<bool>{true, false}));
}

TEST_F(NameSearchTest, StepsFromMatchToMatchAndWrapsToTheFirst) {
    Load({"CARS\\RED.BIN", "README.TXT", "CARS\\BLUE.BIN", "CARS\\RED.TXT", "LAST"});
    // Each search starts from the row the last one left. Row 1, README.TXT, has "REA" and not
    // "RED", so row 0 leads to row 3; after that only LAST remains, and the search wraps to row 0.
    const int expected[] = {0, 3, 0, 3};
    for (int row : expected) {
        archive.FindFile("RED");
        EXPECT_EQ(form.lstName.ListIndex(), row);
        EXPECT_EQ(form.shell.status, "Found RED");
    }
}

TEST_F(NameSearchTest, StartsAfterTheSelectedRowAndWrapsRoundOnce) {
    struct Case {
        const char* text;
        int selected, expectedRow;
        const char* status;
    };
    const Case cases[] = {
        {"B.", 1, 1, "Found B."},    // the only match is the selected row: found again
        {"A.", 0, 0, "Found A."},    // the same from row 0: the second pass runs from 2
        {"A.", 2, 0, "Found A."},    // behind the selection: the second pass finds it
        {"C.", 0, 2, "Found C."},    // ahead of the selection
        {"TXT", 2, 0, "Found TXT"},  // from the last row round to the first
        {"ZIP", -1, -1, "ZIP was not found."},
        {"ZIP", 1, 1, "ZIP was not found."},  // the selection stays where it was
        {".T", -1, 0, "Found .T"},            // a match anywhere in the name
    };
    for (const Case& c : cases) {
        // Loading again for each case clears the selection left by the case before.
        Load({"A.TXT", "B.TXT", "C.TXT"});
        // Set directly, so placing the starting row raises no click.
        form.lstName.index = c.selected;
        archive.FindFile(c.text);
        EXPECT_EQ(form.lstName.ListIndex(), c.expectedRow) << c.text << " from " << c.selected;
        EXPECT_EQ(form.shell.status, c.status) << c.text << " from " << c.selected;
        // The pointer must be released after a miss as well as after a match.
        EXPECT_EQ(form.shell.busy, false);
    }
}

TEST_F(NameSearchTest, NamesAreComparedAsStoredAndOnlyTheTextIsUpperCased) {
    Load({"lower.txt", "Mixed.Txt", "UPPER.TXT"});
    archive.FindFile(UpperCaseAnsi("lower"));
    EXPECT_EQ(form.shell.status, "LOWER was not found.");
    // A miss selects nothing, so the next search again starts at the first row.
    EXPECT_EQ(form.lstName.ListIndex(), -1);
    archive.FindFile(UpperCaseAnsi("mixed"));
    EXPECT_EQ(form.shell.status, "MIXED was not found.");
    archive.FindFile(UpperCaseAnsi("upper"));
    EXPECT_EQ(form.lstName.ListIndex(), 2);
}

TEST_F(NameSearchTest, UpperCasingFollowsTheAnsiCodePageBeyondAToZ) {
    // Windows-1252: e acute 0xE9 -> 0xC9, y diaeresis 0xFF -> 0x9F, oe 0x9C -> 0x8C.
    Load({"CAF\xC9.TXT",
          "\x9F"
          "ES",
          "\x8C"
          "UVRE"});
    archive.FindFile(UpperCaseAnsi("caf\xE9"));
    EXPECT_EQ(form.lstName.ListIndex(), 0);
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the "e" would become part of the escape.
    archive.FindFile(
        UpperCaseAnsi("\xFF"
                      "es"));
    EXPECT_EQ(form.lstName.ListIndex(), 1);
    archive.FindFile(
        UpperCaseAnsi("\x9C"
                      "uvre"));
    EXPECT_EQ(form.lstName.ListIndex(), 2);
}

TEST(UpperCaseAnsi, MapsTheWindows1252Letters) {
    struct Case {
        // Strings rather than char pointers, because one case holds a zero byte and a pointer
        // would end it after "a".
        std::string in, out;
    };
    // The distance to the capital varies: 0xE9 to 0xC9 is 0x20, 0x9A to 0x8A is 0x10, and 0xFF to
    // 0x9F is 0x60. The division sign 0xF7 lies among the letters from 0xE0 to 0xFE, yet must stay
    // unchanged.
    const Case cases[] = {
        {"abc xyz 019", "ABC XYZ 019"},
        {"\xE0\xE9\xF6\xFE", "\xC0\xC9\xD6\xDE"},
        {"\x9A\x9C\x9E\xFF", "\x8A\x8C\x8E\x9F"},
        {"\xF7\xDF\xB5", "\xF7\xDF\xB5"},  // division sign, sharp s, micro: no capitals
        {std::string("a\0b", 3), std::string("A\0B", 3)},
    };
    for (const Case& c : cases) EXPECT_EQ(UpperCaseAnsi(c.in), c.out);
}

TEST_F(NameSearchTest, AfterARejectedFileNothingOfTheEarlierArchiveIsFound) {
    Load({"A.TXT", "B.TXT"});
    // The rejected archive also holds an A.TXT, so a miss shows that neither its names nor those
    // of the earlier archive are searched.
    PodRecipe bad;
    bad.tag = "pod2";
    bad.entries = {{"A.TXT", "x"}};
    PutPod("BAD.POD", bad);
    archive.LoadPod("BAD.POD");
    archive.FindFile("A.TXT");
    EXPECT_EQ(form.lstName.ListIndex(), -1);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(form.shell.status, "A.TXT was not found.");
}

}  // namespace
