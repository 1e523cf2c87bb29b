// The sweeper: after a kill, its helper deletes the temporary files that were noted and not
// cleared, and nothing else; after an orderly end it deletes nothing. Natively, where the
// helper is a fork of the process; on Windows the helper is the program started again, which
// the kill soak drives through darvex-cli.exe.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "PodWriter.h"
#include "Sweeper.h"
#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Waits up to a few seconds for `file` to go; true when it went.
bool GoesSoon(const fs::path& file) {
    for (int waited = 0; waited < 5000; waited += 10) {
        if (!fs::exists(file)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

uint64_t IdentityOfFile(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    const uint64_t identity = files::Sweeper::IdentityOf(fd);
    ::close(fd);
    return identity;
}

class SweeperTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder.Child("A/B"));
        for (const std::string name :
             {"A/B/~NOTED", "A/~CLEARED", "~FULL", "~EMPTY", "~OTHER", "~MINE", "~KEPT"})
            ASSERT_TRUE(SaveFile(folder.Child(name).string(), name == "~EMPTY" ? "" : "bytes"));
    }
    TempFolder folder;
};

// A child process notes names with a sweeper of its own, says so through a pipe and waits
// to be killed.
TEST_F(SweeperTest, AfterAKillTheNotedFilesGoAndNothingElse) {
    const fs::path mine = folder.Child("~MINE");
    const uint64_t identity = IdentityOfFile(mine);
    ASSERT_NE(identity, 0u);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        files::Sweeper sweeper(folder.Path(), 6);
        bool noted =
            sweeper.Note(0, "A\\B", "~NOTED") && sweeper.Note(1, "A", "~CLEARED") &&
            sweeper.Note(2, "", "~FULL", 0, true) && sweeper.Note(3, "", "~EMPTY", 0, true) &&
            sweeper.Note(4, "", "~OTHER", identity + 1) && sweeper.Note(5, "", "~MINE", identity);
        sweeper.Clear(1);
        const char byte = noted ? 1 : 0;
        if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(byte, 1) << "a note was refused";
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    EXPECT_TRUE(GoesSoon(folder.Child("A/B/~NOTED")));
    EXPECT_TRUE(GoesSoon(folder.Child("~EMPTY")));
    EXPECT_TRUE(GoesSoon(mine));
    // The helper is done once the last of those is gone; what it was to leave is there.
    EXPECT_TRUE(fs::exists(folder.Child("A/~CLEARED")));
    EXPECT_TRUE(fs::exists(folder.Child("~FULL")));
    EXPECT_TRUE(fs::exists(folder.Child("~OTHER")));
    EXPECT_TRUE(fs::exists(folder.Child("~KEPT")));
}

TEST_F(SweeperTest, AnOrderlyEndDeletesNothing) {
    {
        files::Sweeper sweeper(folder.Path(), 1);
        ASSERT_TRUE(sweeper.Note(0, "", "~KEPT"));
    }  // the helper has ended when the sweeper is gone
    EXPECT_TRUE(fs::exists(folder.Child("~KEPT")));
}

// A note names a folder below the root without following a link on the way: a link there
// leads nowhere the helper deletes.
TEST_F(SweeperTest, TheHelperDoesNotFollowALinkedFolder) {
    TempFolder outside;
    ASSERT_TRUE(SaveFile(outside.Child("~NOTED").string(), "theirs"));
    fs::create_directory_symlink(outside.Path(), folder.Child("L"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        files::Sweeper sweeper(folder.Path(), 2);
        const bool noted = sweeper.Note(0, "L", "~NOTED") && sweeper.Note(1, "A\\B", "~NOTED");
        ::_exit(noted ? 0 : 1);  // an end the sweeper does not see, as a kill
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(GoesSoon(folder.Child("A/B/~NOTED")));
    EXPECT_TRUE(fs::exists(outside.Child("~NOTED")));
}

TEST_F(SweeperTest, APathTooLongForANoteIsRefused) {
    files::Sweeper sweeper(folder.Path(), 1);
    EXPECT_FALSE(sweeper.Note(0, std::string(files::Sweeper::kMostPath, 'A'), "~X"));
    EXPECT_FALSE(sweeper.Note(1, "", "~X"));  // no such writer
    EXPECT_TRUE(sweeper.Note(0, "", "~X"));
}

}  // namespace

#endif
