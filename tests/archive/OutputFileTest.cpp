// The output file: the file at its path is only ever the old one or the whole new one, and no
// temporary file is left behind, whether the content is committed, dropped, cut short by a
// full disk, failed at its close or abandoned by a killed process, on a file system that makes
// unnamed files or on one that does not.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "archive/FileSystem.h"
#include "tests/archive/ChildRun.h"
#include "tests/archive/SystemFaults.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/PodWriter.h"
#include "tests/support/TempFolder.h"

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
                      const files::OutputOptions& options = {},
                      files::OutputFolders* in = nullptr) {
        files::OutputFile out;
        const Result made = out.Create(in ? *in : folders, "", name, options);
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

// The first temporary names are no longer than the target, so that a path that fits fits with
// them; a short target, whose few names of its length a folder can hold all, has longer ones
// after them.
TEST_F(OutputFileTest, TemporaryNamesAreShortFirstAndAllDifferent) {
    for (const std::string& target : {std::string("A"), std::string("AB"), std::string("B.TXT"),
                                      std::string("BIGFOOT.BIN"), std::string(32, 'L')}) {
        std::set<std::string> seen;
        for (unsigned attempt = 0; attempt < 1000; ++attempt) {
            const std::string name = files::DefaultTempName(target, attempt);
            ASSERT_FALSE(name.empty()) << target << " " << attempt;
            EXPECT_LE(name.size(),
                      attempt < 36 ? target.size() : std::max<size_t>(target.size(), 8))
                << target << " " << attempt;
            EXPECT_NE(name, target);
            EXPECT_TRUE(seen.insert(name).second) << name;
        }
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

// A new file that takes one write is made directly at its path where a sweeper covers it, with
// no mark to go on its own, and without a name (or marked) where none does: when that write
// fails part-way (a full disk), the part goes all the same.
TEST_F(OutputFileTest, ANewFileOfOneWriteFailingHalfWayLeavesNothing) {
    FileSizeLimit limit(1 << 16);
    if (!limit.Active()) GTEST_SKIP() << "writes cannot be limited in this run";
    const std::string bytes(size_t(limit.Bytes()) + 4096, 'x');
    if (int64_t(bytes.size()) > files::OutputFile::kOneWrite)
        GTEST_SKIP() << "the limit is beyond what one write holds";
    for (const bool swept : {true, false}) {
        files::OutputFolders there(folder.Path(), swept);
        ASSERT_EQ(there.Swept(), swept);
        files::OutputOptions options;
        options.size = int64_t(bytes.size());
        files::OutputFile out;
        ASSERT_EQ(out.Create(there, "", "NEW.BIN", options), Result::Done) << swept;
        EXPECT_FALSE(out.Write(bytes.data(), bytes.size())) << swept;
        EXPECT_EQ(out.Commit(), Result::Failed) << swept;
        EXPECT_TRUE(Files().empty()) << swept;
    }
}

// --- A process killed while it writes

const char kKillTarget[] = "DARVEX_KILL_TARGET";
const char kKillWay[] = "DARVEX_KILL_WAY";

// How a killed writer writes: with a sweeper or without, with its size told beforehand (a
// small file of one write) or not, and natively, on a file system that makes unnamed files or on
// one that makes none.
struct Writing {
    const char* what;
    bool sweeper;
    bool sizeKnown;
    bool noUnnamed;
};

// Run as a child by KillAWriter: starts a new content for the target as the way it is given
// says, writes half of it and says so in TARGET.started; then waits to be killed.
TEST(OutputFileChild, WritesUntilKilled) {
    const char* target = std::getenv(kKillTarget);
    const char* way = std::getenv(kKillWay);
    if (!target || !way)
        GTEST_SKIP() << "only run as a child of KilledMidWriteLeavesTheOldFileOrNothing";
#ifndef _WIN32
    std::unique_ptr<NoUnnamedFiles> noUnnamed;
    if (way[2] == '1') noUnnamed = std::make_unique<NoUnnamedFiles>();
#endif
    const std::filesystem::path path(target);
    files::OutputFolders folders(path.parent_path().string(), way[0] == '1');
    if (folders.Swept() != (way[0] == '1')) return;
    files::OutputOptions options;
    options.size = way[1] == '1' ? files::OutputFile::kOneWrite : -1;
    files::OutputFile out;
    if (out.Create(folders, "", path.filename().string(), options) != Result::Done) return;
    const std::string half(size_t(files::OutputFile::kOneWrite / 2), 'p');
    if (!out.Write(half.data(), half.size())) return;
    SaveFile(std::string(target) + ".started", "writing");
    std::this_thread::sleep_for(std::chrono::seconds(120));
}

// Starts a writer of `target` (this test program again), waits until it has written half, and
// kills it. False when the child never got that far.
bool KillAWriter(const std::string& target, const Writing& way) {
    const std::string started = target + ".started";
    const char wayText[] = {way.sweeper ? '1' : '0', way.sizeKnown ? '1' : '0',
                            way.noUnnamed ? '1' : '0', '\0'};
    ChildRun child("OutputFileChild.WritesUntilKilled",
                   {{kKillTarget, target}, {kKillWay, wayText}});
    bool wrote = false;
    for (int i = 0; child.Started() && i < 1200 && !wrote; ++i) {
        wrote = !LoadFile(started).empty();
        if (!wrote) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    child.Kill();
    child.WaitForItsHelper();
    std::remove(started.c_str());
    return wrote;
}

// The files of `folder` once they settle: a sweeper deletes what a kill left a moment after it.
std::set<std::string> Settled(const TempFolder& folder, const std::set<std::string>& expected) {
    std::set<std::string> files = Tree(folder.Path());
    for (int waited = 0; files != expected && waited < 5000; waited += 20) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        files = Tree(folder.Path());
    }
    return files;
}

TEST(OutputFileKillTest, KilledMidWriteLeavesTheOldFileOrNothing) {
    const Writing ways[] = {
        {"size unknown", false, false, false},
        {"one write", false, true, false},
        {"size unknown, with a sweeper", true, false, false},
        {"one write, with a sweeper", true, true, false},
#ifndef _WIN32
        {"no unnamed files, size unknown, with a sweeper", true, false, true},
        {"no unnamed files, one write, with a sweeper", true, true, true},
#endif
    };
    for (const Writing& way : ways) {
        TempFolder folder;
        ASSERT_TRUE(SaveFile(folder.Child("OLD.BIN").string(), "the old file"));
        ASSERT_TRUE(KillAWriter(folder.Child("NEW.BIN").string(), way)) << way.what;
        ASSERT_TRUE(KillAWriter(folder.Child("OLD.BIN").string(), way)) << way.what;
        EXPECT_EQ(Settled(folder, {"OLD.BIN"}), (std::set<std::string>{"OLD.BIN"})) << way.what;
        EXPECT_EQ(LoadFile(folder.Child("OLD.BIN").string()), "the old file") << way.what;
    }
}

#ifndef _WIN32
// A close that fails (as a network file system reports a write it could not land) leaves the
// file that was there as it was, and no new file.
TEST_F(OutputFileTest, AnErrorToldAtTheCloseLeavesTheOldFileAsItWas) {
    const struct {
        const char* what;
        bool sweeper;
        bool noUnnamed;
    } ways[] = {
        {"unnamed files", false, false},
        {"unnamed files, with a sweeper", true, false},
        {"no unnamed files, with a sweeper", true, true},
        {"no unnamed files", false, true},
    };
    for (const auto& way : ways) {
        Put("OLD.BIN", "the old file");
        files::OutputFolders there(folder.Path(), way.sweeper);
        ASSERT_EQ(there.Swept(), way.sweeper);
        std::unique_ptr<NoUnnamedFiles> noUnnamed;
        if (way.noUnnamed) noUnnamed = std::make_unique<NoUnnamedFiles>();
        FailingClose failing(folder.Path());
        for (const int64_t size : {int64_t(9), files::OutputFile::kOneWrite + 1}) {
            files::OutputOptions options;
            options.size = size;
            const std::string bytes(size_t(size), 'n');
            for (const char* name : {"OLD.BIN", "NEW.BIN"})
                EXPECT_EQ(WriteWhole(name, bytes, options, &there), Result::Failed)
                    << way.what << ", " << name << ", " << size << " bytes";
        }
        EXPECT_EQ(Get("OLD.BIN"), "the old file") << way.what;
        EXPECT_EQ(Files(), (std::set<std::string>{"OLD.BIN"})) << way.what;
    }
}

// Where the system makes no unnamed files, new files and replacements are whole or not there
// all the same, and no temporary file stays.
TEST_F(OutputFileTest, WithoutUnnamedFilesEveryFileIsWrittenWhole) {
    Put("OLD.BIN", "the old file");
    Put("KEPT.BIN", "kept");
    NoUnnamedFiles noUnnamed;
    for (const bool with : {false, true}) {
        files::OutputFolders there(folder.Path(), with);
        ASSERT_EQ(there.Swept(), with);
        files::OutputOptions options;
        const std::string bytes(size_t(files::OutputFile::kOneWrite) + 1, with ? 's' : 'n');
        EXPECT_EQ(WriteWhole("OLD.BIN", bytes, options, &there), Result::Done);
        EXPECT_EQ(Get("OLD.BIN"), bytes);
        const std::string fresh = with ? "NEW2.BIN" : "NEW1.BIN";
        EXPECT_EQ(WriteWhole(fresh, bytes, options, &there), Result::Done);
        EXPECT_EQ(Get(fresh), bytes);
        options.existing = files::ExistingFile::Keep;
        EXPECT_EQ(WriteWhole("KEPT.BIN", bytes, options, &there), Result::Kept);
    }
    EXPECT_EQ(Get("KEPT.BIN"), "kept");
    EXPECT_EQ(Files(), (std::set<std::string>{"OLD.BIN", "KEPT.BIN", "NEW1.BIN", "NEW2.BIN"}));
}
#endif

}  // namespace
