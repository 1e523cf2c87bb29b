// darvex-cli's --help, --version and bad usage, in the way of GNU programs.
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#endif

#include "tests/cli/CliFixture.h"

namespace {

// Runs darvex-cli through the fixture's Run and compares its exit status, standard output and
// standard error, each held apart in a CliResult. Most tests walk a table of argument lists and
// run the program once per row. Help and version expect status 0; bad usage expects status 2 and a
// message on standard error. The Windows tests at the end go beyond arguments: one lists a packed
// archive by a path that begins with a slash, the other reads the executable's own header.
class UsageTest : public CliTest {};

TEST_F(UsageTest, VersionIsTheProjectsVersion) {
    const CliResult r = Run({"--version"});
    EXPECT_EQ(r.status, 0);
    // The std::string on the left makes + join text, as two plain character arrays cannot be
    // added. The whole output is compared, so one extra line fails.
    EXPECT_EQ(r.out, std::string("darvex-cli ") + DARVEX_VERSION + "\n");
    EXPECT_EQ(r.err, "");
}

// Help goes to standard output; every line fits 80 columns, none shows the library's notation,
// each ends with examples, and only the program's help gives the exit statuses.
TEST_F(UsageTest, HelpFitsEightyColumnsWithExamplesAndTheExitStatusOnce) {
    struct Case {
        std::vector<std::string> args;
        std::string usage;
    };
    // Where a command has two forms, both lines stand in one expected text, which fixes their
    // order and the spaces that align "or:" with "Usage:".
    const Case cases[] = {
        {{"--help"}, "Usage: darvex-cli COMMAND [OPTIONS] [OPERAND...]\n"},
        {{"-h"}, "Usage: darvex-cli COMMAND [OPTIONS] [OPERAND...]\n"},
        {{"list", "--help"},
         "Usage: darvex-cli list [OPTIONS] ARCHIVE [PATTERN...]\n"
         "   or: darvex-cli list [OPTIONS] ARCHIVE... -- [PATTERN...]\n"},
        {{"extract", "--help"},
         "Usage: darvex-cli extract [OPTIONS] ARCHIVE [PATTERN...]\n"
         "   or: darvex-cli extract [OPTIONS] ARCHIVE... -- [PATTERN...]\n"},
        {{"e", "--help"}, "Usage: darvex-cli e [OPTIONS] ARCHIVE [PATTERN...]\n"},
        {{"test", "--help"}, "Usage: darvex-cli test [OPTIONS] ARCHIVE...\n"},
        {{"find", "-h"},
         "Usage: darvex-cli find [OPTIONS] ARCHIVE TEXT [PATTERN...]\n"
         "   or: darvex-cli find [OPTIONS] ARCHIVE... -- TEXT [PATTERN...]\n"},
        {{"lst", "--help"}, "Usage: darvex-cli lst [OPTIONS] ARCHIVE [FILE]\n"},
    };
    // Looked for as plain substrings with case kept, anywhere in the help, so even a "{" in an
    // example would fail.
    const char* const jargon[] = {"UINT",       "TEXT:",       "[1 - 64]",
                                  "REQUIRED",   "Positionals", "Subcommands",
                                  "SUBCOMMAND", "{",           "Excludes"};
    for (const Case& c : cases) {
        const CliResult r = Run(c.args);
        EXPECT_EQ(r.status, 0) << c.usage;
        EXPECT_EQ(r.err, "");
        // Compares just the first usage.size() characters, so this is a prefix test; output
        // shorter than that is unequal.
        EXPECT_EQ(r.out.compare(0, c.usage.size(), c.usage), 0) << r.out;
        std::istringstream lines(r.out);
        // getline drops the newline, so 80 counts the line's own bytes: 80 passes, 81 fails.
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(line.size(), 80u) << c.usage << "a line too long: " << line;
        for (const char* word : jargon) EXPECT_EQ(r.out.find(word), std::string::npos) << word;
        // The leading newline makes the heading start a line, and the first example must follow
        // directly, indented by two spaces.
        EXPECT_NE(r.out.find("\nExamples:\n  darvex-cli "), std::string::npos) << c.usage;
        // One argument means the program's own help ("--help" or "-h"), two mean a command's.
        // Comparing the two truth values checks presence in the first case and absence in the
        // second, so a new one-argument row must be program help.
        EXPECT_EQ(r.out.find("Exit status:") != std::string::npos, c.args.size() == 1) << c.usage;
    }
    const std::string extract = Run({"extract", "--help"}).out;
    // Each phrase must stand on one line of the help: one broken by wrapping would not be found.
    for (const char* option :
         {"-O, --to-stdout", "--exclude PATTERN", "-k, --keep-old-files", "-v, --verbose",
          "--codepage N", "-j, --jobs N", "-C, --directory DIR",
          "The archive comes first, then patterns", "folder separators included"})
        EXPECT_NE(extract.find(option), std::string::npos) << option;
}

TEST_F(UsageTest, BadUsageIsOneMessageAndAHintWithStatusTwo) {
    struct Case {
        std::vector<std::string> args;
        std::string command;  // as the hint names it
    };
    // With no command or an unknown one the hint names the program alone; once the command is
    // known, the hint names it too. The row with "--" and "*.WAV" fails because no archive stands
    // before the separator.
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
        {{"extract", "--codepage", "12345", "A.POD"}, "darvex-cli extract"},
        {{"find", "-x", "A.POD", "TEXT"}, "darvex-cli find"},
        {{"test"}, "darvex-cli test"},
        {{"lst"}, "darvex-cli lst"},
        {{"lst", "A.POD", "A.lst", "MORE"}, "darvex-cli lst"},
    };
    for (const Case& c : cases) {
        const CliResult r = Run(c.args);
        std::string what = "(nothing)";
        // The label is the first two arguments, such as "extract -j". The empty row has no
        // c.args[0] to read and keeps "(nothing)".
        if (!c.args.empty()) what = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
        EXPECT_EQ(r.status, 2) << what;
        EXPECT_EQ(r.out, "") << what;
        // The leading newline ends the message before it, so the hint must begin its own line.
        const std::string hint = "\nTry '" + c.command + " --help' for more information.\n";
        // 12 is the length of "darvex-cli: " with its space.
        EXPECT_EQ(r.err.compare(0, 12, "darvex-cli: "), 0) << r.err;
        // Must stop the test here: with shorter output the unsigned subtraction below would wrap
        // to a huge position and substr would throw.
        ASSERT_GE(r.err.size(), hint.size()) << what;
        EXPECT_EQ(r.err.substr(r.err.size() - hint.size()), hint) << what << ": " << r.err;
        // The hint holds both newlines, one before and one after it, so the message itself has to
        // be a single line.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
    }
}

