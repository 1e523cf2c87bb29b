// The output file: the file at its path is only ever the old one or the whole new one, and no
// temporary file is left behind, whether the content is committed, dropped, cut short by a
// full disk or abandoned by a killed process.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "FileSizeLimit.h"
#include "FileSystem.h"
#include "PodWriter.h"
#include "TempFolder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using Result = files::OutputFile::Result;

class OutputFileTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return folder.Child(name).string(); }
    std::string Get(const std::string& name) const { return LoadFile(Path(name)); }
    void Put(const std::string& name, const std::string& bytes) const {
        ASSERT_TRUE(SaveFile(Path(name), bytes));
    }
    std::set<std::string> Files() const { return Tree(folder.Path()); }
    // Writes `bytes` as the new content of `name`: the result of Create, or, where that lets
    // the content be written, of Commit (a file made without a name first meets a file that
    // is there only when it is named).
    Result WriteWhole(const std::string& name, const std::string& bytes,
                      const files::OutputOptions& options = {}) {
        files::OutputFile out;
        const Result made = out.Create(folders, "", name, options);
        if (made != Result::Done) return made;
        if (!out.Write(bytes.data(), bytes.size())) return Result::Failed;
        return out.Commit();
    }

    TempFolder folder;
    files::OutputFolders folders{folder.Path()};
};

// A large entry is copied through the caller's buffer in pieces: every byte lands once and in
// order from any offset, with a buffer larger or smaller than a piece, and an input that ends
// early is a failed read, not a failed write.
TEST_F(OutputFileTest, CopyFromCopiesTheRangeWholeThroughTheBufferInPieces) {
    std::string bytes(3 * files::OutputFile::kCopyPiece + 12345, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 131) ^ (i >> 11));
    Put("IN.BIN", bytes);
    files::InputFile in;
    ASSERT_TRUE(in.Open(Path("IN.BIN")));
    for (size_t bufferSize : {size_t(4096), files::OutputFile::kCopyPiece + 1, size_t(4) << 20}) {
        std::vector<char> buffer(bufferSize);
        files::OutputFile out;
        ASSERT_EQ(out.Create(folders, "", "OUT.BIN"), Result::Done);
        ASSERT_TRUE(out.CopyFrom(in, 7, int64_t(bytes.size()) - 10, buffer.data(), bufferSize));
        ASSERT_TRUE(out.CopyFrom(in, 0, 3, buffer.data(), bufferSize));
        ASSERT_EQ(out.Commit(), Result::Done);
        EXPECT_EQ(Get("OUT.BIN"), bytes.substr(7, bytes.size() - 10) + bytes.substr(0, 3))
            << bufferSize;
    }
    std::vector<char> buffer(files::OutputFile::kCopyPiece);
    files::OutputFile out;
    ASSERT_EQ(out.Create(folders, "", "SHORT.BIN"), Result::Done);
    EXPECT_FALSE(out.CopyFrom(in, 100, int64_t(bytes.size()), buffer.data(), buffer.size()));
    EXPECT_FALSE(out.WriteFailed());
}

TEST_F(OutputFileTest, ANewFileIsMadeUnderItsNameAndAFileThereIsReplacedWhole) {
    Put("OLD.BIN", std::string(5000, 'o'));
    for (const char* name : {"NEW.BIN", "OLD.BIN"}) {
        files::OutputFile out;
        ASSERT_EQ(out.Create(folders, "", name), Result::Done) << name;
        ASSERT_TRUE(out.Write("new bytes", 9));
        EXPECT_EQ(out.Commit(), Result::Done) << name;
        EXPECT_EQ(Get(name), "new bytes") << name;
    }
    EXPECT_EQ(Files(), (std::set<std::string>{"NEW.BIN", "OLD.BIN"}));
}

