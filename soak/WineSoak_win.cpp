// The soak's samples through the real program: each damaged archive is put alone into a fresh
// application folder, deep inside a sandbox, and darvex.exe, copied there and started from the
// sandbox's top folder, is driven from outside through Load, Extract All, Find (twice) and Make
// Response File. Counts the samples tried, the crashes, the hangs and the samples that wrote
// anything outside the application folder; fails unless the last three are 0.
//
//   wine_soak.exe SAMPLES-FOLDER DARVEX-EXE
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "form/ControlIds.h"
#include "tests/support/DarvexDriver_win.h"
#include "tests/support/PodWriter.h"
#include "tests/support/Sandbox.h"

namespace fs = std::filesystem;

namespace {

const DWORD kStepMs = 30000;  // one click's handling may take this long before it is a hang
const int kWorkers = 5;

// Removes a file or folder tree through "\\?\" paths, which Windows takes as written: a
// broken program could leave names such as CON or "X." that ordinary paths cannot reach.
void RemoveVerbatim(const std::wstring& path) {
    const std::wstring full = L"\\\\?\\" + path;
    const DWORD attributes = GetFileAttributesW(full.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        WIN32_FIND_DATAW found;
        HANDLE h = FindFirstFileW((full + L"\\*").c_str(), &found);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                if (name != L"." && name != L"..") RemoveVerbatim(path + L"\\" + name);
            } while (FindNextFileW(h, &found));
            FindClose(h);
        }
        RemoveDirectoryW(full.c_str());
    } else {
        SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(full.c_str());
    }
}

// Rooted names and names with a drive would land at the top of the drive, outside any
// sandbox: it is compared around the whole run.
std::set<std::string> TopOfDrive(const fs::path& anyPath) {
    std::set<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(anyPath.root_path(), ec))
        names.insert(e.path().filename().string());
    return names;
}

enum class Verdict { Ok, Crash, Hang };

const char* Describe(Verdict v) {
    return v == Verdict::Crash ? "crash" : v == Verdict::Hang ? "hang" : "ok";
}

bool Click(DarvexDriver& d, int id) {
    d.Press(id);
    return d.Sync(kStepMs);
}

// Load shows an error box for a damaged archive; a modal box may show only once its loop has
// gone idle, so it is given a moment. False when a box would not go away.
bool DismissErrorBox(DarvexDriver& d) {
    HWND box = nullptr;
    if (!d.WaitFor([&] { return (box = d.FindDialog()) != nullptr; }, 500)) return true;
    d.Dismiss(box);
    return d.Sync(kStepMs) && d.FindDialog() == nullptr;
}

Verdict RunSample(const std::string& exe, const fs::path& app, const fs::path& workingFolder,
                  const std::string& sampleName) {
    DarvexDriver d;
    if (!d.Start(exe, app.string(), workingFolder.string())) {
        std::printf("  %s: the program did not start\n", sampleName.c_str());
        return Verdict::Crash;
    }
    bool onTime = Click(d, IDC_CMD_LOAD) && DismissErrorBox(d) && Click(d, IDC_CMD_EXTRACT_ALL);
    if (onTime) {
        // Search for a piece of the first name, or for "A" when there are no names.
        std::string text = "A";
        if (d.ListCount(IDC_LST_NAME) > 0) {
            std::string first = d.ListItem(IDC_LST_NAME, 0);
            if (!first.empty()) text = first.substr(first.size() / 2, 3);
        }
        SendMessageTimeoutA(d.Control(IDC_TXT_FIND), WM_SETTEXT, 0,
                            reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG, 5000,
                            nullptr);
        onTime =
            Click(d, IDC_CMD_FIND) && Click(d, IDC_CMD_FIND) && Click(d, IDC_CMD_MAKE_RES_FILE);
    }
    if (!d.Running()) {
        std::printf("  %s: the program ended with code 0x%lx\n", sampleName.c_str(), d.ExitCode());
        return Verdict::Crash;
    }
    // No other command shows a box; one still open means the program waits for nothing.
    if (!onTime || !d.Responding() || d.FindDialog() != nullptr) {
        d.Close(1000);
        return Verdict::Hang;
    }
    if (!d.Close(kStepMs)) return Verdict::Hang;
    return d.ExitCode() == 0 ? Verdict::Ok : Verdict::Crash;
}

// One sample in a sandbox of its own, the program started from the sandbox's top folder so
// that a write relative to the working folder lands outside the application folder too;
// true when it wrote outside.
bool SoakOne(const std::string& exe, const fs::path& sample, Verdict& verdict) {
    const Sandbox sandbox;
    fs::copy_file(sample, sandbox.App() / sample.filename());

    verdict = RunSample(exe, sandbox.App(), sandbox.Top(), sample.filename().string());
    const bool outside =
        sandbox.ClearWritesOutside([](const fs::path& p) { RemoveVerbatim(p.wstring()); }) > 0;
    if (verdict != Verdict::Ok || outside)
        std::printf("  %s: %s%s\n", sample.filename().string().c_str(), Describe(verdict),
                    outside ? ", wrote outside" : "");
    RemoveVerbatim(
        sandbox.Top().wstring());  // before the sandbox's own clean-up, whatever is in it
    return outside;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SAMPLES-FOLDER DARVEX-EXE\n", argv[0]);
        return 2;
    }
    const std::string exe = argv[2];
    std::vector<fs::path> samples;
    for (const fs::directory_entry& e : fs::directory_iterator(argv[1]))
        if (e.is_regular_file()) samples.push_back(e.path());
    std::sort(samples.begin(), samples.end());

    // A few programs at once: each sample has its own process, window and sandbox, and the
    // clicks go through each program's own queue. The top of the drive is shared, so it is
    // compared once, around the whole run.
    const DWORD start = GetTickCount();
    const std::set<std::string> driveBefore = TopOfDrive(fs::temp_directory_path());
    std::atomic<size_t> next{0};
    std::atomic<int> tried{0}, crashes{0}, hangs{0}, escapes{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&] {
            for (size_t i; (i = next++) < samples.size();) {
                Verdict v = Verdict::Ok;
                escapes += SoakOne(exe, samples[i], v) ? 1 : 0;
                ++tried;
                crashes += v == Verdict::Crash ? 1 : 0;
                hangs += v == Verdict::Hang ? 1 : 0;
            }
        });
    }
    for (std::thread& t : workers) t.join();
    for (const std::string& name : TopOfDrive(fs::temp_directory_path())) {
        if (driveBefore.count(name)) continue;
        std::printf("  outside: %s\n",
                    (fs::temp_directory_path().root_path() / name).string().c_str());
        ++escapes;
    }

    std::printf(
        "wine soak: %d inputs tried, %d crashes, %d hangs, %d wrote outside the folder"
        " (%.1f s)\n",
        tried.load(), crashes.load(), hangs.load(), escapes.load(),
        (GetTickCount() - start) / 1000.0);
    return tried > 0 && crashes == 0 && hangs == 0 && escapes == 0 ? 0 : 1;
}
