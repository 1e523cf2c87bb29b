// The name check behind extraction and the response file: which outside names may become a
// path inside the application folder, on every platform the program runs on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ArchiveFixture.h"
#include "Pod2Format.h"
#include "SafeName.h"

namespace {

struct NameCase {
    const char* why;
    std::string name;
    bool safe;
};

const bool kSafe = true;
const bool kRefused = false;

// Every way the check refuses a name has at least one row here, next to safe names that
// look like them.
const NameCase kNames[] = {
    // Plain names and folders, with either separator.
    {"plain file", "README.TXT", kSafe},
    {"folders with backslashes", "TRUCK\\WHEELS\\BIGFOOT.BIN", kSafe},
    {"folders with slashes", "TRUCK/WHEELS/BIGFOOT.BIN", kSafe},
    {"current folder component", ".\\HERE.TXT", kSafe},
    {"dots inside a component", "A..B\\..TXT", kSafe},
    {"spaces inside components", "MY CAR\\A B.TXT", kSafe},
    {"Windows-1252 letters", "\xC9T\xC9\\\xC0.TXT", kSafe},
    {"name ending in a separator", "FOLDER\\", kSafe},
    // Nothing, or a NUL byte that would end the name early in a system call.
    {"empty name", "", kRefused},
    {"NUL byte inside", std::string("SAFE\0..\\X", 9), kRefused},
    // Rooted: a separator first.
    {"rooted with backslash", "\\ROOT.TXT", kRefused},
    {"rooted with slash", "/etc/passwd", kRefused},
    {"UNC share", "\\\\SERVER\\SHARE\\X.TXT", kRefused},
    {"Win32 file namespace", "\\\\?\\C:\\X.TXT", kRefused},
    {"Win32 device namespace", "\\\\.\\PHYSICALDRIVE0", kRefused},
    // A colon: drives and alternate data streams.
    {"drive-relative", "C:X.TXT", kRefused},
    {"drive-absolute", "D:\\X.TXT", kRefused},
    {"alternate stream", "SAFE.TXT:HIDDEN", kRefused},
    // Parent folder, and the forms Windows trims down to it.
    {"parent alone", "..", kRefused},
    {"parent first", "..\\UP.TXT", kRefused},
    {"parent in the middle", "A\\..\\..\\UP.TXT", kRefused},
    {"parent with slashes", "A/../../UP.TXT", kRefused},
    {"parent with trailing spaces", "A\\..  \\UP.TXT", kRefused},
    {"three dots", "...\\UP.TXT", kRefused},
    {"dots and spaces", ". .\\UP.TXT", kRefused},
    // Reserved device names, as a whole component, in any letter case.
    {"console", "CON", kRefused},
    {"printer in lower case", "prn", kRefused},
    {"aux as a folder", "DATA\\AUX\\X.TXT", kRefused},
    {"null device deep inside", "A/B/nul", kRefused},
    {"console input", "CONIN$", kRefused},
    {"console output in mixed case", "ConOut$", kRefused},
    {"first serial port", "COM1", kRefused},
    {"last parallel port", "lpt9", kRefused},
    {"serial port zero", "COM0", kRefused},
    {"parallel port zero with extension", "lpt0.txt", kRefused},
    {"serial port, superscript one", "COM\xB9", kRefused},
    {"serial port, superscript two", "com\xB2", kRefused},
    {"parallel port, superscript three", "LPT\xB3", kRefused},
    // Device names stay devices with an extension or trailing spaces.
    {"device with extension", "con.txt", kRefused},
    {"device with two extensions", "AUX.TAR.GZ", kRefused},
    {"device with trailing dot", "NUL.", kRefused},
    {"device with trailing spaces", "CON  ", kRefused},
    {"device, spaces before extension", "PRN .LOG", kRefused},
    {"superscript port with extension", "COM\xB3.LOG", kRefused},
    {"console input with extension", "CONIN$.TXT", kRefused},
    {"console output with spaces", "CONOUT$ ", kRefused},
    // Windows drops a trailing dot or space, so such a name would be another one.
    {"file ending in a dot", "A.TXT.", kRefused},
    {"file ending in a space", "A.TXT ", kRefused},
    {"folder ending in a space", "DIR2 \\X.TXT", kRefused},
    {"folder ending in a dot", "DIR.\\X.TXT", kRefused},
    {"folder ending in a dot, slash", "A/B./C", kRefused},
    {"several trailing dots", "README..", kRefused},
    {"dot and space inside", "A. B\\C .D", kSafe},
    {"leading dot and space", ".HIDDEN\\ X", kSafe},
    // Names that only start like a device.
    {"longer than a device", "CONSOLE.TXT", kSafe},
    {"device name as extension", "README.CON", kSafe},
    {"null spelled out", "NULL", kSafe},
    {"port without a number", "COM", kSafe},
    {"port number 10", "COM10", kSafe},
    {"port followed by a letter", "LPT1X.TXT", kSafe},
    {"superscript port with more", "COM\xB9\xB9", kSafe},
    {"console input without dollar", "CONIN", kSafe},
    {"device after a leading space", " CON", kSafe},
};

TEST(SafeNameTest, EachNameGetsItsVerdict) {
    for (const NameCase& c : kNames)
        EXPECT_EQ(IsSafeRelativeName(c.name), c.safe) << c.why << ": \"" << c.name << "\"";
}

// Which names are refused as leading elsewhere, and which only because Windows cannot hold
// them as written; either way, alike on every platform.
TEST(SafeNameTest, NamesWindowsCannotHoldAreTold) {
    const struct {
        const char* why;
        std::string name;
        NameVerdict verdict;
    } cases[] = {
        {"less than", "A<B", NameVerdict::NotHeld},
        {"greater than", "DIR\\A>B", NameVerdict::NotHeld},
        {"double quote", "SAY\"HI\"", NameVerdict::NotHeld},
        {"bar", "A|B", NameVerdict::NotHeld},
        {"question mark", "WHAT?", NameVerdict::NotHeld},
        {"star", "*.TXT", NameVerdict::NotHeld},
        {"control character 1", "A\x01", NameVerdict::NotHeld},
        {"control character 31 in a folder", "A\x1F\\B", NameVerdict::NotHeld},
        {"tab", "A\tB", NameVerdict::NotHeld},
        {"trailing dot", "A.TXT.", NameVerdict::NotHeld},
        {"folder with a trailing space", "DIR \\X", NameVerdict::NotHeld},
        {"a parent folder before a star", "..\\*", NameVerdict::Unsafe},
        {"a device", "NUL", NameVerdict::Unsafe},
        {"the folder itself", ".", NameVerdict::Unsafe},
        {"the folder itself, twice", ".\\.\\", NameVerdict::Unsafe},
        {"byte 127 and beyond", "A\x7F\xFF", NameVerdict::Safe},
        {"plus, comma, brackets", "A+B,[C];D=E", NameVerdict::Safe},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckName(c.name), c.verdict) << c.why;
}

// A name longer than 32 bytes is cut when it is loaded; the cut name is the one that becomes a
// path, so the check must see it cut. Whole, this name is a harmless "..X.TXT" in a folder;
// cut, it ends in the parent folder.
TEST(SafeNameTest, TheCheckSeesTheNameAsCut) {
    const std::string whole = std::string(29, 'A') + "\\..X.TXT";
    const std::string cut = std::string(29, 'A') + "\\..";
    ASSERT_EQ(cut.size(), pod2::kMaxNameLength);
    ASSERT_TRUE(IsSafeRelativeName(whole));

    ArchiveFixture f;
    PodSpec recipe;
    recipe.entries = {{whole, "cut"}, {"SAFE.TXT", "safe"}};
    f.PutPod("CUT.POD", recipe);
    f.archive.LoadPod("CUT.POD");
    ASSERT_FALSE(f.archive.Data().FileName.empty());
    ASSERT_EQ(f.archive.Data().FileName[0], cut);
    EXPECT_FALSE(IsSafeRelativeName(std::string(f.archive.Data().FileName[0])));

    f.archive.ExtractAll();
    EXPECT_EQ(f.Get("SAFE.TXT"), "safe");
    EXPECT_FALSE(f.Exists(std::string(29, 'A'))) << "a folder was made for the cut name";
    EXPECT_FALSE(f.Exists(std::string(29, 'A') + "\\..X.TXT"));
}

}  // namespace
