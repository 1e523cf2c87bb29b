// The code pages an archive's names are read in: their characters in UTF-8 and back, and their
// letter case.
#include <gtest/gtest.h>

#include "archive/CodePage.h"
#include "archive/TextCase.h"

namespace {

TEST(CodePageTest, EveryByteGoesToUtf8AndBackUnchanged) {
    for (unsigned number : {874u, 1250u, 1251u, 1252u, 1253u, 1254u, 1255u, 1256u, 1257u, 1258u}) {
        CodePage page;
        ASSERT_TRUE(page.Open(number)) << number;
        for (unsigned b = 1; b < 256; ++b) {
            const std::string byte(1, char(b));
            bool complete = false;
            EXPECT_EQ(page.FromUtf8(page.ToUtf8(byte), &complete), byte) << number << ": " << b;
            EXPECT_TRUE(complete);
        }
    }
}

TEST(CodePageTest, WesternTextInUtf8) {
    CodePage page;
    ASSERT_TRUE(page.Open(CodePage::kWestern));
    EXPECT_EQ(page.ToUtf8("CAF\xC9 \x80 \x9F"), "CAF\xC3\x89 \xE2\x82\xAC \xC5\xB8");
    EXPECT_EQ(page.ToUtf8("\x81\x8D\x8F\x90\x9D"), "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D")
        << "the bytes Windows-1252 leaves undefined, as Windows turns them";
    bool complete = true;
    EXPECT_EQ(page.FromUtf8("caf\xC3\xA9", &complete), "caf\xE9");
    EXPECT_TRUE(complete);
    page.FromUtf8("\xD0\x96", &complete);
    EXPECT_FALSE(complete) << "no Cyrillic letter in Windows-1252";
    EXPECT_EQ(page.FromUtf8("\xE9t\xE9", &complete), "\xE9t\xE9") << "not UTF-8: the bytes";
    EXPECT_TRUE(complete);
}

#ifndef _WIN32
// Natively the Western page's upper case is the one darvex.exe's Windows gives (TextCase).
TEST(CodePageTest, WesternUpperCaseIsTheSystemsAnsiUpperCase) {
    CodePage page;
    ASSERT_TRUE(page.Open(CodePage::kWestern));
    for (unsigned b = 0; b < 256; ++b) {
        const std::string byte(1, char(b));
        EXPECT_EQ(page.Upper(byte), UpperCaseAnsi(byte)) << b;
    }
}
#endif

TEST(CodePageTest, OtherPagesFoldTheirOwnLetters) {
    CodePage cyrillic;
    ASSERT_TRUE(cyrillic.Open(1251));
    EXPECT_EQ(cyrillic.Upper("\xEF\xF0\xE8\xE2\xE5\xF2 abc"), "\xCF\xD0\xC8\xC2\xC5\xD2 ABC");
    EXPECT_EQ(cyrillic.ToUtf8("\xCF"), "\xD0\x9F");
    CodePage japanese;
    ASSERT_TRUE(japanese.Open(932));
    // Two-byte characters whose second byte looks like 'a' or '\': kept as they are.
    EXPECT_EQ(japanese.Upper("a\x83\x61\x83\x5C"), "A\x83\x61\x83\x5C");
    EXPECT_EQ(japanese.ToUtf8("\x83\x5C"), "\xE3\x82\xBD");  // katakana so
#ifndef _WIN32
    EXPECT_EQ(japanese.ToUtf8("A\x83"), "A\xC2\x83") << "a lead byte cut off stands alone";
#endif
    CodePage none;
    EXPECT_FALSE(none.Open(12345));
    EXPECT_FALSE(none.Open(437)) << "an OEM code page, not an ANSI one";
    EXPECT_FALSE(none.Open(500)) << "EBCDIC, where 0x4B is '.' and 0x61 '/'";
}

// Converters that hold a letter back until they know whether a combining mark follows give it
// at the end of the text: nothing is lost, and a mark joins the letter before it.
TEST(CodePageTest, HeldBackLettersComeOutWhole) {
    CodePage vietnamese, hebrew;
    ASSERT_TRUE(vietnamese.Open(1258));
    ASSERT_TRUE(hebrew.Open(1255));
    EXPECT_EQ(vietnamese.ToUtf8("ABC\xC3.TXT"), "ABC\xC4\x82.TXT");
    EXPECT_EQ(vietnamese.ToUtf8("X\xC3"), "X\xC4\x82");
#ifndef _WIN32
    EXPECT_EQ(vietnamese.ToUtf8("A\xEC.TXT"), "\xC3\x81.TXT") << "A and a combining acute, as one";
#endif
    EXPECT_EQ(hebrew.ToUtf8("..A\xE0/X1"), "..A\xD7\x90/X1");
    EXPECT_EQ(hebrew.ToUtf8("\xE0"), "\xD7\x90");
}

}  // namespace
