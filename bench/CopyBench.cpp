// One entry of 1 GiB natively: the ways a program can copy it from the archive into a new file,
// each timed in turns (copy_file_range in pieces of 1, 8 and 64 MiB, read and write through a
// buffer of 64 KiB to 8 MiB, splice through a pipe, sendfile), and then darvex-cli extract of
// it against bsdtar and GNU tar extracting the same file from a tar, each the whole process
// into a fresh folder. The archive is read from the page cache; every figure is the median of
// rounds that take the ways (or the programs) in turns, and each is held against the best.
//
// Usage: copy_bench WORK_FOLDER [ROUNDS]. Everything goes under WORK_FOLDER, emptied first.
#include <fcntl.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchArchive.h"
#include "bench/TimedRun.h"
#include "tests/support/PodFileWriter.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& what) { BenchFail("copy_bench", what); }

double MedianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

constexpr int64_t kMiB = int64_t(1) << 20;

// Copies `size` bytes of `in` from `offset` to the start of `out`; false on any failure.
using CopyWay = std::function<bool(int in, int64_t offset, int64_t size, int out)>;

CopyWay CopyFileRange(int64_t piece) {
    return [piece](int in, int64_t offset, int64_t size, int out) {
        for (int64_t done = 0; done < size;) {
            off_t from = off_t(offset + done);
            const ssize_t put =
                ::copy_file_range(in, &from, out, nullptr, size_t(std::min(piece, size - done)), 0);
            if (put <= 0) return false;
            done += put;
        }
        return true;
    };
}

CopyWay ReadWrite(int64_t piece) {
    return [piece](int in, int64_t offset, int64_t size, int out) {
        std::vector<char> buffer(static_cast<size_t>(piece));
        for (int64_t done = 0; done < size;) {
            const ssize_t got = ::pread(in, buffer.data(), size_t(std::min(piece, size - done)),
                                        off_t(offset + done));
            if (got <= 0 || ::write(out, buffer.data(), size_t(got)) != got) return false;
            done += got;
        }
        return true;
    };
}

CopyWay Splice(int64_t piece) {
    return [piece](int in, int64_t offset, int64_t size, int out) {
        int pipe[2];
        if (::pipe(pipe) != 0) return false;
        ::fcntl(pipe[1], F_SETPIPE_SZ, int(piece));
        bool ok = true;
        for (int64_t done = 0; ok && done < size;) {
            loff_t from = loff_t(offset + done);
            ssize_t got = ::splice(in, &from, pipe[1], nullptr,
                                   size_t(std::min(piece, size - done)), SPLICE_F_MOVE);
            if (got <= 0) ok = false;
            for (ssize_t left = got; ok && left > 0;) {
                const ssize_t put =
                    ::splice(pipe[0], nullptr, out, nullptr, size_t(left), SPLICE_F_MOVE);
                if (put <= 0) ok = false;
                left -= put;
            }
            done += got;
        }
        ::close(pipe[0]);
        ::close(pipe[1]);
        return ok;
    };
}

CopyWay SendFile(int64_t piece) {
    return [piece](int in, int64_t offset, int64_t size, int out) {
        for (int64_t done = 0; done < size;) {
            off_t from = off_t(offset + done);
            const ssize_t put = ::sendfile(out, in, &from, size_t(std::min(piece, size - done)));
            if (put <= 0) return false;
            done += put;
        }
        return true;
    };
}

struct Way {
    const char* name;
    CopyWay copy;
};

// One copy of the entry into a new file of `folder`, which is closed and deleted again: its
// seconds, the creation and the close included.
double TimeCopy(const Way& way, const fs::path& archive, int64_t offset, int64_t size,
                const fs::path& folder) {
    const int in = ::open(archive.c_str(), O_RDONLY);
    if (in < 0) Fail("cannot open " + archive.string());
    const fs::path target = folder / "COPY.BIN";
    const BenchClock::time_point start = BenchClock::now();
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (out < 0) Fail("cannot create " + target.string());
    const bool copied = way.copy(in, offset, size, out);
    const bool closed = ::close(out) == 0;
    const double seconds = Seconds(start);
    ::close(in);
    if (!copied || !closed || int64_t(fs::file_size(target)) != size)
        Fail(std::string(way.name) + " did not copy the entry");
    fs::remove(target);
    return seconds;
}

