/*
 * Starts this same executable again with a gtest filter that picks the test, once for Windows and
 * once for POSIX. The variables are put into this process's own environment, inherited by the
 * child as it starts, and removed again. After a failed start the handle or pid stays empty, which
 * turns waiting and killing into no-ops.
 */
#include "tests/archive/ChildRun.h"

#include <chrono>
#include <thread>

#ifdef _WIN32
#include "tests/support/ProcessJob_win.h"
#else
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;
#endif

#ifdef _WIN32

ChildRun::ChildRun(const std::string& test,
                   const std::vector<std::pair<std::string, std::string>>& variables) {
    char self[MAX_PATH * 2];
    const DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
    std::string command = "\"" + std::string(self, n) + "\" --gtest_filter=" + test;
    for (const auto& variable : variables)
        SetEnvironmentVariableA(variable.first.c_str(), variable.second.c_str());
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    job_ = NewProcessJob();  // the child and its helper
    if (!CreateProcessInJob(job_, nullptr, &command[0], false, 0, nullptr, &si, &process_))
        process_ = {};
    for (const auto& variable : variables) SetEnvironmentVariableA(variable.first.c_str(), nullptr);
}

ChildRun::~ChildRun() {
    if (process_.hProcess) {
        TerminateProcess(process_.hProcess, 9);
        WaitForSingleObject(process_.hProcess, 30000);
        CloseHandle(process_.hProcess);
        CloseHandle(process_.hThread);
    }
    if (job_) CloseHandle(job_);
}

bool ChildRun::Started() const { return process_.hProcess != nullptr; }

// The handles stay open here for the destructor to close, so a later Wait still finds the process
// and returns its exit status, 9 if this call ended it.
void ChildRun::Kill() {
    if (!process_.hProcess) return;
    TerminateProcess(process_.hProcess, 9);
    WaitForSingleObject(process_.hProcess, 30000);
}

int ChildRun::Wait(int seconds) {
    if (!process_.hProcess) return -1;
    if (WaitForSingleObject(process_.hProcess, DWORD(seconds) * 1000) != WAIT_OBJECT_0) {
        Kill();
        return -1;
    }
    DWORD status = 0;
    GetExitCodeProcess(process_.hProcess, &status);
    return int(status);
}

void ChildRun::WaitForItsHelper() {
    if (job_) WaitForJob(job_, 5000);
    Sleep(500);  // the system closes the killed process's files
}

#else

ChildRun::ChildRun(const std::string& test,
                   const std::vector<std::pair<std::string, std::string>>& variables) {
    for (const auto& variable : variables)
        ::setenv(variable.first.c_str(), variable.second.c_str(), 1);
    const std::string filter = "--gtest_filter=" + test;
    // The link is resolved in the new process before it loads a program, when it still runs this
    // image, so it leads to this same file.
    char self[] = "/proc/self/exe";
    char* argv[] = {self, const_cast<char*>(filter.c_str()), nullptr};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child the leader of a new group whose id is its own pid; Kill relies on
    // this when it signals -pid_.
    posix_spawnattr_setpgroup(&attributes, 0);
    if (posix_spawn(&pid_, self, nullptr, &attributes, argv, environ) != 0) pid_ = -1;
    posix_spawnattr_destroy(&attributes);
    for (const auto& variable : variables) ::unsetenv(variable.first.c_str());
}

ChildRun::~ChildRun() { Kill(); }

bool ChildRun::Started() const { return pid_ > 0; }

void ChildRun::Kill() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    // Once reaped, the pid may be given to another process, so it is forgotten and the
    // destructor's Kill does nothing.
    pid_ = -1;
}

int ChildRun::Wait(int seconds) {
    if (pid_ <= 0) return -1;
    int status = 0;
    // Polls 100 times a second: 5 seconds are 500 rounds of 10 ms.
    for (int waited = 0; waited < seconds * 100; ++waited) {
        const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
        if (ended == pid_) {
            pid_ = -1;
            // An exit with 3 gives 3; a death by SIGKILL (9) gives 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Kill();
    return -1;
}

void ChildRun::WaitForItsHelper() {}

#endif
