// The name check behind extraction and the response file: which outside names may become a
// path inside the application folder, on every platform the program runs on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "archive/Pod2Format.h"
#include "archive/SafeName.h"

namespace {

struct NameCase {
    const char* why;
    std::string name;
    NameVerdict verdict;
};

const NameVerdict kSafe = NameVerdict::Safe;
const NameVerdict kUnsafe = NameVerdict::Unsafe;    // leads out of the folder, or to a device
const NameVerdict kNotHeld = NameVerdict::NotHeld;  // Windows cannot hold it as written

// Every way the check refuses a name has at least one row here, with its verdict, next to safe
// names that look like them.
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
    {"empty name", "", kUnsafe},
    {"NUL byte inside", std::string("SAFE\0..\\X", 9), kUnsafe},
    // Rooted: a separator first.
    {"rooted with backslash", "\\ROOT.TXT", kUnsafe},
    {"rooted with slash", "/etc/passwd", kUnsafe},
    {"UNC share", "\\\\SERVER\\SHARE\\X.TXT", kUnsafe},
    {"Win32 file namespace", "\\\\?\\C:\\X.TXT", kUnsafe},
    {"Win32 device namespace", "\\\\.\\PHYSICALDRIVE0", kUnsafe},
    // A colon: drives and alternate data streams.
    {"drive-relative", "C:X.TXT", kUnsafe},
    {"drive-absolute", "D:\\X.TXT", kUnsafe},
    {"alternate stream", "SAFE.TXT:HIDDEN", kUnsafe},
    // Parent folder, and the forms Windows trims down to it.
    {"parent alone", "..", kUnsafe},
    {"parent first", "..\\UP.TXT", kUnsafe},
    {"parent in the middle", "A\\..\\..\\UP.TXT", kUnsafe},
    {"parent with slashes", "A/../../UP.TXT", kUnsafe},
    {"parent with trailing spaces", "A\\..  \\UP.TXT", kUnsafe},
    {"three dots", "...\\UP.TXT", kUnsafe},
    {"dots and spaces", ". .\\UP.TXT", kUnsafe},
    {"parent with a trailing space, deeper", "A\\.. \\B.TXT", kUnsafe},
    // Reserved device names, as a whole component, in any letter case.
    {"console", "CON", kUnsafe},
    {"printer in lower case", "prn", kUnsafe},
    {"aux as a folder", "DATA\\AUX\\X.TXT", kUnsafe},
    {"null device deep inside", "A/B/nul", kUnsafe},
    {"console input", "CONIN$", kUnsafe},
    {"console output in mixed case", "ConOut$", kUnsafe},
    {"first serial port", "COM1", kUnsafe},
    {"last parallel port", "lpt9", kUnsafe},
    {"serial port zero", "COM0", kUnsafe},
    {"parallel port zero with extension", "lpt0.txt", kUnsafe},
    {"serial port, superscript one", "COM\xB9", kUnsafe},
    {"serial port, superscript two", "com\xB2", kUnsafe},
    {"parallel port, superscript three", "LPT\xB3", kUnsafe},
    // Device names stay devices with an extension or trailing spaces.
    {"device with extension", "con.txt", kUnsafe},
    {"device with two extensions", "AUX.TAR.GZ", kUnsafe},
    {"device with trailing dot", "NUL.", kUnsafe},
    {"device with trailing spaces", "CON  ", kUnsafe},
    {"device, spaces before extension", "PRN .LOG", kUnsafe},
    {"superscript port with extension", "COM\xB3.LOG", kUnsafe},
    {"console input with extension", "CONIN$.TXT", kUnsafe},
    {"console output with spaces", "CONOUT$ ", kUnsafe},
    // Windows drops a trailing dot or space, so such a name would be another one.
    {"file ending in a dot", "A.TXT.", kNotHeld},
    {"file ending in a space", "A.TXT ", kNotHeld},
    {"folder ending in a space", "DIR2 \\X.TXT", kNotHeld},
    {"folder ending in a dot", "DIR.\\X.TXT", kNotHeld},
    {"folder ending in a dot, slash", "A/B./C", kNotHeld},
    {"several trailing dots", "README..", kNotHeld},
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
    // Characters Windows refuses in a name.
    {"less than", "A<B", kNotHeld},
    {"greater than", "DIR\\A>B", kNotHeld},
    {"double quote", "SAY\"HI\"", kNotHeld},
    {"bar", "A|B", kNotHeld},
    {"question mark", "WHAT?", kNotHeld},
    {"star", "*.TXT", kNotHeld},
    {"control character 1", "A\x01", kNotHeld},
    {"control character 31 in a folder", "A\x1F\\B", kNotHeld},
    {"tab", "A\tB", kNotHeld},
    {"a parent folder before a star", "..\\*", kUnsafe},
    {"the folder itself", ".", kUnsafe},
    {"the folder itself, twice", ".\\.\\", kUnsafe},
    {"byte 127 and beyond", "A\x7F\xFF", kSafe},
    {"plus, comma, brackets", "A+B,[C];D=E", kSafe},
};

TEST(SafeNameTest, EachNameGetsItsVerdict) {
    for (const NameCase& c : kNames)
        EXPECT_EQ(CheckName(c.name), c.verdict) << c.why << ": \"" << c.name << "\"";
}

// A part as the file system receives it, after every conversion: the same rule, and nothing
// that would make another path of it.
TEST(SafeNameTest, EachWrittenPartGetsItsVerdict) {
    const NameCase parts[] = {
        {"a letter", "\xC3\x81.TXT", kSafe},   {"nothing left", "", kUnsafe},
        {"the folder itself", ".", kUnsafe},   {"the parent", "..", kUnsafe},
        {"a slash inside", "A/B", kUnsafe},    {"a backslash inside", "A\\B", kUnsafe},
        {"a drive or stream", "A:B", kUnsafe}, {"a NUL inside", std::string("A\0B", 3), kUnsafe},
        {"a device", "AUX.TXT", kUnsafe},      {"a trailing dot", "A.", kNotHeld},
    };
    for (const NameCase& c : parts)
        EXPECT_EQ(CheckWrittenPart(c.name), c.verdict) << c.why << ": \"" << c.name << "\"";
}

}  // namespace
