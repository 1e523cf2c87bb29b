#include "ui/MainWindow_win.h"

#include <windowsx.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <vector>

#include "archive/ResponseFileWriter.h"
#include "form/ControlIds.h"
#include "form/Layout.h"
#include "ui/AboutDialog_win.h"
#include "ui/ControlPaint_win.h"
#include "ui/EntryDrag_win.h"
#include "ui/ResourceIds.h"
#include "ui/WindowClass_win.h"
#include "ui/WindowPlacement_win.h"

namespace {

const UINT_PTR kResetStatusTimer = 1;
const DWORD kHeldLoop = 250;  // ms: a command this long holds the loop, as a user sees it
const DWORD kMainStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;

// Enter in these controls runs the command of the button beside them, when it is enabled.
const struct {
    int control;
    int button;
} kEnterRuns[] = {
    {IDC_TXT_FIND, IDC_CMD_FIND},
    {IDC_TXT_RES_FILE, IDC_CMD_MAKE_RES_FILE},
    {IDC_FILE_PODS, IDC_CMD_LOAD},
};

HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

// A folder the user picks, or "" when the picker is cancelled.
std::string PickFolder(HWND owner) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    char path[MAX_PATH] = {};
    BROWSEINFOA browse = {};
    browse.hwndOwner = owner;
    browse.pszDisplayName = path;
    browse.lpszTitle = "Extract the selected entries into this folder:";
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    LPITEMIDLIST chosen = SHBrowseForFolderA(&browse);
    std::string folder;
    if (chosen && SHGetPathFromIDListA(chosen, path)) folder = path;
    if (chosen) CoTaskMemFree(chosen);
    if (SUCCEEDED(com)) CoUninitialize();
    return folder;
}

std::string SystemErrorText(int code) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(code), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string said = length > 0 && text ? std::string(text, length) : std::string();
    LocalFree(text);
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r' || said.back() == ' '))
        said.pop_back();
    return said.empty() ? "system error " + std::to_string(code) : said;
}

bool PutOnClipboard(HWND owner, const std::string& text) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (!memory) return false;
    if (char* to = static_cast<char*>(GlobalLock(memory))) {
        memcpy(to, text.c_str(), text.size() + 1);
        GlobalUnlock(memory);
    }
    if (!OpenClipboard(owner)) {
        GlobalFree(memory);
        return false;
    }
    EmptyClipboard();
    const bool put = SetClipboardData(CF_TEXT, memory) != nullptr;
    if (!put) GlobalFree(memory);
    CloseClipboard();
    return put;
}

}  // namespace

std::string ProgramFolder() {
    char path[MAX_PATH * 4];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder(path, n < sizeof path ? n : 0);
    size_t slash = folder.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
}

std::string FullPathOf(const std::string& path) {
    char full[MAX_PATH * 4];
    const DWORD n = path.empty() ? 0 : GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    if (n == 0 || n >= sizeof full) return std::string();
    std::string whole(full, n);
    while (whole.size() > 3 && (whole.back() == '\\' || whole.back() == '/')) whole.pop_back();
    return whole;
}

