// What the native benchmarks share beside their archives: another program run as a user runs
// it, a whole process of its own, and the plain read of a file that a figure is held against.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct ProgramRun {
    double seconds = 0;
    // The peak resident memory the kernel keeps for the process. One that execs carries over the
    // larger of its own and its parent's figure: a benchmark that wants its child's alone runs
    // it from a small process of its own.
    long peakKiB = 0;
};

// Runs `args` (the program found on PATH) and waits for it; with `quiet` its standard output
// goes to /dev/null. Ends the benchmark `bench` when the program cannot be started or does not
// end with status 0.
ProgramRun RunProgram(const char* bench, const std::vector<std::string>& args, bool quiet);

// One plain read of the first `upTo` bytes of `path` (of all of it when it is shorter), in
// pieces of 1 MiB: its seconds, the open included. Ends the benchmark `bench` when the file
// gives fewer bytes.
double ReadOnce(const char* bench, const std::filesystem::path& path, int64_t upTo = INT64_MAX);
