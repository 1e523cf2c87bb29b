// The entry lists' row store: every row comes back as it was added, across its blocks.
#include <gtest/gtest.h>

#include <string>

#include "RowTexts.h"

namespace {

std::string Row(size_t i) {
    // Lengths 0 to 40, so the rows cross block boundaries at every offset.
    return std::string(i % 41, char('A' + i % 26)) + std::to_string(i);
}

TEST(RowTextsTest, EveryRowComesBackAsAddedAndStaysWhereItIs) {
    RowTexts rows;
    rows.Reserve(10);  // less than will come: rows must still find room
    rows.Add("");
    const char* first = rows.At(0);
    const std::string huge(3u << 20, 'h');  // longer than a block
    const size_t count = 200000;
    for (size_t i = 1; i < count; ++i) rows.Add(i == 1000 ? huge : Row(i));

    ASSERT_EQ(rows.Count(), count);
    EXPECT_EQ(rows.At(0), first);  // adding never moves a text
    EXPECT_STREQ(rows.At(0), "");
    EXPECT_EQ(rows.LengthAt(1000), huge.size());
    EXPECT_EQ(std::string(rows.At(1000)), huge);
    for (size_t i = 1; i < count; ++i) {
        if (i == 1000) continue;
        ASSERT_EQ(std::string(rows.At(i)), Row(i)) << i;
        ASSERT_EQ(rows.LengthAt(i), Row(i).size()) << i;
    }

    rows.Clear();
    EXPECT_EQ(rows.Count(), 0u);
    rows.Add("again");
    EXPECT_STREQ(rows.At(0), "again");
}

}  // namespace
