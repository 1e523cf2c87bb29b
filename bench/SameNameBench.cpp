// Entries that all lead to one file, natively: darvex-cli extract of 20,000 and 100,000 entries
// of one name against GNU tar extracting a tar of the same members (one file listed that many
// times), each a whole process into a fresh folder, and the ratio. The file left must hold the
// last entry's bytes.
//
// Usage: same_name_bench WORK_FOLDER [ROUNDS]. Everything goes under WORK_FOLDER, emptied first.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchArchive.h"
#include "PodFileWriter.h"
#include "TimedRun.h"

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

void Time(const fs::path& work, int count, int rounds) {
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
        // What it says of each replaced entry goes to /dev/null, not to the benchmark's output.
        darvex.seconds.push_back(Run({"sh", "-c", "exec \"$0\" \"$@\" 2>/dev/null", cli, "extract",
                                      "-q", pod.string(), "-C", cliOut.string()}));
        if (Contents(cliOut / "SAME" / "ONE.BIN") != last)
            Fail("darvex-cli left another entry's bytes than the last one's");
    }
    std::printf("%d entries of one name, %lld bytes each (best of %d; median)\n", count,
                static_cast<long long>(kEntrySize), rounds);
    std::printf("  GNU tar -xf             %8.3f s  (%.3f s)\n", tar.Best(), tar.Median());
    std::printf("  darvex-cli extract      %8.3f s  (%.3f s)  ratio %.2f (goal: at most 1.00)%s\n",
                darvex.Best(), darvex.Median(), darvex.Best() / tar.Best(),
                darvex.Best() <= tar.Best() ? "" : "  MISSED");
    fs::remove_all(work / "tar-out");
    fs::remove_all(work / "cli-out");
    fs::remove_all(member);
    fs::remove(tarFile);
    fs::remove(list);
    fs::remove(pod);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: same_name_bench WORK_FOLDER [ROUNDS]\n");
        return 2;
    }
    const fs::path work = argv[1];
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    fs::remove_all(work);
    fs::create_directories(work);
    for (int count : {20000, 100000}) Time(work, count, rounds);
    fs::remove_all(work);
    return 0;
}
