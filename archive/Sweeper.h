// The sweeper: a small helper process that outlives a killed extraction by a moment and
// deletes the temporary file each of its writers was moving over an existing file at the
// kill. A replacement is whole before its temporary file can outlive the process (natively it
// has no name until then, on Windows it is marked to go when closed), and it is moved over its
// target right after, but a kill can fall between the two steps, and nothing a process does
// runs after its own kill. So before a writer names a temporary file it notes the name in
// memory that it shares with the sweeper, and clears the note once the name is gone.
//
// The helper starts when the first name is noted: natively a fork of this process; on
// Windows this program started again, whose main() must begin with RunSweeperIfAsked. It ends
// when the Sweeper goes (without deleting anything) or, after a kill, once it has deleted
// what the notes name. It lives apart from the program's job, so that a signal meant for the
// job does not end it with the program: natively in a session of its own, on Windows in a
// process group of its own with no console (under Wine also a Unix session of its own).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace files {

class Sweeper {
public:
    // Notes for `writers` writers (at most kMostWriters), of files below the folder `root`.
    Sweeper(std::string root, unsigned writers);
    ~Sweeper();  // Finish, where not called yet
    Sweeper(const Sweeper&) = delete;
    Sweeper& operator=(const Sweeper&) = delete;

    // Writer `writer` is about to give a temporary file the name `name` in the folder `folder`
    // (relative to the root, components separated by '\'): should the process be killed from
    // here until Clear, the helper deletes that file. Where `identity` is not 0 it is the
    // file's own (natively its device and inode), and a file of that name that is another is
    // left alone; with `onlyIfEmpty`, so is one that holds anything (a name noted before the
    // file is made, which may turn out to be someone else's). False when it cannot be
    // promised (the helper cannot be started, or the path is too long for a note).
    bool Note(unsigned writer, std::string_view folder, std::string_view name,
              uint64_t identity = 0, bool onlyIfEmpty = false);
    // The name noted for `writer` is gone: it was moved over its target, or deleted.
    void Clear(unsigned writer);
    // Ends the helper, which then deletes nothing, waiting for it a short while at most (one
    // that is stopped is ended). False when the helper was lost before: it ended or was
    // stopped (by another's signal) while it was to sweep, so that a kill of the program
    // meanwhile would have left what was noted.
    bool Finish();

    static constexpr unsigned kMostWriters = 64;
    static constexpr size_t kMostPath = 1000;  // bytes of one note's path below the root
    static constexpr size_t kMostRoot = 4096;

    // The notes as the two processes share them.
    struct Slot {
        std::atomic<uint32_t> length;  // 0 while the slot notes nothing
        uint64_t identity;             // 0 for any file of that name
        bool onlyIfEmpty;
        char path[kMostPath];  // folder and name below the root, separated by '\'
    };
    struct Shared {
        uint32_t magic;  // on Windows, what the helper checks it was given a Sweeper's notes by
        uint32_t owner;  // the program's process id
        uint32_t rootLength;
        char root[kMostRoot];
        Slot slot[kMostWriters];
    };

#ifndef _WIN32
    // The identity of the file open as `fd`, as Note takes it; 0 when unknown.
    static uint64_t IdentityOf(int fd);
#endif

private:
    bool Start();  // each platform its own way; true when the helper runs

    std::string root_;
    unsigned writers_;
    std::mutex starting_;
    std::atomic<bool> started_{false};
    bool failed_ = false;  // the helper could not be started: nothing is promised
    Shared* shared_ = nullptr;
#ifdef _WIN32
    void* mapping_ = nullptr;
    void* done_ = nullptr;  // set when the Sweeper goes: the helper ends without deleting
    void* helper_ = nullptr;
#else
    int done_ = -1;  // this end of a socket pair: a byte on it ends the helper, its close sweeps
    int helper_ = -1;
#endif
};

// The helper's side: when this program was started as a Sweeper's helper, does its work and
// returns the status main() returns at once: 0, or 2 when it was started so with anything but
// what a Sweeper gives (a user's try, say). -1 otherwise, and natively always.
int RunSweeperIfAsked(int argc, char** argv);

}  // namespace files
