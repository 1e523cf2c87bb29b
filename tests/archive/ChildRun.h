// This test program started again to run one of its tests, as a writer that is killed or a
// program that ends in order: a process that starts its own sweeper up front, as darvex-cli
// does, with nothing of this one's. Natively it runs in a process group of its own (a kill of
// the group is a kill of the whole job); on Windows in a job that also holds its helper.
#pragma once

#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/types.h>
#endif

class ChildRun {
public:
    // Runs the test `test` (a --gtest_filter) with `variables` in its environment.
    ChildRun(const std::string& test,
             const std::vector<std::pair<std::string, std::string>>& variables);
    ~ChildRun();  // kills it, where it still runs
    ChildRun(const ChildRun&) = delete;
    ChildRun& operator=(const ChildRun&) = delete;

    bool Started() const;
    // Kills it: natively its whole process group with SIGKILL, on Windows with
    // TerminateProcess; then waits for it, and on Windows for the system to close its files.
    void Kill();
    // Its exit status once it ended, within `seconds`; -1 when it did not (it is killed then).
    int Wait(int seconds);
    // Waits a few seconds at most for its helper to end too (on Windows; natively it ends
    // before the program does, or does its work after a kill).
    void WaitForItsHelper();

private:
#ifdef _WIN32
    HANDLE job_ = nullptr;
    PROCESS_INFORMATION process_ = {};
#else
    pid_t pid_ = -1;
#endif
};
