// The sweeper: after a kill, its helper deletes the files that were noted and not cleared, and
// nothing else: not a file that holds bytes where only an empty one was noted, not another file
// under a noted name, not one reached through a link; after an orderly end it deletes nothing.
// Natively the helper is a fork of the process; on Windows it is this test program started
// again (its main hands over to the sweeper first), as darvex-cli is.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "archive/FileSystem.h"
#include "archive/Sweeper.h"
#include "tests/support/Links.h"
#include "tests/support/PodWriter.h"
#include "tests/support/TempFolder.h"

#ifdef _WIN32
#include <windows.h>

#include "tests/support/ProcessJob_win.h"
#else
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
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

// The notes of kNotes below `folder`, or with `link`, one note of "~0000" in the folder `link`
// (a link to a folder outside); false when one was refused.
bool NoteAll(files::Sweeper& sweeper, const fs::path& folder, const std::string& link) {
    if (!link.empty()) return sweeper.Note(0, link, "~0000");
    bool noted = true;
    for (unsigned writer = 0; writer < std::size(kNotes); ++writer) {
        const NoteCase& c = kNotes[writer];
        const std::string path = c.path;
        const size_t last = path.rfind('\\');
        const std::string where = last == std::string::npos ? "" : path.substr(0, last);
        const std::string name = path.substr(last + 1);
        const uint64_t identity = IdentityOfFile(folder / fs::path(name));
        switch (c.noted) {
        case Noted::Plainly: noted = noted && sweeper.Note(writer, where, name); break;
        case Noted::ThenCleared:
            noted = noted && sweeper.Note(writer, where, name);
            sweeper.Clear(writer);
            break;
        case Noted::IfEmpty: noted = noted && sweeper.Note(writer, where, name, 0, true); break;
        case Noted::AsAnother:
            noted = noted && sweeper.Note(writer, where, name, identity + 1);
            break;
        case Noted::AsItself: noted = noted && sweeper.Note(writer, where, name, identity); break;
        case Noted::Not: break;
        }
    }
    return noted;
}

// Run as a child by NoteAndKill on Windows: notes, says so, and waits to be killed.
TEST(SweeperChild, NotesUntilKilled) {
    const char* folder = std::getenv(kFolderVariable);
    const char* link = std::getenv(kLinkVariable);
    if (!folder || !link) GTEST_SKIP() << "only run as a child of the sweeper's tests";
    files::Sweeper sweeper(folder, std::size(kNotes));
    if (NoteAll(sweeper, folder, link)) SaveFile(std::string(folder) + ".noted", "noted");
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

// A process notes with a sweeper of its own below `folder`, and is killed once it has
// (natively with its whole process group, as a job is killed).
// `settled` is called after the kill, while the helper may still run (on Windows it is ended
// after). False when the notes were not made.
template <class Settled>
bool NoteAndKill(const fs::path& folder, const std::string& link, const Settled& settled) {
    bool noted = false;
#ifdef _WIN32
    const std::string flag = folder.string() + ".noted";
    char self[MAX_PATH * 2];
    const DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
    std::string command =
        "\"" + std::string(self, n) + "\" --gtest_filter=SweeperChild.NotesUntilKilled";
    SetEnvironmentVariableA(kFolderVariable, folder.string().c_str());
    SetEnvironmentVariableA(kLinkVariable, link.c_str());
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION child = {};
    HANDLE job = NewProcessJob();
    const bool made = CreateProcessInJob(job, nullptr, &command[0], false, 0, nullptr, &si, &child);
    SetEnvironmentVariableA(kFolderVariable, nullptr);
    SetEnvironmentVariableA(kLinkVariable, nullptr);
    if (!made) return false;
    for (int i = 0; i < 600 && !noted; ++i) {
        noted = fs::exists(flag);
        if (!noted) Sleep(50);
    }
    TerminateProcess(child.hProcess, 9);
    WaitForSingleObject(child.hProcess, 30000);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    settled();
    if (job) CloseHandle(job);
    DeleteFileA(flag.c_str());
#else
    int ready[2];
    if (::pipe(ready) != 0) return false;
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        ::setpgid(0, 0);  // a job of its own, whose whole group is killed
        files::Sweeper sweeper(folder.string(), std::size(kNotes));
        const char byte = NoteAll(sweeper, folder, link) ? 1 : 0;
        if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    noted = ::read(ready[0], &byte, 1) == 1 && byte == 1;
    ::close(ready[0]);
    ::kill(-child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    settled();
#endif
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

TEST(SweeperTest, AnOrderlyEndDeletesNothing) {
    TempFolder folder;
    ASSERT_TRUE(SaveFile(folder.Child("~KEPT").string(), ""));
    {
        files::Sweeper sweeper(folder.Path(), 1);
        ASSERT_TRUE(sweeper.Note(0, "", "~KEPT"));
        EXPECT_TRUE(sweeper.Finish());
    }
    EXPECT_TRUE(fs::exists(folder.Child("~KEPT")));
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

// A helper stopped or killed by someone else: the end does not wait for it beyond a moment, and
// says it was lost.
TEST(SweeperTest, AHelperStoppedOrKilledIsToldAndNotWaitedFor) {
    for (const int signal : {SIGSTOP, SIGKILL}) {
        TempFolder folder;
        auto sweeper = std::make_unique<files::Sweeper>(folder.Path(), 1);
        ASSERT_TRUE(sweeper->Note(0, "", "~X"));
        const std::vector<pid_t> helpers = ChildrenOfThis();
        ASSERT_EQ(helpers.size(), 1u);
        ::kill(helpers[0], signal);
        std::promise<bool> finished;
        std::future<bool> kept = finished.get_future();
        std::thread ending([&] { finished.set_value(sweeper->Finish()); });
        const bool ended = kept.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        if (!ended) ::kill(helpers[0], SIGCONT);
        ending.join();
        EXPECT_TRUE(ended) << strsignal(signal);
        EXPECT_FALSE(kept.get()) << strsignal(signal);
    }
}
#endif

TEST(SweeperTest, APathTooLongForANoteIsRefused) {
    TempFolder folder;
    files::Sweeper sweeper(folder.Path(), 1);
    EXPECT_FALSE(sweeper.Note(0, std::string(files::Sweeper::kMostPath, 'A'), "~X"));
    EXPECT_FALSE(sweeper.Note(1, "", "~X"));  // no such writer
    EXPECT_TRUE(sweeper.Note(0, "", "~X"));
}

}  // namespace
