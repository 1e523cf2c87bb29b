// darvex-cli test: every entry's bytes read, and each problem of an archive told with its
// entry; exit 0 when clean, 1 with problems, 2 when an archive cannot be read.
#include "tests/cli/CliFixture.h"

namespace {

// Runs the test command on archives built in memory and compares its report, exit status and byte
// count with exact text. The usual path is BuildPod for a well-formed image, PatchInt32 to spoil
// chosen directory fields, Put to store it, then Run; patches have to come before Put, since they
// change only the string. Entry numbers count from 1 in the field helpers and in the messages,
// while recipe indexes count from 0. One test also runs extract, to hold both commands to the same
// reasons.
class TestCommandTest : public CliTest {};

TEST_F(TestCommandTest, ACleanArchiveIsOkAndSharedBytesAreNoProblem) {
    PodRecipe recipe = Recipe({{"A.TXT", "aaaa"}, {"B.TXT", "bbbb"}, {"SUB\\C.TXT", "cc"}});
    std::string bytes = BuildPod(recipe);
    // B keeps its size of 4 but now starts two bytes into A, so the two cover 6 distinct bytes.
    // With C's 2 that gives the 8 B expected below, not the 10 that the sizes add up to: shared
    // bytes count once.
    PatchInt32(bytes, OffsetFieldPos(2), int32_t(DataOffset(recipe, 1)) + 2);  // inside A's
    Put("CLEAN.POD", bytes);
    PutPod("EMPTY.POD", Recipe({}));
    const CliResult r = Run({"test", "CLEAN.POD", "EMPTY.POD"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "CLEAN.POD: OK, 3 entries, 8 B read\n"
              "EMPTY.POD: OK, 0 entries, 0 B read\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(TestCommandTest, OneProblemAndOneEntryAreCountedInTheSingular) {
    // The name is refused, yet the entry's byte is still read and counted: a problem with a name
    // does not keep test from the data.
    PutPod("ONE.POD", Recipe({{"..\\UP.TXT", "x"}}));
    const CliResult r = Run({"test", "ONE.POD"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out,
              "ONE.POD: entry 1 \"..\\UP.TXT\": unsafe name\n"
              "ONE.POD: 1 problem, 1 entry, 1 B read\n");
}

TEST_F(TestCommandTest, EachProblemIsToldWithItsEntry) {
    const std::string longName = "FOLDER\\" + std::string(30, 'L') + ".TXT";  // 41 bytes
    // Entry 9 is the one without a problem, which leaves 10 problems among 11 entries. Entry 10
    // would lead to the same file as entry 9 once its slash is taken as a separator, but only the
    // slash is told. Entries 8 and 11 are both told against entry 1, although that one has a
    // problem of its own.
    PodRecipe recipe = Recipe({{"FIRST.TXT", "first"},
                               {"..\\OUT.TXT", "x"},
                               {"WHAT?.TXT", "x"},
                               {longName, "cut"},
                               {"FAR.TXT", "far"},
                               {"NEGSIZE.TXT", "n"},
                               {"NEGOFF.TXT", "o"},
                               {"first.txt", "again"},
                               {"B\\.\\C.TXT", "c1"},
                               {"b/c.txt", "c2"},
                               {"First.Txt", "third"}});
    std::string bytes = BuildPod(recipe);
    // Three bytes starting at the last byte of the archive end two past it. Such an entry adds
    // nothing to the count, not even the byte that is there, and neither do the two with negative
    // fields: 5 + 1 + 1 + 3 + 5 + 2 + 2 + 5 = 24.
    PatchInt32(bytes, OffsetFieldPos(5), int32_t(bytes.size()) - 1);
    PatchInt32(bytes, SizeFieldPos(6), -1);
    PatchInt32(bytes, OffsetFieldPos(7), -7);
    // The entry now begins three bytes before the data area, so its first bytes are the end of the
    // name table. They can be read, and its 5 bytes stay in the total.
    PatchInt32(bytes, OffsetFieldPos(1), int32_t(DataOffset(recipe, 1)) - 3);  // in the names
    Put("BAD.POD", bytes);
    const CliResult r = Run({"test", "BAD.POD"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out,
              "BAD.POD: entry 1 \"FIRST.TXT\": the name table runs into this entry's bytes\n"
              "BAD.POD: entry 2 \"..\\OUT.TXT\": unsafe name\n"
              "BAD.POD: entry 3 \"WHAT?.TXT\": a name Windows cannot hold\n"
              "BAD.POD: entry 4 \"FOLDER\\" +
                  std::string(25, 'L') +
                  "\": name cut to 32 characters (the name table holds 41)\n"
                  "BAD.POD: entry 5 \"FAR.TXT\": bytes beyond the end of the archive\n"
                  "BAD.POD: entry 6 \"NEGSIZE.TXT\": negative size\n"
                  "BAD.POD: entry 7 \"NEGOFF.TXT\": negative offset\n"
                  "BAD.POD: entry 8 \"first.txt\": leads to the same file as entry 1 (the later "
                  "wins)\n"
                  "BAD.POD: entry 10 \"b/c.txt\": a '/' in the name (only '\\' makes folders)\n"
                  "BAD.POD: entry 11 \"First.Txt\": leads to the same file as entry 1 (the later "
                  "wins)\n"
                  "BAD.POD: 10 problems, 11 entries, 24 B read\n");
}

// test, extract and extract -O refuse an entry from the directory by one check: each tells the
// first reason that holds of it, one line an entry, in the same words.
TEST_F(TestCommandTest, EveryCommandTellsARefusedEntryByTheSameOneReason) {
    // What the loop below does to a field after the image is built: leave it, make it negative,
    // or, for an offset, put it past the end.
    enum class Field { AsWritten, Negative, Beyond };
    struct Case {
        const char* name;
        const char* data;
        Field size, offset;
        const char* reason;  // none for an entry that is written
    };
    // Several rows carry two faults to fix the order of the checks: the name comes before the
    // numbers, the size before the offset. BOTH.TXT, for one, has both fields negative and is told
    // only for its size. EMPTY.TXT shows that having no bytes does not excuse an offset past the
    // end.
    const Case cases[] = {
        {"GOOD.TXT", "bytes", Field::AsWritten, Field::AsWritten, nullptr},
        {"..\\UP.TXT", "bytes", Field::Negative, Field::Negative, "unsafe name"},
        {"WHAT?.TXT", "bytes", Field::AsWritten, Field::Beyond, "a name Windows cannot hold"},
        {"Q/A.TXT", "bytes", Field::AsWritten, Field::Negative,
         "a '/' in the name (only '\\' makes folders)"},
        {"BOTH.TXT", "bytes", Field::Negative, Field::Negative, "negative size"},
        {"LESS.TXT", "bytes", Field::Negative, Field::Beyond, "negative size"},
        {"OFF.TXT", "bytes", Field::AsWritten, Field::Negative, "negative offset"},
        {"FAR.TXT", "bytes", Field::AsWritten, Field::Beyond,
         "bytes beyond the end of the archive"},
        {"EMPTY.TXT", "", Field::AsWritten, Field::Beyond, "bytes beyond the end of the archive"},
    };
    std::vector<PodEntry> entries;
    for (const Case& c : cases) entries.push_back({c.name, c.data});
    std::string bytes = BuildPod(Recipe(entries));
    // One past this length is the smallest offset that is beyond the archive even for an empty
    // entry.
    const int32_t end = int32_t(bytes.size());
    std::string expected;
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        const int number = int(k + 1);
        if (c.size == Field::Negative) PatchInt32(bytes, SizeFieldPos(number), -3);
        if (c.offset == Field::Negative) PatchInt32(bytes, OffsetFieldPos(number), -9);
        if (c.offset == Field::Beyond) PatchInt32(bytes, OffsetFieldPos(number), end + 1);
        // GOOD.TXT has no reason and so adds no line; the other rows add one each, in entry order,
        // which is also the order the commands must keep.
        if (c.reason)
            expected += "BAD.POD: entry " + std::to_string(number) + " \"" + c.name +
                        "\": " + c.reason + "\n";
    }
    Put("BAD.POD", bytes);

    // The lines that tell an entry, without the program's name before them.
    auto told = [](const std::string& text) {
        std::string lines;
        for (size_t at = 0, stop = 0; at < text.size(); at = stop + 1) {
            stop = text.find('\n', at);
            if (stop == std::string::npos) stop = text.size();
            std::string line = text.substr(at, stop - at);
            // The 12 characters are the length of "darvex-cli: ". extract puts that prefix before
            // its lines and test does not, so dropping it lets both be compared with one expected
            // text.
            if (line.rfind("darvex-cli: ", 0) == 0) line.erase(0, 12);
            // Summaries have no ": entry " in them and fall out here, since their wording differs
            // between the commands.
            if (line.find(": entry ") != std::string::npos) lines += line + "\n";
        }
        return lines;
    };
    const CliResult test = Run({"test", "BAD.POD"});
    EXPECT_EQ(test.status, 1) << test.err;
    EXPECT_EQ(told(test.out), expected) << "test";
    const CliResult files = Run({"extract", "BAD.POD", "-C", "OUT"});
    EXPECT_EQ(files.status, 1) << files.err;
    EXPECT_EQ(told(files.err), expected) << "extract";
    EXPECT_EQ(Get("OUT/GOOD.TXT"), "bytes");
    const CliResult out = Run({"extract", "-O", "BAD.POD"});
    EXPECT_EQ(out.status, 1) << out.err;
    EXPECT_EQ(told(out.err), expected) << "extract -O";
    // The refused entries, apart from the empty one, hold the same word, so any of them slipping
    // through would repeat it here.
    EXPECT_EQ(out.out, "bytes");
}

TEST_F(TestCommandTest, EachRepeatIsToldAgainstTheFirstEntryOfItsFile) {
    // Letter case and a "." component make no difference to the file an entry leads to, so entries
    // 3 and 4 are both told against entry 1, not against each other. The trailing backslash makes
    // entry 6 a folder, which is therefore no repeat of A\B.TXT; it is a problem because it
    // carries a byte.
    PutPod("SAME.POD", Recipe({{"A\\B.TXT", "1"},
                               {"OTHER.TXT", "2"},
                               {"a\\b.txt", "3"},
                               {"A\\.\\B.TXT", "4"},
                               {"other.TXT", "5"},
                               {"A\\B.TXT\\", "6"}}));
    const CliResult r = Run({"test", "SAME.POD"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out,
              "SAME.POD: entry 3 \"a\\b.txt\": leads to the same file as entry 1 (the later wins)\n"
              "SAME.POD: entry 4 \"A\\.\\B.TXT\": leads to the same file as entry 1 (the later "
              "wins)\n"
              "SAME.POD: entry 5 \"other.TXT\": leads to the same file as entry 2 (the later "
              "wins)\n"
              "SAME.POD: entry 6 \"A\\B.TXT\\\": a folder's name: its 1 B are not written\n"
              "SAME.POD: 4 problems, 6 entries, 6 B read\n");
}

// More entries than test holds hashes of at once: the directory is gone through in parts side
// by side and its written names in slices, and what it tells is what a small one would.
TEST_F(TestCommandTest, AHugeDirectoryIsToldAsASmallOneIs) {
    const int count = 1100000;
    PodRecipe recipe;
    recipe.entries.reserve(count);
    for (int i = 0; i < count; ++i) recipe.entries.push_back({"D\\N" + std::to_string(i), ""});
    // Repeats far apart (each of another hash, so in slices of their own), in other letter case;
    // each third one told against the first.
    std::string expected;
    for (int k = 0; k < 12; ++k) {
        // The three index ranges stay apart for every k: first ends at 88109, second lies in
        // 500000 to 500341 and third in the last twelve. For k = 0, entries 500001 and 1100000
        // both repeat entry 1001.
        const int first = 1000 + k * 7919, second = 500000 + k * 31, third = count - 1 - k;
        recipe.entries[size_t(second)].name = "d\\n" + std::to_string(first);
        // k = 0, 3, 6 and 9 get a third name, so there are 12 + 4 = 16 repeats. The two odd names
        // below bring the problems to 18.
        if (k % 3 == 0) recipe.entries[size_t(third)].name = "D\\.\\N" + std::to_string(first);
    }
    // AUX is a device name on Windows, with or without an extension.
    recipe.entries[777777].name = "D\\AUX.TXT";
    // The only data in the archive, hence the 5 B read at the end.
    recipe.entries[777778].data = "bytes";
    recipe.entries[999999].name = "D\\" + std::string(40, 'L');
    // Going through the entries in index order makes the expected text demand that order of the
    // report, however the work was divided.
    for (int i = 0; i < count; ++i) {
        const std::string& name = recipe.entries[size_t(i)].name;
        const std::string at = "MANY.POD: entry " + std::to_string(i + 1) + " \"";
        if (name.rfind("d\\n", 0) == 0 || name.rfind("D\\.\\N", 0) == 0)
            expected +=
                at + name + "\": leads to the same file as entry " +
                std::to_string(std::stoi(name.substr(
                                   name.find('N') == std::string::npos ? 3 : name.find('N') + 1)) +
                               1) +
                " (the later wins)\n";
        if (i == 777777) expected += at + name + "\": unsafe name\n";
        if (i == 999999)
            expected += at + name.substr(0, 32) +
                        "\": name cut to 32 characters (the name table holds 42)\n";
    }
    Put("MANY.POD", BuildPod(recipe));
    const CliResult r = Run({"test", "MANY.POD"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, expected + "MANY.POD: 18 problems, 1100000 entries, 5 B read\n");
}

TEST_F(TestCommandTest, AnArchiveThatCannotBeReadIsStatusTwo) {
    PutPod("GOOD.POD", Recipe({{"A.TXT", "a"}}));
    std::string cut = BuildPod(Recipe({{"A.TXT", "a"}, {"B.TXT", "b"}}));
    cut.resize(110);  // inside the records: too short for its count
    Put("CUT.POD", cut);
    // The unreadable archives stand on both sides of the good one, so neither failure may end the
    // run, and the good result must not lower the status from 2.
    const CliResult r = Run({"test", "CUT.POD", "GOOD.POD", "NONE.POD"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "GOOD.POD: OK, 1 entry, 1 B read\n") << "the others are tested";
    // The two messages are searched for separately because the text after "cannot open: " is left
    // unchecked, and so is their order.
    EXPECT_NE(r.err.find("darvex-cli: CUT.POD: the archive has more entries than it can hold\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("darvex-cli: NONE.POD: cannot open: "), std::string::npos) << r.err;
}

}  // namespace