MainWindow::MainWindow(std::string appFolder, OnClose onClose, int dpi) : onClose_(onClose) {
    RegisterWindowClass(DARVEX_MAIN_CLASS, WindowProc);
    hwnd_ = CreateWindowExA(0, DARVEX_MAIN_CLASS, DARVEX_MAIN_CAPTION, kMainStyle, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                            Instance(), this);
    if (!hwnd_) return;
    dpi_ = dpi > 0 ? dpi : WindowDpi(hwnd_);
    fonts_ = std::make_unique<ControlFonts>(dpi_);
    SetInsideSize(hwnd_, kMainWidth, kMainHeight, dpi_);
    LoadIcons();

    controls_ = BuildControls(hwnd_, kMainForm, dpi_, *fonts_);
    const struct {
        int id;
        Win32Control& wrapper;
    } wrappers[] = {
        {IDC_LST_NAME, lstName_},
        {IDC_LST_SIZE, lstSize_},
        {IDC_LST_OFFSET, lstOffset_},
        {IDC_LBL_FORMAT, lblFormat_},
        {IDC_LBL_VOLUME_NAME, lblVolumeName_},
        {IDC_LBL_TOTAL_FILE, lblTotalFile_},
        {IDC_LBL_STATUS, lblStatus_},
        {IDC_TXT_RES_FILE, txtResFile_},
        {IDC_TXT_FIND, txtFind_},
        {IDC_CMD_EXTRACT_SEL, cmdExtractSel_},
        {IDC_CMD_EXTRACT_ALL, cmdExtractAll_},
        {IDC_CMD_FIND, cmdFind_},
        {IDC_CMD_MAKE_RES_FILE, cmdMakeResFile_},
        {IDC_CMD_LOAD, cmdLoad_},
        {IDC_FILE_PODS, filePods_},
    };
    for (const auto& w : wrappers) w.wrapper.Attach(Control(w.id), *kMainForm.Find(w.id));
    for (Win32List* list : {&lstName_, &lstSize_, &lstOffset_}) topRow_.Add(*list);
    tableBar_ = MakeTableScrollBar(Control(IDC_PIC_DISPLAY), IDC_VSB_TABLE);
    controls_[IDC_VSB_TABLE] = tableBar_;
    PlaceTableScrollBar(tableBar_, Control(IDC_LST_NAME), Control(IDC_LST_SIZE), dpi_);
    topRow_.SetScrollBar(tableBar_);
    tmrResetStatus_.Attach(hwnd_, kResetStatusTimer, kResetStatusInterval);

    form_ = std::make_unique<MainForm>(std::move(appFolder), mainControls_, formControls_);
    tmrResetStatus_.SetEnabled(true);
    form_->Form_Load();
    DragAcceptFiles(hwnd_, TRUE);
    ShowWindow(hwnd_, SW_SHOW);
    UpdateWindow(hwnd_);
    SetFocus(Control(IDC_FILE_PODS));
}

MainWindow::~MainWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
    if (icon_) DestroyIcon(icon_);
    if (smallIcon_) DestroyIcon(smallIcon_);
}