// Runs each of `commands` (a name and its arguments) in turns, `rounds` times after a first
// run of each, each into a fresh `folder`; prints their medians against the first one's.
void ComparePrograms(const std::vector<std::pair<std::string, std::vector<std::string>>>& commands,
                     const fs::path& folder, int rounds) {
    std::vector<std::vector<double>> seconds(commands.size()), ratios(commands.size());
    auto once = [&](size_t k) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        ::sync();
        const double t = RunProgram("copy_bench", commands[k].second, true).seconds;
        fs::remove_all(folder);
        return t;
    };
    for (size_t k = 0; k < commands.size(); ++k) once(k);
    for (int r = 0; r < rounds; ++r)
        for (size_t k = 0; k < commands.size(); ++k) {
            seconds[k].push_back(once(k));
            ratios[k].push_back(seconds[k].back() / seconds[0].back());
        }
    for (size_t k = 0; k < commands.size(); ++k) {
        std::printf("  %-48s %7.3f s", commands[k].first.c_str(), MedianOf(seconds[k]));
        if (k > 0) std::printf("  ratio %.2f", MedianOf(ratios[k]));
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: copy_bench WORK_FOLDER [ROUNDS]\n");
        return 2;
    }
    const fs::path work = fs::absolute(argv[1]);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    fs::remove_all(work);
    fs::create_directories(work);

    const int64_t size = int64_t(1) << 30;
    const fs::path archive = work / "LARGE.POD";
    const std::string name = "LARGE\\ENTRY.BIN";
    if (!WritePodFile(archive.string(), {{name, size}}, BenchFill))
        Fail("cannot write " + archive.string());
    const int64_t offset = int64_t(fs::file_size(archive)) - size;

    const std::vector<Way> ways = {
        {"copy_file_range, pieces of 1 MiB", CopyFileRange(kMiB)},
        {"copy_file_range, pieces of 8 MiB", CopyFileRange(8 * kMiB)},
        {"copy_file_range, pieces of 64 MiB", CopyFileRange(64 * kMiB)},
        {"read and write, 64 KiB", ReadWrite(64 << 10)},
        {"read and write, 128 KiB", ReadWrite(128 << 10)},
        {"read and write, 256 KiB", ReadWrite(256 << 10)},
        {"read and write, 1 MiB", ReadWrite(kMiB)},
        {"read and write, 8 MiB", ReadWrite(8 * kMiB)},
        {"splice through a pipe of 64 KiB", Splice(64 << 10)},
        {"splice through a pipe of 1 MiB", Splice(kMiB)},
        {"sendfile, pieces of 8 MiB", SendFile(8 * kMiB)},
    };
    const fs::path folder = work / "copies";
    fs::create_directories(folder);
    std::vector<std::vector<double>> seconds(ways.size());
    for (const Way& way : ways) TimeCopy(way, archive, offset, size, folder);
    for (int r = 0; r < rounds; ++r)
        for (size_t k = 0; k < ways.size(); ++k)
            seconds[k].push_back(TimeCopy(ways[k], archive, offset, size, folder));
    double best = 1e9;
    for (const auto& s : seconds) best = std::min(best, MedianOf(s));
    std::printf(
        "Copying one 1 GiB entry into a new file natively, %d rounds in turns (median; "
        "against the fastest way)\n",
        rounds);
    for (size_t k = 0; k < ways.size(); ++k)
        std::printf("  %-48s %7.3f s  ratio %.2f\n", ways[k].name, MedianOf(seconds[k]),
                    MedianOf(seconds[k]) / best);

    // The same file in a tar, as the peers extract it.
    const fs::path first = work / "first";
    fs::create_directories(first);
    RunProgram("copy_bench", {DARVEX_CLI_PATH, "extract", "-q", archive.string(), "-C", first},
               true);
    const fs::path tar = work / "LARGE.tar";
    RunProgram("copy_bench", {"tar", "-cf", tar.string(), "-C", first.string(), "LARGE"}, true);
    fs::remove_all(first);
    const fs::path out = work / "out";
    std::printf(
        "One 1 GiB entry extracted natively, whole processes into a fresh folder, %d "
        "rounds in turns (median; against darvex-cli)\n",
        rounds);
    ComparePrograms({{"darvex-cli extract",
                      {DARVEX_CLI_PATH, "extract", "-q", archive.string(), "-C", out.string()}},
                     {"bsdtar -xf, the same file in a tar",
                      {"bsdtar", "-xf", tar.string(), "-C", out.string()}},
                     {"GNU tar -xf, the same", {"tar", "-xf", tar.string(), "-C", out.string()}}},
                    out, rounds);
    fs::remove_all(work);
    return 0;
}
