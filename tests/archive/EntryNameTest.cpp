// How a name is split into the parts that name its folders and its file: '\' and '/' both
// separate, and in a double-byte code page a lead byte takes the next byte with it, as Windows
// reads the bytes, so a 0x5C there is the second half of a letter. Both builds split alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/CodePage.h"
#include "archive/EntryName.h"
#include "archive/ExtractionEngine.h"
#include "archive/WrittenName.h"

namespace {

std::vector<std::string> Parts(const std::string& name, const LeadBytes* lead) {
    std::vector<std::string> parts;
    for (std::string_view part : NameComponents(name, lead)) parts.emplace_back(part);
    return parts;
}

TEST(EntryNameTest, ALeadByteTakesTheNextByteIntoItsPart) {
    const LeadBytes japanese(932), chinese(936), korean(949), taiwanese(950), western(1252);
    const struct {
        const char* why;
        const LeadBytes* lead;
        std::string name;
        std::vector<std::string> parts;
    } rows[] = {
        {"katakana so, kanji hyo",
         &japanese,
         "\x83\x5C\\\x95\x5C.TXT",
         {"\x83\x5C", "\x95\x5C.TXT"}},
        {"the second half last", &japanese, "A\x81\x5C", {"A\x81\x5C"}},
        {"a slash after a lead byte", &japanese, "\x81/B", {"\x81/B"}},
        {"0xA0 leads nothing in 932", &japanese, "\xA0\\B", {"\xA0", "B"}},
        {"the last lead byte of 932", &japanese, "\xFC\x5C\\\\X", {"\xFC\x5C", "X"}},
        {"0xFD leads nothing in 932", &japanese, "\xFD\\X", {"\xFD", "X"}},
        {"936", &chinese, "\xFE\x5C\\A", {"\xFE\x5C", "A"}},
        {"949", &korean, "\x81\x5C\\A", {"\x81\x5C", "A"}},
        {"950", &taiwanese, "B\\\xA1\x5C", {"B", "\xA1\x5C"}},
        {"a lead byte alone at the end", &japanese, "A\\\x81", {"A", "\x81"}},
        {"no lead bytes in 1252", &western, "\x83\x5C\\A", {"\x83", "A"}},
        {"none given", nullptr, "\x83\x5C\\A", {"\x83", "A"}},
    };
    for (const auto& row : rows) EXPECT_EQ(Parts(row.name, row.lead), row.parts) << row.why;

    const ParentAndLeaf split = SplitLast("\x83\x5C\\\x95\x5C\\", &japanese);
    EXPECT_EQ(split.parent, "\x83\x5C");
    EXPECT_EQ(split.leaf, "\x95\x5C");
}

// Only a backslash after a part makes a folder; a name in which a '/' ends a part is refused,
// and no folder is made for it.
TEST(EntryNameTest, OnlyABackslashAfterAPartMakesAFolder) {
    const struct {
        std::string name;
        std::vector<std::string> folders;
    } rows[] = {
        {"A/B\\C.TXT", {}},
        {"A\\B/C.TXT", {}},
        {"A/B/C.TXT", {}},
        {"A\\B/", {}},
        {"A\\B\\C.TXT", {"A\\", "A\\B\\"}},
        {"A\\/B\\C.TXT", {"A\\", "A\\B\\"}},
        {"./A\\C.TXT", {"A\\"}},
        {"EMPTY\\", {"EMPTY\\"}},
    };
    for (const auto& row : rows) {
        const PackedNames names({row.name});
        EXPECT_EQ(FoldersFor(names).List(names), row.folders) << row.name;
    }
}

// The folders of a name in a double-byte code page, split by its lead bytes.
TEST(EntryNameTest, TheFoldersOfADoubleByteNameAreItsOwn) {
    CodePage japanese;
    if (!japanese.Open(932)) GTEST_SKIP() << "no code page 932 here";
    const ConvertedNames names(japanese);
    PodDirectory directory;
    directory.FileName = PackedNames({"\x83\x5C\\\x95\x5C\\X.TXT", "\x83\x5C.TXT"});
    directory.TotalFiles = 2;
    directory.FileSize = directory.FileOffset = {0, 0};
    const std::vector<int32_t> entries = {1, 2};
    EXPECT_EQ(FoldersFor(DirectoryView(directory), entries, names).List(directory.FileName),
              (std::vector<std::string>{"\x83\x5C\\", "\x83\x5C\\\x95\x5C\\"}));
}

}  // namespace
