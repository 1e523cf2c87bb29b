// The entry viewer in darvex.exe, opened and used with real keys and clicks as a user does:
// Enter and a double-click on an entry, its text, bytes, pictures (read back off the screen)
// and sound, damaged and cut entries, a replaced archive, a 1 GiB entry, Escape, and the main
// window closing its viewers.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/FileSystem.h"
#include "form/ControlIds.h"
#include "preview/Preview.h"
#include "tests/support/DarvexDriver_win.h"
#include "tests/support/MediaWriter.h"
#include "tests/support/PodWriter.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/ScreenPixels_win.h"
#include "tests/ui/WindowTesting_win.h"
#include "ui/MainWindow_win.h"
#include "ui/viewer/EntryViewer_win.h"
#include "ui/viewer/GdiplusDecoder_win.h"
#include "ui/viewer/ViewerIds.h"

namespace fs = std::filesystem;

namespace {

// --- Looking at a program's viewers from outside

std::string Ansi(const std::wstring& wide) {
    const int n =
        WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(size_t(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), &text[0], n, nullptr, nullptr);
    return text;
}

// A window's text, asked as another program asks it.
std::string TextOf(HWND window) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 10000, &length))
        return "<no answer>";
    std::wstring wide(size_t(length) + 1, L'\0');
    DWORD_PTR got = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, wide.size(), reinterpret_cast<LPARAM>(&wide[0]),
                        SMTO_ABORTIFHUNG, 10000, &got);
    wide.resize(size_t(got));
    return Ansi(wide);
}

std::string RowOf(HWND list, int row) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(list, LB_GETTEXTLEN, WPARAM(row), 0, SMTO_ABORTIFHUNG, 10000,
                             &length) ||
        LRESULT(length) == LB_ERR)
        return "<no row " + std::to_string(row) + ">";
    std::wstring wide(size_t(length) + 1, L'\0');
    DWORD_PTR got = 0;
    SendMessageTimeoutW(list, LB_GETTEXT, WPARAM(row), reinterpret_cast<LPARAM>(&wide[0]),
                        SMTO_ABORTIFHUNG, 10000, &got);
    wide.resize(LRESULT(got) == LB_ERR ? 0 : size_t(got));
    return Ansi(wide);
}

LRESULT Ask(HWND window, UINT msg, WPARAM wp = 0, LPARAM lp = 0) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(window, msg, wp, lp, SMTO_ABORTIFHUNG, 10000, &result)) return -1;
    return LRESULT(result);
}

// The viewers `process` shows.
std::vector<HWND> Viewers(DWORD process) { return TopWindowsOf(process, DARVEX_VIEWER_CLASS); }

DWORD ProcessOf(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process;
}

bool Visible(HWND control) { return control && IsWindowVisible(control); }

// The main window at the screen's left edge and each viewer at its right, so that the clicks
// meant for the entry lists never land on a viewer.
void MoveToLeftEdge(HWND main) {
    SetWindowPos(main, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
void MoveToRightEdge(HWND viewer) {
    RECT r;
    GetWindowRect(viewer, &r);
    SetWindowPos(viewer, nullptr, GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left), 0, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// What the text view shows, line by line.
std::vector<std::string> Lines(const std::string& shown) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = shown.find("\r\n", start);
        lines.push_back(shown.substr(start, end - start));
        if (end == std::string::npos) return lines;
        start = end + 2;
    }
}

// A bytes row as the viewer is to show it, made here the plain way.
std::string ExpectedRow(size_t offset, const std::string& bytes) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X  ", unsigned(offset));
    std::string row = text, chars;
    for (size_t i = 0; i < 16; ++i) {
        if (i == 8) row += ' ';
        if (offset + i < bytes.size()) {
            const unsigned char c = static_cast<unsigned char>(bytes[offset + i]);
            std::snprintf(text, sizeof text, "%02X ", c);
            row += text;
            chars += (c < 32 || c == 127) ? '.' : char(c);
        } else {
            row += "   ";
        }
    }
    return row + " " + chars;
}

// --- The archive the tests open

const char kReadMe[] = "[Truck]\r\nName=Bigfoot\nTop speed=88\tkm/h\r\rCaf\xE9 au lait\r\n";

std::string AllBytes() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += char(i);
    return bytes;
}

// Opaque pictures of a few colours, small enough to show enlarged several times.
const ArgbPicture& BmpPicture() {
    static const ArgbPicture p = TestPicture(7, 5, 6, 11);
    return p;
}
const ArgbPicture& TgaPicture() {
    static const ArgbPicture p = TestPicture(9, 6, 5, 12);
    return p;
}
const ArgbPicture& PcxPicture() {
    static const ArgbPicture p = TestPicture(8, 8, 12, 13);
    return p;
}
// Some pixels transparent, some half so, the rest opaque.
const ArgbPicture& ClearPicture() {
    static const ArgbPicture p = TransparentPicture(6, 4, 14);
    return p;
}

struct Row {
    int index;
    std::string name;
};
const Row kText{0, "README.TXT"}, kBytes{1, "DATA\\ALL.BIN"}, kBmp{2, "ART\\PAINT.BMP"},
    kTga{3, "ART\\SKY.TGA"}, kPcx{4, "ART\\SELECT.PCX"}, kCutPcx{5, "ART\\BROKEN.PCX"},
    kSound{6, "SOUND\\HORN.WAV"}, kLong{7, "DATA\\LONG.BIN"}, kClear{8, "ART\\GLASS.TGA"},
    kPng{9, "ART\\LOGO.PNG"}, kBeyondEnd{10, "LAST.BIN"};

PodRecipe Entries() {
    PodRecipe s;
    const std::string pcx = PcxFile(PcxPicture(), 8, 1);
    s.entries = {
        {kText.name, kReadMe},
        {kBytes.name, AllBytes()},
        {kBmp.name, BmpFile(BmpPicture(), 24)},
        {kTga.name, TgaFile(TgaPicture(), 24, true, false)},
        {kPcx.name, pcx},
        {kCutPcx.name, pcx.substr(0, pcx.size() / 2)},
        {kSound.name, WavFile(1, 11025, 8, 2205)},
        {kLong.name, Pattern(40000, 8)},
        {kClear.name, TgaFile(ClearPicture(), 32, true)},
        {kPng.name, PngFile(ClearPicture())},
        {kBeyondEnd.name, Pattern(40, 7)},
    };
    return s;
}

