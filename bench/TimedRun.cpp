/*
 * Times work from just before it starts until it is over: a child process until it has been
 * reaped, or a file read through to its close. Both functions hand every failure to BenchFail, so
 * a caller gets figures only from a run that succeeded.
 */
#include "bench/TimedRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "bench/BenchArchive.h"

extern char** environ;

ProgramRun RunProgram(const char* bench, const std::vector<std::string>& args, bool quiet) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const BenchClock::time_point start = BenchClock::now();
    pid_t pid;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) BenchFail(bench, "cannot start " + args[0]);
    int status = 0;
    struct rusage usage = {};
    // wait4 reports the usage of this one child, so earlier runs don't raise its peak; a child
    // ended by a signal fails WIFEXITED.
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        BenchFail(bench, args[0] + (args.size() > 1 ? " " + args[1] : "") + " failed");
    return {Seconds(start), usage.ru_maxrss};
}

double ReadOnce(const char* bench, const std::filesystem::path& path, int64_t upTo) {
    std::vector<char> buffer(size_t(1) << 20);
    const BenchClock::time_point start = BenchClock::now();
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) BenchFail(bench, "cannot open " + path.string());
    int64_t at = 0;
    while (at < upTo) {
        const ssize_t got =
            ::read(fd, buffer.data(), size_t(std::min<int64_t>(int64_t(buffer.size()), upTo - at)));
        // End of file and a read error both leave here; the size check below tells them apart.
        if (got <= 0) break;
        at += got;
    }
    ::close(fd);
    // Taken before the file_size call, which is thus not timed.
    const double seconds = Seconds(start);
    if (at != std::min<int64_t>(upTo, int64_t(std::filesystem::file_size(path))))
        BenchFail(bench, "short read of " + path.string());
    return seconds;
}
