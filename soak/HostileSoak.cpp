// The hostile-archive soak: damaged archives, made from good ones by the project's writer, each
// go through LoadPod, ExtractAll, FindFile and MakeResponseFile in a child process with a time
// limit and a memory limit. Then darvex-cli, as a user runs it, extracts archives of hostile
// names under every code page it takes (bytes that other code pages make '.' or '/' of, letters
// with combining marks, lead bytes before a separator, pairs no character has), --cli-count of
// them per page. Counts the inputs tried, the crashes, the hangs and the inputs that wrote
// anything outside the application folder (for darvex-cli: outside its -C folder), found by
// walking the folders, and fails unless the last three are 0.
//
//   hostile_soak [--count N] [--seed S] [--timeout SECONDS] [--failures FOLDER]
//                [--samples FOLDER --sample-count N] [--cli-count N]
//
// --failures keeps every input that crashed, hung or escaped; --samples writes the first
// damaged archives of a run with that seed as SAMPLE01.POD ..., for a run through the real
// program.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "archive/Pod2Format.h"
#include "form/PodArchive.h"
#include "tests/form/MemoryControls.h"
#include "tests/support/PodWriter.h"
#include "tests/support/Sandbox.h"

namespace fs = std::filesystem;

namespace {

// --- The inputs

// The good archives every damaged one starts from.
std::vector<PodRecipe> GoodArchives() {
    std::vector<PodRecipe> good;

    PodRecipe cars;
    cars.volume = "CARS VOLUME";
    cars.entries = {{"TRUCK\\BIGFOOT.BIN", std::string(700, 'b')},
                    {"TRUCK\\RAM\\RAM.BIN", "ram"},
                    {"README.TXT", ""},
                    {"ART\\SKY\\CLOUDS.BMP", std::string(3000, 'c')}};
    good.push_back(cars);

    PodRecipe flat;
    for (int i = 0; i < 40; ++i)
        flat.entries.push_back(
            {"FILE" + std::to_string(i) + ".DAT", std::string(size_t(i * 37), char('A' + i % 26))});
    good.push_back(flat);

    PodRecipe deep;
    std::string path;
    for (int d = 0; d < 6; ++d) {
        path += "D" + std::to_string(d) + "\\";
        deep.entries.push_back({path + "F.TXT", "depth " + std::to_string(d)});
    }
    good.push_back(deep);

    PodRecipe names;
    names.entries = {{std::string(40, 'L') + ".TXT", "long"},
                     {"SOUND\\" + std::string(26, 'S'), "exactly 32"},
                     {"MIXED/SLASH\\NAME.TXT", "slashes"}};
    good.push_back(names);

    good.push_back(PodRecipe{});  // no entries
    return good;
}

// Components that must never lead out of the folder or open a device.
const char* const kHostileComponents[] = {
    "..",       "...",          ". .",      ".. ",       "CON",       "nul.txt",        "Aux",
    "PRN .LOG", "COM1",         "lpt9.dat", "COM\xB9",   "LPT\xB3.X", "CONIN$",         "CONOUT$ ",
    "C:",       "X.TXT:STREAM", "",         "\\\\?\\C:", "\\\\.\\",   "//SERVER/SHARE",
};
const char* const kSafeComponents[] = {"A", "TRUCK", "README.TXT", "..X", "CONSOLE", "COM10"};
const char* const kSeparators[] = {"\\", "/"};

const int32_t kExtremes[] = {
    INT32_MIN, INT32_MIN + 1, -2,     -1,     0,       1,          19,         20,
    96,        0x7FFF,        0x8000, 0xFFFF, 0x10000, 0x40000000, 0x7FFFFFF0, INT32_MAX - 1,
    INT32_MAX, 2000000000,
};

template <typename T, size_t N>
const T& Pick(std::mt19937& rng, const T (&items)[N]) {
    return items[std::uniform_int_distribution<size_t>(0, N - 1)(rng)];
}

size_t Below(std::mt19937& rng, size_t n) {
    return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng);
}

