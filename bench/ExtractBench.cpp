// Extraction benchmark: Darvex's Extract All against GNU tar on the same files, Extract
// Selected and LoadPod on a 200,000-entry archive, and the peak memory of a 1 GiB entry.
//
// Usage: extract_bench WORK_FOLDER [ROUNDS]. Every archive and output goes under
// WORK_FOLDER, which is emptied first. Each timed run starts after a sync, into a fresh
// folder on the same disk; the best of ROUNDS (default 3) is printed.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "MemoryControls.h"
#include "PodArchive.h"
#include "PodFileWriter.h"
#include "PodWriter.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double MiB(double bytes) { return bytes / (1024.0 * 1024.0); }

// A window whose status line keeps only its last text, as a real one does.
class QuietShell : public WindowShell {
public:
    void SetStatus(const std::string& text) override { status = text; }
    void SetBusyPointer(bool) override {}
    void ShowErrorBox(const std::string&, const std::string&) override {}
    std::string status;
};

using BenchForm = BasicMemoryForm<QuietShell>;

uint64_t Mix(uint64_t x) {  // splitmix64
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Byte `at` of entry `entry`: random-looking, and the same whenever it is asked for.
void Fill(size_t entry, int64_t at, char* out, size_t size) {
    uint64_t base = uint64_t(entry) << 40;
    for (size_t i = 0; i < size;) {
        uint64_t pos = uint64_t(at) + i;
        uint64_t word = Mix(base + pos / 8);
        for (size_t b = pos % 8; b < 8 && i < size; ++b, ++i) out[i] = char(word >> (8 * b));
    }
}

std::vector<PodFileEntry> MakeEntries(int count, int folders, int64_t maxSize, uint64_t seed) {
    std::vector<PodFileEntry> v(static_cast<size_t>(count));
    char name[40];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "DIR%03d\\FILE%06d.BIN", i % folders, i);
        v[size_t(i)].name = name;
        v[size_t(i)].size = int64_t(Mix(seed + uint64_t(i)) % uint64_t(maxSize + 1));
    }
    return v;
}

int64_t TotalSize(const std::vector<PodFileEntry>& v) {
    int64_t n = 0;
    for (const PodFileEntry& e : v) n += e.size;
    return n;
}

void Fail(const std::string& what) {
    std::fprintf(stderr, "extract_bench: %s\n", what.c_str());
    std::exit(1);
}

// Runs a program and waits for it; returns its wall time in seconds.
double Run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Clock::time_point start = Clock::now();
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        Fail("cannot start " + args[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Fail(args[0] + " failed");
    return Seconds(start);
}

// A fresh application folder holding (a link to) the archive.
fs::path FreshAppFolder(const fs::path& work, const std::string& name, const fs::path& archive) {
    fs::path app = work / name;
    fs::remove_all(app);
    fs::create_directories(app);
    fs::create_hard_link(archive, app / archive.filename());
    return app;
}

// Checks a spread of the extracted files against the bytes the archive was made from.
void Verify(const fs::path& app, const std::vector<PodFileEntry>& entries, size_t step) {
    for (size_t i = 0; i < entries.size(); i += step) {
        std::string native = entries[i].name;
        std::replace(native.begin(), native.end(), '\\', '/');
        std::string expected(size_t(entries[i].size), '\0');
        Fill(i, 0, &expected[0], expected.size());
        std::string got = LoadFile((app / native).string());
        if (got != expected) Fail("wrong bytes in " + (app / native).string());
    }
}

double DarvexExtractAll(const fs::path& app, const std::string& archiveName) {
    BenchForm form;
    PodArchive archive(app.string(), form.controls);
    archive.LoadPod(archiveName);
    if (archive.Data().TotalFiles <= 0) Fail("cannot load " + archiveName);
    ::sync();  // the previous round's writes do not land in this one
    Clock::time_point start = Clock::now();
    archive.ExtractAll();
    double t = Seconds(start);
    if (form.shell.status != "Ready") Fail("Extract All ended with: " + form.shell.status);
    return t;
}

// Writes the list of what the tar holds: the folders, then the files in the archive's order.
void WriteTarList(const fs::path& list, const std::vector<PodFileEntry>& entries) {
    std::string text;
    std::vector<std::string> folders;
    for (const PodFileEntry& e : entries) {
        std::string native = e.name;
        std::replace(native.begin(), native.end(), '\\', '/');
        std::string folder = native.substr(0, native.rfind('/'));
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(folder);
            text += folder + "\n";
        }
    }
    for (const PodFileEntry& e : entries) {
        std::string native = e.name;
        std::replace(native.begin(), native.end(), '\\', '/');
        text += native + "\n";
    }
    SaveFile(list.string(), text);
}