// The last entry says it holds 100 bytes more than the archive has.
std::string ArchiveBytes() {
    std::string bytes = BuildPod(Entries());
    PatchInt32(bytes, SizeFieldPos(kBeyondEnd.index + 1), 140);
    return bytes;
}

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SaveFile(folder.Child("VIEW.POD").string(), ArchiveBytes()));
        ASSERT_TRUE(d.Start(DarvexExePath(), folder.Path()));
        process = ProcessOf(d.Window());
        MoveToLeftEdge(d.Window());
        d.Click(IDC_CMD_LOAD);
        ASSERT_TRUE(d.WaitFor([&] { return d.Text(IDC_LBL_TOTAL_FILE) == "Total Files: 11"; }));
    }

    // The viewer whose title names `name`, other than `except`, once it shows.
    HWND WaitForViewer(const std::string& name, DWORD ms = 10000, HWND except = nullptr) {
        HWND found = nullptr;
        d.WaitFor(
            [&] {
                for (HWND v : Viewers(process))
                    if (v != except && TextOf(v) == name + " - Darvex") found = v;
                return found != nullptr;
            },
            ms);
        if (found) MoveToRightEdge(found);
        return found;
    }

    // A double-click on the row of lstName, as a user makes it.
    HWND DoubleClickOpen(const Row& row, HWND except = nullptr) {
        d.Activate();
        d.DoubleClickRow(IDC_LST_NAME, row.index);
        return WaitForViewer(row.name, 10000, except);
    }

    // Escape in the viewer, which has the focus.
    bool CloseWithEscape(HWND viewer) {
        SetForegroundWindow(viewer);
        d.WaitFor([&] { return GetForegroundWindow() == viewer; }, 5000);
        RealKey(VK_ESCAPE);
        return d.WaitFor([&] { return !IsWindow(viewer); }, 5000);
    }

    TempFolder folder{"GAME"};
    DarvexDriver d;
    DWORD process = 0;
};

TEST_F(ViewerTest, EnterAndADoubleClickOpenOneViewerPerEntryAndEscapeClosesIt) {
    // A double-click on a row selects it as a click does, then opens its viewer.
    HWND text = DoubleClickOpen(kText);
    ASSERT_TRUE(text) << "no viewer of " << kText.name;
    EXPECT_EQ(d.ListIndex(IDC_LST_NAME), kText.index);
    EXPECT_EQ(d.ListIndex(IDC_LST_OFFSET), kText.index);
    EXPECT_EQ(Viewers(process).size(), 1u);

    // Opening it again brings the same viewer to the front.
    d.Activate();
    ASSERT_TRUE(d.WaitFor([&] { return GetForegroundWindow() == d.Window(); }, 5000));
    d.DoubleClickRow(IDC_LST_NAME, kText.index);
    EXPECT_TRUE(d.WaitFor([&] { return GetForegroundWindow() == text; }, 5000));
    EXPECT_EQ(Viewers(process).size(), 1u);

    // Enter on the selected row of a list opens that entry.
    d.Activate();
    d.ClickRow(IDC_LST_NAME, kBytes.index);
    ASSERT_TRUE(d.WaitFor([&] { return d.ListIndex(IDC_LST_SIZE) == kBytes.index; }));
    d.PressKey(VK_RETURN);
    HWND bytes = WaitForViewer(kBytes.name);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(Viewers(process).size(), 2u);

    // In the size list, a click keeps lstName's row, and Enter opens that row's entry.
    d.Activate();
    d.ClickRow(IDC_LST_NAME, kSound.index);
    ASSERT_TRUE(d.WaitFor([&] { return d.ListIndex(IDC_LST_SIZE) == kSound.index; }));
    d.ClickRow(IDC_LST_SIZE, kPcx.index);
    ASSERT_TRUE(d.WaitFor([&] { return d.FocusedId() == IDC_LST_SIZE; }));
    d.PressKey(VK_RETURN);
    EXPECT_TRUE(WaitForViewer(kSound.name));
    EXPECT_FALSE(WaitForViewer(kPcx.name, 500));

    // A double-click that another program sends, the pointer far from any row, opens the
    // entry it falls on.
    RECT window;
    GetWindowRect(d.Window(), &window);
    RealMoveTo({window.left + 4, window.bottom - 4});
    d.PressRowTwice(IDC_LST_NAME, kBmp.index);
    ASSERT_TRUE(d.Sync());
    HWND bmp = WaitForViewer(kBmp.name);
    EXPECT_TRUE(bmp) << "a sent double-click opened nothing";
    EXPECT_EQ(d.ListIndex(IDC_LST_OFFSET), kBmp.index);
    if (bmp) {
        EXPECT_TRUE(CloseWithEscape(bmp));
    }

    // Escape closes the viewer in front, and only it.
    EXPECT_TRUE(CloseWithEscape(bytes));
    EXPECT_TRUE(CloseWithEscape(text));
    EXPECT_EQ(Viewers(process).size(), 1u);
    EXPECT_TRUE(d.Responding());
    EXPECT_TRUE(d.Close());
}

