/*
 * Starts the program with posix_spawn, its output and error on two pipes, then reads both to their
 * end before it collects the exit status. Wait does this once and keeps the result, so the
 * destructor may call it again. If a pipe or the start fails, pid stays -1 and Wait returns at
 * once with status -1.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "tests/cli/CliProgram.h"

extern char** environ;

struct RunningCli::Process {
    pid_t pid = -1;
    int out = -1, err = -1;
    bool waited = false;
    CliResult result;
};

std::string CliPath() {
    if (const char* other = std::getenv("DARVEX_CLI")) return other;
    return DARVEX_CLI_PATH;
}

RunningCli::RunningCli(const std::vector<std::string>& args, const std::string& folder)
    : process_(std::make_unique<Process>()) {
    int out[2], err[2];
    // Close-on-exec keeps these descriptors out of the child; the copies made by dup2 as 1 and 2
    // do not carry the flag.
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return;
    }
    const std::string program = CliPath();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // The folder changes before the program is loaded, so a relative CliPath is looked up from
    // `folder`.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // The child starts with the default signal handling, whatever the test process changed.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    // posix_spawn returns its error, and may leave pid unspecified then, hence the reset.
    if (posix_spawn(&process_->pid, program.c_str(), &actions, &attributes, argv.data(), environ) !=
        0)
        process_->pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    process_->out = out[0];
    process_->err = err[0];
}

RunningCli::~RunningCli() { Wait(); }

bool RunningCli::Started() const { return process_->pid > 0; }

void RunningCli::Interrupt() {
    // Once waited for, the pid may belong to another process.
    if (Started() && !process_->waited) ::kill(process_->pid, SIGINT);
}

CliResult RunningCli::Wait() {
    Process& p = *process_;
    if (p.waited) return p.result;
    p.waited = true;
    // Both pipes are read as they fill, so a program that writes much to one never blocks.
    pollfd fds[2] = {{p.out, POLLIN, 0}, {p.err, POLLIN, 0}};
    std::string* into[2] = {&p.result.out, &p.result.err};
    char buffer[65536];
    int open = (p.out >= 0) + (p.err >= 0);
    // A pipe ends only when no process holds its write end, which is why the constructor closes
    // its own copies.
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int k = 0; k < 2; ++k) {
            if (fds[k].fd < 0 || fds[k].revents == 0) continue;
            const ssize_t got = ::read(fds[k].fd, buffer, sizeof buffer);
            if (got > 0) {
                into[k]->append(buffer, size_t(got));
            } else if (got == 0 || errno != EINTR) {
                ::close(fds[k].fd);
                // poll passes over negative descriptors, so the other pipe can still be waited
                // for.
                fds[k].fd = -1;
                --open;
            }
        }
    }
    if (p.pid > 0) {
        int status = 0;
        while (::waitpid(p.pid, &status, 0) < 0 && errno == EINTR) {
        }
        // An exit status is at most 255, so a signal cannot be mistaken for one: SIGKILL, 9, gives
        // 1009.
        p.result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    }
    return p.result;
}

CliResult RunCli(const std::vector<std::string>& args, const std::string& folder) {
    return RunningCli(args, folder).Wait();
}
