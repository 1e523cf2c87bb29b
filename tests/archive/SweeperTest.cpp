// The sweeper: after a kill, its helper deletes the files that were noted and not cleared, and
// nothing else: not a file that holds bytes where only an empty one was noted, not another file
// under a noted name, not one reached through a link; after an orderly end it deletes nothing.
// Each writer is this test program started again, whose main starts its sweeper as darvex-cli's
// does: natively the helper is a fork of it, on Windows the program started once more (its main
// hands over to the sweeper first).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "archive/FileSystem.h"
#include "archive/Sweeper.h"
#include "tests/archive/ChildRun.h"
#include "tests/support/Links.h"
#include "tests/support/PodWriter.h"
#include "tests/support/TempFolder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

const char kFolderVariable[] = "DARVEX_SWEEPER_FOLDER";
const char kLinkVariable[] = "DARVEX_SWEEPER_LINK";

uint64_t IdentityOfFile(const fs::path& file) {
#ifdef _WIN32
    HANDLE h = CreateFileA(file.string().c_str(), FILE_READ_ATTRIBUTES, 7, nullptr, OPEN_EXISTING,
                           0, nullptr);
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &info);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    return known ? uint64_t(files::FileIdentity(info)) : 0;
#else
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    const uint64_t identity = files::Sweeper::IdentityOf(fd);
    ::close(fd);
    return identity;
#endif
}

// One note each, every one by a writer of its own, and what the helper makes of it.
enum class Noted { Plainly, ThenCleared, IfEmpty, AsAnother, AsItself, Not };
struct NoteCase {
    const char* path;  // below the folder
    const char* bytes;
    Noted noted;
    bool goes;
};
const NoteCase kNotes[] = {
    {"A\\B\\~NOTED", "bytes", Noted::Plainly, true},
    {"A\\~CLEARED", "bytes", Noted::ThenCleared, false},
    {"~FULL", "bytes", Noted::IfEmpty, false},
    {"~EMPTY", "", Noted::IfEmpty, true},
    {"~OTHER", "bytes", Noted::AsAnother, false},  // a user's file moved onto a noted name
    {"~MINE", "bytes", Noted::AsItself, true},
    {"~KEPT", "bytes", Noted::Not, false},
};

// The notes of kNotes below `folder`, one each, or with `link`, one note of "~0000" in the
// folder `link` (a link to a folder outside); false when one was refused.
bool NoteAll(std::vector<std::unique_ptr<files::Sweeper::Note>>& notes, const fs::path& folder,
             const std::string& link) {
    auto note = [&] {
        notes.push_back(std::make_unique<files::Sweeper::Note>(folder.string()));
        return notes.back().get();
    };
    if (!link.empty()) return note()->Set(link, "~0000");
    bool noted = true;
    for (const NoteCase& c : kNotes) {
        files::Sweeper::Note& writer = *note();
        const std::string path = c.path;
        const size_t last = path.rfind('\\');
        const std::string where = last == std::string::npos ? "" : path.substr(0, last);
        const std::string name = path.substr(last + 1);
        const uint64_t identity = IdentityOfFile(folder / fs::path(name));
        switch (c.noted) {
        case Noted::Plainly: noted = noted && writer.Set(where, name); break;
        case Noted::ThenCleared:
            noted = noted && writer.Set(where, name);
            writer.Clear();
            break;
        case Noted::IfEmpty: noted = noted && writer.Set(where, name, 0, true); break;
        case Noted::AsAnother: noted = noted && writer.Set(where, name, identity + 1); break;
        case Noted::AsItself: noted = noted && writer.Set(where, name, identity); break;
        case Noted::Not: break;
        }
    }
    return noted;
}

// Run as a child by NoteAndKill: notes with the sweeper its main started, says so, and waits
// to be killed.
TEST(SweeperChild, NotesUntilKilled) {
    const char* folder = std::getenv(kFolderVariable);
    const char* link = std::getenv(kLinkVariable);
    if (!folder || !link) GTEST_SKIP() << "only run as a child of the sweeper's tests";
    std::vector<std::unique_ptr<files::Sweeper::Note>> notes;
    if (files::Sweeper::Running() && NoteAll(notes, folder, link))
        SaveFile(std::string(folder) + ".noted", "noted");
    std::this_thread::sleep_for(std::chrono::seconds(120));
}