// A viewer opens over the main window, not in a corner of the screen; and closing the main
// window ends the program at once, viewer and all (not after Wine has taken down each window).
TEST_F(ViewerTest, AViewerOpensOverTheMainWindowAndTheProgramEndsSoonAfterItsWindowCloses) {
    d.Activate();
    d.DoubleClickRow(IDC_LST_NAME, kText.index);
    HWND viewer = nullptr;
    ASSERT_TRUE(d.WaitFor(
        [&] {
            for (HWND v : Viewers(process))
                if (TextOf(v) == std::string(kText.name) + " - Darvex") viewer = v;
            return viewer != nullptr;
        },
        10000));
    Sleep(200);
    RECT v, main;
    GetWindowRect(viewer, &v);
    GetWindowRect(d.Window(), &main);
    const POINT middle = {(v.left + v.right) / 2, (v.top + v.bottom) / 2};
    EXPECT_TRUE(PtInRect(&main, middle)) << "the viewer's middle lies outside the main window";

    PostMessageA(d.Window(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(d.WaitForExit(3000)) << "the program still runs 3 s after its window closed";
    EXPECT_EQ(d.ExitCode(), 0u);
}

TEST_F(ViewerTest, TextShowsTheEntrysLinesAndCopiesThemAndTabSwitchesToItsBytes) {
    HWND viewer = DoubleClickOpen(kText);
    ASSERT_TRUE(viewer);
    HWND text = GetDlgItem(viewer, IDC_VIEW_TEXT), bytes = GetDlgItem(viewer, IDC_VIEW_BYTES);
    EXPECT_TRUE(Visible(text));
    // Every line fits: no horizontal scroll bar.
    EXPECT_FALSE(GetWindowLongA(text, GWL_STYLE) & WS_HSCROLL)
        << "a horizontal scroll bar over lines that all fit";
    EXPECT_FALSE(Visible(bytes));
    const std::vector<std::string> expected = {"[Truck]", "Name=Bigfoot",    "Top speed=88\tkm/h",
                                               "",        "Caf\xE9 au lait", ""};
    EXPECT_EQ(Lines(TextOf(text)), expected);
    EXPECT_EQ(TextOf(GetDlgItem(viewer, IDC_VIEW_SIZE)),
              "5 lines, " + std::to_string(sizeof kReadMe - 1) + " bytes, text");
    EXPECT_EQ(TextOf(GetDlgItem(viewer, IDC_VIEW_NOTICE)), "");

    // Ctrl+A and Ctrl+C copy the text as it shows.
    SetForegroundWindow(viewer);
    ASSERT_TRUE(d.WaitFor([&] { return GetForegroundWindow() == viewer; }, 5000));
    auto ctrl = [](WORD key) {
        INPUT in[4] = {};
        for (INPUT& i : in) i.type = INPUT_KEYBOARD;
        in[0].ki.wVk = VK_CONTROL;
        in[1].ki.wVk = key;
        in[2].ki.wVk = key;
        in[2].ki.dwFlags = KEYEVENTF_KEYUP;
        in[3].ki.wVk = VK_CONTROL;
        in[3].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(4, in, sizeof(INPUT));
    };
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
    ctrl('A');
    ctrl('C');
    std::string copied;
    d.WaitFor(
        [&] {
            if (!OpenClipboard(nullptr)) return false;
            if (HANDLE data = GetClipboardData(CF_TEXT)) {
                copied = static_cast<const char*>(GlobalLock(data));
                GlobalUnlock(data);
            }
            CloseClipboard();
            return !copied.empty();
        },
        5000);
    EXPECT_EQ(copied, "[Truck]\r\nName=Bigfoot\r\nTop speed=88\tkm/h\r\n\r\nCaf\xE9 au lait\r\n");

    // Tab shows the same entry's bytes; Tab again, its text.
    RealKey(VK_TAB);
    ASSERT_TRUE(d.WaitFor([&] { return Visible(bytes) && !Visible(text); }, 5000));
    EXPECT_EQ(Ask(bytes, LB_GETCOUNT), 4);
    EXPECT_EQ(RowOf(bytes, 0), ExpectedRow(0, kReadMe));
    EXPECT_EQ(RowOf(bytes, 3), ExpectedRow(48, kReadMe));
    RealKey(VK_TAB);
    EXPECT_TRUE(d.WaitFor([&] { return Visible(text) && !Visible(bytes); }, 5000));
    EXPECT_TRUE(CloseWithEscape(viewer));
}

TEST_F(ViewerTest, BytesRowsShowEveryByteOfAnEntryInHexAndAsCharacters) {
    HWND viewer = DoubleClickOpen(kBytes);
    ASSERT_TRUE(viewer);
    HWND bytes = GetDlgItem(viewer, IDC_VIEW_BYTES);
    EXPECT_TRUE(Visible(bytes));
    EXPECT_EQ(TextOf(GetDlgItem(viewer, IDC_VIEW_SIZE)), "256 bytes");
    ASSERT_EQ(Ask(bytes, LB_GETCOUNT), 16);
    const std::string all = AllBytes();
    for (int row = 0; row < 16; ++row)
        EXPECT_EQ(RowOf(bytes, row), ExpectedRow(size_t(row) * 16, all));
    EXPECT_EQ(RowOf(bytes, 4),
              "00000040  40 41 42 43 44 45 46 47  48 49 4A 4B 4C 4D 4E 4F  @ABCDEFGHIJKLMNO");
    EXPECT_EQ(RowOf(bytes, 16), "<no row 16>");
}

// A picture's pixel as the screen shows it over one of the checkerboard's two colours.
COLORREF Over(uint32_t pixel, COLORREF back) {
    const unsigned a = pixel >> 24;
    auto blend = [a](unsigned over, unsigned under) {
        return (over * a + under * (255 - a) + 127) / 255;
    };
    return RGB(blend((pixel >> 16) & 0xFF, GetRValue(back)),
               blend((pixel >> 8) & 0xFF, GetGValue(back)), blend(pixel & 0xFF, GetBValue(back)));
}

// The colour of each of the picture's pixels where the viewer shows it: the picture is enlarged
// by the same whole number of pixels across and down, as far as it fits, and centred; where it
// is transparent, the checkerboard's light or dark grey shows through.
void ExpectShownAsPicture(HWND view, const ArgbPicture& p) {
    RECT inside;
    GetClientRect(view, &inside);
    const int scale = std::min(inside.right / p.width, inside.bottom / p.height);
    ASSERT_GE(scale, 2) << "the view is too small to tell enlarged pixels";
    POINT corner = {(inside.right - p.width * scale) / 2, (inside.bottom - p.height * scale) / 2};
    ClientToScreen(view, &corner);
    const ScreenPixels screen(ScreenRect(view));
    const COLORREF light = RGB(0xFF, 0xFF, 0xFF), dark = RGB(0xCC, 0xCC, 0xCC);
    int wrong = 0, overLight = 0, overDark = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint32_t c = p.At(x, y);
            // The pixel's first and last screen pixels, across and down.
            for (int dy : {0, scale - 1})
                for (int dx : {0, scale - 1}) {
                    const COLORREF got =
                        screen.At(corner.x + x * scale + dx, corner.y + y * scale + dy);
                    const bool opaque = (c >> 24) == 0xFF;
                    overLight += !opaque && got == Over(c, light);
                    overDark += !opaque && got == Over(c, dark);
                    if (got != Over(c, light) && got != Over(c, dark) && wrong++ < 5)
                        ADD_FAILURE() << "pixel " << x << ", " << y << " shows " << std::hex << got
                                      << " instead of " << Over(c, light);
                }
        }
    EXPECT_EQ(wrong, 0);
    const bool transparent =
        std::any_of(p.pixels.begin(), p.pixels.end(), [](uint32_t c) { return (c >> 24) != 0xFF; });
    if (transparent) {
        EXPECT_GT(overLight, 0) << "no light square under the transparent pixels";
        EXPECT_GT(overDark, 0) << "no dark square under the transparent pixels";
    }
    // Outside the picture, the face colour.
    if (corner.x > ScreenRect(view).left) {
        EXPECT_EQ(screen.At(corner.x - 1, corner.y), GetSysColor(COLOR_3DFACE));
    }
}

TEST_F(ViewerTest, PicturesShowTheirPixelsEnlargedOverACheckerboardWithTheirSizeAndDepth) {
    const struct {
        Row row;
        const ArgbPicture& picture;
        const char* sizeLine;
    } cases[] = {
        {kBmp, BmpPicture(), "7 \xD7 5, 24-bit, BMP"},
        {kTga, TgaPicture(), "9 \xD7 6, 24-bit, TGA"},
        {kPcx, PcxPicture(), "8 \xD7 8, 8-bit, PCX"},
        {kClear, ClearPicture(), "6 \xD7 4, 32-bit, TGA"},
        {kPng, ClearPicture(), "6 \xD7 4, 32-bit, PNG"},  // through GDI+
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row.name);
        HWND viewer = DoubleClickOpen(c.row);
        ASSERT_TRUE(viewer);
        HWND picture = GetDlgItem(viewer, IDC_VIEW_PICTURE);
        ASSERT_TRUE(Visible(picture));
        EXPECT_EQ(TextOf(GetDlgItem(viewer, IDC_VIEW_SIZE)), c.sizeLine);
        PumpFor(300);  // its first paint
        ExpectShownAsPicture(picture, c.picture);
        // Tab shows the bytes of the file.
        SetForegroundWindow(viewer);
        ASSERT_TRUE(d.WaitFor([&] { return GetForegroundWindow() == viewer; }, 5000));
        RealKey(VK_TAB);
        EXPECT_TRUE(d.WaitFor(
            [&] { return Visible(GetDlgItem(viewer, IDC_VIEW_BYTES)) && !Visible(picture); },
            5000));
        EXPECT_TRUE(CloseWithEscape(viewer));
    }
}

