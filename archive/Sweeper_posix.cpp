#ifndef _WIN32

#include "archive/Sweeper.h"

#include "archive/FileSystem.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace files {

namespace {

// Deletes the file at `path` (length `length`, components separated by '\' or '/') below the
// folder `root`, opening each folder from the one above it without following a link, as the
// writers do, and only when it is the file `identity` (any where 0) and, with `onlyIfEmpty`,
// empty. Only calls that are safe in a child forked from threads.
void DeleteBelow(int root, const char* path, uint32_t length, uint64_t identity, bool onlyIfEmpty) {
    char component[Sweeper::kMostPath + 1];
    int folder = root;
    uint32_t start = 0;
    for (uint32_t at = 0; at <= length; ++at) {
        if (at < length && path[at] != '\\' && path[at] != '/') continue;
        const uint32_t size = at - start;
        std::memcpy(component, path + start, size);
        component[size] = '\0';
        start = at + 1;
        if (size == 0) continue;
        if (at == length) {
            struct stat st;
            const bool check = identity != 0 || onlyIfEmpty;
            if (!check || (::fstatat(folder, component, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                           (identity == 0 || uint64_t(FileIdentity(st)) == identity) &&
                           (!onlyIfEmpty || st.st_size == 0)))
                ::unlinkat(folder, component, 0);
            break;
        }
        const int next = ::openat(folder, component, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder != root) ::close(folder);
        if (next < 0) return;
        folder = next;
    }
    if (folder != root) ::close(folder);
}

// The helper, in the forked child: holds nothing of the parent's but its end of the socket
// pair and the shared notes, waits for the other end to close, and sweeps when no byte came
// first (the parent died without saying it was done).
[[noreturn]] void Help(int link, const Sweeper::Shared& shared) {
    // A session of its own: a signal to the program's process group (a kill of the whole job,
    // the terminal closing) does not reach the helper, and the signals that still may (to this
    // process alone) are ignored, as are those that end the program by a Ctrl+C.
    ::setsid();
    for (int sig : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU})
        ::signal(sig, SIG_IGN);
    const char ready = 1;  // the program goes on only once the helper is out of its group
    if (::write(link, &ready, 1) != 1) ::_exit(1);
    // Nothing of the parent's stays open here (a pipe to a reader that waits for its end, say).
    if (link != 0) {
        ::dup2(link, 0);
        link = 0;
    }
    if (::close_range(1, ~0u, 0) != 0)
        for (int fd = 1; fd < 4096; ++fd) ::close(fd);
    char byte;
    ssize_t got;
    do got = ::read(link, &byte, 1);
    while (got < 0 && errno == EINTR);
    if (got == 0) {
        char root[Sweeper::kMostRoot + 1];
        std::memcpy(root, shared.root, shared.rootLength);
        root[shared.rootLength] = '\0';
        const int rootFd = ::open(root, O_PATH | O_DIRECTORY | O_CLOEXEC);
        for (const Sweeper::Slot& slot : shared.slot) {
            const uint32_t length = slot.length.load(std::memory_order_acquire);
            if (rootFd >= 0 && length > 0 && length <= Sweeper::kMostPath)
                DeleteBelow(rootFd, slot.path, length, slot.identity, slot.onlyIfEmpty);
        }
    }
    ::_exit(0);
}

}  // namespace

bool Sweeper::Start() {
    void* memory =
        ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return false;
    shared_ = new (memory) Shared;
    for (Slot& slot : shared_->slot) slot.length.store(0, std::memory_order_relaxed);
    std::string root = root_;
    for (char& c : root)
        if (c == '\\') c = '/';
    shared_->rootLength = uint32_t(root.size());
    std::memcpy(shared_->root, root.data(), root.size());

    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
    const pid_t pid = ::fork();
    if (pid == 0) Help(ends[0], *shared_);
    ::close(ends[0]);
    if (pid < 0) {
        ::close(ends[1]);
        return false;
    }
    done_ = ends[1];
    helper_ = pid;
    char ready = 0;
    ssize_t got;
    do got = ::read(done_, &ready, 1);
    while (got < 0 && errno == EINTR);
    return got == 1;
}

Sweeper::~Sweeper() { Finish(); }

bool Sweeper::Finish() {
    bool kept = true;
    if (helper_ > 0) {
        const char done = 1;
        ssize_t put;  // a helper killed meanwhile raises no SIGPIPE here
        do put = ::send(done_, &done, 1, MSG_NOSIGNAL);
        while (put < 0 && errno == EINTR);
        ::close(done_);
        kept = put == 1;
        // A helper that ends in order exits with 0 at once; one stopped by someone is ended.
        const int kMostWaitMs = 2000;
        int status = 0;
        pid_t ended = 0;
        for (int waited = 0; ended == 0 && waited < kMostWaitMs; ++waited) {
            ended = ::waitpid(helper_, &status, WNOHANG);
            if (ended < 0 && errno == EINTR) ended = 0;
            if (ended == 0) ::usleep(1000);
        }
        if (ended == 0) {
            ::kill(helper_, SIGKILL);
            while (::waitpid(helper_, &status, 0) < 0 && errno == EINTR) {
            }
            kept = false;
        }
        kept = kept && ended > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        helper_ = -1;
    }
    if (shared_) ::munmap(shared_, sizeof(Shared));
    shared_ = nullptr;
    return kept;
}

int RunSweeperIfAsked(int, char**) { return -1; }

uint64_t Sweeper::IdentityOf(int fd) {
    struct stat st;
    return ::fstat(fd, &st) == 0 ? uint64_t(FileIdentity(st)) : 0;
}

}  // namespace files

#endif
