// Entries that all lead to one file: darvex-cli extract of 20,000 and 100,000 entries of one
// name against GNU tar extracting a tar of the same members (one file stored that many times),
// each a whole process into a fresh folder, and the ratio. The file left must hold the last
// entry's bytes. Given the Windows darvex-cli.exe and the script that runs a program under Wine,
// the same extraction by darvex-cli.exe under Wine too, beside the same program extracting one
// entry (Wine's own start), and what is left once that is taken off against tar.
//
// Usage: same_name_bench WORK_FOLDER [ROUNDS [WINE_RUN DARVEX_CLI_EXE]]. Everything goes under
// WORK_FOLDER, emptied first.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchArchive.h"
#include "bench/TimedRun.h"
#include "tests/support/PodFileWriter.h"

namespace fs = std::filesystem;

namespace {

const char kBench[] = "same_name_bench";
const int64_t kEntrySize = 100;

[[noreturn]] void Fail(const std::string& what) { BenchFail(kBench, what); }

double Run(const std::vector<std::string>& args) { return RunProgram(kBench, args, true).seconds; }

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A native path as Wine's drive Z: holds it.
std::string ForWine(const fs::path& path) {
    std::string windows = "Z:" + fs::absolute(path).string();
    for (char& c : windows)
        if (c == '/') c = '\\';
    return windows;
}

// Runs `args` with what it says on standard error in the file `messages` (not /dev/null, which
// Wine writes to slowly, a line at a time).
double RunQuietly(std::vector<std::string> args, const fs::path& messages) {
    args.insert(args.begin(), {"sh", "-c", "exec \"$0\" \"$@\" 2>'" + messages.string() + "'"});
    return Run(args);
}

// The whole darvex-cli.exe process under Wine.
double RunUnderWine(const std::vector<std::string>& wine, const fs::path& pod,
                    const fs::path& out) {
    return RunQuietly({"bash", wine[0], wine[1], "extract", "-q", ForWine(pod), "-C", ForWine(out)},
                      out.parent_path() / "messages");
}

void Time(const fs::path& work, int count, int rounds, const std::vector<std::string>& wine) {
    const std::vector<PodFileEntry> entries(size_t(count),
                                            PodFileEntry{"SAME\\ONE.BIN", kEntrySize});
    const fs::path pod = work / "SAME.POD";
    if (!WritePodFile(pod.string(), entries, BenchFill)) Fail("cannot write " + pod.string());

    // The tar: one member file, named as many times as the archive has entries.
    const fs::path member = work / "member";
    fs::create_directories(member / "SAME");
    std::string last(size_t(kEntrySize), '\0');
    BenchFill(size_t(count - 1), 0, &last[0], last.size());
    std::ofstream(member / "SAME" / "ONE.BIN", std::ios::binary) << last;
    const fs::path list = work / "list";
    {
        std::ofstream names(list);
        for (int i = 0; i < count; ++i) names << "SAME/ONE.BIN\n";
    }
    const fs::path tarFile = work / "same.tar";
    // Each member whole, not a hard link to the one before.
    Run({"tar", "--hard-dereference", "-cf", tarFile.string(), "-C", member.string(), "-T",
         list.string()});

    const std::string cli = DARVEX_CLI_PATH;
    Timings tar, darvex;
    for (int r = 0; r < rounds; ++r) {
        const fs::path tarOut = work / "tar-out", cliOut = work / "cli-out";
        fs::remove_all(tarOut);
        fs::remove_all(cliOut);
        fs::create_directories(tarOut);
        Run({"sync"});
        tar.seconds.push_back(Run({"tar", "-xf", tarFile.string(), "-C", tarOut.string()}));
        Run({"sync"});
        // What it says of each replaced entry goes to a file, not to the benchmark's output.
        darvex.seconds.push_back(RunQuietly(
            {cli, "extract", "-q", pod.string(), "-C", cliOut.string()}, work / "messages"));
        if (Contents(cliOut / "SAME" / "ONE.BIN") != last)
            Fail("darvex-cli left another entry's bytes than the last one's");
    }
    std::printf("%d entries of one name, %lld bytes each (best of %d; median)\n", count,
                static_cast<long long>(kEntrySize), rounds);
    std::printf("  GNU tar -xf             %8.3f s  (%.3f s)\n", tar.Best(), tar.Median());
    std::printf("  darvex-cli extract      %8.3f s  (%.3f s)  ratio %.2f (goal: at most 1.00)%s\n",
                darvex.Best(), darvex.Median(), darvex.Best() / tar.Best(),
                darvex.Best() <= tar.Best() ? "" : "  MISSED");
    if (!wine.empty()) {
        const fs::path one = work / "ONE.POD";
        if (!WritePodFile(one.string(), {entries.front()}, BenchFill))
            Fail("cannot write " + one.string());
        Timings exe, start;
        for (int r = 0; r < rounds; ++r) {
            fs::remove_all(work / "wine-out");
            start.seconds.push_back(RunUnderWine(wine, one, work / "wine-out"));
            fs::remove_all(work / "wine-out");
            exe.seconds.push_back(RunUnderWine(wine, pod, work / "wine-out"));
            if (Contents(work / "wine-out" / "SAME" / "ONE.BIN") != last)
                Fail("darvex-cli.exe left another entry's bytes than the last one's");
        }
        const double beyond = std::max(0.0, exe.Best() - start.Best());
        std::printf("  darvex-cli.exe, Wine     %8.3f s  (%.3f s)\n", exe.Best(), exe.Median());
        std::printf("  the same, one entry      %8.3f s  (%.3f s)  Wine's start\n", start.Best(),
                    start.Median());
        std::printf(
            "  darvex-cli.exe less that %8.3f s  ratio to tar %.2f (goal: at most 1.00)%s\n",
            beyond, beyond / tar.Best(), beyond <= tar.Best() ? "" : "  MISSED");
        fs::remove_all(work / "wine-out");
        fs::remove(one);
    }
    fs::remove_all(work / "tar-out");
    fs::remove_all(work / "cli-out");
    fs::remove_all(member);
    fs::remove(tarFile);
    fs::remove(list);
    fs::remove(pod);
    fs::remove(work / "messages");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: same_name_bench WORK_FOLDER [ROUNDS [WINE_RUN DARVEX_CLI_EXE]]\n");
        return 2;
    }
    const fs::path work = argv[1];
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    fs::remove_all(work);
    fs::create_directories(work);
    std::vector<std::string> wine;
    if (argc > 4) wine = {argv[3], argv[4]};
    for (int count : {20000, 100000}) Time(work, count, rounds, wine);
    fs::remove_all(work);
    return 0;
}