TEST_F(ViewerTest, ACutPictureSaysItCannotBeShownAndShowsItsBytes) {
    HWND viewer = DoubleClickOpen(kCutPcx);
    ASSERT_TRUE(viewer);
    EXPECT_EQ(TextOf(GetDlgItem(viewer, IDC_VIEW_SIZE)),
              "8 \xD7 8, 8-bit, PCX - cannot show this image");
    EXPECT_FALSE(GetDlgItem(viewer, IDC_VIEW_PICTURE));
    EXPECT_TRUE(Visible(GetDlgItem(viewer, IDC_VIEW_BYTES)));
    EXPECT_EQ(Ask(GetDlgItem(viewer, IDC_VIEW_TABS), TCM_GETITEMCOUNT), 1);
}

TEST_F(ViewerTest, ASoundHasAPlayControlOrSaysThereIsNoSoundDevice) {
    HWND viewer = DoubleClickOpen(kSound);
    ASSERT_TRUE(viewer);
    EXPECT_EQ(TextOf(GetDlgItem(viewer, IDC_VIEW_SIZE)), "11025 Hz, 8-bit, mono, 0.2 s, WAV");
    HWND play = GetDlgItem(viewer, IDC_VIEW_PLAY);
    ASSERT_TRUE(Visible(play));
    if (waveOutGetNumDevs() == 0) {  // this machine has none: the control says so
        EXPECT_EQ(TextOf(play), "No sound device");
        EXPECT_FALSE(IsWindowEnabled(play));
        RealClick(play);
        EXPECT_TRUE(d.Responding());
        EXPECT_EQ(TextOf(play), "No sound device");
    } else {
        EXPECT_EQ(TextOf(play), "Play");
        RealClick(play);
        EXPECT_TRUE(d.WaitFor([&] { return TextOf(play) == "Stop"; }, 5000));
        EXPECT_TRUE(d.WaitFor([&] { return TextOf(play) == "Play"; }, 10000)) << "the end";
    }
    EXPECT_TRUE(CloseWithEscape(viewer));
}

TEST_F(ViewerTest, AnEntryBeyondTheArchivesEndShowsWhatIsThereAndSaysItIsCut) {
    HWND viewer = DoubleClickOpen(kBeyondEnd);
    ASSERT_TRUE(viewer);
    EXPECT_EQ(TextOf(GetDlgItem(viewer, IDC_VIEW_NOTICE)),
              "The entry is cut: the archive ends after 40 bytes of its 140.");
    HWND bytes = GetDlgItem(viewer, IDC_VIEW_BYTES);
    ASSERT_EQ(Ask(bytes, LB_GETCOUNT), 3);
    EXPECT_EQ(RowOf(bytes, 2), ExpectedRow(32, Pattern(40, 7)));
}

