// The habits that users of tar, unzip and 7-Zip bring: one-letter commands, unknown commands
// answered with the command they mean, paths reshaped by --strip-components and a flat
// extraction, where two entries that come to one file are told and never replace each other.
#include <set>

#include "tests/cli/CliFixture.h"

namespace {

using Files = std::set<std::string>;

// CARS.POD has two kinds of clash. README.TXT and SOUNDS\README.TXT meet only once folders are
// dropped, while TRUCK\RAM.BIN is there twice under one name. MORE.POD brings a clash between
// archives, and EVIL.POD names that climb out of the folder.
class HabitsTest : public CliTest {
protected:
    void SetUp() override {
        PutPod("CARS.POD", Recipe({{"TRUCK\\BIGFOOT.BIN", "bigfoot"},
                                   {"TRUCK\\RAM.BIN", "ram"},
                                   {"ART\\TRUCKS\\SELECT.PCX", "pcx"},
                                   {"README.TXT", "read me"},
                                   {"SOUNDS\\README.TXT", "sounds"},
                                   {"TRUCK\\RAM.BIN", "ram again"}}));
        PutPod("MORE.POD", Recipe({{"DOCS\\README.TXT", "more"}}));
        PutPod("EVIL.POD", Recipe({{"..\\OUT.TXT", "x"}, {"A\\..\\..\\OUT.TXT", "x"}}));
    }
};

TEST_F(HabitsTest, OneLetterCommandsAreTheirCommands) {
    // "e" is a flat extract, but with -O the bytes go to standard output, where paths play no
    // part, so it can be compared with plain extract.
    const std::pair<std::vector<std::string>, std::vector<std::string>> cases[] = {
        {{"l", "-f", "tsv", "CARS.POD"}, {"list", "-f", "tsv", "CARS.POD"}},
        {{"t", "CARS.POD"}, {"test", "CARS.POD"}},
        {{"x", "-O", "CARS.POD", "README.TXT"}, {"extract", "-O", "CARS.POD", "README.TXT"}},
        {{"e", "-O", "CARS.POD", "TRUCK"}, {"extract", "-O", "CARS.POD", "TRUCK"}},
    };
    for (const auto& c : cases) {
        const CliResult one = Run(c.first), whole = Run(c.second);
        EXPECT_EQ(one.status, whole.status) << c.first[0] << ": " << one.err;
        // Two runs that both failed would have equal, empty outputs; this rules that out.
        EXPECT_FALSE(one.out.empty()) << c.first[0];
        EXPECT_EQ(one.out, whole.out) << c.first[0];
    }
    const std::string help = Run({"--help"}).out;
    // The newline and two spaces tie each text to the start of a row in the help. "e" has a row of
    // its own because it is not just a short name for extract.
    for (const char* row : {"\n  list, l ", "\n  extract, x ", "\n  e ", "\n  test, t "})
        EXPECT_NE(help.find(row), std::string::npos) << row;
}

TEST_F(HabitsTest, AnUnknownCommandIsAnsweredWithTheOneItMeansOrIsNearest) {
    // The first four are other programs' words for a command, the next three have two letters
    // swapped, and "XF" is a tar habit, understood in capitals too. "q" and "ll" are near to
    // nothing, so all the commands are listed.
    const std::pair<std::string, std::string> cases[] = {
        {"ls", "did you mean 'list'?"},
        {"unpack", "did you mean 'extract'?"},
        {"check", "did you mean 'test'?"},
        {"search", "did you mean 'find'?"},
        {"lsit", "did you mean 'list'?"},
        {"extarct", "did you mean 'extract'?"},
        {"tset", "did you mean 'test'?"},
        {"XF", "did you mean 'extract'?"},
        {"q", "(one of list, extract, e, test, find, lst)"},
        {"ll", "(one of list, extract, e, test, find, lst)"},
    };
    for (const auto& c : cases) {
        const CliResult r = Run({c.first, "CARS.POD"});
        EXPECT_EQ(r.status, 2) << c.first;
        // A list in brackets follows after a space, a suggestion after a semicolon: "'q' is not a
        // command (one of" but "'ls' is not a command; did you mean".
        const std::string said = "darvex-cli: '" + c.first + "' is not a command" +
                                 (c.second[0] == '(' ? " " : "; ") + c.second + "\n";
        EXPECT_EQ(r.err, said + "Try 'darvex-cli --help' for more information.\n");
    }
}

// Names reshaped by --strip-components N and by a flat extraction (e, or extract --flat): what
// each command line writes into a new folder, its status and what it says.
TEST_F(HabitsTest, PathsAreReshapedAndEntriesThatComeToOneFileAreTold) {
    struct Case {
        std::vector<std::string> args;
        int status;
        Files files;
        std::string told;  // a line of standard error, or ""
    };
    // Stripping 1 folder turns ART\TRUCKS\SELECT.PCX into TRUCKS/SELECT.PCX and leaves out the
    // bare README.TXT, so SOUNDS\README.TXT can take that name without a clash. Entries with too
    // few folders are passed over with status 0, even when 9 leaves none. Names are judged before
    // they are reshaped: "..\OUT.TXT" is refused although flat it would be OUT.TXT. "DOCS" matches
    // only in MORE.POD, which is enough for a pattern.
    const Case cases[] = {
        {{"e", "CARS.POD"},
         1,
         {"BIGFOOT.BIN", "RAM.BIN", "SELECT.PCX", "README.TXT"},
         "darvex-cli: CARS.POD: entry 5 \"SOUNDS\\README.TXT\": not extracted: it would be "
         "written as \"README.TXT\", as entry 4 \"README.TXT\" is"},
        {{"extract", "--flat", "CARS.POD", "TRUCK"}, 0, {"BIGFOOT.BIN", "RAM.BIN"}, ""},
        {{"e", "CARS.POD", "MORE.POD", "--", "README.TXT", "DOCS"},
         1,
         {"README.TXT"},
         "darvex-cli: MORE.POD: entry 1 \"DOCS\\README.TXT\": not extracted: it would be "
         "written as \"README.TXT\", as entry 4 \"README.TXT\" of CARS.POD is"},
        {{"extract", "--strip-components", "1", "CARS.POD"},
         0,
         {"BIGFOOT.BIN", "RAM.BIN", "TRUCKS/", "TRUCKS/SELECT.PCX", "README.TXT"},
         ""},
        {{"x", "--strip-components=2", "CARS.POD"}, 0, {"SELECT.PCX"}, ""},
        {{"extract", "--strip-components", "9", "CARS.POD"}, 0, {}, ""},
        {{"e", "EVIL.POD"}, 1, {}, "darvex-cli: EVIL.POD: entry 1 \"..\\OUT.TXT\": unsafe name"},
        {{"extract", "--strip-components", "2", "EVIL.POD"},
         1,
         {},
         "darvex-cli: EVIL.POD: entry 2 \"A\\..\\..\\OUT.TXT\": unsafe name"},
        {{"extract", "--strip-components", "-1", "CARS.POD"},
         2,
         {"(none)"},
         "darvex-cli: --strip-components: \"-1\" is not a number of folders; give a number "
         "from 0 to 1000"},
    };
    int run = 0;
    for (const Case& c : cases) {
        const std::string out = "OUT" + std::to_string(run++);
        // -C goes in directly after the command, ahead of any "--" in the row. Each row needs at
        // least two arguments, as the label below uses the second.
        std::vector<std::string> args = {c.args[0], "-C", out};
        args.insert(args.end(), c.args.begin() + 1, c.args.end());
        const CliResult r = Run(args);
        const std::string what = c.args[0] + " " + c.args[1];
        EXPECT_EQ(r.status, c.status) << what << ": " << r.err;
        // A folder that was made but is empty gives {}, one never made gives "(none)". That
        // separates stripping 9, which makes it, from the bad value -1, which stops before.
        const bool made = std::filesystem::exists(folder.Child(out));
        EXPECT_EQ(made ? Tree(folder.Child(out)) : Files{"(none)"}, c.files) << what;
        if (!c.told.empty()) {
            EXPECT_NE(r.err.find(c.told + "\n"), std::string::npos) << r.err;
        }
    }
    // The first of two names that come to one file is written; the same name twice keeps the
    // usual rule, the later wins.
    EXPECT_EQ(Get("OUT0/README.TXT"), "read me");
    // The numbers in these paths are the rows' places in the table, so a row put in before them
    // shifts them all.
    EXPECT_EQ(Get("OUT0/RAM.BIN"), "ram again");
    EXPECT_EQ(Get("OUT2/README.TXT"), "read me");
    // This shows which README.TXT was written: the one from SOUNDS, since the one without a folder
    // was stripped away.
    EXPECT_EQ(Get("OUT3/README.TXT"), "sounds");
    // Either name in EVIL.POD would climb one level out of its OUT folder and land here.
    EXPECT_EQ(Tree(folder.Path()).count("OUT.TXT"), 0u);
}

}  // namespace