// Written, then dropped without a commit, by Discard or by going out of scope.
TEST_F(OutputFileTest, ContentThatIsNotCommittedLeavesTheOldFileOrNothing) {
    struct Case {
        const char* what;
        bool fileThere;
        bool discardByHand;
    } cases[] = {
        {"new file, discarded", false, true},
        {"new file, out of scope", false, false},
        {"file there, discarded", true, true},
        {"file there, out of scope", true, false},
    };
    for (const Case& c : cases) {
        TempFolder f;
        files::OutputFolders there(f.Path());
        const std::string path = f.Child("TARGET.BIN").string();
        if (c.fileThere) {
            ASSERT_TRUE(SaveFile(path, "the old file"));
        }
        {
            files::OutputFile out;
            ASSERT_EQ(out.Create(there, "", "TARGET.BIN"), Result::Done) << c.what;
            ASSERT_TRUE(out.Write(std::string(70000, 'n').data(), 70000));
            if (c.discardByHand) out.Discard();
        }
        if (c.fileThere) {
            EXPECT_EQ(LoadFile(path), "the old file") << c.what;
            EXPECT_EQ(Tree(f.Path()), (std::set<std::string>{"TARGET.BIN"})) << c.what;
        } else {
            EXPECT_TRUE(Tree(f.Path()).empty()) << c.what;
        }
    }
}

TEST_F(OutputFileTest, KeepLeavesAFileThereAndMakesOneWhereNoneIs) {
    Put("THERE.BIN", "keep me");
    files::OutputOptions keep;
    keep.existing = files::ExistingFile::Keep;
    EXPECT_EQ(WriteWhole("THERE.BIN", "new", keep), Result::Kept);
    EXPECT_EQ(Get("THERE.BIN"), "keep me");
    EXPECT_EQ(WriteWhole("FRESH.BIN", "fresh", keep), Result::Done);
    EXPECT_EQ(Files(), (std::set<std::string>{"THERE.BIN", "FRESH.BIN"}));
}

TEST_F(OutputFileTest, TemporaryNamesAreNoLongerThanTheTargetAndAllDifferent) {
    for (const std::string& target : {std::string("A"), std::string("AB"), std::string("B.TXT"),
                                      std::string("BIGFOOT.BIN"), std::string(32, 'L')}) {
        std::set<std::string> seen;
        for (unsigned attempt = 0; attempt < 1000; ++attempt) {
            const std::string name = files::DefaultTempName(target, attempt);
            if (name.empty()) break;
            EXPECT_LE(name.size(), target.size()) << target;
            EXPECT_NE(name, target);
            EXPECT_TRUE(seen.insert(name).second) << name;
        }
        EXPECT_GE(seen.size(), target.size() == 1 ? 30u : 36u) << target;
    }
}

// Files of a user's that happen to have the first temporary names are never touched.
TEST_F(OutputFileTest, ATemporaryFileNeverTakesTheNameOfAFileThere) {
    Put("B.TXT", "old");
    std::set<std::string> expected = {"B.TXT"};
    for (unsigned attempt = 0; attempt < 3; ++attempt) {
        const std::string taken = files::DefaultTempName("B.TXT", attempt);
        Put(taken, "a user's file " + taken);
        expected.insert(taken);
    }
    ASSERT_EQ(WriteWhole("B.TXT", "new"), Result::Done);
    EXPECT_EQ(Get("B.TXT"), "new");
    EXPECT_EQ(Files(), expected);
    for (unsigned attempt = 0; attempt < 3; ++attempt) {
        const std::string taken = files::DefaultTempName("B.TXT", attempt);
        EXPECT_EQ(Get(taken), "a user's file " + taken);
    }

    // With no free name at all, the file there stays as it was.
    files::OutputOptions noNames;
    noNames.tempName = [](std::string_view, unsigned) { return std::string(); };
    EXPECT_EQ(WriteWhole("B.TXT", "newer", noNames), Result::Failed);
    EXPECT_EQ(Get("B.TXT"), "new");
    EXPECT_EQ(Files(), expected);
}

TEST_F(OutputFileTest, AWriteFailingHalfWayKeepsTheOldFileAndLeavesNothingElse) {
    Put("OLD.BIN", "the old file");
    FileSizeLimit limit(1 << 16);
    if (!limit.Active()) GTEST_SKIP() << "writes cannot be limited in this run";
    const std::string bytes(size_t(limit.Bytes()) + 4096, 'x');
    for (const char* name : {"OLD.BIN", "NEW.BIN"}) {
        files::OutputFile out;
        ASSERT_EQ(out.Create(folders, "", name), Result::Done) << name;
        EXPECT_FALSE(out.Write(bytes.data(), bytes.size())) << name;
        EXPECT_TRUE(out.WriteFailed());
        EXPECT_EQ(out.Commit(), Result::Failed) << name;
    }
    EXPECT_EQ(Get("OLD.BIN"), "the old file");
    EXPECT_EQ(Files(), (std::set<std::string>{"OLD.BIN"}));
}

