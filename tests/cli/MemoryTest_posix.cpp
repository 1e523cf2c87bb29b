// Where memory runs out, darvex-cli ends with status 2, "not enough memory" and the archive's
// path; never an uncaught exception. Memory is made short by running it in an address space
// too small for the archive, at many sizes, so that it runs out at every step in turn.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/cli/CliFixture.h"
#include "tests/support/AddressSanitizer.h"

namespace {

// darvex-cli with its address space limited to `bytes`; standard output goes nowhere.
CliResult RunInAddressSpace(const std::vector<std::string>& args, const std::string& folder,
                            uint64_t bytes) {
    int err[2];
    CliResult result;
    if (::pipe(err) != 0) return result;
    const std::string program = CliPath();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int none = ::open("/dev/null", O_RDWR);
        ::dup2(none, 0);
        ::dup2(none, 1);
        ::dup2(err[1], 2);
        const rlimit limit{rlim_t(bytes), rlim_t(bytes)};
        if (::chdir(folder.c_str()) == 0 && ::setrlimit(RLIMIT_AS, &limit) == 0)
            ::execv(program.c_str(), argv.data());
        _exit(127);
    }
    ::close(err[1]);
    char buffer[4096];
    for (ssize_t got; (got = ::read(err[0], buffer, sizeof buffer)) > 0;)
        result.err.append(buffer, size_t(got));
    ::close(err[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    return result;
}

class MemoryTest : public CliTest {};

TEST_F(MemoryTest, RunningOutOfMemoryAnywhereIsStatusTwoWithTheArchive) {
#ifdef DARVEX_ASAN
    GTEST_SKIP() << "not with AddressSanitizer, whose shadow memory needs more address space";
#endif
    // 200,000 entries: their directory takes some megabytes; every entry has a name of its own
    // under one folder, and none of them can be written (each name ends in a space), so that
    // extract plans them all and writes nothing.
    const int count = 200000;
    PodRecipe recipe;
    recipe.entries.reserve(count);
    for (int i = 0; i < count; ++i) recipe.entries.push_back({"D\\" + std::to_string(i) + " ", ""});
    Put("HUGE.POD", BuildPod(recipe));
    const std::vector<std::vector<std::string>> commands = {
        {"list", "HUGE.POD"},
        {"list", "-f", "json", "HUGE.POD", "D\\1*"},
        {"find", "-i", "HUGE.POD", "d"},
        {"test", "HUGE.POD"},
        {"extract", "-q", "HUGE.POD", "-C", "OUT"},
    };
    int outOfMemory = 0;
    for (const auto& args : commands) {
        for (uint64_t megabytes = 6; megabytes <= 42; megabytes += 3) {
            const CliResult r = RunInAddressSpace(args, folder.Path(), megabytes << 20);
            const std::string what = args[0] + " in " + std::to_string(megabytes) + " MiB";
            ASSERT_LT(r.status, 1000) << what << ": ended by a signal: " << r.err;
            if (r.err.find("not enough memory") == std::string::npos) {
                EXPECT_NE(r.status, 2) << what << ": " << r.err.substr(0, 300);
                continue;
            }
            ++outOfMemory;
            EXPECT_EQ(r.status, 2) << what;
            EXPECT_NE(r.err.find("darvex-cli: HUGE.POD: not enough memory\n"), std::string::npos)
                << what << ": " << r.err.substr(0, 300);
        }
    }
    EXPECT_GT(outOfMemory, 0) << "memory never ran out: the address spaces are too large";
}

}  // namespace