TEST_F(ViewerTest, AReplacedArchiveIsNotReadAndTheViewerSaysToLoadItAgain) {
    const char kLoadAgain[] = "The archive changed since it was loaded. Load it again first.";
    HWND before = DoubleClickOpen(kLong);
    ASSERT_TRUE(before);
    HWND rows = GetDlgItem(before, IDC_VIEW_BYTES);
    ASSERT_EQ(RowOf(rows, 0), ExpectedRow(0, Pattern(40000, 8)));
    // The archive is replaced by another file of the same size with other bytes.
    PodRecipe other = Entries();
    other.entries[size_t(kLong.index)].data = std::string(40000, 'x');
    std::string replacement = BuildPod(other);
    PatchInt32(replacement, SizeFieldPos(kBeyondEnd.index + 1), 140);
    const fs::path archive = folder.Child("VIEW.POD"), next = folder.Child("VIEW.NEW");
    ASSERT_TRUE(SaveFile(next.string(), replacement));
    fs::rename(next, archive);

    // A viewer opened now reads nothing.
    HWND after = DoubleClickOpen(kText);
    ASSERT_TRUE(after);
    EXPECT_EQ(TextOf(GetDlgItem(after, IDC_VIEW_NOTICE)), kLoadAgain);
    EXPECT_EQ(Ask(GetDlgItem(after, IDC_VIEW_BYTES), LB_GETCOUNT), 0);
    EXPECT_FALSE(GetDlgItem(after, IDC_VIEW_TEXT));
    EXPECT_TRUE(CloseWithEscape(after));

    // The one opened before keeps the rows it has read; those it reads next, as the user goes
    // to the end, it cannot read, and says why.
    SetForegroundWindow(before);
    ASSERT_TRUE(d.WaitFor([&] { return GetForegroundWindow() == before; }, 5000));
    RealKey(VK_NEXT);
    INPUT keys[4] = {};
    for (INPUT& k : keys) k.type = INPUT_KEYBOARD;
    keys[0].ki.wVk = VK_CONTROL;
    keys[1].ki.wVk = VK_END;
    keys[1].ki.dwFlags = KEYEVENTF_EXTENDEDKEY;
    keys[2].ki.wVk = VK_END;
    keys[2].ki.dwFlags = KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP;
    keys[3].ki.wVk = VK_CONTROL;
    keys[3].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(4, keys, sizeof(INPUT));
    EXPECT_TRUE(
        d.WaitFor([&] { return TextOf(GetDlgItem(before, IDC_VIEW_NOTICE)) == kLoadAgain; }, 5000));
    EXPECT_EQ(RowOf(rows, 2499), "");

    // Loaded again, it shows what the archive holds now, in a viewer of its own.
    d.Activate();
    d.Click(IDC_CMD_LOAD);
    ASSERT_TRUE(d.WaitFor([&] { return d.Text(IDC_LBL_STATUS) == "Ready"; }));
    HWND again = DoubleClickOpen(kLong, before);
    ASSERT_TRUE(again);
    EXPECT_EQ(RowOf(GetDlgItem(again, IDC_VIEW_BYTES), 2499),
              ExpectedRow(39984, std::string(40000, 'x')));
    EXPECT_EQ(TextOf(GetDlgItem(again, IDC_VIEW_NOTICE)), "");
}

// --- A gigabyte

// What a process holds in memory (its working set) and what it has committed. Wine gives both
// of another process, from what the system says of it.
struct Memory {
    double resident = 0, committed = 0;  // MiB
};

Memory MemoryOf(HANDLE process) {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(process, &counters, sizeof counters);
    return {double(counters.WorkingSetSize) / (1 << 20),
            double(counters.PagefileUsage) / (1 << 20)};
}

