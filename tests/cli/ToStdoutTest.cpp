// extract -O: the chosen entries' bytes, in entry order, on standard output and nothing else
// there; the entries it cannot give are named on standard error with status 1.
#include "tests/cli/CliFixture.h"

namespace {

// Checks that extract -O puts the chosen entries' bytes, unchanged and joined without separators,
// on standard output. SetUp saves one archive whose entries hold many bytes, mixed line ends,
// control bytes or nothing; the second test builds its own archive with bad entries. Both use
// RunRaw, because a changed line end would be a failure here. The member big is initialized with
// the fixture object, so it is ready when SetUp uses it.
class ToStdoutTest : public CliTest {
protected:
    void SetUp() override {
        PutPod("CARS.POD", Recipe({{"TRUCK\\BIGFOOT.BIN", big},
                                   {"README.TXT", "line one\r\nline two\n"},
                                   {"TRUCK\\RAM.BIN", std::string("\0\r\n\x1a\xff", 5)},
                                   {"EMPTY.TXT", ""}}));
    }
    // Larger than the pieces the bytes go in, so they take many.
    const std::string big = Pattern(700001, 7);
};

TEST_F(ToStdoutTest, TheChosenEntriesBytesInEntryOrder) {
    struct Case {
        std::vector<std::string> operands;
        std::string bytes;
    };
    const std::string readme = "line one\r\nline two\n", ram("\0\r\n\x1a\xff", 5);
    // The pattern *.BIN has to match TRUCK\BIGFOOT.BIN, so a star also crosses folder separators.
    // An empty entry that is chosen gives no bytes and still status 0.
    const Case cases[] = {
        {{"CARS.POD"}, big + readme + ram},
        {{"CARS.POD", "*.BIN"}, big + ram},
        {{"CARS.POD", "TRUCK\\RAM.BIN", "README.TXT"}, readme + ram},  // entry order
        {{"CARS.POD", "EMPTY.TXT"}, ""},
        {{"CARS.POD", "--exclude", "*BIGFOOT*"}, readme + ram},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"extract", "-O"};
        args.insert(args.end(), c.operands.begin(), c.operands.end());
        const CliResult r = RunRaw(args);  // bytes as they are, on Windows too
        EXPECT_EQ(r.status, 0) << c.operands.back() << ": " << r.err;
        EXPECT_EQ(r.err, "");
        // A failing EXPECT_EQ would print both strings, here up to 700 KB of binary data; this
        // prints their sizes.
        EXPECT_TRUE(r.out == c.bytes)
            << c.operands.back() << ": " << r.out.size() << " bytes, not " << c.bytes.size();
    }
    EXPECT_EQ(Tree(folder.Path()), (std::set<std::string>{"CARS.POD"})) << "no file is written";
    EXPECT_EQ(RunRaw({"extract", "--to-stdout", "CARS.POD", "README.TXT"}).out, readme);
}

TEST_F(ToStdoutTest, RefusedEntriesAreNamedOnStandardErrorWithStatusOne) {
    PodRecipe recipe = Recipe({{"GOOD.TXT", "good"},
                               {"..\\OUT.TXT", "x"},
                               {"FAR.TXT", "far"},
                               {"LESS.TXT", "less"},
                               {"LAST.TXT", "last"}});
    std::string bytes = BuildPod(recipe);
    PatchInt32(bytes, OffsetFieldPos(3), int32_t(bytes.size()) - 1);
    PatchInt32(bytes, SizeFieldPos(4), -4);
    Put("BAD.POD", bytes);
    const CliResult r = RunRaw({"extract", "-O", "-v", "BAD.POD"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "goodlast");
    EXPECT_EQ(WithLf(r.err),
              "darvex-cli: BAD.POD: GOOD.TXT\n"
              "darvex-cli: BAD.POD: entry 2 \"..\\OUT.TXT\": unsafe name\n"
              "darvex-cli: BAD.POD: entry 3 \"FAR.TXT\": bytes beyond the end of the archive\n"
              "darvex-cli: BAD.POD: entry 4 \"LESS.TXT\": negative size\n"
              "darvex-cli: BAD.POD: LAST.TXT\n")
        << "-v names each entry on standard error as its bytes go out";
}

TEST_F(ToStdoutTest, NothingFollowsAnArchiveThatCannotBeRead) {
    // On standard output the next archive's bytes would stand where the first one's belong;
    // into files the next archive is still extracted.
    std::string other = BuildPod(Recipe({{"OTHER.TXT", "other"}}));
    other.replace(0, 4, "POD3");
    Put("OTHER.POD", other);
    const std::string told = "darvex-cli: OTHER.POD: not a POD2 archive (its tag is \"POD3\")\n";
    const CliResult out = RunRaw({"extract", "-O", "OTHER.POD", "CARS.POD", "--"});
    EXPECT_EQ(out.status, 2);
    EXPECT_TRUE(out.out.empty()) << out.out.size() << " bytes of the next archive";
    EXPECT_EQ(WithLf(out.err), told);

    const CliResult files = Run({"extract", "-q", "-C", "OUT", "OTHER.POD", "CARS.POD", "--"});
    EXPECT_EQ(files.status, 2);
    EXPECT_EQ(files.err, told);
    EXPECT_EQ(Get("OUT/README.TXT"), "line one\r\nline two\n");
}

}  // namespace
