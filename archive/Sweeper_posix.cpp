#ifndef _WIN32

#include "archive/Sweeper.h"

#include "archive/FileSystem.h"

#include <dirent.h>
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
        for (const Sweeper::Slot& slot : shared.slot) {
            const uint32_t length = slot.length.load(std::memory_order_acquire);
            if (length == 0 || length > Sweeper::kMostPath || slot.rootLength > Sweeper::kMostRoot)
                continue;
            for (uint32_t at = 0; at < slot.rootLength; ++at)
                root[at] = slot.root[at] == '\\' ? '/' : slot.root[at];
            root[slot.rootLength] = '\0';
            const int rootFd = ::open(root, O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (rootFd < 0) continue;
            DeleteBelow(rootFd, slot.path, length, slot.identity, slot.onlyIfEmpty);
            ::close(rootFd);
        }
    }
    ::_exit(0);
}

int done = -1;  // this end of a socket pair: a byte on it ends the helper, its close sweeps
pid_t helper = -1;

}  // namespace

// The fork is sound only while this is the one thread: Start makes sure of it.
Sweeper::Shared* Sweeper::StartHelper() {
    void* memory =
        ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    Shared* shared = new (memory) Shared;
    for (Slot& slot : shared->slot) {
        slot.taken.store(0, std::memory_order_relaxed);
        slot.length.store(0, std::memory_order_relaxed);
    }
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return nullptr;
    const pid_t pid = ::fork();
    if (pid == 0) Help(ends[0], *shared);
    ::close(ends[0]);
    if (pid < 0) {
        ::close(ends[1]);
        return nullptr;
    }
    done = ends[1];
    helper = pid;
    char ready = 0;
    ssize_t got;
    do got = ::read(done, &ready, 1);
    while (got < 0 && errno == EINTR);
    return got == 1 ? shared : nullptr;
}

bool Sweeper::EndHelper() {
    if (helper <= 0) return true;
    const char byte = 1;
    ssize_t put;  // a helper killed meanwhile raises no SIGPIPE here
    do put = ::send(done, &byte, 1, MSG_NOSIGNAL);
    while (put < 0 && errno == EINTR);
    ::close(done);
    bool kept = put == 1;
    // A helper that ends in order exits with 0 at once; one stopped by someone is ended.
    const int kMostWaitMs = 2000;
    int status = 0;
    pid_t ended = 0;
    for (int waited = 0; ended == 0 && waited < kMostWaitMs; ++waited) {
        ended = ::waitpid(helper, &status, WNOHANG);
        if (ended < 0 && errno == EINTR) ended = 0;
        if (ended == 0) ::usleep(1000);
    }
    if (ended == 0) {
        ::kill(helper, SIGKILL);
        while (::waitpid(helper, &status, 0) < 0 && errno == EINTR) {
        }
        kept = false;
    }
    helper = -1;
    return kept && ended > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int Sweeper::ServeAsHelper(int, char**) { return -1; }

// The threads are the entries of /proc/self/task; where it cannot be read, none is counted.
bool Sweeper::OnlyThread() {
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks) return true;
    int count = 0;
    while (const dirent* task = ::readdir(tasks))
        if (task->d_name[0] != '.') ++count;
    ::closedir(tasks);
    return count <= 1;
}

uint64_t Sweeper::IdentityOf(int fd) {
    struct stat st;
    return ::fstat(fd, &st) == 0 ? uint64_t(FileIdentity(st)) : 0;
}

}  // namespace files

#endif