TEST(ViewerLargeEntryTest, A1GiBEntryOpensAtOnceAndScrollsToItsEndInAFewMiB) {
    TempFolder folder{"GAME"};
    const int64_t gib = int64_t(1) << 30;
    PodRecipe s;
    s.entries = {{"SMALL.BIN", "sixteen bytes..."}, {"HUGE.BIN", ""}};
    std::string head = BuildPod(s);
    PatchInt32(head, SizeFieldPos(2), int32_t(gib));
    const fs::path archive = folder.Child("BIG.POD");
    ASSERT_TRUE(SaveFile(archive.string(), head));
    fs::resize_file(archive, uint64_t(DataOffset(s, 2) + gib));  // sparse: zeros
    DarvexDriver d;
    ASSERT_TRUE(d.Start(DarvexExePath(), folder.Path()));
    const DWORD process = ProcessOf(d.Window());
    MoveToLeftEdge(d.Window());
    HANDLE handle = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, process);
    ASSERT_TRUE(handle);
    d.Click(IDC_CMD_LOAD);
    ASSERT_TRUE(d.WaitFor([&] { return d.Text(IDC_LBL_TOTAL_FILE) == "Total Files: 2"; }));

    // A viewer of a small entry first, for what a viewer costs anyway.
    auto openWithEnter = [&](int row, const std::string& name) {
        d.Activate();
        d.ClickRow(IDC_LST_NAME, row);
        d.WaitFor(
            [&] { return d.ListIndex(IDC_LST_NAME) == row && d.FocusedId() == IDC_LST_NAME; });
        const auto start = std::chrono::steady_clock::now();
        d.PressKey(VK_RETURN);
        HWND viewer = nullptr;
        d.WaitFor([&] {
            for (HWND v : Viewers(process))
                if (TextOf(v) == name + " - Darvex" &&
                    Ask(GetDlgItem(v, IDC_VIEW_BYTES), LB_GETCOUNT) > 0)
                    viewer = v;
            return viewer != nullptr;
        });
        if (viewer) MoveToRightEdge(viewer);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        return std::make_pair(viewer, ms);
    };
    auto [small, smallMs] = openWithEnter(0, "SMALL.BIN");
    ASSERT_TRUE(small);
    PumpFor(500);
    const Memory withSmall = MemoryOf(handle);

    auto [huge, hugeMs] = openWithEnter(1, "HUGE.BIN");
    ASSERT_TRUE(huge);
    HWND rows = GetDlgItem(huge, IDC_VIEW_BYTES);
    EXPECT_EQ(Ask(rows, LB_GETCOUNT), gib / 16);
    EXPECT_EQ(TextOf(GetDlgItem(huge, IDC_VIEW_SIZE)), "1073741824 bytes");

    // Ctrl+End: the last row, read from the end of the archive.
    SetForegroundWindow(huge);
    d.WaitFor([&] { return GetForegroundWindow() == huge; }, 5000);
    INPUT keys[4] = {};
    for (INPUT& k : keys) k.type = INPUT_KEYBOARD;
    keys[0].ki.wVk = VK_CONTROL;
    keys[1].ki.wVk = VK_END;
    keys[1].ki.dwFlags = KEYEVENTF_EXTENDEDKEY;  // the End key, not the keypad's 1
    keys[2].ki.wVk = VK_END;
    keys[2].ki.dwFlags = KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP;
    keys[3].ki.wVk = VK_CONTROL;
    keys[3].ki.dwFlags = KEYEVENTF_KEYUP;
    const auto start = std::chrono::steady_clock::now();
    SendInput(4, keys, sizeof(INPUT));
    ASSERT_TRUE(d.WaitFor([&] { return Ask(rows, LB_GETCURSEL) == gib / 16 - 1; }));
    const double endMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(Ask(rows, LB_GETTOPINDEX), gib / 16 - 100);
    EXPECT_EQ(RowOf(rows, int(gib / 16 - 1)),
              "3FFFFFF0  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  ................");
    PumpFor(500);
    const Memory withHuge = MemoryOf(handle);
    std::printf(
        "1 GiB entry: viewer open %.0f ms (a 16-byte entry's: %.0f ms), Ctrl+End to its "
        "last row %.0f ms; memory with the small viewer %.1f MiB resident, %.1f MiB "
        "committed; with both %.1f and %.1f (%+.1f MiB and %+.1f MiB)\n",
        hugeMs, smallMs, endMs, withSmall.resident, withSmall.committed, withHuge.resident,
        withHuge.committed, withHuge.resident - withSmall.resident,
        withHuge.committed - withSmall.committed);
    // Read whole, the entry would take a gigabyte: a few pages of it and a window do not.
    EXPECT_LT(withHuge.resident - withSmall.resident, 16.0);
    EXPECT_LT(withHuge.committed - withSmall.committed, 16.0);
    CloseHandle(handle);
    EXPECT_TRUE(d.Close());
}

// --- The DPI

// Each control's place inside the viewer.
std::vector<RECT> Layout(HWND viewer) {
    std::vector<RECT> places;
    for (int id : {IDC_VIEW_TABS, IDC_VIEW_SIZE, IDC_VIEW_NOTICE, IDC_VIEW_TEXT, IDC_VIEW_BYTES}) {
        RECT r = {};
        if (HWND c = GetDlgItem(viewer, id)) {
            GetWindowRect(c, &r);
            MapWindowPoints(HWND_DESKTOP, viewer, reinterpret_cast<POINT*>(&r), 2);
        }
        places.push_back(r);
    }
    return places;
}

TEST(ViewerDpiTest, TheViewerScalesWithTheDpiAndLaysItselfOutAgainWhenItChanges) {
    TempFolder folder{"APP"};
    PodRecipe s;
    s.entries = {{"NOTES.TXT", "one\r\ntwo\r\n"}};
    const fs::path archive = folder.Child("A.POD");
    ASSERT_TRUE(SaveFile(archive.string(), BuildPod(s)));
    files::InputFile in;
    ASSERT_TRUE(in.Open(archive.string()));
    EntryPlace place;
    place.archivePath = archive.string();
    place.archiveStamp = in.Stamp();
    place.offset = DataOffset(s, 1);
    place.size = int64_t(s.entries[0].data.size());
    place.entry = 1;
    place.name = "NOTES.TXT";
    in.Close();

    EntryViewer at96(place, nullptr, 96), at144(place, nullptr, 144);
    PumpMessages();
    RECT inside96, inside144;
    GetClientRect(at96.Handle(), &inside96);
    GetClientRect(at144.Handle(), &inside144);
    EXPECT_EQ(inside96.right, 640);
    EXPECT_EQ(inside144.right, 960);
    EXPECT_EQ(inside144.bottom, inside96.bottom * 3 / 2);
    auto rowHeight = [](const EntryViewer& v) {
        return SendMessageA(GetDlgItem(v.Handle(), IDC_VIEW_BYTES), LB_GETITEMHEIGHT, 0, 0);
    };
    EXPECT_GT(rowHeight(at144), rowHeight(at96) * 5 / 4);

    // Moved to a monitor of 144 DPI, it looks as if it had opened there.
    RECT suggested;
    GetWindowRect(at144.Handle(), &suggested);
    SendMessageA(at96.Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144),
                 reinterpret_cast<LPARAM>(&suggested));
    PumpMessages();
    GetClientRect(at96.Handle(), &inside96);
    EXPECT_EQ(inside96.right, inside144.right);
    EXPECT_EQ(rowHeight(at96), rowHeight(at144));
    const std::vector<RECT> moved = Layout(at96.Handle()), fresh = Layout(at144.Handle());
    for (size_t i = 0; i < moved.size(); ++i)
        EXPECT_TRUE(EqualRect(&moved[i], &fresh[i])) << "control " << i;
}

// --- Pictures that ask for more than a viewer holds

