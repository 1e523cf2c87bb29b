// darvex-cli extract: every entry or those that patterns choose, into a folder it makes, with
// a message for each entry it could not write and nothing ever outside that folder.
#include <algorithm>
#include <regex>
#include <sstream>
#include <set>

#include "tests/cli/CliFixture.h"
#include "tests/support/FileSizeLimit.h"

namespace {

using Files = std::set<std::string>;

// The summaries further down depend on these byte counts: 7 + 3 + 6 + 4 + 7 + 3 = 30 B in 6
// entries. Changing an entry's text or adding one also changes the "6 extracted, 30 B" and the
// folder listings the tests compare with.
const PodRecipe kCars = Recipe({{"TRUCK\\BIGFOOT.BIN", "bigfoot"},
                                {"TRUCK\\RAM.BIN", "ram"},
                                {"SOUNDS\\ENGINE.WAV", "engine"},
                                {"SOUNDS\\HORN.WAV", "horn"},
                                {"README.TXT", "read me"},
                                {"ART\\TRUCKS\\SELECT.PCX", "pcx"}});

// Each test starts with CARS.POD alone in its work folder, so a listing of "." that shows just
// that file proves that a run wrote nothing.
class ExtractTest : public CliTest {
protected:
    void SetUp() override { PutPod("CARS.POD", kCars); }
    // Paths come back relative to the folder asked for, and folders end in '/', so comparing the
    // whole set catches a stray file or an empty folder as well as a missing one.
    Files Under(const std::string& relative) const { return Tree(folder.Child(relative)); }
};

// The time differs from run to run, so only its form is checked, with two decimals. Both texts go
// into the pattern unescaped: they must hold no regex operators beyond the dot of a file name.
void ExpectSummary(const std::string& err, const std::string& archive, const std::string& counts) {
    const std::regex line("darvex-cli: " + archive + ": " + counts + " in [0-9]+\\.[0-9]{2} s\n");
    // A search rather than a full match, because messages about single entries may stand before
    // the summary.
    EXPECT_TRUE(std::regex_search(err, line)) << "no summary \"" << counts << "\" in:\n" << err;
}

TEST_F(ExtractTest, EveryEntryGoesUnderTheFolderItMakes) {
    // Neither OUT nor NESTED is there yet, so this run also shows that missing parent folders are
    // made.
    const CliResult r = Run({"extract", "CARS.POD", "-C", "OUT/NESTED", "-j", "1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Under("OUT"),
              (Files{"NESTED/", "NESTED/ART/", "NESTED/ART/TRUCKS/", "NESTED/ART/TRUCKS/SELECT.PCX",
                     "NESTED/README.TXT", "NESTED/SOUNDS/", "NESTED/SOUNDS/ENGINE.WAV",
                     "NESTED/SOUNDS/HORN.WAV", "NESTED/TRUCK/", "NESTED/TRUCK/BIGFOOT.BIN",
                     "NESTED/TRUCK/RAM.BIN"}));
    // The names keep the archive's '\' here, and the lookup relies on Get to take it as a folder
    // separator.
    for (const PodEntry& e : kCars.entries)
        EXPECT_EQ(Get("OUT/NESTED/" + e.name), e.data) << e.name;
    ExpectSummary(r.err, "CARS.POD", "6 extracted, 30 B");
    // A progress bar would redraw its line with a carriage return, so one '\r' is enough to give
    // it away. The run's standard error is captured, hence no terminal.
    EXPECT_EQ(r.err.find('\r'), std::string::npos)
        << "no progress bar when standard error is not a terminal";

    // The long spelling with '=' and an option before the archive must do the same as -C after it.
    const CliResult quiet = Run({"extract", "-q", "CARS.POD", "--directory=OUT2"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "") << "-q leaves out the summary too";
    EXPECT_EQ(Get("OUT2/README.TXT"), "read me");
}

TEST_F(ExtractTest, WithoutDirTheCurrentFolderIsUsedAndLaterArchivesWin) {
    PutPod("PATCH.POD", Recipe({{"readme.txt", "patched"}, {"NEW\\FILE.BIN", "new"}}));
    // The closing "--" is what makes both operands archives. Without it only the first would be
    // one, and PATCH.POD would be read as a pattern.
    const CliResult r = Run({"extract", "CARS.POD", "PATCH.POD", "--"});
    EXPECT_EQ(r.status, 0) << r.err;
    ExpectSummary(r.err, "CARS.POD", "6 extracted, 30 B");
    // "patched" and "new" are 7 + 3 = 10 B: each archive gets a summary with its own counts, not a
    // running total.
    ExpectSummary(r.err, "PATCH.POD", "2 extracted, 10 B");
    EXPECT_EQ(Get("NEW/FILE.BIN"), "new");
#ifdef _WIN32
    EXPECT_EQ(Get("README.TXT"), "patched") << "one file whatever the letter case";
#else
    // Here the names differ in letter case and so are two files, which holds only if the work
    // folder is on a case-sensitive file system.
    EXPECT_EQ(Get("README.TXT"), "read me");
    EXPECT_EQ(Get("readme.txt"), "patched");
#endif
}

TEST_F(ExtractTest, PatternsChooseEntriesAndTheirFoldersOnly) {
    struct Case {
        std::vector<std::string> patterns;
        Files files;
    };
    // The rows fix the matching rules: letter case is ignored, '/' and '\' are the same, '?' is
    // one character, and '*' runs across folders, so "*.wav" reaches SOUNDS\ENGINE.WAV. A folder's
    // name, with or without a slash at its end, chooses all it holds. "*T*K*" takes
    // ART\TRUCKS\SELECT.PCX and both TRUCK entries but not README.TXT, which has no K.
    const Case cases[] = {
        {{"*.wav"}, {"SOUNDS/", "SOUNDS/ENGINE.WAV", "SOUNDS/HORN.WAV"}},
        {{"truck/*"}, {"TRUCK/", "TRUCK/BIGFOOT.BIN", "TRUCK/RAM.BIN"}},
        {{"TRUCK\\R?M.BIN"}, {"TRUCK/", "TRUCK/RAM.BIN"}},
        {{"Sounds"}, {"SOUNDS/", "SOUNDS/ENGINE.WAV", "SOUNDS/HORN.WAV"}},
        {{"art/trucks/"}, {"ART/", "ART/TRUCKS/", "ART/TRUCKS/SELECT.PCX"}},
        {{"README.TXT", "*horn*"}, {"README.TXT", "SOUNDS/", "SOUNDS/HORN.WAV"}},
        {{"*T*K*"},
         {"ART/", "ART/TRUCKS/", "ART/TRUCKS/SELECT.PCX", "TRUCK/", "TRUCK/BIGFOOT.BIN",
          "TRUCK/RAM.BIN"}},
    };
    int run = 0;
    for (const Case& c : cases) {
        // A folder for each row, as files left by an earlier pattern would spoil the comparison of
        // whole sets.
        const std::string out = "OUT" + std::to_string(run++);
        std::vector<std::string> args = {"extract", "CARS.POD", "-C", out, "--"};
        args.insert(args.end(), c.patterns.begin(), c.patterns.end());
        const CliResult r = Run(args);
        EXPECT_EQ(r.status, 0) << c.patterns[0] << ": " << r.err;
        // The set also proves that folders of entries not chosen are not made: "*.wav" leaves no
        // TRUCK/.
        EXPECT_EQ(Under(out), c.files) << c.patterns[0];
    }
}

// A pattern that matches no entry may be a mistyped archive or a forgotten "--": nothing is
// written, whatever the other operands choose.
TEST_F(ExtractTest, APatternThatMatchesNothingWritesNothing) {
    // "ENGINE.WAV" fails because the entry is SOUNDS\ENGINE.WAV, and "-j" because it is a pattern
    // here. "*.BIN" does match two entries, which must still not be written. The messages come in
    // spite of -q, which silences the summary but not errors.
    CliResult r = Run({"extract", "-q", "CARS.POD", "--", "ENGINE.WAV", "*.BIN", "-j"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "darvex-cli: no entry matches \"ENGINE.WAV\" (operands after the archive are "
              "patterns)\n"
              "darvex-cli: no entry matches \"-j\" (operands after the archive are patterns)\n"
              "darvex-cli: nothing extracted: every archive must be there and every pattern must "
              "match\n")
        << "a name is matched whole, from its first folder; after -- nothing is an option";
    // No -C was given, so anything extracted would show up beside the archive.
    EXPECT_EQ(Under("."), (Files{"CARS.POD"}));

    r = Run({"extract", "CARS.POD", "-C", "NONE", "--", "*.ZIP"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(Under("."), (Files{"CARS.POD"})) << "not even the folder is made";
}

// Names that would lead out of DIR, or to a device, are refused; the others are written, and
// nothing appears beside DIR.
TEST_F(ExtractTest, HostileNamesAreRefusedWithStatusOneAndNothingOutsideDir) {
    // Only entries 2 and 11 are good. The others climb out with "..", start at a root or a drive,
    // or name a Windows device, which is refused on every system; entry 12 has a good name and is
    // spoilt below.
    PodRecipe hostile = Recipe({{"..\\OUTSIDE1.TXT", "x"},
                                {"GOOD\\A.TXT", "a"},
                                {"SUB\\..\\..\\OUTSIDE2.TXT", "x"},
                                {"/OUTSIDE3.TXT", "x"},
                                {"\\OUTSIDE4.TXT", "x"},
                                {"C:\\OUTSIDE5.TXT", "x"},
                                {"C:OUTSIDE6.TXT", "x"},
                                {"../OUTSIDE7.TXT", "x"},
                                {"NUL", "x"},
                                {"GOOD\\COM1.TXT", "x"},
                                {"B.TXT", "b"},
                                {"FAR.TXT", "far"}});
    std::string bytes = BuildPod(hostile);
    // The offset now points at the last byte of the archive, so 1 of the 3 bytes of "far" is
    // inside and 2 are not. The patch must come after BuildPod, which lays out the true offsets.
    PatchInt32(bytes, OffsetFieldPos(12), int32_t(bytes.size()) - 1);  // its bytes run past the end
    Put("HOSTILE.POD", bytes);

    // The two targets send an escaping name to different places: "..\OUTSIDE1.TXT" would land in
    // WORK from DIR, and in the sandbox above WORK from ".".
    for (const std::string dir : {"DIR", "."}) {
        const CliResult r = Run({"extract", "HOSTILE.POD", "-C", dir});
        EXPECT_EQ(r.status, 1) << dir;
        // Entry numbers count from 1 in archive order and include the refused ones, so the two
        // good entries leave gaps at 2 and 11.
        const char* const refused[] = {"entry 1 \"..\\OUTSIDE1.TXT\": unsafe name",
                                       "entry 3 \"SUB\\..\\..\\OUTSIDE2.TXT\": unsafe name",
                                       "entry 4 \"/OUTSIDE3.TXT\": unsafe name",
                                       "entry 5 \"\\OUTSIDE4.TXT\": unsafe name",
                                       "entry 6 \"C:\\OUTSIDE5.TXT\": unsafe name",
                                       "entry 7 \"C:OUTSIDE6.TXT\": unsafe name",
                                       "entry 8 \"../OUTSIDE7.TXT\": unsafe name",
                                       "entry 9 \"NUL\": unsafe name",
                                       "entry 10 \"GOOD\\COM1.TXT\": unsafe name",
                                       "entry 12 \"FAR.TXT\": bytes beyond the end of the archive"};
        // Each message is looked for on its own, so their order is left open.
        for (const char* message : refused)
            EXPECT_NE(r.err.find(std::string("darvex-cli: HOSTILE.POD: ") + message + "\n"),
                      std::string::npos)
                << message << " not in:\n"
                << r.err;
        // 2 + 10 accounts for all 12 entries, and the 2 B are "a" and "b": refused entries add no
        // bytes.
        ExpectSummary(r.err, "HOSTILE.POD", "2 extracted, 10 refused, 2 B");
    }
    // The listing starts one level above the work folder to catch what escapes from "." too. It
    // also shows that no SUB/ was made for a name that was refused.
    EXPECT_EQ(Tree(folder.Sandbox()),
              (Files{"WORK/", "WORK/HOSTILE.POD", "WORK/CARS.POD", "WORK/DIR/", "WORK/DIR/GOOD/",
                     "WORK/DIR/GOOD/A.TXT", "WORK/DIR/B.TXT", "WORK/GOOD/", "WORK/GOOD/A.TXT",
                     "WORK/B.TXT"}));
}

// The reason is the system's own: natively strerror's text, on Windows FormatMessage's.
std::string Reason(const std::string& native) {
#ifdef _WIN32
    (void)native;
    return "";  // the message is checked up to the reason
#else
    return native;
#endif
}

TEST_F(ExtractTest, AnArchiveOrFolderThatCannotBeUsedIsStatusTwoWithTheSystemsReason) {
    // The first four bytes are read as the tag, hence the "not " in the message expected below.
    Put("TEXT.POD", "not an archive at all");
    // A plain file in the place of a folder makes the system answer "Not a directory", both for
    // FILE itself and for a path through it.
    Put("FILE", "a file where a folder is asked for");
    std::filesystem::create_directory(folder.Child("FOLDER.POD"));
    struct Case {
        std::vector<std::string> args;
        std::string message;  // up to the system's reason
        std::string reason;   // natively
        // Whether CARS.POD, named after the bad archive, is extracted all the same.
        bool othersExtracted;
    };
    // An archive that cannot be opened stops the whole run, while one that opens but has the wrong
    // tag is only passed over. The status is 2 either way. The wrong tag is the program's own
    // finding, so that row has no system reason.
    const Case cases[] = {
        {{"NONE.POD", "CARS.POD", "--"},
         "darvex-cli: NONE.POD: cannot open: ",
         "No such file or directory",
         false},
        {{"FOLDER.POD", "CARS.POD", "--"},
         "darvex-cli: FOLDER.POD: cannot open: ",
         "Is a directory",
         false},
        {{"TEXT.POD", "CARS.POD", "--"},
         "darvex-cli: TEXT.POD: not a POD2 archive (its tag is \"not \")",
         "",
         true},
        {{"CARS.POD", "-C", "FILE"},
         "darvex-cli: FILE: cannot make the folder: ",
         "Not a directory",
         false},
        {{"CARS.POD", "-C", "FILE/SUB/DEEPER"},
         "darvex-cli: FILE/SUB/DEEPER: cannot make the folder: ",
         "Not a directory",
         false},
    };
    int run = 0;
    for (const Case& c : cases) {
        const std::string out = "OUT" + std::to_string(run++);
        std::vector<std::string> args = {"extract", "-q"};
        // Rows that test -C bring their own. For the rest it has to go in before the row's
        // arguments, because after their "--" it would be taken for a pattern.
        if (std::find(c.args.begin(), c.args.end(), "-C") == c.args.end())
            args.insert(args.end(), {"-C", out});
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliResult r = Run(args);
        EXPECT_EQ(r.status, 2) << c.message;
        // The error must be the very first text on standard error; -q keeps the summary out of the
        // way.
        EXPECT_EQ(r.err.compare(0, c.message.size(), c.message), 0) << r.err;
        if (!c.reason.empty()) {
            const std::string reason = Reason(c.reason);
            EXPECT_NE(r.err.find(c.message + reason), std::string::npos) << r.err;
            // The 1 stands for the newline: a message with no reason is exactly size + 1 long, so
            // anything longer has at least one character of reason. On Windows this is the real
            // check, as Reason returns "" there.
            EXPECT_GT(r.err.size(), c.message.size() + 1) << "a reason follows: " << r.err;
        }
        // This relies on Get giving "" for a file that is not there. In the two -C rows the OUT
        // folder is never used, so "" is expected for them as well.
        EXPECT_EQ(Get(out + "/README.TXT"), c.othersExtracted ? "read me" : "") << c.message;
    }
}

TEST_F(ExtractTest, OverwriteNeverKeepsFilesThatAreThere) {
    std::filesystem::create_directory(folder.Child("OUT"));
    Put("OUT/README.TXT", "mine");
    // README.TXT is there already and is kept. "*RAM*" chooses TRUCK\RAM.BIN alone, so the summary
    // counts its 3 B and none of the kept file's 7.
    CliResult r =
        Run({"extract", "CARS.POD", "-C", "OUT", "--overwrite=never", "--", "README.TXT", "*RAM*"});
    EXPECT_EQ(r.status, 0) << r.err;
    ExpectSummary(r.err, "CARS.POD", "1 extracted, 1 kept, 3 B");
    EXPECT_EQ(Get("OUT/README.TXT"), "mine");
    EXPECT_EQ(Get("OUT/TRUCK/RAM.BIN"), "ram");

    // The value as an argument of its own is the other spelling of the option, and the file that
    // was kept above is now replaced.
    r = Run({"extract", "CARS.POD", "-C", "OUT", "--overwrite", "always", "--", "README.TXT"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Get("OUT/README.TXT"), "read me");
}

// --exclude leaves entries out (as often as given), -k keeps what is there as
// --overwrite=never does, and -v names each entry written on standard output.
TEST_F(ExtractTest, ExcludeKeepOldFilesAndVerbose) {
    std::filesystem::create_directories(folder.Child("OUT/TRUCK"));
    Put("OUT/TRUCK/RAM.BIN", "mine");
    // "*.WAV" drops two entries, and "ART" drops SELECT.PCX two folders down, as a folder's name
    // does in a pattern. That leaves BIGFOOT.BIN, README.TXT and the kept RAM.BIN: 7 + 7 = 14 B
    // written. Excluded entries appear in no count.
    const CliResult r = Run({"extract", "CARS.POD", "-C", "OUT", "--exclude", "*.WAV",
                             "--exclude=ART", "-k", "-v", "-j", "2"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> names;
    std::istringstream lines(r.out);
    // Names are printed one to a line as the archive spells them, with '\', not as the paths
    // written.
    for (std::string line; std::getline(lines, line);) names.push_back(line);
    EXPECT_EQ(names, (std::vector<std::string>{"TRUCK\\BIGFOOT.BIN", "README.TXT"}))
        << "the kept file is not named";
    ExpectSummary(r.err, "CARS.POD", "2 extracted, 1 kept, 14 B");
    EXPECT_EQ(Under("OUT"), (Files{"README.TXT", "TRUCK/", "TRUCK/BIGFOOT.BIN", "TRUCK/RAM.BIN"}));
    EXPECT_EQ(Get("OUT/TRUCK/RAM.BIN"), "mine");
    // Both .BIN files are there by now, so nothing is left to write, and that is still status 0.
    // With a single archive the pattern needs no "--".
    const CliResult all =
        Run({"extract", "-q", "CARS.POD", "--keep-old-files", "-C", "OUT", "*.BIN"});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(Get("OUT/TRUCK/RAM.BIN"), "mine");
}

// -v names the entries in entry order, however the workers share them out: here each of 8
// workers takes folders of its own, so the order they finish in is not the archive's.
TEST_F(ExtractTest, VerboseNamesTheEntriesInEntryOrder) {
    // 40 folders of 50 files give 2000 entries, enough for 8 workers to overtake each other.
    std::vector<PodEntry> entries;
    std::string expected;
    for (int folderIndex = 0; folderIndex < 40; ++folderIndex)
        for (int file = 0; file < 50; ++file) {
            const std::string name =
                "F" + std::to_string(folderIndex) + "\\E" + std::to_string(file) + ".BIN";
            // Sizes run from 0 to 600 bytes in steps of 100 and start again at every seventh file,
            // so the entries do not all take equally long.
            entries.push_back({name, std::string(size_t(file % 7) * 100, 'x')});
            expected += name + "\n";
        }
    PutPod("MANY.POD", Recipe(entries));
    const CliResult r = Run({"extract", "MANY.POD", "-C", "OUT", "-v", "-j", "8"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Comparing the whole text also catches a name that is lost, printed twice or broken up by
    // another worker's.
    EXPECT_EQ(r.out, expected);
}

// Only '\' makes folders, one rule for extract and test: a name in which a '/' ends a part is
// refused by name, with the same words in both, and nothing is made for it; a name that ends in
// '\' is extracted as its folder, with -k too, and bytes it holds are told by test.
TEST_F(ExtractTest, FolderNamesAreTheirFoldersAndASlashIsRefusedAsTestTellsIt) {
    const std::string slash = "a '/' in the name (only '\\' makes folders)";
    // In "F\/G.TXT" the '/' ends no part, since nothing stands between it and the '\', so the
    // entry is simply F/G.TXT. The "." in "A\B\." adds nothing, which leaves the folder A/B.
    const struct {
        std::string name, bytes;
        std::string refused, told;  // extract's reason and test's problem; "" for none
    } rows[] = {
        {"Q/A.TXT", "qa", slash, slash},
        {"EMPTYDIR\\", "", "", ""},
        {"C\\D/E.TXT", "de", slash, slash},
        {"TRAIL/", "", slash, slash},
        {"A\\B\\.", "", "", ""},
        {"DATA\\", "xyz", "", "a folder's name: its 3 B are not written"},
        {"F\\/G.TXT", "g", "", ""},
    };
    std::vector<PodEntry> entries;
    std::string refused, told;
    for (const auto& row : rows) {
        entries.push_back({row.name, row.bytes});
        // The entry is already in the list, so its size is the entry's number counted from 1.
        const std::string entry =
            "NAMES.POD: entry " + std::to_string(entries.size()) + " \"" + row.name + "\": ";
        // Extract writes to standard error with the program's name in front, test to standard
        // output without it; otherwise the lines are the same.
        if (!row.refused.empty()) refused += "darvex-cli: " + entry + row.refused + "\n";
        if (!row.told.empty()) told += entry + row.told + "\n";
    }
    PutPod("NAMES.POD", Recipe(entries));
    const struct {
        std::vector<std::string> args;
        std::string dir, counts;
    } runs[] = {
        {{}, "OUT", "4 extracted, 3 refused, 1 B"},
        {{"-k"}, "OUT", "3 extracted, 1 kept, 3 refused, 0 B"},
        {{"-k"}, "NEW", "4 extracted, 3 refused, 1 B"},
    };
    for (const auto& run : runs) {
        std::vector<std::string> args = {"extract", "NAMES.POD", "-C", run.dir};
        args.insert(args.end(), run.args.begin(), run.args.end());
        const CliResult r = Run(args);
        EXPECT_EQ(r.status, 1) << r.err;
        // The refusals must come first, in entry order, with nothing between them.
        EXPECT_EQ(r.err.substr(0, refused.size()), refused) << r.err;
        ExpectSummary(r.err, "NAMES.POD", run.counts);
        // No Q/, C/ or TRAIL/: a refused name leaves not even its first folder.
        EXPECT_EQ(Under(run.dir), (Files{"A/", "A/B/", "DATA/", "EMPTYDIR/", "F/", "F/G.TXT"}))
            << run.dir;
    }
    EXPECT_EQ(Get("OUT/F/G.TXT"), "g");
    const CliResult r = Run({"test", "NAMES.POD"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, told + "NAMES.POD: 4 problems, 7 entries, 8 B read\n");
}

// Entries of one name leave what writing them in entry order would: the last one's bytes, each
// told against the one whose file it replaced; kept files keep the first one's.
TEST_F(ExtractTest, EntriesOfOneNameAreToldAndTheLastWins) {
    // The "." in the last name drops out, so entries 1, 3 and 4 all come to DIR/SAME.TXT although
    // the spelling differs.
    PutPod("SAME.POD", Recipe({{"DIR\\SAME.TXT", "first"},
                               {"OTHER.TXT", "other"},
                               {"DIR\\SAME.TXT", "second"},
                               {"DIR\\.\\SAME.TXT", "third"}}));
    const CliResult r = Run({"extract", "-q", "SAME.POD", "-C", "OUT"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Entry 4 is told against entry 3, whose bytes it replaced, not against the first of the name.
    // These lines come even with -q, yet the status stays 0.
    EXPECT_EQ(r.err,
              "darvex-cli: SAME.POD: entry 3 \"DIR\\SAME.TXT\": replaced the file of entry 1 "
              "\"DIR\\SAME.TXT\" (the later wins)\n"
              "darvex-cli: SAME.POD: entry 4 \"DIR\\.\\SAME.TXT\": replaced the file of entry 3 "
              "\"DIR\\SAME.TXT\" (the later wins)\n");
    EXPECT_EQ(Get("OUT/DIR/SAME.TXT"), "third");
    const CliResult kept = Run({"extract", "SAME.POD", "-k", "-C", "NEW"});
    EXPECT_EQ(kept.status, 0) << kept.err;
    // -k also protects files written earlier in the same run: entries 3 and 4 find the file of
    // entry 1 there and are kept. Written are "first" and "other", 5 + 5 = 10 B.
    ExpectSummary(kept.err, "SAME.POD", "2 extracted, 2 kept, 10 B");
    EXPECT_EQ(Get("NEW/DIR/SAME.TXT"), "first");
}

// A disk that fills up: the entry that does not fit is named with the system's reason, the old
// file at its path stays whole, nothing is left half written, and the rest is extracted.
TEST_F(ExtractTest, AFullDiskFailsTheEntriesThatDoNotFit) {
    // This archive holds over 500000 bytes, so it has to be written before the limit of 100000
    // below is set.
    PutPod("BIG.POD", Recipe({{"SMALL.TXT", "small"},
                              {"BIG.BIN", std::string(300000, 'b')},
                              {"NEW.BIN", std::string(200000, 'n')}}));
    std::filesystem::create_directory(folder.Child("OUT"));
    Put("OUT/BIG.BIN", "old");
    // The program started below writes under the limit too (under Wine, as wine-run.sh gives).
    FileSizeLimit limit(100000);
    if (!limit.Active()) GTEST_SKIP() << "writes cannot be limited in this run";
    const CliResult r = Run({"extract", "BIG.POD", "-C", "OUT"});
    EXPECT_EQ(r.status, 1);
    for (const char* entry : {"entry 2 \"BIG.BIN\"", "entry 3 \"NEW.BIN\""}) {
        const std::string failed =
            std::string("darvex-cli: BIG.POD: ") + entry + ": write failed: ";
        const size_t at = r.err.find(failed);
        // Must be an ASSERT: the reason is cut out from this position, which would be meaningless
        // if the message were not found.
        ASSERT_NE(at, std::string::npos) << r.err;
        // The reason is what lies between the message and the end of its line.
        const std::string reason =
            r.err.substr(at + failed.size(), r.err.find('\n', at) - at - failed.size());
#ifdef _WIN32
        EXPECT_FALSE(reason.empty()) << r.err;
#else
        EXPECT_EQ(reason, "File too large");
#endif
    }
    ExpectSummary(r.err, "BIG.POD", "1 extracted, 2 failed, 5 B");
    // The set has no NEW.BIN and no temporary file: a failed write is cleared away whether or not
    // there was an old file at its path.
    EXPECT_EQ(Under("OUT"), (Files{"BIG.BIN", "SMALL.TXT"}));
    EXPECT_EQ(Get("OUT/BIG.BIN"), "old");
}

}  // namespace