void MainWindow::LoadIcons() {
    icon_ =
        static_cast<HICON>(LoadImageA(Instance(), MAKEINTRESOURCEA(IDI_DARVEX), IMAGE_ICON,
                                      GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    smallIcon_ = static_cast<HICON>(LoadImageA(Instance(), MAKEINTRESOURCEA(IDI_DARVEX), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), 0));
    SendMessageA(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    SendMessageA(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
}

HWND MainWindow::Control(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

void MainWindow::CenterOnScreen() { ::CenterOnScreen(hwnd_); }

void MainWindow::ShowAbout() { ShowAboutDialog(hwnd_, dpi_); }

void MainWindow::Open(const std::string& path) {
    if (!form_ || commandsRunning_ > 0) return;
    const std::string whole = FullPathOf(path);
    const DWORD attributes =
        whole.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(whole.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    MainForm& f = *form_;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) Run([&] { f.OpenFolder(whole); });
    else Run([&] { f.OpenArchive(whole); });
}

void MainWindow::OnDropFiles(WPARAM dropped) {
    HDROP drop = reinterpret_cast<HDROP>(dropped);
    char path[MAX_PATH * 4] = {};
    const UINT n = DragQueryFileA(drop, 0, path, sizeof path);
    DragFinish(drop);
    // The first of several; the window comes to the front, as the file or folder opens.
    if (n == 0 || n >= sizeof path) return;
    SetForegroundWindow(hwnd_);
    Open(std::string(path, n));
}

void MainWindow::DragSelectedEntries() {
    if (!form_ || commandsRunning_ > 0) return;
    const std::vector<int32_t> entries = form_->SelectedEntries();
    DragOut out = MakeEntryDataObject(form_->Archive(), entries);
    if (out.leftOut > 0)
        lblStatus_.SetCaption(std::to_string(out.leftOut) + " of " +
                              std::to_string(entries.size()) +
                              " entries left out of the drag: their names are not extracted.");
    if (!out.data) return;
    OleInitialize(nullptr);  // once for the thread; again it only counts
    DragEntries(out.data);
    out.data->Release();
}

void MainWindow::CopySelectedNames() {
    const std::vector<int> rows = lstName_.SelectedRows();
    if (rows.empty()) return;
    std::string text;
    const bool made = WriteNameList(
        rows.size(), [&](size_t i) { return lstName_.List(rows[i]); },
        [&](const char* data, size_t size) {
            text.append(data, size);
            return true;
        });
    if (made) PutOnClipboard(hwnd_, text);
}

std::string MainWindow::FailuresText() const {
    const PodArchive& archive = form_->Archive();
    std::string text;
    for (const PodArchive::Failure& f : archive.LastFailures()) {
        if (f.entry < 1 || f.entry > archive.Data().TotalFiles) continue;
        text += std::string(archive.Data().FileName[size_t(f.entry - 1)]) + ": " +
                DescribeOutcome(f.outcome);
        if (f.systemError != 0) text += " (" + SystemErrorText(f.systemError) + ")";
        text += "\n";
    }
    const size_t shown = archive.LastFailures().size();
    if (size_t(archive.LastFailureCount()) > shown)
        text += "and " + std::to_string(size_t(archive.LastFailureCount()) - shown) + " more\n";
    return text;
}

void MainWindow::ShowListMenu(HWND list, LPARAM at) {
    if (!form_) return;
    POINT p = {GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    if (at == LPARAM(-1)) {  // from the keyboard: under the focused row
        const LRESULT caret = SendMessageA(list, LB_GETCARETINDEX, 0, 0);
        RECT r = {};
        if (caret == LB_ERR || SendMessageA(list, LB_GETITEMRECT, WPARAM(caret),
                                            reinterpret_cast<LPARAM>(&r)) == LB_ERR)
            r = RECT{0, 0, 0, 0};
        p = {r.left + 16, r.bottom};
        ClientToScreen(list, &p);
    } else {
        // As in Explorer: the right button on a row that is not selected selects it alone, in
        // the name list, which the other two follow; on a selected row it keeps the selection.
        POINT in = p;
        ScreenToClient(list, &in);
        const LRESULT hit = SendMessageA(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(in.x, in.y));
        const int row = LOWORD(hit);
        const std::vector<int> rows = lstName_.SelectedRows();
        if (HIWORD(hit) == 0 && !std::binary_search(rows.begin(), rows.end(), row))
            Run([&] { lstName_.SetListIndex(row); });
    }
    const bool selected = lstName_.ListIndex() >= 0;
    const UINT whenSelected = selected ? MF_ENABLED : MF_GRAYED;
    const UINT whenExtracts =
        selected && IsWindowEnabled(Control(IDC_CMD_EXTRACT_SEL)) ? MF_ENABLED : MF_GRAYED;
    MainForm& f = *form_;
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    AppendMenuA(menu, MF_STRING | whenSelected, IDM_VIEW, "&View\tEnter");
    AppendMenuA(menu, MF_STRING | whenExtracts, IDM_EXTRACT, "&Extract");
    AppendMenuA(menu, MF_STRING | whenExtracts, IDM_EXTRACT_TO, "Extract &to...");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING | whenSelected, IDM_COPY_NAMES, "&Copy names\tCtrl+C");
    AppendMenuA(menu, MF_STRING | (f.Archive().LastFailureCount() > 0 ? MF_ENABLED : MF_GRAYED),
                IDM_WHY_NOT, "&Why not extracted...");
    SetMenuDefaultItem(menu, IDM_VIEW, FALSE);
    const int chosen = int(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, p.x,
                                          p.y, 0, hwnd_, nullptr));
    DestroyMenu(menu);
    switch (chosen) {
    case IDM_VIEW: viewers_.Show(f.Archive(), lstName_.ListIndex() + 1, hwnd_); break;
    case IDM_EXTRACT: OnCommand(IDC_CMD_EXTRACT_SEL, BN_CLICKED); break;
    case IDM_EXTRACT_TO: {
        const std::string folder = PickFolder(hwnd_);
        if (!folder.empty()) Run([&] { f.ExtractSelectedTo(folder); });
        break;
    }
    case IDM_COPY_NAMES: CopySelectedNames(); break;
    case IDM_WHY_NOT:
        MessageBoxA(hwnd_, FailuresText().c_str(), "Not extracted", MB_OK | MB_ICONINFORMATION);
        break;
    }
}

LRESULT CALLBACK MainWindow::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcA(hwnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
    return self->OnMessage(msg, wp, lp);
}

LRESULT MainWindow::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_COMMAND: OnCommand(GET_WM_COMMAND_ID(wp, lp), GET_WM_COMMAND_CMD(wp, lp)); return 0;
    case WM_TIMER:
        if (wp == kResetStatusTimer && form_) form_->tmrResetStatus_Timer();
        return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        if (HBRUSH b =
                ControlColours(kMainForm, reinterpret_cast<HWND>(lp), reinterpret_cast<HDC>(wp)))
            return reinterpret_cast<LRESULT>(b);
        break;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        if (item->CtlType == ODT_STATIC) {
            const LayoutRow* row = kMainForm.Find(int(item->CtlID));
            if (row && (row->style & kHeader))
                DrawBoldLabel(kMainForm, *item, fonts_->HeaderPasses());
            else DrawWrappedLabel(kMainForm, *item);
            return TRUE;
        }
        const Win32List* list = EntryList(int(item->CtlID));
        if (item->CtlType != ODT_LISTBOX || !list) break;
        list->DrawRow(*item);
        return TRUE;
    }
    case WM_VSCROLL:
        if (reinterpret_cast<HWND>(lp) != tableBar_ || !tableBar_) break;
        topRow_.OnScroll(LOWORD(wp));
        return 0;
    case WM_MOUSEWHEEL: {
        // The wheel anywhere over the table (its scroll bar, its headers) scrolls its rows.
        RECT table;
        GetWindowRect(Control(IDC_PIC_DISPLAY), &table);
        const POINT at = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        // A list box passes on a wheel it does not take (with Shift or Ctrl): not back to it.
        if (!PtInRect(&table, at) || passingWheel_) break;
        passingWheel_ = true;
        SendMessageA(Control(IDC_LST_NAME), WM_MOUSEWHEEL, wp, lp);
        passingWheel_ = false;
        return 0;
    }
    case WM_DPICHANGED: OnDpiChanged(LOWORD(wp), reinterpret_cast<const RECT*>(lp)); return 0;
    case WM_CONTEXTMENU: {
        HWND list = reinterpret_cast<HWND>(wp);
        if (!EntryList(GetDlgCtrlID(list)) || GetParent(list) != Control(IDC_PIC_DISPLAY)) break;
        ShowListMenu(list, lp);
        return 0;
    }
    case WM_COPY: CopySelectedNames(); return 0;
    case kDragSelectedEntries: DragSelectedEntries(); return 0;
    case WM_DROPFILES: OnDropFiles(wp); return 0;
    case WM_ACTIVATE:
        // The control that had the focus gets it back when the window is active again, after
        // About or another program, as in a dialog.
        if (LOWORD(wp) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
        } else if (lastFocus_ && IsWindow(lastFocus_) && IsWindowEnabled(lastFocus_)) {
            SetFocus(lastFocus_);
            return 0;
        }
        break;
    case WM_SETCURSOR:
        if (shell_.Busy()) {
            SetCursor(LoadCursorA(nullptr, IDC_WAIT));
            return TRUE;
        }
        break;
    case WM_SYSCOMMAND:
        // While a command works, another program's move, size or menu would run a loop of its
        // own inside it; only Close is taken, and asks the command to stop.
        if (shell_.Busy() && (wp & 0xFFF0) != SC_CLOSE) return 0;
        break;
    case WM_CLOSE:
        // While a command works, closing asks it to stop; the window closes once it has.
        if (commandsRunning_ > 0) {
            shell_.AskToClose();
            return 0;
        }
        CloseNow();
        return 0;
    case WM_DESTROY:
        viewers_.CloseAll();
        tmrResetStatus_.SetEnabled(false);
        if (onClose_ == OnClose::EndProgram) PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd_, msg, wp, lp);
}

