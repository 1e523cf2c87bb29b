// One entry of 1 GiB in the Windows build, run under Wine: the ways it can copy the entry from
// the archive into a new file (ReadFile and WriteFile through a buffer of 64 KiB to 8 MiB), each
// timed in turns, and darvex-cli.exe extract of it, the whole process, against the fastest way.
// Every figure is the median of rounds that take them in turns.
//
// Usage: copy_bench_win.exe WORK_FOLDER [ROUNDS]. WORK_FOLDER must be empty; the caller removes
// it afterwards.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchArchive.h"
#include "tests/support/PodFileWriter.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& what) { BenchFail("copy_bench_win", what); }

double MedianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One copy of `size` bytes of the archive from `offset` into a new file of `folder`, through a
// buffer of `piece` bytes; the file is closed and deleted again. Its seconds, the creation and
// the close included.
double TimeCopy(const fs::path& archive, int64_t offset, int64_t size, DWORD piece,
                const fs::path& folder) {
    HANDLE in = CreateFileA(archive.string().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in == INVALID_HANDLE_VALUE) Fail("cannot open " + archive.string());
    std::vector<char> buffer(piece);
    const std::string target = (folder / "COPY.BIN").string();
    const BenchClock::time_point start = BenchClock::now();
    HANDLE out = CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) Fail("cannot create " + target);
    bool ok = true;
    for (int64_t done = 0; ok && done < size;) {
        const DWORD want = DWORD(std::min<int64_t>(piece, size - done));
        OVERLAPPED at = {};
        at.Offset = DWORD(uint64_t(offset + done));
        at.OffsetHigh = DWORD(uint64_t(offset + done) >> 32);
        DWORD got = 0, put = 0;
        ok = ReadFile(in, buffer.data(), want, &got, &at) && got == want &&
             WriteFile(out, buffer.data(), got, &put, nullptr) && put == got;
        done += got;
    }
    ok = CloseHandle(out) && ok;
    const double seconds = Seconds(start);
    CloseHandle(in);
    if (!ok || int64_t(fs::file_size(target)) != size) Fail("the copy failed");
    DeleteFileA(target.c_str());
    return seconds;
}

// darvex-cli.exe beside this program extracting the archive into a fresh folder, the whole
// process: its seconds.
double TimeCli(const fs::path& archive, const fs::path& folder) {
    static int run = 0;
    const fs::path out = folder / ("cli" + std::to_string(++run));
    fs::create_directories(out);
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    const fs::path cli = fs::path(self).parent_path().parent_path() / "ui" / "darvex-cli.exe";
    std::string command = "\"" + cli.string() + "\" extract -q \"" + archive.string() + "\" -C \"" +
                          out.string() + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    const BenchClock::time_point start = BenchClock::now();
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        Fail("cannot start " + cli.string());
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    const double seconds = Seconds(start);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (status != 0) Fail("darvex-cli.exe extract failed");
    const fs::path written = out / "LARGE" / "ENTRY.BIN";
    if (fs::file_size(written) != uint64_t(1) << 30) Fail("darvex-cli.exe wrote a wrong size");
    DeleteFileA(written.string().c_str());
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: copy_bench_win.exe WORK_FOLDER [ROUNDS]\n");
        return 2;
    }
    const fs::path work = argv[1];
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    fs::create_directories(work);
    const int64_t size = int64_t(1) << 30;
    const fs::path archive = work / "LARGE.POD";
    if (!WritePodFile(archive.string(), {{"LARGE\\ENTRY.BIN", size}}, BenchFill))
        Fail("cannot write " + archive.string());
    const int64_t offset = int64_t(fs::file_size(archive)) - size;
    const fs::path folder = work / "copies";
    fs::create_directories(folder);

    const std::vector<DWORD> pieces = {64 << 10, 128 << 10, 256 << 10, 1 << 20, 8 << 20};
    std::vector<std::vector<double>> seconds(pieces.size() + 1);
    for (DWORD piece : pieces) TimeCopy(archive, offset, size, piece, folder);
    TimeCli(archive, folder);
    for (int r = 0; r < rounds; ++r) {
        for (size_t k = 0; k < pieces.size(); ++k)
            seconds[k].push_back(TimeCopy(archive, offset, size, pieces[k], folder));
        seconds.back().push_back(TimeCli(archive, folder));
    }
    double best = 1e9;
    for (size_t k = 0; k < pieces.size(); ++k) best = std::min(best, MedianOf(seconds[k]));
    std::printf(
        "Copying one 1 GiB entry into a new file under Wine, %d rounds in turns (median; "
        "against the fastest way)\n",
        rounds);
    for (size_t k = 0; k < pieces.size(); ++k)
        std::printf("  ReadFile and WriteFile, %4lu KiB               %7.3f s  ratio %.2f\n",
                    static_cast<unsigned long>(pieces[k] >> 10), MedianOf(seconds[k]),
                    MedianOf(seconds[k]) / best);
    std::printf("  darvex-cli.exe extract, the whole process      %7.3f s  ratio %.2f\n",
                MedianOf(seconds.back()), MedianOf(seconds.back()) / best);
    return 0;
}