double TarExtract(const fs::path& work, const std::string& tag, const fs::path& tarFile) {
    fs::path out = work / (tag + "-tar");
    fs::remove_all(out);
    fs::create_directories(out);
    ::sync();
    double t = Run({"tar", "-xf", tarFile.string(), "-C", out.string()});
    fs::remove_all(out);
    return t;
}

// Extract All against tar -xf of the same files, each into a fresh folder, best of `rounds`.
// The main tar holds the files in the archive's order, so both write them in the same order;
// a second tar, made by walking the folders as tar -c does by default, is timed for comparison.
void CompareWithTar(const fs::path& work, const std::string& tag, int count, int64_t maxSize,
                    int rounds) {
    std::vector<PodFileEntry> entries = MakeEntries(count, 100, maxSize, uint64_t(count));
    const fs::path archive = work / (tag + ".POD");
    if (!WritePodFile(archive.string(), entries, Fill)) Fail("cannot write " + archive.string());

    // The tars hold exactly the files Darvex extracts (from a first, checked extraction).
    fs::path first = FreshAppFolder(work, tag + "-first", archive);
    DarvexExtractAll(first, archive.filename().string());
    Verify(first, entries, 97);
    fs::remove(first / archive.filename());
    const fs::path list = work / (tag + ".list");
    WriteTarList(list, entries);
    const fs::path tarFile = work / (tag + ".tar");
    const fs::path walkedTar = work / (tag + "-walked.tar");
    Run({"tar", "-cf", tarFile.string(), "-C", first.string(), "--no-recursion", "-T", list.string()});
    Run({"tar", "-cf", walkedTar.string(), "-C", first.string(), "."});
    fs::remove_all(first);

    double darvex = 1e9, tar = 1e9, walked = 1e9;
    for (int r = 0; r < rounds; ++r) {
        fs::path app = FreshAppFolder(work, tag + "-darvex", archive);
        darvex = std::min(darvex, DarvexExtractAll(app, archive.filename().string()));
        Verify(app, entries, 1009);
        fs::remove_all(app);
        tar = std::min(tar, TarExtract(work, tag, tarFile));
        walked = std::min(walked, TarExtract(work, tag, walkedTar));
    }
    fs::remove(walkedTar);
    fs::remove(tarFile);
    std::printf("Extract All, %d entries, %.1f MiB in 100 folders: Darvex %.3f s, GNU tar %.3f s, "
                "ratio %.2f (tar of the same files in folder-walk order: %.3f s)\n",
                count, MiB(double(TotalSize(entries))), darvex, tar, darvex / tar, walked);
    std::fflush(stdout);
}

// LoadPod of the 200,000-entry archive, a plain read of the same file, and Extract Selected.
void LoadAndSelect(const fs::path& work, int rounds) {
    const fs::path archive = work / "SMALL.POD";  // left by the 200,000-entry comparison
    double load = 1e9, read = 1e9, select = 1e9;
    std::vector<char> buffer(size_t(1) << 20);
    for (int r = 0; r < rounds; ++r) {
        Clock::time_point start = Clock::now();
        int fd = ::open(archive.c_str(), O_RDONLY);
        if (fd < 0) Fail("cannot open " + archive.string());
        while (::read(fd, buffer.data(), buffer.size()) > 0) {
        }
        ::close(fd);
        read = std::min(read, Seconds(start));

        fs::path app = FreshAppFolder(work, "select", archive);
        MemoryForm form;  // the in-memory controls the tests use
        PodArchive pod(app.string(), form.controls);
        start = Clock::now();
        pod.LoadPod(archive.filename().string());
        load = std::min(load, Seconds(start));
        if (form.lstName.ListCount() != 200000) Fail("LoadPod did not list 200000 entries");

        form.lstName.SetListIndex(123456);
        start = Clock::now();
        pod.ExtractFile(form.lstName.ListIndex() + 1);
        select = std::min(select, Seconds(start));
        if (form.shell.status != "Ready") Fail("Extract Selected ended with: " + form.shell.status);
        fs::remove_all(app);
    }
    std::printf("200000-entry archive (%.1f MiB): LoadPod into the in-memory controls %.3f s, "
                "reading the file once %.3f s, Extract Selected of one entry %.4f s\n",
                MiB(double(fs::file_size(archive))), load, read, select);
    std::fflush(stdout);
}