void MainWindow::OnCommand(int id, int code) {
    if (!form_) return;
    MainForm& f = *form_;
    if (id == IDOK && code == 0) {  // Enter, as the dialog keys report it
        OnEnter();
        return;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_CMD_LOAD: Run([&] { f.cmdLoad_Click(); }); break;
        case IDC_CMD_EXTRACT_SEL: Run([&] { f.cmdExtractSel_Click(); }); break;
        case IDC_CMD_EXTRACT_ALL: Run([&] { f.cmdExtractAll_Click(); }); break;
        case IDC_CMD_FIND: Run([&] { f.cmdFind_Click(); }); break;
        case IDC_CMD_MAKE_RES_FILE: Run([&] { f.cmdMakeResFile_Click(); }); break;
        case IDC_CMD_ABOUT: Run([&] { f.cmdAbout_Click(); }); break;
        }
    } else if (code == LBN_SELCHANGE) {
        if (Win32List* list = EntryList(id)) Run([list] { list->RaiseClick(); });
    } else if (code == LBN_DBLCLK && id == IDC_FILE_PODS) {
        // A double-click on an archive loads it.
        if (IsWindowEnabled(Control(IDC_CMD_LOAD))) Run([&] { f.cmdLoad_Click(); });
    } else if (code == LBN_DBLCLK && EntryList(id)) {
        // One on an entry's row, whose clicks have selected it as clicks do, opens its viewer.
        if (EntryList(id)->DoubleClickOnRow())
            viewers_.Show(f.Archive(), lstName_.ListIndex() + 1, hwnd_);
    }
}

