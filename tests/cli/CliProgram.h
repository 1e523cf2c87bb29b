// Runs darvex-cli as a user would: a child process with its arguments, in a folder, its
// standard output and error read whole, its exit status kept.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct CliResult {
    int status = -1;  // the exit status; natively 1000 + the signal for a program killed by one
    std::string out;  // standard output, bytes as written
    std::string err;  // standard error
};

// The built darvex-cli (DARVEX_CLI in the environment names another).
std::string CliPath();

// A darvex-cli started in `folder`; standard input is empty.
class RunningCli {
public:
    RunningCli(const std::vector<std::string>& args, const std::string& folder);
    ~RunningCli();  // waits for it
    RunningCli(const RunningCli&) = delete;
    RunningCli& operator=(const RunningCli&) = delete;

    bool Started() const;
    // What Ctrl+C does: SIGINT natively; on Windows a Ctrl+C event to the console that the
    // tests share with the programs they start (one of their own, see CliProgram_win.cpp).
    void Interrupt();
    CliResult Wait();

private:
    struct Process;
    std::unique_ptr<Process> process_;
};

CliResult RunCli(const std::vector<std::string>& args, const std::string& folder);
