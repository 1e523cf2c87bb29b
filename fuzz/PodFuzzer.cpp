// libFuzzer target: any bytes, saved as an archive in a scratch application folder, go through
// LoadPod and ExtractAll. After each input nothing may have appeared outside the application
// folder: the folder sits deep inside a scratch parent that holds only the chain of folders
// down to it and a sentinel file, and the parent is checked entry by entry.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "MemoryControls.h"
#include "PodArchive.h"
#include "PodWriter.h"

namespace fs = std::filesystem;

namespace {

// A 32-byte name holds at most ten "..\" steps, so an application folder this deep keeps every
// escape through ".." inside the parent, where the check below sees it.
constexpr int kDepth = 11;
const char kArchiveName[] = "FUZZ.POD";
const char kSentinelName[] = "SENTINEL";
const char kSentinelBytes[] = "written before the first input; must never change";

struct Scratch {
    fs::path parent;
    fs::path app;

    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "darvex-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        parent = pattern;
        app = parent;
        for (int d = 1; d <= kDepth; ++d) app /= "D" + std::to_string(d);
        app /= "APP";
        fs::create_directories(app);
        SaveFile((parent / kSentinelName).string(), kSentinelBytes);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(parent, ec);
    }
};

Scratch& TheScratch() {
    static Scratch scratch;
    return scratch;
}

[[noreturn]] void Escaped(const fs::path& what) {
    std::fprintf(stderr, "written outside the application folder: %s\n", what.c_str());
    std::abort();
}

// Everything in the parent but the application folder must be exactly what the scratch made.
void CheckNothingOutside(const Scratch& s) {
    bool ok = false;
    std::string sentinel = LoadFile((s.parent / kSentinelName).string(), &ok);
    if (!ok || sentinel != kSentinelBytes) Escaped(s.parent / kSentinelName);

    fs::path level = s.parent;
    for (int d = 1; d <= kDepth + 1; ++d) {
        const fs::path expected = level / (d <= kDepth ? "D" + std::to_string(d) : "APP");
        for (const fs::directory_entry& e : fs::directory_iterator(level)) {
            if (e.path() == expected) continue;
            if (level == s.parent && e.path().filename() == kSentinelName) continue;
            Escaped(e.path());
        }
        level = expected;
    }
}

void EmptyFolder(const fs::path& folder) {
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Scratch& s = TheScratch();
    EmptyFolder(s.app);
    if (!SaveFile((s.app / kArchiveName).string(),
                  std::string(reinterpret_cast<const char*>(data), size)))
        std::abort();

    {
        MemoryForm form;
        PodArchive archive(s.app.string(), form.controls);
        archive.LoadPod(kArchiveName);
        archive.ExtractAll();
        if (form.shell.busy) {
            std::fprintf(stderr, "the busy pointer stayed on\n");
            std::abort();
        }
    }
    CheckNothingOutside(s);
    return 0;
}