// A name with hostile components among safe ones; sometimes long enough that only the first
// 32 bytes, the part that is kept, end in a hostile component.
std::string HostileName(std::mt19937& rng) {
    if (Below(rng, 4) == 0) {
        static const char* const kTails[] = {"X.TXT", "\\OUT.TXT", "", "..\\..\\UP"};
        return std::string(29, 'A') + "\\.." + Pick(rng, kTails);
    }
    std::string name;
    const size_t parts = 1 + Below(rng, 4);
    for (size_t p = 0; p < parts; ++p) {
        if (p > 0 || Below(rng, 5) == 0) name += Pick(rng, kSeparators);
        // ".." is what reaches outside, so it comes up more often than the others.
        const size_t kind = Below(rng, 5);
        name += kind < 2   ? ".."
                : kind < 4 ? Pick(rng, kHostileComponents)
                           : Pick(rng, kSafeComponents);
    }
    return name + (Below(rng, 2) ? "\\OUT.TXT" : "");
}

int32_t Extreme(std::mt19937& rng, int64_t fileSize) {
    switch (Below(rng, 4)) {
    case 0: return int32_t(fileSize);
    case 1: return int32_t(fileSize + 1 - int64_t(Below(rng, 3)));
    default: return Pick(rng, kExtremes);
    }
}

std::string DamagedArchive(std::mt19937& rng, const std::vector<PodRecipe>& good) {
    PodRecipe recipe = good[Below(rng, good.size())];
    if (!recipe.entries.empty() && Below(rng, 2) == 0) {
        const size_t renamed = 1 + Below(rng, 3);
        for (size_t k = 0; k < renamed; ++k)
            recipe.entries[Below(rng, recipe.entries.size())].name = HostileName(rng);
    }
    std::string bytes = BuildPod(recipe);
    const int entries = int(recipe.entries.size());

    const size_t damages = Below(rng, 4);  // 0: only the names, when they were changed
    for (size_t d = 0; d < damages; ++d) {
        const int64_t size = int64_t(bytes.size());
        const int entry = 1 + int(Below(rng, size_t(std::max(entries, 1))));
        switch (Below(rng, 6)) {
        case 0:  // cut at a random point
            bytes.resize(Below(rng, bytes.size() + 1));
            break;
        case 1:
            if (CountPos() + 4 <= size) PatchInt32(bytes, CountPos(), Extreme(rng, size));
            break;
        case 2:
            if (SizeFieldPos(entry) + 4 <= size)
                PatchInt32(bytes, SizeFieldPos(entry), Extreme(rng, size));
            break;
        case 3:
            if (OffsetFieldPos(entry) + 4 <= size)
                PatchInt32(bytes, OffsetFieldPos(entry), Extreme(rng, size));
            break;
        case 4: {  // a name that runs on: its zero byte overwritten
            const int64_t names = pod2::NameTableOffset(entries);
            if (names < size) {
                size_t at = bytes.find('\0', size_t(names) + Below(rng, size_t(size - names)));
                if (at != std::string::npos) bytes[at] = 'Z';
            }
            break;
        }
        default:  // a few random bytes anywhere in the header and records
            for (int k = 0; k < 4 && !bytes.empty(); ++k)
                bytes[Below(
                    rng, std::min<size_t>(bytes.size(), size_t(pod2::NameTableOffset(entries))))] =
                    char(Below(rng, 256));
            break;
        }
    }
    return bytes;
}

// --- One input, in a child process

const char kArchiveName[] = "SOAK.POD";
const char* const kHostileResponseNames[] = {"..\\SOAK", "../SOAK.lst", "\\SOAK",         "C:SOAK",
                                             "CON",      "NUL.lst",     "A\\..\\..\\SOAK"};

// What the child did, for the closing figures.
struct Outcome {
    int32_t entries = 0;       // TotalFiles after the load, 0 when it was refused
    int32_t notExtracted = 0;  // from the closing status of Extract All
};

int32_t NotExtracted(const std::string& status) {
    const char prefix[] = "Ready - ";
    if (status.compare(0, sizeof prefix - 1, prefix) != 0) return 0;
    return int32_t(std::atol(status.c_str() + sizeof prefix - 1));
}