// The viewers of a window in this process, by the entries they show: each row of lstName in
// turn, opened with Enter as the dialog keys deliver it.
std::vector<HWND> OpenEveryRow(MainWindow& window, int rows) {
    std::vector<HWND> opened;
    for (int row = 0; row < rows; ++row) {
        SendMessageA(window.Control(IDC_LST_NAME), LB_SETCURSEL, WPARAM(row), 0);
        SetFocus(window.Control(IDC_LST_NAME));
        SendMessageA(window.Handle(), WM_COMMAND, IDOK, 0);
        PumpMessages();
        HWND found = nullptr;
        const std::string title = RowOf(window.Control(IDC_LST_NAME), row) + " - Darvex";
        for (HWND v : Viewers(GetCurrentProcessId()))
            if (TextOf(v) == title) found = v;
        opened.push_back(found);
    }
    return opened;
}

// A JPEG whose frame is `side` x `side` for a decoder, which skips the stuffed zero after its
// start, and 1 x 1 for a reader that takes the zero for a marker with a length: that length
// jumps over the real frame to a false one.
std::string JpegBehindAStuffedZero(int side) {
    std::string real = JpegFile(TestPicture(8, 8, 4));
    const size_t frame = real.find("\xFF\xC0");
    for (size_t at : {frame + 5, frame + 7}) {
        real[at] = char(side >> 8);
        real[at + 1] = char(side & 0xFF);
    }
    const std::string inner = real.substr(2);
    const size_t length = inner.size() + 2;
    return std::string("\xFF\xD8\xFF\x00", 4) + char(length >> 8) + char(length & 0xFF) + inner +
           std::string("\xFF\xC0\x00\x0B\x08\x00\x01\x00\x01\x01\x01\x11\x00", 13);
}

// A GIF whose logical screen is 1 x 1 and whose frame is `side` x `side`.
std::string GifOfALargeFrame(int side) {
    std::string gif = GifFile(TestPicture(14, 9, 16));
    gif.replace(6, 4, std::string("\x01\x00\x01\x00", 4));
    const size_t frame = 13 + 3 * 256 + 1;  // after the screen, its colour table and ','
    for (size_t at : {frame + 4, frame + 6}) {
        gif[at] = char(side & 0xFF);
        gif[at + 1] = char(side >> 8);
    }
    return gif;
}

TEST(ViewerPictureMemoryTest, PicturesLargerThanTheirHeadersSeemSaySoAndTheProgramGoesOn) {
    TempFolder folder{"APP"};
    PodRecipe s;
    s.entries = {{"HIDDEN.JPG", JpegBehindAStuffedZero(16384)},
                 {"SCREEN.GIF", GifOfALargeFrame(16384)},
                 {"SMALL.PNG", PngFile(ClearPicture())}};
    ASSERT_TRUE(SaveFile(folder.Child("PICS.POD").string(), BuildPod(s)));
    auto window = std::make_unique<MainWindow>(folder.Path(), OnClose::KeepLoop);
    ClickButton(window->Control(IDC_CMD_LOAD));
    PumpMessages();
    const std::vector<HWND> viewers = OpenEveryRow(*window, 3);
    const char* sizeLines[] = {"16384 \xD7 16384, 24-bit, JPEG - too large to preview",
                               "16384 \xD7 16384, 8-bit, GIF - too large to preview",
                               "6 \xD7 4, 32-bit, PNG"};
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(viewers[i]) << s.entries[i].name;
        EXPECT_EQ(TextOf(GetDlgItem(viewers[i], IDC_VIEW_SIZE)), sizeLines[i]);
        EXPECT_EQ(bool(GetDlgItem(viewers[i], IDC_VIEW_PICTURE)), i == 2) << s.entries[i].name;
        EXPECT_TRUE(Visible(GetDlgItem(viewers[i], IDC_VIEW_BYTES)) || i == 2);
    }
    DestroyWindow(window->Handle());
    PumpMessages();
    window.reset();
}

// --- Many pictures at once

TEST(ViewerPictureMemoryTest, ManyLargePicturesShareOneBudgetAndAClosedViewerGivesItsShareBack) {
    // 60 entries of one PNG of 4096 x 4096: 64 MiB of pixels each, four to the budget.
    ArgbPicture big;
    big.width = big.height = 4096;
    big.pixels.assign(size_t(4096) * 4096, 0xFF3366CC);
    const std::string png = PngFile(big);
    TempFolder folder{"APP"};
    PodRecipe s;
    for (int i = 0; i < 60; ++i) s.entries.push_back({"P" + std::to_string(i) + ".PNG", png});
    ASSERT_TRUE(SaveFile(folder.Child("MANY.POD").string(), BuildPod(s)));
    auto window = std::make_unique<MainWindow>(folder.Path(), OnClose::KeepLoop);
    ClickButton(window->Control(IDC_CMD_LOAD));
    PumpMessages();
    const std::vector<HWND> viewers = OpenEveryRow(*window, 60);
    const int fit = int(kViewersPictureBudget / (uint64_t(4096) * 4096 * 4));
    ASSERT_EQ(fit, 4);
    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(viewers[size_t(i)]) << i;
        EXPECT_EQ(bool(GetDlgItem(viewers[size_t(i)], IDC_VIEW_PICTURE)), i < fit) << i;
        EXPECT_EQ(TextOf(GetDlgItem(viewers[size_t(i)], IDC_VIEW_SIZE)),
                  std::string("4096 \xD7 4096, 32-bit, PNG") +
                      (i < fit ? "" : std::string(" - ") + kNoRoomForPicture))
            << i;
    }
    // Closing a picture's viewer gives its share back: the next picture opened is shown.
    DestroyWindow(viewers[0]);
    DestroyWindow(viewers[fit]);
    PumpMessages();
    SendMessageA(window->Control(IDC_LST_NAME), LB_SETCURSEL, WPARAM(fit), 0);
    SetFocus(window->Control(IDC_LST_NAME));
    SendMessageA(window->Handle(), WM_COMMAND, IDOK, 0);
    PumpMessages();
    HWND again = nullptr;
    for (HWND v : Viewers(GetCurrentProcessId()))
        if (TextOf(v) == s.entries[size_t(fit)].name + " - Darvex") again = v;
    ASSERT_TRUE(again);
    EXPECT_TRUE(GetDlgItem(again, IDC_VIEW_PICTURE));
    DestroyWindow(window->Handle());
    PumpMessages();
    window.reset();
}

