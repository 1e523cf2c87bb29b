// The three entry lists in the real window: one top row and one scroll bar whatever scrolls
// them, rows read back as any program reads a list box, the first letter typed, and a
// directory too large for the address space refused before it is read.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <thread>
#include <vector>

#include "archive/ExtractionEngine.h"
#include "form/ControlIds.h"
#include "tests/support/PodWriter.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/ModalWatch_win.h"
#include "tests/ui/WindowTesting_win.h"
#include "ui/AddressSpace_win.h"
#include "ui/EntryLists_win.h"
#include "ui/MainWindow_win.h"

namespace {

constexpr int kEntries = 3000;

// Rows far beyond the first page, and a few names whose first letters differ.
PodRecipe LongList() {
    PodRecipe s;
    for (int i = 0; i < kEntries - 2; ++i)
        s.entries.push_back({"DATA\\FILE" + std::to_string(i) + ".BIN", std::to_string(i)});
    s.entries.push_back({"SOUND\\HORN.WAV", "honk"});
    s.entries.push_back({"TRUCK\\RAM.BIN", "ram"});
    return s;
}

class EntryListsTest : public ::testing::Test {
protected:
    void TearDown() override {
        window.reset();
        PumpMessages();
    }
    void OpenLoaded(const PodRecipe& recipe) {
        ASSERT_TRUE(SaveFile(folder.Child("CARS.POD").string(), BuildPod(recipe)));
        window = std::make_unique<MainWindow>(folder.Path(), OnClose::KeepLoop);
        Load();
    }
    void Load() {
        ClickButton(C(IDC_CMD_LOAD));
        PumpMessages();
    }
    HWND C(int id) const { return window->Control(id); }
    std::vector<int> TopRows() const {
        std::vector<int> tops;
        for (int id : {IDC_LST_NAME, IDC_LST_SIZE, IDC_LST_OFFSET})
            tops.push_back(int(SendMessageA(C(id), LB_GETTOPINDEX, 0, 0)));
        return tops;
    }
    std::vector<int> Rows() const {
        return {SelectedRow(C(IDC_LST_NAME)), SelectedRow(C(IDC_LST_SIZE)),
                SelectedRow(C(IDC_LST_OFFSET))};
    }
    void Key(int id, WPARAM key) {
        SendMessageA(C(id), WM_KEYDOWN, key, 1);
        SendMessageA(C(id), WM_KEYUP, key, 0xC0000001);
    }
    void Wheel(int id, int notches) {
        RECT r;
        GetWindowRect(C(id), &r);
        SendMessageA(C(id), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA * notches),
                     MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    }

    // Presses the table's scroll bar with the real mouse, on its thumb or `below` it, and drags
    // it down by `pixels`, from a second thread, while this one runs the scroll bar's own loop;
    // the top rows the three lists show before the button is let go.
    std::vector<int> PressScrollBar(bool below, int pixels) {
        SCROLLBARINFO bar = {};
        bar.cbSize = sizeof bar;
        if (!GetScrollBarInfo(C(IDC_VSB_TABLE), OBJID_CLIENT, &bar)) return {};
        const int x = (bar.rcScrollBar.left + bar.rcScrollBar.right) / 2 - 1;
        const int y = bar.rcScrollBar.top +
                      (below ? bar.xyThumbBottom + 5 : (bar.xyThumbTop + bar.xyThumbBottom) / 2);
        std::vector<int> tops;
        std::atomic<bool> done{false};
        std::thread mouse([&] {
            SetCursorPos(x, y);
            Sleep(50);
            MouseButton(MOUSEEVENTF_LEFTDOWN);
            for (int moved = 10; moved <= pixels; moved += 10) {
                Sleep(30);
                SetCursorPos(x, y + moved);
            }
            Sleep(below ? 30 : 300);  // a page, not the repeats that holding the button makes
            tops = TopRows();  // answered by this test's thread, inside the scroll bar's loop
            MouseButton(MOUSEEVENTF_LEFTUP);
            Sleep(100);
            done = true;
        });
        PumpUntil([&] { return done.load(); }, 10000);
        mouse.join();
        return tops;
    }
    static void MouseButton(DWORD flags) {
        INPUT in = {};
        in.type = INPUT_MOUSE;
        in.mi.dwFlags = flags;
        SendInput(1, &in, sizeof in);
    }

