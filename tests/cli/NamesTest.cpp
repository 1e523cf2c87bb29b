// Names through the archive's code page. Natively every name becomes UTF-8 for the file it is
// written to and for every output, and what is typed is taken as UTF-8; the Windows build keeps
// the bytes, as darvex.exe does, and gives UTF-8 in JSON only. The response file keeps the
// archive's bytes everywhere.
#include <nlohmann/json.hpp>

#include "CliFixture.h"
#include "FileSystem.h"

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

}  // namespace
