// The packed names: every name comes back as it was added, across growth, moves and clearing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/PackedNames.h"
#include "tests/support/Unpacked.h"

namespace {

std::string Name(size_t i) { return std::string(i % 37, char('A' + i % 26)) + std::to_string(i); }

TEST(PackedNamesTest, NamesComeBackAsAddedBeyondTheRoomReservedAndInPieces) {
    PackedNames names;
    names.Reserve(10, 100);  // less than will come: the names must still find room
    names.Add("");
    std::vector<std::string> expected = {""};
    for (size_t i = 1; i < 100000; ++i) {
        const std::string n = Name(i);
        if (i % 3 == 0) {
            names.Append(n.data(), 2);  // a name handed over in pieces
            EXPECT_EQ(names.PendingSize(), 2u);
            names.Append(n.data() + 2, n.size() - 2);
            names.EndName();
        } else {
            names.Add(n);
        }
        expected.push_back(n);
    }
    names.Add("");
    expected.push_back("");
    EXPECT_EQ(Unpacked(names), expected);
    names.ShrinkToFit();
    EXPECT_EQ(Unpacked(names), expected);
    EXPECT_TRUE(names == PackedNames(expected));
    expected.back() = "X";
    EXPECT_FALSE(names == PackedNames(expected));
}

TEST(PackedNamesTest, AMoveTakesTheNamesAndClearingGivesThemBack) {
    PackedNames names(std::vector<std::string>{"A\\B.TXT", "", "C"});
    PackedNames moved = std::move(names);
    EXPECT_TRUE(names.empty());  // NOLINT(bugprone-use-after-move): what a move leaves
    names.Add("AFTER");          // the moved-from names work again
    EXPECT_EQ(Unpacked(names), (std::vector<std::string>{"AFTER"}));
    EXPECT_EQ(Unpacked(moved), (std::vector<std::string>{"A\\B.TXT", "", "C"}));

    moved.Clear();
    EXPECT_EQ(moved.size(), 0u);
    moved.ShrinkToFit();
    moved.Add("AGAIN");
    EXPECT_EQ(moved[0], "AGAIN");
}

}  // namespace