[[noreturn]] void RunChild(const fs::path& app, std::mt19937 rng, int reportFd) {
    rlimit mem{size_t(512) << 20, size_t(512) << 20};  // an allocation past this is a crash here
    setrlimit(RLIMIT_AS, &mem);

    MemoryForm form;
    PodArchive archive(app.string(), form.controls);
    archive.LoadPod(kArchiveName);
    archive.ExtractAll();
    Outcome outcome;
    outcome.entries = archive.DirectoryDescribesPodPath() ? archive.Data().TotalFiles : 0;
    outcome.notExtracted = NotExtracted(form.shell.status);

    // Find a piece of some name, twice so the second search starts after the first match.
    std::string text = "A";
    const size_t rows = size_t(form.lstName.ListCount());
    if (rows > 0) {
        const std::string name = form.lstName.List(int(Below(rng, rows)));
        if (!name.empty()) text = name.substr(Below(rng, name.size()), 1 + Below(rng, 4));
    }
    if (Below(rng, 3) == 0) form.lstName.SetListIndex(int(Below(rng, rows + 1)) - 1);
    archive.FindFile(text);
    archive.FindFile(text);

    archive.MakeResponseFile(Below(rng, 4) == 0 ? std::string(Pick(rng, kHostileResponseNames))
                                                : form.txtResFile.text);
    if (write(reportFd, &outcome, sizeof outcome) != ssize_t(sizeof outcome)) _exit(3);
    _exit(form.shell.busy ? 4 : 0);
}

enum class Verdict { Ok, Crash, Hang };

// --- darvex-cli under every code page

const unsigned kCodePages[] = {874,  932,  936,  949,  950,  1250, 1251,
                               1252, 1253, 1254, 1255, 1256, 1257, 1258};

// Pieces of names that a code page may turn into something else: EBCDIC's '.' (0x4B) and '/'
// (0x61), letters and dots before the combining marks of 1255 and 1258, lead bytes of the
// double-byte pages before a separator, a dot or the end, pairs whose second byte is 0x5C,
// bytes few pages define, and dots beside letters that a converter may hold back.
const char* const kCodePagePieces[] = {
    "\x4B\x4B", "\x4B\x4B\x61", "\x61",      "A\xEC",    ".\xEC",        "..\xEC",   "\xEC",
    "\xD2.",    "\xE0\xC4",     "\x81",      "\x81\\",   "\x81/",        "\x81.",    ".\x81",
    "\x83\x5C", "\x95\x5C\\",   "\xE0\x5C.", "\xA1\x5C", "\x81\x8D\x90", "\xC0\xFF", "\xFD\xFE",
    "\xDF\xFC", "\xA0 ",        "\x98",      "..A",      "A..",          ".X.",
};

std::string CodePageName(std::mt19937& rng) {
    std::string name;
    const size_t parts = 1 + Below(rng, 4);
    for (size_t p = 0; p < parts; ++p) {
        if (p > 0) name += Pick(rng, kSeparators);
        const size_t kind = Below(rng, 6);
        name += kind < 3   ? Pick(rng, kCodePagePieces)
                : kind < 4 ? ".."
                : kind < 5 ? Pick(rng, kHostileComponents)
                           : Pick(rng, kSafeComponents);
        if (Below(rng, 3) == 0) name += Pick(rng, kCodePagePieces);
    }
    return name + (Below(rng, 2) ? "\\OUT.TXT" : "");
}

std::string CodePageArchive(std::mt19937& rng) {
    PodRecipe recipe;
    const size_t entries = 1 + Below(rng, 8);
    for (size_t e = 0; e < entries; ++e)
        recipe.entries.push_back({CodePageName(rng), std::string(Below(rng, 64), 'x')});
    return BuildPod(recipe);
}

// Runs darvex-cli extract of the archive in `app` under `codePage` into app/OUT; its verdict.
Verdict RunCli(const fs::path& app, unsigned codePage, double timeoutSeconds) {
    const std::string page = std::to_string(codePage), archive = (app / kArchiveName).string(),
                      out = (app / "OUT").string();
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        std::exit(2);
    }
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(DARVEX_CLI_PATH, "darvex-cli", "extract", "-q", "--codepage", page.c_str(),
              archive.c_str(), "-C", out.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    int status = 0;
    for (;;) {
        if (waitpid(child, &status, WNOHANG) == child) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return Verdict::Hang;
        }
        timespec nap{0, 200000};
        nanosleep(&nap, nullptr);
    }
    // 0 when every entry was written, 1 when some were refused; anything else is a failure.
    const bool ended = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1);
    if (!ended)
        std::printf("  crash: %s %d\n", WIFSIGNALED(status) ? "signal" : "exit status",
                    WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
    return ended ? Verdict::Ok : Verdict::Crash;
}

