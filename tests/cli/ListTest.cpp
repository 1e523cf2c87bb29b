// darvex-cli list: the table, tab-separated lines and JSON, and the archives it cannot read.
#include <nlohmann/json.hpp>

#include "tests/cli/CliFixture.h"

namespace {

// E acute of Windows-1252 as darvex-cli shows it: natively in UTF-8, on Windows as the byte.
#ifdef _WIN32
const char kEAcute[] = "\xC9";
#else
// The byte 0xC9 is also the code point U+00C9, which UTF-8 spreads over two bytes, C3 89. The
// tests join this in with std::string because two character arrays cannot be added.
const char kEAcute[] = "\xC3\x89";
#endif

// Holds two archives for the tests: LIST.POD, whose five entries each strain the output in a
// different way, and EMPTY.POD with no entries at all. The recipe stays at hand so that tests can
// compute offsets from it or build damaged copies.
class ListTest : public CliTest {
protected:
    // The recipe member is declared further down but is ready here, since googletest constructs
    // the fixture before it calls SetUp.
    void SetUp() override {
        PutPod("LIST.POD", recipe);
        PutPod("EMPTY.POD", Recipe({}, ""));
    }
    // A cut name, an empty entry, a byte beyond ASCII (E acute in Windows-1252) and a tab.
    const PodRecipe recipe = Recipe({{"TRUCK\\BIGFOOT.BIN", "DATA"},
                                     {"EMPTY.TXT", ""},
                                     {"SOUNDS\\" + std::string(30, 'S') + ".WAV", "x"},
                                     {"CAF\xC9.TXT", "cafe"},
                                     {"TAB\tNAME", "t!"}});
};

TEST_F(ListTest, TableShowsTheHeaderThenOneRowPerEntry) {
    // The first data follows the directory and the names: 96 bytes, 20 for each of the 5 entries
    // and 88 of names with their terminators make 284. A change to the recipe stops the test here
    // rather than in a long text comparison.
    ASSERT_EQ(DataOffset(recipe, 1), 284) << "the offsets below are those of this recipe";
    // The "--" makes both operands archives; without it EMPTY.POD would be a pattern for the
    // entries of LIST.POD.
    const CliResult r = Run({"list", "LIST.POD", "EMPTY.POD", "--"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The empty entry 2 takes no room, so entries 2 and 3 share offset 288. The third name is
    // stored with all its 41 characters, as the offsets show, but listed with 32: "SOUNDS\" and 25
    // of the 30 letters. A blank line parts the two archives, and an empty volume name still
    // leaves the space after its colon.
    EXPECT_EQ(r.out,
              "LIST.POD\n"
              "Format: POD2\n"
              "Volume Name: TEST VOLUME\n"
              "Total Files: 5\n"
              "Entry  Size  Offset  Name\n"
              "    1     4     284  TRUCK\\BIGFOOT.BIN\n"
              "    2     0     288  EMPTY.TXT\n"
              "    3     1     288  SOUNDS\\SSSSSSSSSSSSSSSSSSSSSSSSS\n"
              "    4     4     289  CAF" +
                  std::string(kEAcute) +
                  ".TXT\n"
                  "    5     2     293  TAB\\x09NAME\n"
                  "\n"
                  "EMPTY.POD\n"
                  "Format: POD2\n"
                  "Volume Name: \n"
                  "Total Files: 0\n");
}

TEST_F(ListTest, ColumnsWidenForLargeNumbers) {
    // The size 123456 has six digits, two more than the heading "Size", so that column grows. The
    // second offset is 140 + 123456 = 123596, which just fills the six characters of "Offset".
    PodRecipe wide = Recipe({{"A", std::string(123456, 'a')}, {"B", "b"}});
    PutPod("WIDE.POD", wide);
    const CliResult r = Run({"list", "WIDE.POD"});
    EXPECT_EQ(r.out,
              "WIDE.POD\nFormat: POD2\nVolume Name: TEST VOLUME\nTotal Files: 2\n"
              "Entry    Size  Offset  Name\n"
              "    1  123456     140  A\n"
              "    2       1  123596  B\n");
}

TEST_F(ListTest, TsvGivesOneLinePerEntryWithItsArchive) {
    const CliResult r = Run({"list", "--format", "tsv", "LIST.POD", "EMPTY.POD", "--"});
    EXPECT_EQ(r.status, 0) << r.err;
    // There is no heading line, so EMPTY.POD leaves no trace here. The tab inside the last name is
    // shown as \x09, which keeps it from being read as a field separator.
    EXPECT_EQ(r.out,
              "LIST.POD\t1\t4\t284\tTRUCK\\BIGFOOT.BIN\n"
              "LIST.POD\t2\t0\t288\tEMPTY.TXT\n"
              "LIST.POD\t3\t1\t288\tSOUNDS\\SSSSSSSSSSSSSSSSSSSSSSSSS\n"
              "LIST.POD\t4\t4\t289\tCAF" +
                  std::string(kEAcute) +
                  ".TXT\n"
                  "LIST.POD\t5\t2\t293\tTAB\\x09NAME\n");
    // Leaving out EMPTY.POD changes nothing, as it has no lines to give, so the two outputs can be
    // compared whole.
    EXPECT_EQ(Run({"list", "-f", "tsv", "LIST.POD"}).out, r.out) << "-f is --format";
}

TEST_F(ListTest, JsonParsesBackToTheDirectory) {
    const CliResult r = Run({"list", "--format=json", "LIST.POD", "EMPTY.POD", "--"});
    EXPECT_EQ(r.status, 0) << r.err;
    const nlohmann::json all =
        nlohmann::json::parse(r.out);  // throws on anything but valid UTF-8 JSON
    ASSERT_TRUE(all.is_array());
    // An archive without entries still gets its element, unlike in the tab-separated form.
    ASSERT_EQ(all.size(), 2u);
    const nlohmann::json& list = all[0];
    EXPECT_EQ(list["archive"], "LIST.POD");
    EXPECT_EQ(list["format"], "POD2");
    EXPECT_EQ(list["volumeName"], "TEST VOLUME");
    EXPECT_EQ(list["totalFiles"], 5);
    // JSON gives E acute in UTF-8 on Windows too, so kEAcute does not serve here. The tab comes
    // back as a real tab, not as the text \x09, while the long name is cut to 32 characters as in
    // the table.
    const std::vector<std::string> names = {"TRUCK\\BIGFOOT.BIN", "EMPTY.TXT",
                                            "SOUNDS\\" + std::string(25, 'S'), "CAF\xC3\x89.TXT",
                                            "TAB\tNAME"};
    ASSERT_EQ(list["entries"].size(), names.size());
    // Entry numbers and DataOffset count from 1, the recipe's vector from 0. Sizes and offsets are
    // taken from the recipe, but names from the list above, because one of them is cut and one
    // converted.
    for (size_t i = 0; i < names.size(); ++i) {
        const nlohmann::json& e = list["entries"][i];
        EXPECT_EQ(e["entry"], i + 1);
        EXPECT_EQ(e["size"], recipe.entries[i].data.size());
        EXPECT_EQ(e["offset"], DataOffset(recipe, int(i + 1)));
        EXPECT_EQ(e["name"], names[i]);
    }
    EXPECT_EQ(all[1]["archive"], "EMPTY.POD");
    EXPECT_EQ(all[1]["totalFiles"], 0);
    EXPECT_TRUE(all[1]["entries"].empty());
    // An archive that cannot be opened adds no element, yet the output must remain a complete JSON
    // document: an empty array.
    EXPECT_EQ(nlohmann::json::parse(Run({"list", "-f", "json", "NONE.POD"}).out),
              nlohmann::json::array());
}

TEST_F(ListTest, AnArchiveThatCannotBeReadIsNamedWithItsReasonAndTheOthersAreListed) {
    std::string cut = BuildPod(recipe);
    // The names end where the data begins, at 284, and the last one with its terminator fills
    // bytes 275 to 283. Cutting to 279 bytes leaves just "TAB" and the tab of it.
    cut.resize(size_t(DataOffset(recipe, 1)) - 5);  // inside the last name
    std::string negative = BuildPod(recipe);
    PatchInt32(negative, CountPos(), -1);
    PodRecipe wrongTag = recipe;
    // The tag differs in letter case alone, which is enough for the archive to be refused.
    wrongTag.tag = "pod2";
    Put("CUT.POD", cut);
    Put("NEGATIVE.POD", negative);
    // 50 bytes are fewer than the 96 that come before the directory.
    Put("SHORT.POD", BuildPod(recipe).substr(0, 50));
    PutPod("WRONG.POD", wrongTag);
    struct Case {
        std::string archive, message;
    };
    const Case cases[] = {
#ifndef _WIN32
        {"NONE.POD", "darvex-cli: NONE.POD: cannot open: No such file or directory\n"},
#endif
        {"CUT.POD", "darvex-cli: CUT.POD: the archive ends inside its name table\n"},
        {"NEGATIVE.POD", "darvex-cli: NEGATIVE.POD: the archive has a negative entry count\n"},
        {"SHORT.POD", "darvex-cli: SHORT.POD: the archive ends inside its header\n"},
        {"WRONG.POD", "darvex-cli: WRONG.POD: not a POD2 archive (its tag is \"pod2\")\n"},
    };
    // The listing of the good archive by itself is the measure for all cases: a bad archive before
    // it may add neither a heading nor a separating blank line.
    const std::string good = Run({"list", "EMPTY.POD"}).out;
    for (const Case& c : cases) {
        const CliResult r = Run({"list", c.archive, "EMPTY.POD", "--"});
        EXPECT_EQ(r.status, 2) << c.archive;
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(r.out, good) << c.archive;
    }
}

TEST_F(ListTest, AWildcardArchiveOperandStandsForTheMatchingFilesInNameOrder) {
    std::filesystem::create_directory(folder.Child("SUB"));
    // B is made before A, so that the order of creation cannot pass for name order. The extensions
    // differ in letter case to show that the wildcard ignores it.
    PutPod("SUB\\B.pod", Recipe({{"B", "b"}}));
    PutPod("SUB\\A.POD", Recipe({{"A", "a"}}));
    Put("SUB\\A.TXT", "not an archive");
    const CliResult r = Run({"list", "-f", "tsv", "SUB/*.pod"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The paths keep the forward slash of the operand. One entry with a one-letter name puts the
    // data at 96 + 20 + 2 = 118.
    EXPECT_EQ(r.out, "SUB/A.POD\t1\t1\t118\tA\nSUB/B.pod\t1\t1\t118\tB\n");
    const CliResult none = Run({"list", "SUB/*.ZIP", "EMPTY.POD", "--"});
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err, "darvex-cli: SUB/*.ZIP: no archive matches\n");
}

// Quotes, backslashes and control characters in names are escaped in JSON, which parses back
// to the names themselves.
TEST_F(ListTest, JsonEscapesQuotesBackslashesAndControls) {
    // The second name puts a backslash right before a quote, where escaping only one of them would
    // end the string early; the last consists of nothing but quotes.
    const std::vector<std::string> names = {"SAY\"HI\".TXT", "A\\\"B\\C", "LINE\nEND\x01.TXT",
                                            "\"\""};
    std::vector<PodEntry> entries;
    for (const std::string& name : names) entries.push_back({name, "x"});
    PutPod("QUOTE.POD", Recipe(entries, "VOL \"ONE\""));
    const CliResult r = Run({"list", "-f", "json", "QUOTE.POD"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Declared outside the macro, whose statement runs in a block of its own, so that the checks
    // below can use the result.
    nlohmann::json all;
    ASSERT_NO_THROW(all = nlohmann::json::parse(r.out)) << r.out;
    EXPECT_EQ(all[0]["volumeName"], "VOL \"ONE\"");
    ASSERT_EQ(all[0]["entries"].size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(all[0]["entries"][i]["name"], names[i]);
}

// list takes patterns as extract does, and shows only the entries they choose, less those an
// --exclude chooses; the header still gives the archive's count.
// The columns are as wide as the numbers of the rows shown: all of them without patterns, only
// the chosen ones with them.
TEST_F(ListTest, TheTableIsAsWideAsTheNumbersOfTheRowsItShows) {
    const PodRecipe wide =
        Recipe({{"SMALL.TXT", "ab"}, {"BIG.BIN", std::string(1234567, 'x')}, {"LAST.TXT", "z"}});
    PutPod("WIDE.POD", wide);
    const std::string head = "WIDE.POD\nFormat: POD2\nVolume Name: TEST VOLUME\nTotal Files: 3\n";
    const std::string first = std::to_string(DataOffset(wide, 1));
    const std::string last = std::to_string(DataOffset(wide, 3));
    // The spaces in the expected rows are typed for offsets of three and seven digits, so these
    // lengths must hold before the texts are compared.
    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(last.size(), 7u);
    EXPECT_EQ(Run({"list", "WIDE.POD"}).out,
              head + "Entry     Size   Offset  Name\n" + "    1        2      " + first +
                  "  SMALL.TXT\n" + "    2  1234567      " + std::to_string(DataOffset(wide, 2)) +
                  "  BIG.BIN\n" + "    3        1  " + last + "  LAST.TXT\n");
    // Without the row of BIG.BIN the columns shrink, but no further than their headings: "Size"
    // keeps four characters for a one-digit number.
    EXPECT_EQ(Run({"list", "WIDE.POD", "SMALL*"}).out,
              head + "Entry  Size  Offset  Name\n" + "    1     2     " + first + "  SMALL.TXT\n");
}

TEST_F(ListTest, PatternsAndExcludesChooseTheRowsShown) {
    struct Case {
        std::vector<std::string> args;
        std::string tsv;
    };
    // A bare folder name such as "truck" chooses what lies under it, in whatever letter case. A
    // "--" after a single archive changes nothing, and --exclude works before the archive as well
    // as after the patterns.
    const Case cases[] = {
        {{"LIST.POD", "*.TXT"},
         "LIST.POD\t2\t0\t288\tEMPTY.TXT\nLIST.POD\t4\t4\t289\tCAF" + std::string(kEAcute) +
             ".TXT\n"},
        {{"LIST.POD", "truck"}, "LIST.POD\t1\t4\t284\tTRUCK\\BIGFOOT.BIN\n"},
        {{"LIST.POD", "--", "truck"}, "LIST.POD\t1\t4\t284\tTRUCK\\BIGFOOT.BIN\n"},
        {{"LIST.POD", "*.TXT", "--exclude", "CAF*"}, "LIST.POD\t2\t0\t288\tEMPTY.TXT\n"},
        {{"--exclude=*S*", "LIST.POD"},
         "LIST.POD\t1\t4\t284\tTRUCK\\BIGFOOT.BIN\nLIST.POD\t2\t0\t288\tEMPTY.TXT\n"
         "LIST.POD\t4\t4\t289\tCAF" +
             std::string(kEAcute) + ".TXT\nLIST.POD\t5\t2\t293\tTAB\\x09NAME\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"list", "-f", "tsv"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliResult r = Run(args);
        // The label needs at least two arguments in a row of the table above, so a new case with a
        // lone archive would read past the end of args.
        EXPECT_EQ(r.status, 0) << c.args[1] << ": " << r.err;
        EXPECT_EQ(r.out, c.tsv) << c.args[1];
    }
    const CliResult table = Run({"list", "LIST.POD", "TRUCK"});
    EXPECT_EQ(table.out,
              "LIST.POD\nFormat: POD2\nVolume Name: TEST VOLUME\nTotal Files: 5\n"
              "Entry  Size  Offset  Name\n"
              "    1     4     284  TRUCK\\BIGFOOT.BIN\n");

    // NONE.POD comes after the archive without a closing "--", so it is reported as an unmatched
    // pattern and not as a file that cannot be opened. The rows of the pattern that does match are
    // still shown, whereas extract writes nothing in such a case.
    const CliResult none = Run({"list", "-f", "tsv", "LIST.POD", "sounds", "NONE.POD"});
    EXPECT_EQ(none.status, 2) << "a pattern that matches nothing, as tar -t";
    EXPECT_EQ(none.out, "LIST.POD\t3\t1\t288\tSOUNDS\\SSSSSSSSSSSSSSSSSSSSSSSSS\n");
    EXPECT_EQ(none.err,
              "darvex-cli: no entry matches \"NONE.POD\" (operands after the archive are "
              "patterns)\n");
}

}  // namespace
