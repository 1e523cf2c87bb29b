// Text detection, the lines as the text view shows them, and the rows of the bytes view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "preview/BytesRows.h"
#include "preview/TextDetection.h"
#include "preview/TextLines.h"
#include "tests/support/PodWriter.h"

namespace {

// The length goes along, so zeros inside the string are examined too. The cast makes bytes such as
// 0xE9 arrive as values above 127, not as negative ones.
bool Text(const std::string& s) {
    return IsAnsiText(reinterpret_cast<const unsigned char*>(s.data()), s.size());
}

TEST(TextDetectionTest, PrintableAnsiTabsAndLineEndsAreTextAnythingElseIsNot) {
    EXPECT_TRUE(Text("[Truck]\r\nName=Bigfoot\tTop speed=88\n"));
    EXPECT_TRUE(Text("Caf\xE9 \x80 \xFF and ~"));  // the upper half of the code page
    EXPECT_TRUE(Text("\r"));
    // Empty input is not text, which is why an empty entry opens in the bytes view.
    EXPECT_FALSE(Text(""));
    EXPECT_FALSE(Text(std::string("text and a zero\0", 16)));
    EXPECT_FALSE(Text("bell\a"));
    EXPECT_FALSE(Text("escape\x1B[0m"));
    // 0x7F is refused although its neighbours, ~ (0x7E) and 0x80, are both accepted.
    EXPECT_FALSE(Text("delete\x7F"));
    // One control character is enough to refuse the whole, even as the last byte.
    EXPECT_FALSE(Text("end of file\x1A"));
}

TEST(TextDetectionTest, EveryLineEndBecomesCrLfAndTheLinesAreCounted) {
    const struct {
        const char* text;
        const char* shown;
        // Line ends, plus one if text follows the last of them. In "a\r\r\nb\n\r" a CR pairs only
        // with an LF right after it, so the ends are CR, CR LF, LF and CR: four lines, two of them
        // empty.
        size_t lines;
    } cases[] = {
        {"one", "one", 1},
        {"one\n", "one\r\n", 1},
        {"one\ntwo", "one\r\ntwo", 2},
        {"one\r\ntwo\r\n", "one\r\ntwo\r\n", 2},
        {"one\rtwo\r", "one\r\ntwo\r\n", 2},
        {"a\n\nb", "a\r\n\r\nb", 3},
        {"a\r\r\nb\n\r", "a\r\n\r\nb\r\n\r\n", 4},
        {"\n", "\r\n", 1},
        {"", "", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithWindowsLineEnds(c.text), c.shown) << c.text;
        EXPECT_EQ(CountLines(c.text), c.lines) << c.text;
    }
}

TEST(TextLinesTest, EachLineIsFoundByItsNumberWithItsWidthInColumns) {
    const struct {
        std::string text;  // with CR LF ends, as the viewer holds it
        std::vector<std::string> lines;
        // Columns, not characters: in "a\tb" the tab runs from column 1 to 8 and the b makes 9,
        // but two tabs reach 16. A lone CR ends no line here and takes one column, so "cr\ralone"
        // is 8 wide.
        size_t widest;
    } cases[] = {
        {"one\r\ntwo\r\n", {"one", "two"}, 3},
        {"one\r\n\r\nlast", {"one", "", "last"}, 4},
        {"\r\n", {""}, 0},
        {"a\tb\r\n\t\t\r\n", {"a\tb", "\t\t"}, 16},  // tabs reach the next column of 8
        {"cr\ralone\r\n", {"cr\ralone"}, 8},
        {"", {}, 0},
    };
    for (const auto& c : cases) {
        const TextLines lines(c.text);
        ASSERT_TRUE(lines.Ready());
        // Stops the test on a wrong count, since the loop below asks for lines by number.
        ASSERT_EQ(lines.Count(), c.lines.size()) << c.text;
        for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(lines.Line(i), c.lines[i]) << c.text;
        EXPECT_EQ(lines.WidestColumns(), c.widest) << c.text;
        EXPECT_EQ(lines.Line(c.lines.size()), "") << c.text;
    }
    // A million one-character lines: a number each.
    std::string many;
    // The comma keeps both appends inside the loop. The letter changes with each line, so a number
    // off by one would show.
    for (int i = 0; i < 1000000; ++i) many += char('a' + i % 26), many += "\r\n";
    const TextLines millions(many);
    ASSERT_EQ(millions.Count(), 1000000u);
    EXPECT_EQ(millions.Line(999999), std::string(1, char('a' + 999999 % 26)));
}

TEST(TextLinesTest, TheColumnsOnScreenComeWithTabsAsSpaces) {
    const struct {
        std::string line;
        // Both count columns after tabs are widened: in "a\tb" the tab fills columns 1 to 7 and b
        // is column 8, so 6 columns from 3 are five spaces and the b. A start at the end of the
        // line gives nothing.
        size_t first, count;
        std::string shown;
    } cases[] = {
        {"abcdef", 0, 3, "abc"},      {"abcdef", 4, 10, "ef"},  {"abcdef", 6, 3, ""},
        {"a\tb", 0, 10, "a       b"}, {"a\tb", 3, 6, "     b"}, {"\tx", 8, 1, "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextLines::Columns(c.line, c.first, c.count), c.shown)
            << c.line << " " << c.first;
}

TEST(BytesRowsTest, ARowIsItsOffsetItsBytesInHexAndTheSameBytesAsCharacters) {
    // The first 16 bytes end with the added zero, which makes one full row; two bytes are left for
    // a short one.
    const std::string bytes =
        std::string("Hello, world!\r\n", 15) + std::string(1, '\0') + "\x7F\xE9";
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    // CR, LF and zero show as dots, and an extra space splits the hex after the eighth byte.
    EXPECT_EQ(BytesRow(0x10, b, 16),
              "00000010  48 65 6C 6C 6F 2C 20 77  6F 72 6C 64 21 0D 0A 00  Hello, world!...");
    // A short row is padded so that its characters still start at column 60. 0x7F becomes a dot,
    // 0xE9 stays itself.
    EXPECT_EQ(BytesRow(0x7FFFFFF0, b + 16, 2),
              "7FFFFFF0  7F E9                                             .\xE9");
    EXPECT_EQ(BytesRow(0xABCDE0, b, 9),
              "00ABCDE0  48 65 6C 6C 6F 2C 20 77  6F                       Hello, wo");
    EXPECT_EQ(BytesRowCount(0), 0);
    EXPECT_EQ(BytesRowCount(1), 1);
    EXPECT_EQ(BytesRowCount(256), 16);
    EXPECT_EQ(BytesRowCount(257), 17);
    EXPECT_EQ(BytesRowCount(int64_t(1) << 30), int64_t(1) << 26);
}

// A source that counts its reads.
class CountingSource : public MemorySource {
public:
    using MemorySource::MemorySource;
    // Counted before the read is tried, so failed reads count as well.
    bool ReadAt(int64_t offset, void* buffer, size_t size) override {
        ++reads;
        largest = std::max(largest, size);
        return MemorySource::ReadAt(offset, buffer, size);
    }
    int reads = 0;
    size_t largest = 0;
};

TEST(BytesRowsTest, RowsComeFromPagesReadOnceEachWhateverTheRowsAsked) {
    // The 40 bytes after the three full pages make rows of 16, 16 and 8.
    const std::string bytes = Pattern(BytesRows::kPageSize * 3 + 40, 5);
    CountingSource source(bytes.data(), bytes.size());
    BytesRows rows(source);
    ASSERT_EQ(rows.RowCount(), int64_t(BytesRows::kPageSize * 3 / 16 + 3));
    // Builds the row straight from the bytes, so a difference points to the handling of pages.
    auto expected = [&](int64_t row) {
        const size_t at = size_t(row) * 16;
        return BytesRow(int64_t(at), reinterpret_cast<const unsigned char*>(bytes.data()) + at,
                        std::min<size_t>(16, bytes.size() - at));
    };
    // Down a screen of rows across a page boundary, then back up it: two pages read.
    const int64_t boundary = BytesRows::kPageSize / 16;
    for (int64_t row = boundary - 20; row < boundary + 20; ++row)
        EXPECT_EQ(rows.Row(row), expected(row));
    // The test runs before the decrement, so the rows go from boundary + 19 down to boundary - 20.
    for (int64_t row = boundary + 20; row-- > boundary - 20;)
        EXPECT_EQ(rows.Row(row), expected(row));
    // Going back up adds no read, so both pages have to be kept at the same time.
    EXPECT_EQ(source.reads, 2);
    // The last row, short; no row past it.
    const int64_t last = rows.RowCount() - 1;
    EXPECT_EQ(rows.Row(last), expected(last));
    EXPECT_EQ(rows.Row(last).size(), 60u + 8);
    EXPECT_EQ(rows.Row(last + 1), "");
    EXPECT_EQ(rows.Row(-1), "");
    EXPECT_LE(source.largest, BytesRows::kPageSize);
}

TEST(BytesRowsTest, ASourceThatFailsGivesEmptyRows) {
    const std::string bytes = Pattern(100, 1);
    MemorySource shorter(bytes.data(), 50);
    class Lying : public ByteSource {  // says 100 bytes, holds 50
    public:
        explicit Lying(ByteSource& s) : s_(s) {}
        int64_t Size() const override { return 100; }
        bool ReadAt(int64_t o, void* b, size_t n) override { return s_.ReadAt(o, b, n); }
        ByteSource& s_;
    } lying(shorter);
    BytesRows rows(lying);
    // The count comes from the stated size alone: 100 bytes make 6 full rows and a short one.
    EXPECT_EQ(rows.RowCount(), 7);
    // Its 16 bytes do exist, but they are read as part of a page that runs past the 50 held, and
    // that read fails as a whole.
    EXPECT_EQ(rows.Row(0), "");
}

}  // namespace