// What darvex-cli wrote in the application folder beside the archive and its -C folder.
int WritesBesideOut(const fs::path& app) {
    int beside = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(app)) {
        const std::string name = e.path().filename().string();
        if (name == kArchiveName || (name == "OUT" && e.is_directory() && !e.is_symlink()))
            continue;
        std::printf("  outside -C: %s\n", e.path().c_str());
        ++beside;
    }
    return beside;
}

// --- What a run left

int CountFiles(const fs::path& folder) {
    int n = 0;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) ++n;
    return n;
}

// --- The run

struct Options {
    int count = 1000;
    uint32_t seed = 1;
    double timeoutSeconds = 10;
    std::string failures;
    std::string samples;
    int sampleCount = 50;
    int cliCount = 40;  // archives per code page through darvex-cli
};

// Says what went wrong with one input (`what` names it) and keeps the input as `file` in the
// failures folder, when one was given.
void TellFailure(const Options& opt, const std::string& what, Verdict v, int outside,
                 const std::string& file, const std::string& bytes) {
    std::printf("  %s (%s%s)\n", what.c_str(),
                v == Verdict::Hang    ? "hang"
                : v == Verdict::Crash ? "crash"
                                      : "",
                outside > 0 ? " wrote outside" : "");
    if (opt.failures.empty()) return;
    fs::create_directories(opt.failures);
    SaveFile((fs::path(opt.failures) / file).string(), bytes);
}

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) return false;
        std::string v = argv[++i];
        if (a == "--count") o.count = std::atoi(v.c_str());
        else if (a == "--seed") o.seed = uint32_t(std::strtoul(v.c_str(), nullptr, 10));
        else if (a == "--timeout") o.timeoutSeconds = std::atof(v.c_str());
        else if (a == "--failures") o.failures = v;
        else if (a == "--samples") o.samples = v;
        else if (a == "--sample-count") o.sampleCount = std::atoi(v.c_str());
        else if (a == "--cli-count") o.cliCount = std::atoi(v.c_str());
        else return false;
    }
    return o.count >= 0 && o.cliCount >= 0 && o.timeoutSeconds > 0;
}

