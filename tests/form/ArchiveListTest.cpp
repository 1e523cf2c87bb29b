// Which files of the application folder the archive list shows, and in which order.
#include <gtest/gtest.h>

#include <filesystem>

#include "form/ArchiveList.h"
#include "tests/support/PodWriter.h"
#include "tests/support/TempFolder.h"

namespace {

// Fills a temporary folder with names that are or only resemble archives and checks what
// ArchiveNames lists, then tests the name rule alone through IsArchiveName. Listed names keep
// their own spelling, and case is ignored in sorting: plain byte order would put CARS.POD before
// a.pod.
TEST(ArchiveListTest, ListsOnlyPodFilesSortedWithoutRegardToCase) {
    TempFolder folder;
    for (const char* name : {"tracks.pod", "CARS.POD", "Sounds.Pod", "X.POD2", "B.PODX",
                             "NOTES.TXT", "pod", "ARCHIVE.POD.BAK", "a.pod"})
        ASSERT_TRUE(SaveFile(folder.Child(name).string(), "bytes"));
    std::filesystem::create_directory(folder.Child("FOLDER.POD"));  // a folder is no archive

    EXPECT_EQ(ArchiveNames(folder.Path()),
              (std::vector<std::string>{"a.pod", "CARS.POD", "Sounds.Pod", "tracks.pod"}));
}

// A missing folder is treated as an empty one, not as an error.
TEST(ArchiveListTest, AnEmptyOrMissingFolderListsNothing) {
    TempFolder folder;
    EXPECT_TRUE(ArchiveNames(folder.Path()).empty());
    EXPECT_TRUE(ArchiveNames(folder.Child("missing").string()).empty());
}

// The dot belongs to the ending, so ".pod" passes and "POD" fails; a trailing space also fails.
TEST(ArchiveListTest, ArchiveNamesEndInPodInAnyCase) {
    struct Case {
        const char* name;
        bool archive;
    } cases[] = {
        {"CARS.POD", true}, {"cars.pod", true},  {"Cars.pOd", true},
        {".pod", true},     {"X.POD2", false},   {"POD", false},
        {"CARS.PO", false}, {"CARS_POD", false}, {"CARS.POD ", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsArchiveName(c.name), c.archive) << c.name;
}

}  // namespace