void MainWindow::Run(const std::function<void()>& handler) {
    if (commandsRunning_ == 0) shell_.BeginCommand();
    const DWORD start = GetTickCount();
    ++commandsRunning_;
    handler();
    --commandsRunning_;
    lblStatus_.Flush();
    // A tick of the reset timer that fell while a long command held the loop is not made up
    // for, which would wipe out the command's last status at once: that stays until the next
    // tick, as any status does.
    MSG tick;
    if (commandsRunning_ == 0 && hwnd_ && GetTickCount() - start >= kHeldLoop)
        while (PeekMessageA(&tick, hwnd_, WM_TIMER, WM_TIMER, PM_REMOVE)) {
        }
    if (commandsRunning_ == 0 && shell_.CloseAsked() && hwnd_) CloseNow();
}

// The program's own window ends the program without taking its windows down one by one: under
// Wine on a display without a window manager, each top-level window taken down waits 2 s for
// one; the system takes them all down with the process.
void MainWindow::CloseNow() {
    if (onClose_ == OnClose::EndProgram) {
        ShowWindow(hwnd_, SW_HIDE);
        PostQuitMessage(0);
        return;
    }
    DestroyWindow(hwnd_);
}

Win32List* MainWindow::EntryList(int id) {
    switch (id) {
    case IDC_LST_NAME: return &lstName_;
    case IDC_LST_SIZE: return &lstSize_;
    case IDC_LST_OFFSET: return &lstOffset_;
    default: return nullptr;
    }
}

void MainWindow::OnEnter() {
    HWND focus = GetFocus();
    const int focused = GetDlgCtrlID(focus);
    if (EntryList(focused)) {  // in an entry list, Enter opens the selected entry's viewer
        viewers_.Show(form_->Archive(), lstName_.ListIndex() + 1, hwnd_);
        return;
    }
    for (const auto& k : kEnterRuns)
        if (k.control == focused && IsWindowEnabled(Control(k.button))) {
            OnCommand(k.button, BN_CLICKED);
            return;
        }
    // On a button, Enter presses it, as Space does.
    const LayoutRow* row = kMainForm.Find(focused);
    if (row && row->kind == ControlKind::Button && IsWindowEnabled(focus))
        SendMessageA(focus, BM_CLICK, 0, 0);
}

// Everything is laid out again from the table at the new DPI, fonts too, so the window looks
// as if it had been opened there; it goes where Windows suggests.
void MainWindow::OnDpiChanged(int dpi, const RECT* suggested) {
    if (dpi <= 0 || !hwnd_) return;
    dpi_ = dpi;
    const int top = lstName_.TopRow();  // rows grow with the lists: nothing needs to scroll
    LayOutAgain(hwnd_, controls_, kMainForm, kMainWidth, kMainHeight, dpi_, suggested, fonts_);
    PlaceTableScrollBar(tableBar_, Control(IDC_LST_NAME), Control(IDC_LST_SIZE), dpi_);
    for (Win32Label* label : {&lblFormat_, &lblVolumeName_, &lblTotalFile_}) label->FitTip();
    lstName_.ScrollTo(top);
    topRow_.Follow(lstName_);  // the rows in view are others now: the scroll bar shows them
}

int RunMessageLoop(HWND main) {
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (main && IsWindow(main) && IsDialogMessageA(main, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return int(msg.wParam);
}
