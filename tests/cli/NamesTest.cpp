// Names through the archive's code page. Natively every name becomes UTF-8 for the file it is
// written to and for every output, and what is typed is taken as UTF-8; the Windows build keeps
// the bytes, as darvex.exe does, and gives UTF-8 in JSON only. The response file keeps the
// archive's bytes everywhere.
#include <nlohmann/json.hpp>

#include "archive/FileSystem.h"
#include "tests/cli/CliFixture.h"

namespace {

// "CAFÉ\MÉNU.TXT" in Windows-1252, a byte it leaves undefined, and "ПРИВЕТ.TXT" in Windows-1251.
const std::string kCafe = "CAF\xC9\\M\xC9NU.TXT";
const std::string kUndefined = "ODD\x81.TXT";
const std::string kPrivet = "\xCF\xD0\xC8\xC2\xC5\xD2.TXT";

class NamesTest : public CliTest {
protected:
    void SetUp() override {
        PutPod("WEST.POD", Recipe({{kCafe, "cafe"}, {kUndefined, "odd"}}));
        PutPod("CYRILLIC.POD", Recipe({{kPrivet, "privet"}}));
    }
};

TEST_F(NamesTest, WesternNamesBecomeTheFilesAndTheOutputOfTheirCharacters) {
    const CliResult list = Run({"list", "-f", "tsv", "WEST.POD"});
    EXPECT_EQ(list.status, 0) << list.err;
    const CliResult json = Run({"list", "-f", "json", "WEST.POD"});
    const nlohmann::json parsed = nlohmann::json::parse(json.out);
    EXPECT_EQ(parsed[0]["entries"][0]["name"], "CAF\xC3\x89\\M\xC3\x89NU.TXT");
    EXPECT_EQ(parsed[0]["entries"][1]["name"], "ODD\xC2\x81.TXT");
    const CliResult extract = Run({"extract", "-q", "WEST.POD", "-C", "OUT"});
    EXPECT_EQ(extract.status, 0) << extract.err;
#ifdef _WIN32
    EXPECT_EQ(list.out,
              "WEST.POD\t1\t4\t159\t" + kCafe + "\nWEST.POD\t2\t3\t163\t" + kUndefined + "\n");
    // Through the ANSI API, as darvex.exe wrote it (std::filesystem takes no ANSI bytes here).
    files::InputFile written;
    ASSERT_TRUE(written.Open(folder.Path() + "\\OUT\\CAF\xC9\\M\xC9NU.TXT"));
    EXPECT_EQ(written.Size(), 4);
#else
    EXPECT_EQ(list.out,
              "WEST.POD\t1\t4\t159\tCAF\xC3\x89\\M\xC3\x89NU.TXT\n"
              "WEST.POD\t2\t3\t163\tODD\\x81.TXT\n")
        << "the undefined byte becomes U+0081, a control shown as \\x81";
    EXPECT_EQ(
        Tree(folder.Child("OUT")),
        (std::set<std::string>{"CAF\xC3\x89/", "CAF\xC3\x89/M\xC3\x89NU.TXT", "ODD\xC2\x81.TXT"}));
    // Typed in UTF-8: found and matched, letter case folded as Windows-1252 folds it.
    const CliResult found = Run({"find", "-i", "-f", "tsv", "WEST.POD", "caf\xC3\xA9"});
    EXPECT_EQ(found.out, "WEST.POD\t1\tCAF\xC3\x89\\M\xC3\x89NU.TXT\n") << found.err;
    EXPECT_EQ(Run({"find", "-f", "tsv", "WEST.POD", "\xC3\xA9"}).status, 1) << "exact without -i";
    const CliResult chosen = Run({"extract", "-q", "WEST.POD", "-C", "PART", "caf\xC3\xA9\\*"});
    EXPECT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_EQ(Get("PART/CAF\xC3\x89/M\xC3\x89NU.TXT"), "cafe");
#endif
    // The response file keeps the archive's own bytes.
    EXPECT_EQ(RunRaw({"lst", "WEST.POD", "-"}).out, kCafe + "\r\n" + kUndefined + "\r\n");
}

TEST_F(NamesTest, AnotherCodePageGivesItsOwnCharacters) {
    const CliResult json = Run({"list", "--codepage", "1251", "-f", "json", "CYRILLIC.POD"});
    EXPECT_EQ(json.status, 0) << json.err;
    const std::string privet = "\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2.TXT";
    EXPECT_EQ(nlohmann::json::parse(json.out)[0]["entries"][0]["name"], privet);
    EXPECT_EQ(nlohmann::json::parse(
                  Run({"list", "-f", "json", "CYRILLIC.POD"}).out)[0]["entries"][0]["name"],
              "\xC3\x8F\xC3\x90\xC3\x88\xC3\x82\xC3\x85\xC3\x92.TXT")
        << "the same bytes in Windows-1252";
#ifndef _WIN32
    const CliResult extract =
        Run({"extract", "-q", "--codepage", "1251", "CYRILLIC.POD", "-C", "OUT"});
    EXPECT_EQ(extract.status, 0) << extract.err;
    EXPECT_EQ(Get("OUT/" + privet), "privet");
    const std::string lower = "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";  // привет
    const CliResult found =
        Run({"find", "-i", "--codepage=1251", "-f", "tsv", "CYRILLIC.POD", lower});
    EXPECT_EQ(found.out, "CYRILLIC.POD\t1\t" + privet + "\n") << found.err;
    EXPECT_EQ(Run({"find", "-i", "-f", "tsv", "CYRILLIC.POD", lower}).status, 1)
        << "no such letters in Windows-1252";
#endif
    EXPECT_EQ(RunRaw({"lst", "CYRILLIC.POD", "-"}).out, kPrivet + "\r\n");
}

// --codepage takes the Windows ANSI code pages alone, in both builds: an EBCDIC page would make
// "." and "/" of other bytes, an OEM one other letters than Windows reads.
TEST_F(NamesTest, OnlyTheWindowsAnsiCodePagesAreTaken) {
    for (const char* number : {"500", "437", "65001", "0", "1259"}) {
        const CliResult r = Run({"list", "--codepage", number, "WEST.POD"});
        EXPECT_EQ(r.status, 2) << number;
        EXPECT_NE(r.err.find(std::string("code page ") + number +
                             " is not a Windows ANSI code page (874, 932, 936, 949, 950, 1250 to "
                             "1258)"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(r.out, "") << number;
    }
    PutPod("PLAIN.POD", Recipe({{"DIR\\PLAIN.TXT", "plain"}}));
    for (const char* number : {"874", "932", "936", "949", "950", "1250", "1255", "1258"})
        EXPECT_EQ(Run({"test", "--codepage", number, "PLAIN.POD"}).status, 0) << number;
}

#ifndef _WIN32
// The name a system call receives is the one the rule checked: converted whole, part by part
// (a lead byte of a double-byte page taking the byte after it, also a 0x5C), and checked again
// as converted. Each row: the code page, the name in the archive, what it becomes under -C OUT
// ("" for refused, with the reason), and nothing anywhere else.
TEST_F(NamesTest, EachNameIsWrittenAsConvertedAndCheckedSo) {
    const struct {
        const char* page;
        std::string name;
        std::string written;  // "" when refused
        const char* reason;
    } rows[] = {
        // Converters that hold a letter back for a combining mark lose no letter.
        {"1258", "ABC.TXT", "ABC.TXT", nullptr},
        {"1258", "ABC\xC3.TXT", "ABC\xC4\x82.TXT", nullptr},
        {"1255", "..A\\X1", "..A/X1", nullptr},
        {"1255", "..A\xE0\\X1", "..A\xD7\x90/X1", nullptr},
        // A second byte 0x5C is half of a letter, not a separator.
        {"932", "\x83\x5C\\\x95\x5C.TXT", "\xE3\x82\xBD/\xE8\xA1\xA8.TXT", nullptr},
        {"936", "\x81\x5C\\A.TXT", "\xE4\xB9\x97/A.TXT", nullptr},
        {"950", "\xA1\x5C.TXT", "\xEF\xB9\x8F.TXT", nullptr},
        {"949", "\xB0\xA1\\B.TXT", "\xEA\xB0\x80/B.TXT", nullptr},
        // A pair that no character has cannot be converted whole: refused, no folder made.
        {"949", "\x81\x5C\\C.TXT", "", "a name its code page cannot convert"},
        {"932", "D\\\x81", "", "a name its code page cannot convert"},
    };
    for (const auto& row : rows) {
        const std::string where = std::string(row.page) + ": " + row.name;
        TempFolder own("WORK");
        SaveFile((own.Path() + "/ONE.POD"), BuildPod(Recipe({{row.name, "bytes"}})));
        const CliResult r =
            RunCli({"extract", "-q", "--codepage", row.page, "ONE.POD", "-C", "OUT"}, own.Path());
        std::set<std::string> expected = {"WORK/", "WORK/ONE.POD", "WORK/OUT/"};
        if (row.reason == nullptr) {
            EXPECT_EQ(r.status, 0) << where << ": " << r.err;
            const std::string file = "WORK/OUT/" + row.written;
            for (size_t at = file.find('/', 9); at != std::string::npos;
                 at = file.find('/', at + 1))
                expected.insert(file.substr(0, at + 1));
            expected.insert(file);
        } else {
            EXPECT_EQ(r.status, 1) << where;
            EXPECT_NE(r.err.find(row.reason), std::string::npos) << where << ": " << r.err;
        }
        EXPECT_EQ(Tree(own.Sandbox()), expected) << where;
        // list shows the name as it is written.
        const CliResult tsv =
            RunCli({"list", "-f", "tsv", "--codepage", row.page, "ONE.POD"}, own.Path());
        if (row.reason == nullptr) {
            std::string shown = row.written;
            for (char& c : shown)
                if (c == '/') c = '\\';
            EXPECT_NE(tsv.out.find("\t" + shown + "\n"), std::string::npos) << where << tsv.out;
        }
    }
}

// Two names the archive holds apart can be one name once converted: under 1258 an A followed
// by a combining acute is the letter Á that 0xC1 is on its own. test tells the later against
// the first (letter case folded), and extract says which entry's file each one replaced.
TEST_F(NamesTest, NamesEqualOnceConvertedAreOneFile) {
    PutPod("MARKS.POD",
           Recipe({{"A\xEC.TXT", "first"}, {"\xC1.TXT", "second"}, {"a\xEC.txt", "third"}}));
    const CliResult tested = Run({"test", "--codepage", "1258", "MARKS.POD"});
    EXPECT_EQ(tested.status, 1);
    EXPECT_EQ(tested.out,
              "MARKS.POD: entry 2 \"\xC3\x81.TXT\": leads to the same file as entry 1 (the later "
              "wins)\n"
              "MARKS.POD: entry 3 \"\xC3\xA1.txt\": leads to the same file as entry 1 (the later "
              "wins)\n"
              "MARKS.POD: 2 problems, 3 entries, 16 B read\n");
    const CliResult extracted =
        Run({"extract", "-q", "--codepage", "1258", "MARKS.POD", "-C", "OUT"});
    EXPECT_EQ(extracted.status, 0) << extracted.err;
    EXPECT_EQ(extracted.err,
              "darvex-cli: MARKS.POD: entry 2 \"\xC3\x81.TXT\": replaced the file of entry 1 "
              "\"\xC3\x81.TXT\" (the later wins)\n");
    // Natively letter case makes another file.
    EXPECT_EQ(Tree(folder.Child("OUT")), (std::set<std::string>{"\xC3\x81.TXT", "\xC3\xA1.txt"}));
    EXPECT_EQ(Get("OUT/\xC3\x81.TXT"), "second");
}
#endif

}  // namespace