// The peak resident memory of this process so far, in KiB. VmHWM belongs to the running
// program alone; getrusage's figure also counts the parent's memory before exec.
long PeakKiB() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    char line[256];
    long kib = -1;
    while (f && std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::atol(line + 6);
    if (f) std::fclose(f);
    return kib;
}

// Child mode: load an archive and, when `entry` is not 0, extract that entry; then write the
// peak memory to `report`.
int PeakChild(const std::string& app, const std::string& archiveName, int entry,
              const std::string& report) {
    BenchForm form;
    PodArchive archive(app, form.controls);
    archive.LoadPod(archiveName);
    if (entry > 0) archive.ExtractFile(entry);
    std::FILE* f = std::fopen(report.c_str(), "w");
    if (!f) return 1;
    std::fprintf(f, "%ld\n", PeakKiB());
    std::fclose(f);
    return form.shell.status == "Ready" ? 0 : 1;
}

long ReadNumber(const fs::path& file) {
    std::string text = LoadFile(file.string());
    return std::atol(text.c_str());
}

void PeakMemory(const fs::path& work, const std::string& self) {
    std::vector<PodFileEntry> entries = {{"TINY.BIN", 1}, {"HUGE\\GIANT.BIN", int64_t(1) << 30}};
    const fs::path archive = work / "HUGE.POD";
    if (!WritePodFile(archive.string(), entries, Fill)) Fail("cannot write " + archive.string());
    fs::path app = FreshAppFolder(work, "peak", archive);
    fs::create_directories(app / "HUGE");
    const std::string name = archive.filename().string();

    const fs::path report = work / "peak.txt";
    Run({self, "--peak-child", app.string(), name, "0", report.string()});
    const long empty = ReadNumber(report);
    ::sync();
    double t = Run({self, "--peak-child", app.string(), name, "2", report.string()});
    const long huge = ReadNumber(report);
    if (fs::file_size(app / "HUGE" / "GIANT.BIN") != uint64_t(1) << 30) Fail("1 GiB entry not written");
    Verify(app, {{"TINY.BIN", 0}, entries[1]}, 1);
    std::printf("Peak memory: empty run (LoadPod only) %.1f MiB, extracting a 1 GiB entry %.1f MiB "
                "(+%.1f MiB, %.3f s)\n",
                empty / 1024.0, huge / 1024.0, (huge - empty) / 1024.0, t);
    fs::remove_all(app);
    fs::remove(archive);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "--peak-child") == 0)
        return PeakChild(argv[2], argv[3], std::atoi(argv[4]), argv[5]);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: extract_bench WORK_FOLDER [ROUNDS]\n");
        return 2;
    }
    const fs::path work = fs::absolute(argv[1]);
    const int rounds = argc == 3 ? std::max(1, std::atoi(argv[2])) : 3;
    fs::remove_all(work);
    fs::create_directories(work);
    const std::string self = fs::canonical("/proc/self/exe").string();

    std::printf("Darvex extraction benchmark: work folder %s, best of %d rounds\n",
                work.c_str(), rounds);
    CompareWithTar(work, "LARGE", 20000, 26843, rounds);  // about 256 MiB
    fs::remove(work / "LARGE.POD");
    CompareWithTar(work, "SMALL", 200000, 2048, rounds);  // 0 to 2 KiB each
    LoadAndSelect(work, rounds);
    PeakMemory(work, self);
    fs::remove_all(work);
    return 0;
}
