// The operands of extract, list and find as archive users type them: the archive first, then
// patterns, unless "--" ends a list of archives; and no form that writes more than was asked:
// an operand that stands for nothing writes nothing.
#include "tests/cli/CliFixture.h"

namespace {

using Files = std::set<std::string>;

class OperandsTest : public CliTest {
protected:
    void SetUp() override {
        PutPod("CARS.POD", Recipe({{"TRUCK\\BIGFOOT.RAW", "1"},
                                   {"TRUCK\\RAM.BIN", "2"},
                                   {"ART\\SELECT.PCX", "3"},
                                   {"README.TXT", "4"},
                                   {"SETUP.INI", "7"}}));
        PutPod("SOUNDS.POD", Recipe({{"SOUNDS\\HORN.WAV", "5"}, {"SOUNDS\\ENGINE.RAW", "6"}}));
        Put("NOTES.TXT", "a file beside the archives that is not one");
        Put("README.TXT", "extracted here earlier: a file, not an archive");
    }
    // The files that extracting with `operands` into a new folder leaves there, and the status.
    std::pair<int, Files> Extracted(const std::vector<std::string>& operands) {
        const std::string out = "OUT" + std::to_string(runs_++);
        std::vector<std::string> args = {"extract", "-q", "-C", out};
        args.insert(args.end(), operands.begin(), operands.end());
        const CliResult r = Run(args);
        last_ = r.err;
        std::error_code ec;
        if (!std::filesystem::exists(folder.Child(out), ec)) return {r.status, {"(no folder)"}};
        return {r.status, Tree(folder.Child(out))};
    }
    std::string last_;
    int runs_ = 0;
};

TEST_F(OperandsTest, ExtractTakesTheArchiveThenPatterns) {
    struct Case {
        std::vector<std::string> operands;
        Files files;
    };
    const Files everything = {"TRUCK/",          "TRUCK/BIGFOOT.RAW", "TRUCK/RAM.BIN", "ART/",
                              "ART/SELECT.PCX",  "README.TXT",        "SETUP.INI",     "SOUNDS/",
                              "SOUNDS/HORN.WAV", "SOUNDS/ENGINE.RAW"};
    const Case cases[] = {
        {{"CARS.POD", "*.RAW"}, {"TRUCK/", "TRUCK/BIGFOOT.RAW"}},
        {{"CARS.POD", "ART\\*"}, {"ART/", "ART/SELECT.PCX"}},
        {{"CARS.POD", "README.TXT"}, {"README.TXT"}},  // a file here too
        {{"CARS.POD", "S*"}, {"SETUP.INI"}},           // though it names SOUNDS.POD here
        {{"*.pod", "*.RAW"}, {"TRUCK/", "TRUCK/BIGFOOT.RAW", "SOUNDS/", "SOUNDS/ENGINE.RAW"}},
        {{"*.pod", "--", "*.WAV"}, {"SOUNDS/", "SOUNDS/HORN.WAV"}},
        {{"CARS.POD", "SOUNDS.POD", "--", "*.WAV"}, {"SOUNDS/", "SOUNDS/HORN.WAV"}},
        {{"CARS.POD", "SOUNDS.POD", "--"}, everything},
    };
    for (const Case& c : cases) {
        const auto [status, files] = Extracted(c.operands);
        EXPECT_EQ(status, 0) << c.operands[1] << ": " << last_;
        EXPECT_EQ(files, c.files) << c.operands[1];
    }
}

// An entry that is itself an archive, left on disk by an earlier extraction, is the entry.
TEST_F(OperandsTest, AnOperandAfterTheArchiveIsAnEntryEvenWhereItIsAnArchiveOnDisk) {
    const std::string inner = BuildPod(Recipe({{"INNER.TXT", "inner"}}));
    PutPod("OUTER.POD", Recipe({{"EXTRA.POD", inner}, {"OTHER.TXT", "other"}}));
    Put("EXTRA.POD", inner);
    const CliResult r = RunRaw({"extract", "-O", "OUTER.POD", "EXTRA.POD"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, inner);
    const CliResult listed = Run({"list", "-f", "tsv", "CARS.POD", "*"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 5) << listed.out;
}

// Where an operand stands for nothing (a missing archive, a wildcard that matches no file, a
// pattern that matches no entry, as archives named by the shell's own *.POD are), nothing is
// written, and the message says which and hints at the rule; an operand that names an archive
// is told how to name several.
TEST_F(OperandsTest, AnOperandThatStandsForNothingWritesNothing) {
    struct Case {
        std::vector<std::string> operands;
        std::string message, advice;
    };
    const std::string advice =
        "darvex-cli: SOUNDS.POD is an archive, not a pattern: to name several archives, end them "
        "with \"--\" (darvex-cli extract CARS.POD SOUNDS.POD --), or quote a wildcard so that "
        "the shell leaves it to darvex-cli ('*.POD')\n";
    const Case cases[] = {
        {{"CARS.POD", "MISSING.POD"},
         "darvex-cli: no entry matches \"MISSING.POD\" (operands after the archive are patterns)",
         ""},
        {{"CARS.POD", "SOUNDS.POD"},  // as the shell gives *.POD
         "darvex-cli: no entry matches \"SOUNDS.POD\" (operands after the archive are patterns)",
         advice},
        {{"CARS.POD", "*.RAW", "SOUNDS.POD"},
         "darvex-cli: no entry matches \"SOUNDS.POD\"",
         advice},
        {{"CARS.POD", "NOTES.TXT"}, "darvex-cli: no entry matches \"NOTES.TXT\"", ""},
        {{"MISSING.POD", "CARS.POD", "--"}, "darvex-cli: MISSING.POD: cannot open: ", ""},
        {{"*.ZIP", "CARS.POD"}, "darvex-cli: *.ZIP: no archive matches", ""},
        {{"CARS.POD", "--", "*.WAV"}, "darvex-cli: no entry matches \"*.WAV\"", ""},
        {{"CARS.POD", "--", "SOUNDS.POD", "*.BIN"},
         "darvex-cli: no entry matches \"SOUNDS.POD\"",
         advice},
    };
    for (const Case& c : cases) {
        const auto [status, files] = Extracted(c.operands);
        EXPECT_EQ(status, 2) << c.operands[1];
        EXPECT_EQ(files, Files{"(no folder)"}) << c.operands[1];
        EXPECT_EQ(last_.compare(0, c.message.size(), c.message), 0) << last_;
        EXPECT_EQ(last_.find(" is an archive, not a pattern") != std::string::npos,
                  !c.advice.empty())
            << last_;
        if (!c.advice.empty()) {
            EXPECT_NE(last_.find(c.advice), std::string::npos) << last_;
        }
        EXPECT_NE(last_.find("darvex-cli: nothing extracted: every archive must be there and "
                             "every pattern must match\n"),
                  std::string::npos)
            << last_;
    }
    EXPECT_EQ(Tree(folder.Path()), (Files{"CARS.POD", "SOUNDS.POD", "NOTES.TXT", "README.TXT"}));
}

// list and find, given the archives that the shell's *.POD makes, tell how to name several.
TEST_F(OperandsTest, ListAndFindTellHowToNameSeveralArchives) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"list", "CARS.POD", "SOUNDS.POD"}, "(darvex-cli list CARS.POD SOUNDS.POD --)"},
        {{"find", "CARS.POD", "SOUNDS.POD", "HORN"},
         "(darvex-cli find CARS.POD SOUNDS.POD -- TEXT)"},
    };
    for (const auto& c : cases) {
        const CliResult r = Run(c.first);
        EXPECT_EQ(r.status, 2) << c.first[0];
        EXPECT_NE(r.err.find("darvex-cli: SOUNDS.POD is an archive, not a pattern: to name several "
                             "archives, end them with \"--\" " +
                             c.second),
                  std::string::npos)
            << r.err;
    }
}

