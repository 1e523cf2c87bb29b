// The sweeper: a small helper process that outlives a killed program by a moment and deletes
// the files its writers could leave behind at the kill. A replacement is whole before its
// temporary file can outlive the process (natively it has no name until then, on Windows it is
// marked to go when closed), and it is moved over its target right after, but a kill can fall
// between the two steps, and nothing a process does runs after its own kill. So before a writer
// names a temporary file it notes the name in memory that it shares with the helper, and clears
// the note once the name is gone.
//
// One helper serves a whole process, started once and up front. main() begins with HandOver,
// which on Windows, where the helper is this program started again, does the helper's work
// instead; the program then calls Start on the same thread, before any other thread exists
// (natively a fork, which is sound only then). Start ends the program with a message when
// HandOver did not come first on this thread, when it comes a second time, or natively while
// another thread runs: the helper can only be started by a program whose main() serves it. The
// output folders (OutputFolders) each take a note of their own while they live; where no helper
// runs they write without one.
//
// The helper ends at Finish (without deleting anything) or, after a kill, once it has deleted
// what the notes name. It lives apart from the program's job, so that a signal meant for the
// job does not end it with the program: natively in a session of its own, on Windows in a
// process group of its own with no console (under Wine also a Unix session of its own).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace files {

class Sweeper {
public:
    // main()'s first call. When this process was started as a helper, does its work and
    // returns the status main() returns at once: 0, or 2 when it was started so with anything
    // but what Start gives (a user's try, say). -1 otherwise, and natively always.
    static int HandOver(int argc, char** argv);
    // Starts this process's helper; false when it cannot be (nothing is promised then). See
    // above for what it refuses.
    static bool Start();
    // Whether a helper was started and not finished.
    static bool Running();
    // Ends the helper, which then deletes nothing, waiting for it a short while at most (one
    // that is stopped is ended). False when it was lost before: it ended or was stopped (by
    // another's signal) while it was to sweep, so that a kill of the program meanwhile would
    // have left what was noted. True where none was started.
    static bool Finish();

    static constexpr unsigned kMostNotes = 80;  // darvex-cli's 64 workers, and a margin
    static constexpr size_t kMostPath = 1000;   // bytes of one note's path below its root
    static constexpr size_t kMostRoot = 4096;

    // The notes as the two processes share them.
    struct Slot {
        std::atomic<uint32_t> taken;   // held by a Note of the program; the helper ignores it
        std::atomic<uint32_t> length;  // 0 while the slot notes nothing
        uint64_t identity;             // 0 for any file of that name
        bool onlyIfEmpty;
        uint32_t rootLength;
        char root[kMostRoot];  // set when the note is taken, before anything is noted
        char path[kMostPath];  // folder and name below the root, separated by '\'
    };
    struct Shared {
        uint32_t magic;  // on Windows, what the helper checks it was given a Sweeper's notes by
        uint32_t owner;  // the program's process id
        Slot slot[kMostNotes];
    };

    // One writer's note, of files below the folder `root`, taken while the helper runs (and
    // `take`): a note of its own for each writer that may write at the same time as another.
    class Note {
    public:
        explicit Note(std::string_view root, bool take = true);
        ~Note();
        Note(const Note&) = delete;
        Note& operator=(const Note&) = delete;

        // Whether the helper covers this writer: it runs, and a note was free.
        bool Held() const { return slot_ != nullptr; }
        // The writer is about to give a temporary file the name `name` in the folder `folder`
        // (relative to the root, components separated by '\'): should the process be killed
        // from here until Clear, the helper deletes that file. Where `identity` is not 0 it is
        // the file's own (natively its device and inode), and a file of that name that is
        // another is left alone; with `onlyIfEmpty`, so is one that holds anything (a name
        // noted before the file is made, which may turn out to be someone else's). False when
        // it cannot be promised (no note held, or the path is too long for one).
        bool Set(std::string_view folder, std::string_view name, uint64_t identity = 0,
                 bool onlyIfEmpty = false);
        // The name noted is gone: it was moved over its target, or deleted.
        void Clear();

    private:
        Slot* slot_ = nullptr;
    };

#ifndef _WIN32
    // The identity of the file open as `fd`, as Note::Set takes it; 0 when unknown.
    static uint64_t IdentityOf(int fd);
#endif

private:
    // Each platform its own way.
    static Shared* StartHelper();  // the shared notes, null when the helper could not start
    static bool EndHelper();
    static int ServeAsHelper(int argc, char** argv);
    static bool OnlyThread();  // natively: no other thread of this process runs
};

}  // namespace files