// A new file that takes one write is made directly at its path, with no mark to go on its own:
// when that write fails part-way (a full disk), the part goes all the same.
TEST_F(OutputFileTest, ANewFileOfOneWriteFailingHalfWayLeavesNothing) {
    FileSizeLimit limit(1 << 16);
    if (!limit.Active()) GTEST_SKIP() << "writes cannot be limited in this run";
    const std::string bytes(size_t(limit.Bytes()) + 4096, 'x');
    if (int64_t(bytes.size()) > files::OutputFile::kOneWrite)
        GTEST_SKIP() << "the limit is beyond what one write holds";
    files::OutputOptions options;
    options.size = int64_t(bytes.size());
    files::OutputFile out;
    ASSERT_EQ(out.Create(folders, "", "NEW.BIN", options), Result::Done);
    EXPECT_FALSE(out.Write(bytes.data(), bytes.size()));
    EXPECT_EQ(out.Commit(), Result::Failed);
    EXPECT_TRUE(Files().empty());
}

// --- A process killed while it writes

const char kKillTarget[] = "DARVEX_KILL_TARGET";

// Run as a child by the test below: starts a new content for the target, writes part of it,
// says so, and waits to be killed.
TEST(OutputFileChild, WritesUntilKilled) {
    const char* target = std::getenv(kKillTarget);
    if (!target) GTEST_SKIP() << "only run as a child of KilledMidWriteLeavesTheOldFileOrNothing";
    const std::filesystem::path path(target);
    files::OutputFolders folders(path.parent_path().string());
    files::OutputFile out;
    ASSERT_EQ(out.Create(folders, "", path.filename().string()), Result::Done);
    ASSERT_TRUE(out.Write(std::string(1 << 20, 'p').data(), 1 << 20));
    ASSERT_TRUE(SaveFile(std::string(target) + ".started", "writing"));
    std::this_thread::sleep_for(std::chrono::seconds(120));
}

// Starts this test program again for WritesUntilKilled on `target`, waits until it writes, and
// kills it. False when the child never got that far.
bool KillAWriter(const std::string& target) {
    const std::string started = target + ".started";
    bool wrote = false;
#ifdef _WIN32
    char self[MAX_PATH * 2];
    const DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
    std::string command =
        "\"" + std::string(self, n) + "\" --gtest_filter=OutputFileChild.WritesUntilKilled";
    SetEnvironmentVariableA(kKillTarget, target.c_str());
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION child = {};
    const BOOL made = CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                                     nullptr, &si, &child);
    SetEnvironmentVariableA(kKillTarget, nullptr);
    if (!made) return false;
    for (int i = 0; i < 600 && !wrote; ++i) {
        wrote = !LoadFile(started).empty();
        if (!wrote) Sleep(50);
    }
    TerminateProcess(child.hProcess, 9);
    WaitForSingleObject(child.hProcess, 30000);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    Sleep(500);  // the system closes the killed process's files
#else
    const pid_t child = fork();
    if (child == 0) {
        const std::filesystem::path path(target);
        files::OutputFolders folders(path.parent_path().string());
        files::OutputFile out;
        if (out.Create(folders, "", path.filename().string()) != Result::Done) _exit(1);
        out.Write(std::string(1 << 20, 'p').data(), 1 << 20);
        SaveFile(started, "writing");
        for (;;) pause();
    }
    for (int i = 0; i < 600 && !wrote; ++i) {
        wrote = !LoadFile(started).empty();
        if (!wrote) usleep(50000);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
#endif
    std::remove(started.c_str());
    return wrote;
}

TEST_F(OutputFileTest, KilledMidWriteLeavesTheOldFileOrNothing) {
    Put("OLD.BIN", "the old file");
    ASSERT_TRUE(KillAWriter(Path("NEW.BIN")));
    ASSERT_TRUE(KillAWriter(Path("OLD.BIN")));
    EXPECT_EQ(Get("OLD.BIN"), "the old file");
    EXPECT_EQ(Files(), (std::set<std::string>{"OLD.BIN"}));
}

}  // namespace
