// darvex-cli's own reading paths natively, each the whole process a user starts, against the
// bare floor of the same work in the same run: extract -O of a 1 GiB entry to /dev/null
// against cat of the archive to /dev/null, and test of a 256 MiB archive against reading it
// once (cat). Both archives are read from the page cache, warmed by a first run.
//
// Usage: cli_bench WORK_FOLDER [ROUNDS]. The archives go under WORK_FOLDER, emptied first.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchArchive.h"
#include "PodFileWriter.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "cli_bench: %s\n", what.c_str());
    std::exit(1);
}

// Runs a program with its standard output to /dev/null and waits for it; its wall time in
// seconds. `expected` is the exit status it must give.
double Run(const std::vector<std::string>& args, int expected = 0) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const Clock::time_point start = Clock::now();
    pid_t pid;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) Fail("cannot start " + args[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != expected)
        Fail(args[0] + " " + args[1] + " failed");
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The command and its floor, run in turns after a first run of each, best of `rounds`.
void Compare(const char* what, const std::vector<std::string>& command,
             const std::vector<std::string>& floor, const char* floorName, double goal,
             int rounds) {
    Run(command);
    Run(floor);
    Timings cli, bare;
    for (int r = 0; r < rounds; ++r) {
        bare.seconds.push_back(Run(floor));
        cli.seconds.push_back(Run(command));
    }
    const double ratio = cli.Best() / bare.Best();
    std::printf("  %-44s %7.3f s  (%.3f s)\n", floorName, bare.Best(), bare.Median());
    std::printf("  %-44s %7.3f s  (%.3f s)  ratio %.2f (goal: at most %.2f)%s\n", what, cli.Best(),
                cli.Median(), ratio, goal, ratio <= goal ? "" : "  MISSED");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: cli_bench WORK_FOLDER [ROUNDS]\n");
        return 2;
    }
    const fs::path work = argv[1];
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    fs::remove_all(work);
    fs::create_directories(work);
    const std::string cli = DARVEX_CLI_PATH;

    std::printf("darvex-cli natively, whole processes to /dev/null (best of %d; median)\n", rounds);
    const fs::path large = work / "LARGE.POD";
    const std::vector<PodFileEntry> one = {{"LARGE\\ENTRY.BIN", int64_t(1) << 30}};
    if (!WritePodFile(large.string(), one, BenchFill)) Fail("cannot write " + large.string());
    Compare("darvex-cli extract -O, one 1 GiB entry", {cli, "extract", "-O", large.string()},
            {"cat", large.string()}, "cat of the archive (1 GiB)", 1.2, rounds);
    fs::remove(large);

    const fs::path tested = work / "TESTED.POD";
    const std::vector<PodFileEntry> entries = BenchEntries(4096, 64, 128 << 10, 11);
    if (!WritePodFile(tested.string(), entries, BenchFill)) Fail("cannot write " + tested.string());
    char title[96];
    std::snprintf(title, sizeof title, "darvex-cli test, %zu entries, %.0f MiB", entries.size(),
                  MiB(double(fs::file_size(tested))));
    Compare(title, {cli, "test", tested.string()}, {"cat", tested.string()},
            "reading the archive once (cat)", 1.3, rounds);
    fs::remove_all(work);
    return 0;
}
