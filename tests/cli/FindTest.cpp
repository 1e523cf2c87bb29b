// darvex-cli find: the entries whose names contain a text, with their archive and number.
#include <nlohmann/json.hpp>

#include "tests/cli/CliFixture.h"

namespace {

// "été.WAV" of Windows-1252 as darvex-cli shows it: natively in UTF-8, on Windows as the bytes.
#ifdef _WIN32
const std::string kEte = "\xE9t\xE9.WAV";
#else
// A hex escape takes in every hex digit that follows, so this works because 't' and '.' are not
// hex digits. Another letter in their place might need the literal split.
const std::string kEte = "\xC3\xA9t\xC3\xA9.WAV";
#endif

// The names mix TRUCK and Truck, and upper and lower case endings, so that a search with and one
// without regard to case give different results. The last name holds the raw Windows-1252 byte E9,
// which no UTF-8 text contains in that form.
class FindTest : public CliTest {
protected:
    void SetUp() override {
        PutPod("CARS.POD",
               Recipe({{"TRUCK\\BIGFOOT.BIN", "1"}, {"readme.txt", "2"}, {"TRUCK\\RAM.BIN", "3"}}));
        PutPod("SOUNDS.POD", Recipe({{"SOUNDS\\Truck.wav", "4"}, {"\xE9t\xE9.WAV", "5"}}));
    }
};

TEST_F(FindTest, WithoutIgnoreCaseTheTextIsComparedByteForByteAsGiven) {
    struct Case {
        std::string text, tsv;
    };
    // "TRUCK" finds two entries of CARS.POD but not SOUNDS\Truck.wav, and "Truck" the reverse. The
    // name stored with E9 is found by that byte as given and, natively, by C3 A9, its form in
    // UTF-8.
    const Case cases[] = {
        {"TRUCK", "CARS.POD\t1\tTRUCK\\BIGFOOT.BIN\nCARS.POD\t3\tTRUCK\\RAM.BIN\n"},
        {"Truck", "SOUNDS.POD\t1\tSOUNDS\\Truck.wav\n"},
        {"readme", "CARS.POD\t2\treadme.txt\n"},
        {"\xE9", "SOUNDS.POD\t2\t" + kEte + "\n"},  // a byte that is not UTF-8: as it is
#ifndef _WIN32
        {"\xC3\xA9", "SOUNDS.POD\t2\t" + kEte + "\n"},  // typed in UTF-8
#endif
        {".BIN", "CARS.POD\t1\tTRUCK\\BIGFOOT.BIN\nCARS.POD\t3\tTRUCK\\RAM.BIN\n"},
    };
    for (const Case& c : cases) {
        // With two archives the "--" is needed to tell where the archives end and the text begins.
        const CliResult r = Run({"find", "-f", "tsv", "CARS.POD", "SOUNDS.POD", "--", c.text});
        EXPECT_EQ(r.status, 0) << c.text << ": " << r.err;
        EXPECT_EQ(r.out, c.tsv) << c.text;
    }
}

TEST_F(FindTest, IgnoreCaseUpperCasesBothSidesByTheCodePage) {
    struct Case {
        std::string text, tsv;
    };
    // "truck" now finds all three names, archives in the order given and entries in order within
    // each. C9 finds E9 only if upper-casing knows Windows-1252; plain ASCII rules would leave the
    // two different.
    const Case cases[] = {
        {"truck",
         "CARS.POD\t1\tTRUCK\\BIGFOOT.BIN\nCARS.POD\t3\tTRUCK\\RAM.BIN\nSOUNDS."
         "POD\t1\tSOUNDS\\Truck.wav\n"},
        {"README", "CARS.POD\t2\treadme.txt\n"},
        {"\xC9T\xC9", "SOUNDS.POD\t2\t" + kEte + "\n"},  // E acute upper-cased in Windows-1252
#ifndef _WIN32
        {"\xC3\x89t\xC3\xA9", "SOUNDS.POD\t2\t" + kEte + "\n"},  // typed in UTF-8
#endif
    };
    for (const Case& c : cases) {
        const CliResult r =
            Run({"find", "--ignore-case", "-f", "tsv", "CARS.POD", "SOUNDS.POD", "--", c.text});
        EXPECT_EQ(r.status, 0) << c.text << ": " << r.err;
        EXPECT_EQ(r.out, c.tsv) << c.text;
        // The short option must give exactly what the long one gives.
        EXPECT_EQ(Run({"find", "-i", "-f", "tsv", "CARS.POD", "SOUNDS.POD", "--", c.text}).out,
                  c.tsv);
    }
}

TEST_F(FindTest, TableAndJson) {
    const CliResult table = Run({"find", "CARS.POD", "SOUNDS.POD", "--", "RAM"});
    EXPECT_EQ(table.status, 0) << table.err;
    // The entry number is set right under its heading, and the columns are as wide as their
    // longest cell, here the heading or the archive's name.
    EXPECT_EQ(table.out,
              "Archive   Entry  Name\n"
              "CARS.POD      3  TRUCK\\RAM.BIN\n");
    // Without regard to case "t" is in all five names: three of CARS.POD and two of SOUNDS.POD.
    const CliResult json =
        Run({"find", "-i", "--format", "json", "CARS.POD", "SOUNDS.POD", "--", "t"});
    const nlohmann::json found = nlohmann::json::parse(json.out);
    // Must be an ASSERT, because the lines below index up to element 4.
    ASSERT_EQ(found.size(), 5u) << json.out;
    EXPECT_EQ(found[0]["archive"], "CARS.POD");
    EXPECT_EQ(found[0]["entry"], 1);
    EXPECT_EQ(found[4]["archive"], "SOUNDS.POD");
    EXPECT_EQ(found[4]["entry"], 2);
    // Written out rather than taken from kEte, since JSON has the name in UTF-8 on Windows too.
    EXPECT_EQ(found[4]["name"], "\xC3\xA9t\xC3\xA9.WAV");
}

TEST_F(FindTest, NothingFoundIsStatusOneAndAnEmptyTextIsBadUsage) {
    // The archive has TRUCK only in capitals, so without -i there is no match. That is status 1,
    // apart from the 2 of an error.
    const CliResult none = Run({"find", "CARS.POD", "truck"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "darvex-cli: no entry name contains \"truck\"\n");
    // Even with nothing found the output stays valid JSON, an empty array.
    EXPECT_EQ(Run({"find", "-f", "json", "CARS.POD", "truck"}).out, "[]\n");

    const CliResult empty = Run({"find", "CARS.POD", ""});
    EXPECT_EQ(empty.status, 2);
    EXPECT_EQ(empty.err, "darvex-cli: the text to find is empty\n");
    EXPECT_EQ(Run({"find", "CARS.POD"}).status, 2) << "an archive and a text are needed";

    // The search goes on past the archive that is missing: the match in CARS.POD is still printed,
    // though the status is 2.
    const CliResult missing = Run({"find", "-f", "tsv", "NONE.POD", "CARS.POD", "--", "RAM"});
    EXPECT_EQ(missing.status, 2) << "an archive that cannot be read outweighs what was found";
    EXPECT_EQ(missing.out, "CARS.POD\t3\tTRUCK\\RAM.BIN\n");
}

TEST_F(FindTest, JsonEscapesQuotesInNames) {
    // The second name is the three characters "\" with its quotes, so both the quote and the
    // backslash need escaping in JSON.
    PutPod("QUOTE.POD", Recipe({{"SAY\"HI\".TXT", "q"}, {"\"\\\"", "r"}}));
    const CliResult r = Run({"find", "-f", "json", "QUOTE.POD", "\""});
    EXPECT_EQ(r.status, 0) << r.err;
    nlohmann::json found;
    // The parser throws on malformed JSON, so a quote left unescaped fails here with the output
    // shown.
    ASSERT_NO_THROW(found = nlohmann::json::parse(r.out)) << r.out;
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]["name"], "SAY\"HI\".TXT");
    EXPECT_EQ(found[1]["name"], "\"\\\"");
}

// Patterns after the text limit the search to the entries they choose.
TEST_F(FindTest, PatternsAfterTheTextLimitTheSearch) {
    // "truck" alone would find three entries with -i; the pattern leaves only the one under
    // SOUNDS.
    CliResult r =
        Run({"find", "-f", "tsv", "-i", "CARS.POD", "SOUNDS.POD", "--", "truck", "SOUNDS\\*"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "SOUNDS.POD\t1\tSOUNDS\\Truck.wav\n");
    r = Run({"find", "CARS.POD", "--", "SOUNDS.POD", "*.BIN"});
    EXPECT_EQ(r.status, 1) << "after --, SOUNDS.POD is the text: " << r.err;
    EXPECT_EQ(r.err, "darvex-cli: no entry name contains \"SOUNDS.POD\"\n");
    // RAM is in a name, but CARS.POD has no .WAV entry, and the unmatched pattern decides the
    // status.
    r = Run({"find", "CARS.POD", "RAM", "*.WAV"});
    EXPECT_EQ(r.status, 2) << "a pattern that matches nothing";
}

}  // namespace