    TempFolder folder{"APP"};
    std::unique_ptr<MainWindow> window;
};

TEST_F(EntryListsTest, WhateverScrollsOneListScrollsTheOtherTwoToTheSameTopRow) {
    struct Case {
        const char* what;
        std::function<void()> act;
        bool selects;  // the act selects a row of lstName
    } cases[] = {
        {"the wheel over lstName", [&] { Wheel(IDC_LST_NAME, 4); }, false},
        {"the wheel over lstOffset", [&] { Wheel(IDC_LST_OFFSET, 7); }, false},
        // Wine's list box takes the first key after a load to select the first row.
        {"PageDown in lstName",
         [&] {
             for (int i = 0; i < 3; ++i) Key(IDC_LST_NAME, VK_NEXT);
         },
         true},
        {"End in lstName",
         [&] {
             Key(IDC_LST_NAME, VK_END);
             Key(IDC_LST_NAME, VK_END);
         },
         true},
        {"a click on the table's scroll bar below its thumb", [&] { PressScrollBar(true, 0); },
         false},
        {"the thumb of the table's scroll bar dragged with the mouse",
         [&] {
             std::vector<int> whileDragging = PressScrollBar(false, 60);
             ASSERT_EQ(whileDragging.size(), 3u);
             EXPECT_GT(whileDragging[0], 0);
             EXPECT_EQ(whileDragging, (std::vector<int>(3, whileDragging[0])))
                 << "while the thumb is held";
         },
         false},
        {"Find selecting a row far down",
         [&] {
             SetWindowTextA(C(IDC_TXT_FIND), "horn");
             ClickButton(C(IDC_CMD_FIND));
         },
         true},
        {"a letter typed in lstName", [&] { SendMessageA(C(IDC_LST_NAME), WM_CHAR, 't', 1); },
         true},
        {"a click on the lowest row in view of lstOffset, then Down",
         [&] {
             Wheel(IDC_LST_NAME, 2);
             RECT inside;
             GetClientRect(C(IDC_LST_OFFSET), &inside);
             const int height = int(SendMessageA(C(IDC_LST_OFFSET), LB_GETITEMHEIGHT, 0, 0));
             const int lowest = TopRows()[2] + inside.bottom / height - 1;
             ClickRow(C(IDC_LST_NAME), lowest);
             Key(IDC_LST_NAME, VK_DOWN);
         },
         true},
    };
    OpenLoaded(LongList());
    for (const Case& c : cases) {
        Load();
        ASSERT_EQ(TopRows(), (std::vector<int>{0, 0, 0})) << c.what;
        c.act();
        PumpMessages();
        const std::vector<int> tops = TopRows();
        EXPECT_GT(tops[0], 0) << c.what;
        EXPECT_EQ(tops, (std::vector<int>{tops[0], tops[0], tops[0]})) << c.what;
        SCROLLINFO bar = {};
        bar.cbSize = sizeof bar;
        bar.fMask = SIF_POS | SIF_RANGE;
        GetScrollInfo(C(IDC_VSB_TABLE), SB_CTL, &bar);
        EXPECT_EQ(bar.nPos, tops[0]) << c.what << ": the scroll bar shows the top row";
        EXPECT_EQ(bar.nMax, kEntries - 1) << c.what;
        const int row = Rows()[0];
        EXPECT_EQ(Rows(), (std::vector<int>{row, row, row})) << c.what;
        EXPECT_EQ(row >= 0, c.selects) << c.what;
    }
}

TEST_F(EntryListsTest, RowsReadBackAsTheyWereAddedAndTheFirstLetterTypedSelectsTheNextMatch) {
    OpenLoaded(LongList());
    HWND names = C(IDC_LST_NAME);
    ASSERT_EQ(RowCount(names), kEntries);
    EXPECT_EQ(ListRow(names, 0), "DATA\\FILE0.BIN");
    EXPECT_EQ(ListRow(names, kEntries - 1), "TRUCK\\RAM.BIN");
    EXPECT_EQ(ListRow(C(IDC_LST_SIZE), 7), "1");
    EXPECT_EQ(ListRow(C(IDC_LST_SIZE), kEntries - 2), "4");
    EXPECT_EQ(ListRow(names, kEntries), "<no row 3000>");
    EXPECT_EQ(SendMessageA(names, LB_GETTEXTLEN, kEntries, 0), LB_ERR);

    // Either letter case; round to the top again after the last match.
    const struct {
        char typed;
        int row;
    } keys[] = {{'s', kEntries - 2}, {'T', kEntries - 1}, {'d', 0}, {'D', 1}, {'x', 1}};
    for (const auto& k : keys) {
        SendMessageA(names, WM_CHAR, WPARAM(k.typed), 1);
        PumpMessages();
        EXPECT_EQ(Rows(), (std::vector<int>{k.row, k.row, k.row})) << k.typed;
    }
    EXPECT_TRUE(IsWindowEnabled(C(IDC_CMD_EXTRACT_SEL)));
}

// Leaves about `freeBytes` of the address space free while it lives.
class AddressSpaceSqueeze {
public:
    explicit AddressSpaceSqueeze(uint64_t freeBytes) {
        for (int round = 0; round < 64; ++round) {
            const FreeAddressSpace free = MeasureFreeAddressSpace();
            if (free.total <= freeBytes + (64u << 20)) break;
            const uint64_t piece =
                std::min(free.largest, free.total - freeBytes) & ~uint64_t(0xFFFFF);
            void* at =
                piece ? VirtualAlloc(nullptr, SIZE_T(piece), MEM_RESERVE, PAGE_NOACCESS) : nullptr;
            if (!at) break;
            held_.push_back(at);
        }
    }
    ~AddressSpaceSqueeze() {
        for (void* at : held_) VirtualFree(at, 0, MEM_RELEASE);
    }

private:
    std::vector<void*> held_;
};

TEST_F(EntryListsTest, TheListsTakeWhatTheFreeAddressSpaceHoldsAndRefuseMoreAsDamaged) {
    const int roomy = Win32List().MaxRows();
    AddressSpaceSqueeze squeeze(300u << 20);
    const int maxRows = Win32List().MaxRows();
    ASSERT_LT(maxRows, roomy / 4);
    ASSERT_GT(maxRows, 100000);

    const struct {
        int32_t count;
        bool loads;
    } cases[] = {{maxRows / 2, true}, {maxRows + 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        window.reset();
        TempFolder app{"APP"};
        ASSERT_TRUE(SaveZerosPod(app.Child("ZEROS.POD").string(), c.count));
        window = std::make_unique<MainWindow>(app.Path(), OnClose::KeepLoop);
        const DWORD start = GetTickCount();
        std::string box;
        EXPECT_EQ(WatchModal(
                      "Error", [&] { ClickButton(C(IDC_CMD_LOAD)); },
                      [&](HWND dialog) { box = WindowText(dialog); }),
                  !c.loads);
        if (!c.loads) {
            EXPECT_EQ(box, "Error");
            EXPECT_LT(GetTickCount() - start, 5000u);  // refused before anything is read
        }
        PumpMessages();
        for (int id : {IDC_LST_NAME, IDC_LST_SIZE, IDC_LST_OFFSET})
            EXPECT_EQ(RowCount(C(id)), c.loads ? c.count : 0) << id;
        EXPECT_EQ(WindowText(C(IDC_LBL_TOTAL_FILE)),
                  "Total Files: " + std::to_string(c.loads ? c.count : 0));
        window.reset();
    }
}

// Holds the free address space in reservations of `hole` bytes and gives back every other
// one: about half of it stays free, in runs no longer than two holes.
class AddressSpaceFragments {
public:
    explicit AddressSpaceFragments(SIZE_T hole) {
        std::vector<void*> taken;
        while (void* at = VirtualAlloc(nullptr, hole, MEM_RESERVE, PAGE_NOACCESS))
            taken.push_back(at);
        std::sort(taken.begin(), taken.end());
        for (size_t k = 0; k < taken.size(); ++k) {
            if (k % 2 == 1) VirtualFree(taken[k], 0, MEM_RELEASE);
            else held_.push_back(taken[k]);
        }
    }
    ~AddressSpaceFragments() {
        for (void* at : held_) VirtualFree(at, 0, MEM_RELEASE);
    }

private:
    std::vector<void*> held_;
};

// Name `i` of 32 characters.
std::string LongName(int32_t i) {
    char name[40];
    std::snprintf(name, sizeof name, "DATA\\FOLDER%02d\\ENTRY%09d.BIN", i % 100, i);
    return name;
}

// A directory of `count` entries of 32-character names, written piece by piece so that no
// large block of memory is needed for it. Every entry is empty, or with `beyondTheEnd` one
// byte at an offset the file does not reach.
void SaveLongNames(const std::string& path, int32_t count, bool beyondTheEnd = false) {
    std::string header = BuildPod(PodRecipe{});
    PatchInt32(header, CountPos(), count);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::string piece = header.substr(0, 96);
    std::string record(20, '\0');
    if (beyondTheEnd) {
        record[4] = 1;                             // size
        record.replace(8, 4, "\xF0\xFF\xFF\x7F");  // offset
    }
    for (int32_t i = 0; i < count; ++i) {
        piece += record;
        if (piece.size() >= 65536 || i + 1 == count) {
            ASSERT_EQ(std::fwrite(piece.data(), 1, piece.size(), f), piece.size());
            piece.clear();
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        piece += LongName(i);
        piece += '\0';
        if (piece.size() >= 65536 || i + 1 == count) {
            ASSERT_EQ(std::fwrite(piece.data(), 1, piece.size(), f), piece.size());
            piece.clear();
        }
    }
    ASSERT_EQ(std::fclose(f), 0);
}

// Plenty free in all, but in short runs: no more entries are admitted than the names of which
// fit one free run, and that many load.
TEST_F(EntryListsTest, AFragmentedAddressSpaceAdmitsOnlyWhatItsLongestFreeRunHolds) {
    TempFolder app{"APP"};
    const std::string archive = app.Child("NAMES.POD").string();
    AddressSpaceFragments fragments(SIZE_T(16) << 20);
    const FreeAddressSpace free = MeasureFreeAddressSpace();
    ASSERT_GT(free.total, uint64_t(512) << 20);
    ASSERT_LE(free.largest, uint64_t(32) << 20);
    const int maxRows = Win32List().MaxRows();
    EXPECT_LE(uint64_t(maxRows) * 32, free.largest) << "the names of every entry fit one run";
    ASSERT_GT(maxRows, 100000);

    SaveLongNames(archive, maxRows);
    window = std::make_unique<MainWindow>(app.Path(), OnClose::KeepLoop);
    EXPECT_FALSE(WatchModal(
        "Error", [&] { ClickButton(C(IDC_CMD_LOAD)); }, [](HWND) {}));
    PumpMessages();
    EXPECT_EQ(RowCount(C(IDC_LST_NAME)), maxRows);
    EXPECT_EQ(ListRow(C(IDC_LST_NAME), maxRows - 1), LongName(maxRows - 1));
    window.reset();
}

// Holds the whole free address space but one run of `bytes` (a multiple of 1 MiB) while it
// lives, and short runs of about 64 MiB in all where the system finds room for its own needs
// (thread stacks among them).
class AddressSpaceHole {
public:
    explicit AddressSpaceHole(SIZE_T bytes) {
        for (SIZE_T piece = SIZE_T(1) << 30; piece >= (SIZE_T(1) << 20);) {
            if (void* at = VirtualAlloc(nullptr, piece, MEM_RESERVE, PAGE_NOACCESS))
                held_.push_back({at, piece});
            else piece /= 2;
        }
        // The smallest piece that holds the run goes, and what of it lies beyond the run is
        // taken again.
        auto best = held_.end();
        for (auto h = held_.begin(); h != held_.end(); ++h)
            if (h->second >= bytes && (best == held_.end() || h->second < best->second)) best = h;
        if (best == held_.end()) return;
        char* at = static_cast<char*>(best->first);
        const SIZE_T size = best->second;
        VirtualFree(at, 0, MEM_RELEASE);
        held_.erase(best);
        if (size > bytes)
            held_.push_back(
                {VirtualAlloc(at + bytes, size - bytes, MEM_RESERVE, PAGE_NOACCESS), size - bytes});
        std::sort(held_.begin(), held_.end(),
                  [](const auto& a, const auto& b) { return a.second < b.second; });
        SIZE_T given = 0;
        while (!held_.empty() && given < (SIZE_T(64) << 20) &&
               held_.front().second <= (SIZE_T(4) << 20)) {
            given += held_.front().second;
            VirtualFree(held_.front().first, 0, MEM_RELEASE);
            held_.erase(held_.begin());
        }
    }
    ~AddressSpaceHole() {
        for (const auto& h : held_)
            if (h.first) VirtualFree(h.first, 0, MEM_RELEASE);
    }

private:
    std::vector<std::pair<void*, SIZE_T>> held_;
};

// With one free run of 128 MiB and a little room elsewhere, nearly the most entries of
// 32-character names the window admits load, and Extract All of them plans every entry (here
// each is refused for its range, so only their folders are made) without running out of
// memory.
TEST_F(EntryListsTest, WhatALoadAdmitsExtractAllCanPlanInTheSameAddressSpace) {
    TempFolder app{"APP"};
    const std::string archive = app.Child("NAMES.POD").string();
    AddressSpaceHole hole(SIZE_T(128) << 20);
    ASSERT_LT(MeasureFreeAddressSpace().total, uint64_t(200) << 20);
    // Near the most a window admits, measured with one open: what the test and the window
    // allocate before the load takes some of the room (about 6 MiB).
    window = std::make_unique<MainWindow>(app.Path(), OnClose::KeepLoop);
    PumpMessages();
    const int maxRows = Win32List().MaxRows() / 100 * 90;
    window.reset();
    ASSERT_GT(maxRows, 1000000);
    SaveLongNames(archive, maxRows, true);
    window = std::make_unique<MainWindow>(app.Path(), OnClose::KeepLoop);

    EXPECT_FALSE(WatchModal(
        "Error", [&] { ClickButton(C(IDC_CMD_LOAD)); }, [](HWND) {}));
    PumpMessages();
    ASSERT_EQ(RowCount(C(IDC_LST_NAME)), maxRows);
    ClickButton(C(IDC_CMD_EXTRACT_ALL));
    PumpMessages();
    const std::string all = std::to_string(maxRows);
    EXPECT_EQ(WindowText(C(IDC_LBL_STATUS)),
              "Ready - " + all + " of " + all + " files could not be extracted.");
    for (const std::string& made : Tree(app.Path()))  // the folders of the names, no file
        EXPECT_TRUE(made == "NAMES.POD" || made.back() == '/') << made;

    // The same job through the engine, to see why each entry was not written.
    const PodData& pod = window->Form().Archive().Data();
    ExtractionJob job;
    job.archivePath = pod.PodPath;
    files::InputFile file;
    ASSERT_TRUE(file.Open(pod.PodPath));
    job.archiveStamp = file.Stamp();
    job.outputFolder = app.Path();
    job.entries.resize(size_t(pod.TotalFiles));
    for (int32_t i = 1; i <= pod.TotalFiles; ++i) job.entries[size_t(i - 1)] = i;
    std::vector<char> buffer;
    const std::vector<EntryOutcome> outcomes =
        Extract(DirectoryView(pod), job, buffer, [](const ExtractionProgress&) {});
    ASSERT_EQ(outcomes.size(), size_t(maxRows));
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), EntryOutcome::BadRange), maxRows);
    window.reset();
}

}  // namespace