// Every message says what is wrong and what is allowed, in the words of the others; none is
// the option library's.
// The words the program starts its own helper with are refused from anyone else, with a word
// and status 2 (on Windows the helper checks that a Sweeper gave them).
TEST_F(UsageTest, TheHelpersOwnStartIsRefusedFromAUser) {
    const CliResult r = Run({"--darvex-sweeper", "1", "2", "3"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("darvex-cli: "), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST_F(UsageTest, BadUsageIsToldInWords) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // "-j" takes the next argument as its value even when that looks like an option, so "-j -C e"
    // complains about "-C" as a number. Messages give the long name whichever form was typed: "-j"
    // is reported as --jobs, "-C" as --directory.
    const Case cases[] = {
        {{"extract", "--overwrite=ask", "A.POD"},
         "--overwrite: \"ask\" is not a choice; give always or never"},
        {{"list", "--format=csv", "A.POD"},
         "--format: \"csv\" is not a format; give table, tsv or json"},
        {{"extract", "-j", "-C", "e"},
         "--jobs: \"-C\" is not a number of workers; give a number from 1 to 64"},
        {{"extract", "--jobs=0", "A.POD"},
         "--jobs: \"0\" is not a number of workers; give a number from 1 to 64"},
        {{"extract", "--no-such-option", "A.POD"},
         "'--no-such-option' is not an option of extract"},
        {{"extract", "A.POD", "-C"}, "--directory needs a value after it (DIR)"},
        {{"list", "--format"}, "--format needs a value after it (FORMAT)"},
        {{"lst"}, "lst needs an ARCHIVE"},
        {{"lst", "A.POD", "A.lst", "MORE"}, "'MORE' is one operand too many for lst"},
    };
    for (const Case& c : cases) {
        const CliResult r = Run(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        // Only the first line is compared, without the hint; if there is no newline, find gives
        // npos and substr keeps the whole text.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "darvex-cli: " + c.message);
    }
    for (const char* command : {"list", "extract", "test", "lst"}) {
        // A lone "-" has to be taken as the archive operand, not as an unknown option.
        const CliResult r = Run({command, "-"});
        EXPECT_EQ(r.status, 2) << command;
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
                  "darvex-cli: -: an archive cannot be read from standard input (its directory "
                  "and entries are read by offset); give its file name")
            << command;
    }
}

#ifdef _WIN32
// The folder's path on the machine under Wine ("/tmp/..."), or "" on Windows itself.
std::string UnixPath(const std::string& path) {
    using ToUnix = char*(__cdecl*)(const wchar_t*);
    // Wine's kernel32 exports this function and Windows' own does not, so a null pointer tells the
    // two apart. The step through void (*)() avoids the compiler's warning about casting between
    // unlike function types.
    const auto toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix) return "";
    const std::wstring wide(path.begin(), path.end());
    char* unix = toUnix(wide.c_str());
    if (!unix) return "";
    std::string result = unix;
    // Wine allocates the text on the process heap and leaves it to the caller, so it is freed
    // here, after the copy into result.
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

// In cmd.exe /? asks for help; darvex-cli.exe takes any other argument that begins with / for
// a path: a user under Wine types the machine's paths as they are (Wine runs the program in
// Z:, the machine's root, so that /home/me/CARS.POD is Z:\home\me\CARS.POD).
TEST_F(UsageTest, ASlashBeginsAPathNotAnOption) {
    PutPod("CARS.POD", Recipe({{"A.TXT", "a"}}));
    const std::string unix = UnixPath(folder.Child("CARS.POD").string());
    if (unix.empty()) GTEST_SKIP() << "not under Wine";
    // A path that begins with a separator is rooted on the current drive, so the program has to
    // run in Z: for it to be found. A folder /tmp/APP becomes Z:\tmp\APP.
    std::string inZ = "Z:" + UnixPath(folder.Path());
    for (char& c : inZ)
        if (c == '/') c = '\\';
    const CliResult r = RunCli({"list", "-f", "tsv", unix}, inZ);
    EXPECT_EQ(r.status, 0) << unix << ": " << r.err;
    // The archive is shown as it was typed, not in its Z: form.
    EXPECT_EQ(WithLf(r.out), unix + "\t1\t1\t122\tA.TXT\n");
    const CliResult help = Run({"/?"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.compare(0, 17, "Usage: darvex-cli"), 0) << help.out;
}

// Like darvex.exe, darvex-cli.exe may use 4 GiB of address space on 64-bit Windows.
TEST_F(UsageTest, TheWindowsProgramIsLargeAddressAware) {
    bool ok = false;
    const std::string exe = LoadFile(CliPath(), &ok);
    ASSERT_TRUE(ok) << CliPath();
    // The DOS header takes 0x40 bytes, so the reads at 0x3C and 0x3D below stay inside the file.
    ASSERT_GT(exe.size(), 0x40u);
    // The offset of the PE header, low byte first: bytes F8 00 give 0xF8. Without the cast to
    // unsigned char, a signed char would turn F8 into a negative number.
    const uint32_t pe = uint32_t(static_cast<unsigned char>(exe[0x3C])) |
                        uint32_t(static_cast<unsigned char>(exe[0x3D])) << 8;
    // The length 4 is needed because a string made from the bare literal would end at its first
    // zero byte.
    ASSERT_EQ(exe.compare(pe, 4, std::string("PE\0\0", 4)), 0);
    // The Characteristics field lies 18 bytes into the file header, which follows the 4-byte
    // signature: 4 + 18 = 22.
    const unsigned characteristics = static_cast<unsigned char>(exe[pe + 22]) |
                                     static_cast<unsigned>(static_cast<unsigned char>(exe[pe + 23]))
                                         << 8;
    EXPECT_TRUE(characteristics & 0x0020) << "IMAGE_FILE_LARGE_ADDRESS_AWARE";
}
#endif

}  // namespace
