// Wildcard patterns for entry names, and Find's contains-test.
#include <gtest/gtest.h>

#include "archive/NameMatch.h"

namespace {

// Runs tables of patterns and names through NamePattern, and a few pairs through NameContains. A
// pattern is matched from the start of the name without regard to letter case or to which slash is
// used, and it also matches when it covers a whole leading folder. The contains-test is the
// stricter one in bytes and the looser one in position: it folds nothing but accepts a match at
// any place.
TEST(NamePatternTest, MatchesByWildcardsSeparatorsAndLetterCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // "SOUNDS" takes "SOUNDS\\ENGINE.WAV" because it ends at a separator, while "SOUND" stops
    // inside a folder name and fails. The long runs of A are there for patterns with several
    // stars, where trying each split in turn becomes very slow.
    const Case cases[] = {
        {"README.TXT", "README.TXT", true},
        {"readme.txt", "README.TXT", true},
        {"README.TXT", "readme.txt", true},
        {"README.TX", "README.TXT", false},
        {"README.TXTX", "README.TXT", false},
        {"*", "A\\B\\C.TXT", true},
        {"*.WAV", "SOUNDS\\ENGINE.WAV", true},  // '*' crosses folders
        {"*.WAV", "SOUNDS\\ENGINE.WAVE", false},
        {"S*S\\*N*", "SOUNDS\\ENGINE.WAV", true},
        {"SOUNDS/ENGINE.WAV", "SOUNDS\\ENGINE.WAV", true},
        {"SOUNDS\\ENGINE.WAV", "SOUNDS/ENGINE.WAV", true},
        {"?.TXT", "A.TXT", true},
        {"?.TXT", "AB.TXT", false},
        {"?.TXT", ".TXT", false},
        {"A?B", "A\\B", true},  // '?' is any one character, a separator too
        {"*A*A*A*B", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", false},
        {"*A*A*A*B", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAB", true},
        {"**", "", true},
        {"", "", true},
        {"", "A", false},
        {"ENGINE.WAV", "SOUNDS\\ENGINE.WAV", false},  // anchored at the first folder
        {"SOUNDS", "SOUNDS\\ENGINE.WAV", true},       // a folder chooses what is inside it
        {"sounds/", "SOUNDS\\ENGINE.WAV", true},
        {"SOUNDS\\\\", "SOUNDS\\ENGINE.WAV", true},
        {"SOUND", "SOUNDS\\ENGINE.WAV", false},
        {"ART\\TRUCKS", "ART\\TRUCKS\\SELECT.PCX", true},
        {"ART\\T*", "ART\\TRUCKS\\SELECT.PCX", true},
        {"TRUCKS", "ART\\TRUCKS\\SELECT.PCX", false},
        {"SOUNDS", "SOUNDS", true},
        {"\xE9t\xE9.*", "\xC9T\xC9.WAV", true},  // accented letters of the code page
        {"[AB].TXT", "A.TXT", false},            // brackets are plain characters
        {"[AB].TXT", "[AB].TXT", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NamePattern(c.pattern).Matches(c.name), c.matches)
            << c.pattern << " / " << c.name;
}

// Letter case is the caller's matter: "foot" misses "BIGFOOT" unless it is upper-cased first. An
// empty text is contained in a name.
TEST(NameContainsTest, ComparesBytesWithoutFoldingCase) {
    EXPECT_TRUE(NameContains("TRUCK\\BIGFOOT.BIN", "FOOT"));
    EXPECT_FALSE(NameContains("TRUCK\\BIGFOOT.BIN", "foot"));
    EXPECT_FALSE(NameContains("truck.bin", "TRUCK"));
    EXPECT_TRUE(NameContains("A", ""));
}

}  // namespace