// --- A text of many lines

TEST(ViewerTextTest, AMiBOfOneCharacterLinesShowsEveryLineAndCopiesThemAll) {
    TempFolder folder{"APP"};
    // Lines of one character, ended by LF and by CR LF in turn, up to a MiB.
    std::string text, shown;
    size_t lines = 0;
    for (; text.size() + 3 <= (1u << 20); ++lines) {
        const char c = char('a' + lines % 26);
        text += c;
        text += lines % 3 ? "\n" : "\r\n";
        shown += c;
        shown += "\r\n";
    }
    PodRecipe s;
    const std::string oneLine(200000, 'q');  // a line too long for the edit control
    s.entries = {{"SHORT.TXT", text}, {"ONE-LINE.TXT", oneLine}};
    ASSERT_TRUE(SaveFile(folder.Child("TEXT.POD").string(), BuildPod(s)));
    auto window = std::make_unique<MainWindow>(folder.Path(), OnClose::KeepLoop);
    ClickButton(window->Control(IDC_CMD_LOAD));
    PumpMessages();
    const std::vector<HWND> viewers = OpenEveryRow(*window, 2);
    ASSERT_TRUE(viewers[1]);
    HWND longView = GetDlgItem(viewers[1], IDC_VIEW_TEXT);
    EXPECT_EQ(Ask(longView, LB_GETCOUNT), 1);
    EXPECT_TRUE(RowOf(longView, 0) == oneLine);
    DestroyWindow(viewers[1]);
    HWND viewer = viewers[0];
    ASSERT_TRUE(viewer);
    HWND view = GetDlgItem(viewer, IDC_VIEW_TEXT);
    ASSERT_TRUE(Visible(view));
    EXPECT_EQ(Ask(view, LB_GETCOUNT), LRESULT(lines));
    EXPECT_EQ(TextOf(GetDlgItem(viewer, IDC_VIEW_SIZE)),
              std::to_string(lines) + " lines, " + std::to_string(text.size()) + " bytes, text");
    EXPECT_EQ(RowOf(view, 0), "a");
    EXPECT_EQ(RowOf(view, 27), "b");
    EXPECT_EQ(RowOf(view, int(lines - 1)), std::string(1, char('a' + (lines - 1) % 26)));
    EXPECT_TRUE(TextOf(view) == shown);

    // Ctrl+A and Ctrl+C copy every line, each with its CR LF.
    SetForegroundWindow(viewer);
    SetFocus(view);
    PumpFor(200);
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
    for (WORD key : {WORD('A'), WORD('C')}) {
        INPUT in[4] = {};
        for (INPUT& i : in) i.type = INPUT_KEYBOARD;
        in[0].ki.wVk = in[3].ki.wVk = VK_CONTROL;
        in[1].ki.wVk = in[2].ki.wVk = key;
        in[2].ki.dwFlags = in[3].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(4, in, sizeof(INPUT));
        PumpFor(300);
    }
    std::string copied;
    if (OpenClipboard(nullptr)) {
        if (HANDLE data = GetClipboardData(CF_TEXT)) {
            copied = static_cast<const char*>(GlobalLock(data));
            GlobalUnlock(data);
        }
        CloseClipboard();
    }
    EXPECT_EQ(copied.size(), shown.size());
    EXPECT_TRUE(copied == shown);
    DestroyWindow(window->Handle());
    PumpMessages();
    window.reset();
}

// GDI+ itself, as the viewer asks it: the size first, and pixels only within the limit.
TEST(GdiplusDecoderTest, TheSizeComesFirstAndPixelsOnlyWithinTheLimit) {
    const ArgbPicture p = TestPicture(30, 20, 16);
    for (const std::string& file : {PngFile(p), GifFile(p)}) {
        Picture picture;
        ASSERT_EQ(DecodeWithGdiplus(reinterpret_cast<const unsigned char*>(file.data()),
                                    file.size(), 30 * 20 * 4, picture),
                  DecodeResult::Decoded);
        ASSERT_EQ(picture.rgba.size(), 30u * 20 * 4);
        const uint32_t corner = p.At(29, 19);
        EXPECT_EQ(picture.rgba[(19 * 30 + 29) * 4], (corner >> 16) & 0xFF);
        EXPECT_EQ(picture.rgba[(19 * 30 + 29) * 4 + 2], corner & 0xFF);
        EXPECT_EQ(DecodeWithGdiplus(reinterpret_cast<const unsigned char*>(file.data()),
                                    file.size(), 30 * 20 * 4 - 1, picture),
                  DecodeResult::TooLarge);
        EXPECT_EQ(picture.width, 30);
        EXPECT_EQ(picture.height, 20);
        EXPECT_TRUE(picture.rgba.empty());
    }
}

// --- Closing the main window

TEST(ViewerClosingTest, ClosingTheMainWindowClosesItsViewers) {
    TempFolder folder{"APP"};
    PodRecipe s;
    s.entries = {{"ONE.TXT", "one"}, {"TWO.BIN", std::string(3, '\0')}};
    ASSERT_TRUE(SaveFile(folder.Child("TWO.POD").string(), BuildPod(s)));
    auto window = std::make_unique<MainWindow>(folder.Path(), OnClose::KeepLoop);
    ClickButton(window->Control(IDC_CMD_LOAD));
    PumpMessages();
    // Enter on each row of lstName, as the dialog keys deliver it.
    for (int row = 0; row < 2; ++row) {
        SendMessageA(window->Control(IDC_LST_NAME), LB_SETCURSEL, WPARAM(row), 0);
        SetFocus(window->Control(IDC_LST_NAME));
        SendMessageA(window->Handle(), WM_COMMAND, IDOK, 0);
        PumpMessages();
    }
    ASSERT_EQ(Viewers(GetCurrentProcessId()).size(), 2u);
    DestroyWindow(window->Handle());
    PumpMessages();
    EXPECT_EQ(Viewers(GetCurrentProcessId()).size(), 0u);
    window.reset();
}

}  // namespace