// Waits up to a few seconds for `file` to go; true when it went.
bool GoesSoon(const fs::path& file) {
    for (int waited = 0; waited < 5000; waited += 10) {
        if (!fs::exists(file)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Waits up to a minute for `file` to be there; true when it is.
bool ComesSoon(const std::string& file) {
    for (int waited = 0; waited < 60000; waited += 20) {
        if (fs::exists(file)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// A process notes with a sweeper of its own below `folder`, and is killed once it has
// (natively with its whole process group, as a job is killed).
// `settled` is called after the kill, while the helper may still run (on Windows it is ended
// after). False when the notes were not made.
template <class Settled>
bool NoteAndKill(const fs::path& folder, const std::string& link, const Settled& settled) {
    const std::string flag = folder.string() + ".noted";
    ChildRun child("SweeperChild.NotesUntilKilled",
                   {{kFolderVariable, folder.string()}, {kLinkVariable, link}});
    const bool noted = child.Started() && ComesSoon(flag);
    child.Kill();
    settled();
    std::remove(flag.c_str());
    return noted;
}

TEST(SweeperTest, AfterAKillTheNotedFilesGoAndNothingElse) {
    TempFolder folder;
    fs::create_directories(folder.Child("A/B"));
    for (const NoteCase& c : kNotes) ASSERT_TRUE(SaveFile(folder.Child(c.path).string(), c.bytes));
    const bool noted = NoteAndKill(fs::path(folder.Path()), "", [&] {
        for (const NoteCase& c : kNotes)
            if (c.goes) {
                EXPECT_TRUE(GoesSoon(folder.Child(c.path))) << c.path;
            }
    });
    ASSERT_TRUE(noted) << "a note was refused";
    // The helper is done once the last of those is gone; what it was to leave is there.
    for (const NoteCase& c : kNotes)
        if (!c.goes) {
            EXPECT_EQ(LoadFile(folder.Child(c.path).string()), c.bytes) << c.path;
        }
}

// Run as a child by the test below: notes, ends its sweeper in order, and says how that went.
TEST(SweeperChild, NotesAndEndsInOrder) {
    const char* folder = std::getenv(kFolderVariable);
    if (!folder) GTEST_SKIP() << "only run as a child of the sweeper's tests";
    files::Sweeper::Note note(folder);
    const bool noted = note.Set("", "~KEPT");
    SaveFile(std::string(folder) + ".ended", noted && files::Sweeper::Finish() ? "kept" : "lost");
}

TEST(SweeperTest, AnOrderlyEndDeletesNothing) {
    TempFolder folder;
    ASSERT_TRUE(SaveFile(folder.Child("~KEPT").string(), ""));
    ChildRun child("SweeperChild.NotesAndEndsInOrder", {{kFolderVariable, folder.Path()}});
    EXPECT_EQ(child.Wait(60), 0);
    child.WaitForItsHelper();
    EXPECT_EQ(LoadFile(folder.Path() + ".ended"), "kept");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(fs::exists(folder.Child("~KEPT")));
    std::remove((folder.Path() + ".ended").c_str());
}

// A noted folder that was swapped for a link meanwhile (to a folder outside, whose file has the
// noted name) leads nowhere the helper deletes, however the link was made.
TEST(SweeperTest, TheHelperGoesThroughNoLink) {
    for (const LinkWay way : {LinkWay::System, LinkWay::Unix}) {
        TempFolder sandbox("OUT");
        fs::create_directories(sandbox.Sandbox() / "victim");
        ASSERT_TRUE(SaveFile((sandbox.Sandbox() / "victim" / "~0000").string(), "theirs"));
        if (!MakeLink(sandbox.Child("BIG"), "../victim", true, way)) {
            std::printf("[ skipped  ] %s: this system makes none\n", LinkWayName(way));
            continue;
        }
        const bool noted = NoteAndKill(fs::path(sandbox.Path()), "BIG", [] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        });
        EXPECT_TRUE(noted) << LinkWayName(way);
        EXPECT_EQ(LoadFile((sandbox.Sandbox() / "victim" / "~0000").string()), "theirs")
            << LinkWayName(way);
        RemoveLink(sandbox.Child("BIG"));
    }
}

#ifndef _WIN32
// The processes this one started (the sweeper's helper).
std::vector<pid_t> ChildrenOfThis() {
    std::vector<pid_t> found;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::istringstream children(LoadFile((task.path() / "children").string()));
        for (pid_t pid; children >> pid;) found.push_back(pid);
    }
    return found;
}

const char kSignalVariable[] = "DARVEX_SWEEPER_SIGNAL";

// Run as a child by the test below: stops or kills its own helper with the signal it is given,
// ends its sweeper, and says how that went.
TEST(SweeperChild, LosesItsHelper) {
    const char* folder = std::getenv(kFolderVariable);
    const char* signal = std::getenv(kSignalVariable);
    if (!folder || !signal) GTEST_SKIP() << "only run as a child of the sweeper's tests";
    files::Sweeper::Note note(folder);
    const std::vector<pid_t> helpers = ChildrenOfThis();
    if (!note.Set("", "~X") || helpers.size() != 1) return;
    ::kill(helpers[0], std::atoi(signal));
    SaveFile(std::string(folder) + ".ended", files::Sweeper::Finish() ? "kept" : "lost");
}

// A helper stopped or killed by someone else: the end does not wait for it beyond a moment
// (the child ends within the time given), and says it was lost.
TEST(SweeperTest, AHelperStoppedOrKilledIsToldAndNotWaitedFor) {
    for (const int signal : {SIGSTOP, SIGKILL}) {
        TempFolder folder;
        ChildRun child("SweeperChild.LosesItsHelper", {{kFolderVariable, folder.Path()},
                                                       {kSignalVariable, std::to_string(signal)}});
        EXPECT_EQ(child.Wait(20), 0) << strsignal(signal);
        EXPECT_EQ(LoadFile(folder.Path() + ".ended"), "lost") << strsignal(signal);
        std::remove((folder.Path() + ".ended").c_str());
    }
}
#endif

// The notes: a path too long for one is refused, and so is any once every note is taken, until
// one is given back; a note not taken refuses all.
TEST(SweeperTest, ANoteIsRefusedWhereItCannotBeKept) {
    ASSERT_TRUE(files::Sweeper::Running());
    TempFolder folder;
    std::vector<std::unique_ptr<files::Sweeper::Note>> notes;
    while (notes.size() <= files::Sweeper::kMostNotes) {
        notes.push_back(std::make_unique<files::Sweeper::Note>(folder.Path()));
        if (!notes.back()->Held()) break;
    }
    ASSERT_EQ(notes.size(), files::Sweeper::kMostNotes + 1);
    EXPECT_FALSE(notes.back()->Set("", "~X"));
    notes.front().reset();
    const files::Sweeper::Note freed(folder.Path());
    EXPECT_TRUE(freed.Held());
    notes.clear();
    files::Sweeper::Note note(folder.Path());
    EXPECT_FALSE(note.Set(std::string(files::Sweeper::kMostPath, 'A'), "~X"));
    EXPECT_TRUE(note.Set("", "~X"));
    files::Sweeper::Note notTaken(folder.Path(), false);
    EXPECT_FALSE(notTaken.Held());
    EXPECT_FALSE(notTaken.Set("", "~X"));
}

// The helper is started once, up front: a second start, one from another thread than main()'s,
// and natively one while another thread runs, end the program with a word.
TEST(SweeperDeathTest, AStartOutOfOrderEndsTheProgram) {
    EXPECT_DEATH(files::Sweeper::Start(), "it was started before");
    EXPECT_DEATH(std::thread([] { files::Sweeper::Start(); }).join(), "on another thread");
#ifndef _WIN32
    EXPECT_DEATH(
        {
            std::thread waiting([] { std::this_thread::sleep_for(std::chrono::seconds(5)); });
            files::Sweeper::Start();
        },
        "another thread runs already");
#endif
}

}  // namespace
