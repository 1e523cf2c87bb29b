// The data object that the selected entries are dragged out of the window with, asked directly
// as Explorer asks it: a file group descriptor with the folders and files, and each file's
// contents as a stream read from the archive; names that extraction refuses are left out.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "form/ControlIds.h"
#include "tests/support/PodWriter.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/WindowTesting_win.h"
#include "ui/EntryDrag_win.h"
#include "ui/MainWindow_win.h"

namespace {

std::string ReadAll(IStream* stream) {
    std::string bytes;
    char piece[65536];
    for (;;) {
        ULONG got = 0;
        const HRESULT r = stream->Read(piece, sizeof piece, &got);
        bytes.append(piece, got);
        if (FAILED(r) || got < sizeof piece) break;
    }
    return bytes;
}

TEST(DragOutTest, TheSelectedEntriesGoAsFilesWithTheirFoldersStreamedFromTheArchive) {
    TempFolder folder{"GAME"};
    PodRecipe recipe;
    const std::string large = Pattern(300000, 7);
    recipe.entries = {{"A.TXT", "aa"},
                      {"DIR\\SUB\\B.BIN", large},
                      {"CON.TXT", "device"},
                      {"DIR\\C.TXT", "ccc"},
                      {"LEFT.TXT", "not selected"},
                      {"EMPTY\\", ""},
                      {"Q/A.TXT", "a '/' ends a part"}};
    ASSERT_TRUE(SaveFile(folder.Child("DRAG.POD").string(), BuildPod(recipe)));
    MainWindow window(folder.Path(), OnClose::KeepLoop);
    ClickButton(window.Control(IDC_CMD_LOAD));
    PumpMessages();

    DragOut out = MakeEntryDataObject(window.Form().Archive(), {1, 2, 3, 4, 6, 7});
    ASSERT_NE(out.data, nullptr);
    EXPECT_EQ(out.leftOut, 2u) << "CON.TXT, Q/A.TXT";

    FORMATETC descriptors = {CLIPFORMAT(RegisterClipboardFormatA(CFSTR_FILEDESCRIPTORA)), nullptr,
                             DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium = {};
    ASSERT_EQ(out.data->GetData(&descriptors, &medium), S_OK);
    const auto* group = static_cast<const FILEGROUPDESCRIPTORA*>(GlobalLock(medium.hGlobal));
    struct Seen {
        std::string name;
        bool folder;
        DWORD size;
    };
    std::vector<Seen> seen;
    for (UINT i = 0; i < group->cItems; ++i)
        seen.push_back({group->fgd[i].cFileName,
                        (group->fgd[i].dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                        group->fgd[i].nFileSizeLow});
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
    ASSERT_EQ(seen.size(), 6u);
    const Seen expected[] = {{"DIR", true, 0},
                             {"DIR\\SUB", true, 0},
                             {"EMPTY", true, 0},
                             {"A.TXT", false, 2},
                             {"DIR\\SUB\\B.BIN", false, DWORD(large.size())},
                             {"DIR\\C.TXT", false, 3}};
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].name, expected[i].name) << i;
        EXPECT_EQ(seen[i].folder, expected[i].folder) << i;
        EXPECT_EQ(seen[i].size, expected[i].size) << i;
    }

    // Each file's bytes, as Explorer reads them, by the file's place among the descriptors.
    const struct {
        LONG index;
        std::string bytes;
    } files[] = {{3, "aa"}, {4, large}, {5, "ccc"}};
    for (const auto& f : files) {
        FORMATETC contents = {CLIPFORMAT(RegisterClipboardFormatA(CFSTR_FILECONTENTS)), nullptr,
                              DVASPECT_CONTENT, f.index, TYMED_ISTREAM};
        STGMEDIUM stream = {};
        ASSERT_EQ(out.data->GetData(&contents, &stream), S_OK) << f.index;
        ASSERT_EQ(stream.tymed, DWORD(TYMED_ISTREAM));
        EXPECT_EQ(ReadAll(stream.pstm), f.bytes) << f.index;
        ReleaseStgMedium(&stream);
    }
    FORMATETC ofFolder = {CLIPFORMAT(RegisterClipboardFormatA(CFSTR_FILECONTENTS)), nullptr,
                          DVASPECT_CONTENT, 0, TYMED_ISTREAM};
    STGMEDIUM none = {};
    EXPECT_NE(out.data->GetData(&ofFolder, &none), S_OK) << "a folder has no contents";

    IEnumFORMATETC* formats = nullptr;
    ASSERT_EQ(out.data->EnumFormatEtc(DATADIR_GET, &formats), S_OK);
    FORMATETC offered[4] = {};
    ULONG count = 0;
    formats->Next(4, offered, &count);
    formats->Release();
    EXPECT_EQ(count, 2u);
    out.data->Release();
}

}  // namespace