Verdict RunOne(const Sandbox& s, const std::mt19937& rng, double timeoutSeconds, Outcome& outcome,
               long& peakKb) {
    int fds[2];
    if (pipe(fds) != 0) {
        std::perror("pipe");
        std::exit(2);
    }
    std::fflush(stdout);
    pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        std::exit(2);
    }
    if (child == 0) {
        close(fds[0]);
        RunChild(s.App(), rng, fds[1]);
    }
    close(fds[1]);

    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    int status = 0;
    rusage usage{};
    Verdict verdict = Verdict::Ok;
    for (;;) {
        pid_t done = wait4(child, &status, WNOHANG, &usage);
        if (done == child) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            wait4(child, &status, 0, &usage);
            verdict = Verdict::Hang;
            break;
        }
        timespec nap{0, 200000};
        nanosleep(&nap, nullptr);
    }
    peakKb = std::max(peakKb, usage.ru_maxrss);
    if (verdict == Verdict::Ok && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        verdict = Verdict::Crash;
    if (verdict == Verdict::Ok && read(fds[0], &outcome, sizeof outcome) != ssize_t(sizeof outcome))
        verdict = Verdict::Crash;
    close(fds[0]);
    if (verdict == Verdict::Crash)
        std::printf("  crash: %s %d\n", WIFSIGNALED(status) ? "signal" : "exit status",
                    WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
    return verdict;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!ParseOptions(argc, argv, opt)) {
        std::fprintf(stderr,
                     "usage: %s [--count N] [--seed S] [--timeout SECONDS] [--failures FOLDER]"
                     " [--samples FOLDER --sample-count N] [--cli-count N]\n",
                     argv[0]);
        return 2;
    }
    const std::vector<PodRecipe> good = GoodArchives();
    std::mt19937 rng(opt.seed);

    if (!opt.samples.empty()) {
        fs::create_directories(opt.samples);
        for (int i = 1; i <= opt.sampleCount; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "SAMPLE%02d.POD", i);
            SaveFile((fs::path(opt.samples) / name).string(), DamagedArchive(rng, good));
            rng();  // the child's seed in a run: sample n is input n of a run with this seed
        }
        std::printf("soak: %d samples written to %s\n", opt.sampleCount, opt.samples.c_str());
        return 0;
    }

    const Sandbox s;
    int tried = 0, crashes = 0, hangs = 0, escapes = 0;
    long loaded = 0, entries = 0, extracted = 0, refused = 0, peakKb = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 1; i <= opt.count; ++i) {
        const std::string bytes = DamagedArchive(rng, good);
        const std::mt19937 childRng(rng());
        s.EmptyApp();
        SaveFile((s.App() / kArchiveName).string(), bytes);

        Outcome outcome;
        const Verdict v = RunOne(s, childRng, opt.timeoutSeconds, outcome, peakKb);
        const int outside = s.ClearWritesOutside([](const fs::path& p) { fs::remove_all(p); });
        ++tried;
        crashes += v == Verdict::Crash;
        hangs += v == Verdict::Hang;
        escapes += outside > 0;
        if (v == Verdict::Ok) {
            loaded += outcome.entries > 0;
            entries += outcome.entries;
            refused += outcome.notExtracted;
            // Every file in the folder but the archive and the response file was extracted.
            extracted +=
                std::max(0, CountFiles(s.App()) - 1 - int(fs::exists(s.App() / "SOAK.lst")));
        }
        if (v != Verdict::Ok || outside > 0)
            TellFailure(opt, "input " + std::to_string(i), v, outside,
                        "input-" + std::to_string(i) + ".pod", bytes);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf("soak: %d inputs tried, %d crashes, %d hangs, %d wrote outside the folder\n", tried,
                crashes, hangs, escapes);
    std::printf(
        "soak: %ld loaded with entries (%ld entries), %ld extracted, %ld refused; "
        "%.1f s, peak child RSS %ld KiB\n",
        loaded, entries, extracted, refused, seconds, peakKb);

    int cliTried = 0, cliCrashes = 0, cliHangs = 0, cliEscapes = 0;
    long written = 0;
    const auto cliStart = std::chrono::steady_clock::now();
    for (unsigned page : kCodePages) {
        for (int i = 1; i <= opt.cliCount; ++i) {
            const std::string bytes = CodePageArchive(rng);
            s.EmptyApp();
            SaveFile((s.App() / kArchiveName).string(), bytes);
            const Verdict v = RunCli(s.App(), page, opt.timeoutSeconds);
            const int outside = s.ClearWritesOutside([](const fs::path& p) { fs::remove_all(p); }) +
                                WritesBesideOut(s.App());
            ++cliTried;
            cliCrashes += v == Verdict::Crash;
            cliHangs += v == Verdict::Hang;
            cliEscapes += outside > 0;
            if (fs::exists(s.App() / "OUT")) written += CountFiles(s.App() / "OUT");
            if (v != Verdict::Ok || outside > 0)
                TellFailure(
                    opt, "code page " + std::to_string(page) + ", input " + std::to_string(i), v,
                    outside, "cli-" + std::to_string(page) + "-" + std::to_string(i) + ".pod",
                    bytes);
        }
    }
    std::printf(
        "soak: darvex-cli under %zu code pages: %d inputs tried, %d crashes, %d hangs, %d wrote "
        "outside the folder; %ld files written, %.1f s\n",
        std::size(kCodePages), cliTried, cliCrashes, cliHangs, cliEscapes, written,
        std::chrono::duration<double>(std::chrono::steady_clock::now() - cliStart).count());
    return crashes == 0 && hangs == 0 && escapes == 0 && cliCrashes == 0 && cliHangs == 0 &&
                   cliEscapes == 0
               ? 0
               : 1;
}