// An archive operand that matches nothing makes the status 2 whatever the others do; list and
// find still show what the others hold.
TEST_F(OperandsTest, AnArchiveOperandThatMatchesNothingIsStatusTwoBesideOneThatIsFine) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
        {{"list", "-f", "tsv", "*.ZIP", "SOUNDS.POD", "--"},
         "SOUNDS.POD\t1\t1\t170\tSOUNDS\\HORN.WAV\nSOUNDS.POD\t2\t1\t171\tSOUNDS\\ENGINE.RAW\n"},
        {{"find", "-f", "tsv", "*.ZIP", "SOUNDS.POD", "--", "HORN"},
         "SOUNDS.POD\t1\tSOUNDS\\HORN.WAV\n"},
        {{"test", "*.ZIP", "SOUNDS.POD"}, "SOUNDS.POD: OK, 2 entries, 2 B read\n"},
        {{"extract", "-q", "*.ZIP", "SOUNDS.POD", "--"}, ""},
    };
    for (const Case& c : cases) {
        const CliResult r = Run(c.args);
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_EQ(r.out, c.out) << c.args[0];
        const std::string message = "darvex-cli: *.ZIP: no archive matches\n";
        EXPECT_EQ(r.err.compare(0, message.size(), message), 0) << r.err;
    }
}

}  // namespace
