// darvex-cli's --help, --version and bad usage, in the way of GNU programs.
#include "CliFixture.h"

namespace {

class UsageTest : public CliTest {};

TEST_F(UsageTest, VersionIsTheProjectsVersion) {
    const CliResult r = Run({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string("darvex-cli ") + DARVEX_VERSION + "\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(UsageTest, HelpGoesToStandardOutputForTheProgramAndEachCommand) {
    struct Case {
        std::vector<std::string> args;
        std::string usage;
    };
    const Case cases[] = {
        {{"--help"}, "Usage: darvex-cli [OPTIONS] SUBCOMMAND\n"},
        {{"-h"}, "Usage: darvex-cli [OPTIONS] SUBCOMMAND\n"},
        {{"list", "--help"}, "Usage: darvex-cli list [OPTIONS] ARCHIVE...\n"},
        {{"extract", "--help"}, "Usage: darvex-cli extract [OPTIONS] ARCHIVE... [-- PATTERN...]\n"},
        {{"find", "-h"}, "Usage: darvex-cli find [OPTIONS] ARCHIVE... TEXT\n"},
        {{"lst", "--help"}, "Usage: darvex-cli lst [OPTIONS] ARCHIVE [FILE]\n"},
    };
    for (const Case& c : cases) {
        const CliResult r = Run(c.args);
        EXPECT_EQ(r.status, 0) << c.usage;
        EXPECT_NE(r.out.find(c.usage), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("Exit status:"), std::string::npos) << c.usage;
        EXPECT_EQ(r.err, "");
    }
    EXPECT_NE(Run({"extract", "--help"}).out.find("folder separators included"), std::string::npos);
}

TEST_F(UsageTest, BadUsageIsOneMessageAndAHintWithStatusTwo) {
    struct Case {
        std::vector<std::string> args;
        std::string command;  // as the hint names it
    };
    const Case cases[] = {
        {{}, "darvex-cli"},
        {{"unpack", "A.POD"}, "darvex-cli"},
        {{"list"}, "darvex-cli list"},
        {{"list", "--format", "xml", "A.POD"}, "darvex-cli list"},
        {{"extract", "-j", "0", "A.POD"}, "darvex-cli extract"},
        {{"extract", "--jobs=many", "A.POD"}, "darvex-cli extract"},
        {{"extract", "--overwrite=sometimes", "A.POD"}, "darvex-cli extract"},
        {{"extract", "--no-such-option", "A.POD"}, "darvex-cli extract"},
        {{"extract", "--", "*.WAV"}, "darvex-cli extract"},
        {{"find", "-x", "A.POD", "TEXT"}, "darvex-cli find"},
        {{"lst"}, "darvex-cli lst"},
        {{"lst", "A.POD", "A.lst", "MORE"}, "darvex-cli lst"},
    };
    for (const Case& c : cases) {
        const CliResult r = Run(c.args);
        const std::string what = c.args.empty() ? "(nothing)" : c.args[0] + " ...";
        EXPECT_EQ(r.status, 2) << what;
        EXPECT_EQ(r.out, "") << what;
        const std::string hint = "\nTry '" + c.command + " --help' for more information.\n";
        EXPECT_EQ(r.err.compare(0, 12, "darvex-cli: "), 0) << r.err;
        ASSERT_GE(r.err.size(), hint.size()) << what;
        EXPECT_EQ(r.err.substr(r.err.size() - hint.size()), hint) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
    }
}

}  // namespace
