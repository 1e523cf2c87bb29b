#include "MainWindow_win.h"

#include <windowsx.h>

#include "AboutDialog_win.h"
#include "ControlIds.h"
#include "Layout.h"
#include "ResourceIds.h"

namespace {

const UINT_PTR kResetStatusTimer = 1;
const DWORD kMainStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;

HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

void RegisterMainClass(WNDPROC proc) {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    if (GetClassInfoExA(Instance(), DARVEX_MAIN_CLASS, &wc)) return;
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = Instance();
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1);
    wc.lpszClassName = DARVEX_MAIN_CLASS;
    wc.hIcon = LoadIconA(Instance(), MAKEINTRESOURCEA(IDI_DARVEX));
    RegisterClassExA(&wc);
}

}  // namespace

std::string ProgramFolder() {
    char path[MAX_PATH * 4];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder(path, n < sizeof path ? n : 0);
    size_t slash = folder.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
}

MainWindow::MainWindow(std::string appFolder, bool endsProgram)
    : endsProgram_(endsProgram), dpi_(ScreenDpi()), fonts_(dpi_) {
    RegisterMainClass(WindowProc);
    const SIZE outer = OuterSize(kMainWidth, kMainHeight, kMainStyle, 0, dpi_);
    hwnd_ = CreateWindowExA(0, DARVEX_MAIN_CLASS, DARVEX_MAIN_CAPTION, kMainStyle, CW_USEDEFAULT,
                            CW_USEDEFAULT, outer.cx, outer.cy, nullptr, nullptr, Instance(), this);
    if (!hwnd_) return;

    icon_ = static_cast<HICON>(LoadImageA(Instance(), MAKEINTRESOURCEA(IDI_DARVEX), IMAGE_ICON,
                                          GetSystemMetrics(SM_CXICON),
                                          GetSystemMetrics(SM_CYICON), 0));
    smallIcon_ = static_cast<HICON>(LoadImageA(Instance(), MAKEINTRESOURCEA(IDI_DARVEX),
                                               IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), 0));
    SendMessageA(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    SendMessageA(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));

    controls_ = BuildControls(hwnd_, kMainLayout, kMainLayoutCount, dpi_, fonts_);
    lstName_.Attach(Control(IDC_LST_NAME));
    lstSize_.Attach(Control(IDC_LST_SIZE));
    lstOffset_.Attach(Control(IDC_LST_OFFSET));
    lblFormat_.Attach(Control(IDC_LBL_FORMAT));
    lblVolumeName_.Attach(Control(IDC_LBL_VOLUME_NAME));
    lblTotalFile_.Attach(Control(IDC_LBL_TOTAL_FILE));
    lblStatus_.Attach(Control(IDC_LBL_STATUS));
    txtResFile_.Attach(Control(IDC_TXT_RES_FILE));
    txtFind_.Attach(Control(IDC_TXT_FIND));
    cmdExtractSel_.Attach(Control(IDC_CMD_EXTRACT_SEL));
    cmdExtractAll_.Attach(Control(IDC_CMD_EXTRACT_ALL));
    cmdFind_.Attach(Control(IDC_CMD_FIND));
    cmdMakeResFile_.Attach(Control(IDC_CMD_MAKE_RES_FILE));
    cmdLoad_.Attach(Control(IDC_CMD_LOAD));
    filePods_.Attach(Control(IDC_FILE_PODS));
    tmrResetStatus_.Attach(hwnd_, kResetStatusTimer, kResetStatusInterval);

    form_ = std::make_unique<MainForm>(std::move(appFolder), mainControls_, formControls_);
    tmrResetStatus_.SetEnabled(true);
    form_->Form_Load();
    ShowWindow(hwnd_, SW_SHOW);
    UpdateWindow(hwnd_);
    SetFocus(Control(IDC_FILE_PODS));
}

MainWindow::~MainWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
    if (icon_) DestroyIcon(icon_);
    if (smallIcon_) DestroyIcon(smallIcon_);
}

HWND MainWindow::Control(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

void MainWindow::CenterOnScreen() {
    RECT r;
    GetWindowRect(hwnd_, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    const int top = GetSystemMetrics(SM_CYSCREEN) / 2 - height / 2;
    const int left = GetSystemMetrics(SM_CXSCREEN) / 2 - width / 2;
    SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::ShowAbout() { ShowAboutDialog(hwnd_, dpi_); }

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
    case WM_COMMAND:
        OnCommand(GET_WM_COMMAND_ID(wp, lp), GET_WM_COMMAND_CMD(wp, lp));
        return 0;
    case WM_TIMER:
        if (wp == kResetStatusTimer && form_) form_->tmrResetStatus_Timer();
        return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        if (HBRUSH b = ControlColours(reinterpret_cast<HWND>(lp), reinterpret_cast<HDC>(wp)))
            return reinterpret_cast<LRESULT>(b);
        break;
    case WM_SETCURSOR:
        if (shell_.Busy()) {
            SetCursor(LoadCursorA(nullptr, IDC_WAIT));
            return TRUE;
        }
        break;
    case WM_DESTROY:
        tmrResetStatus_.SetEnabled(false);
        if (endsProgram_) PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd_, msg, wp, lp);
}

void MainWindow::OnCommand(int id, int code) {
    if (!form_) return;
    MainForm& f = *form_;
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_CMD_LOAD: f.cmdLoad_Click(); break;
        case IDC_CMD_EXTRACT_SEL: f.cmdExtractSel_Click(); break;
        case IDC_CMD_EXTRACT_ALL: f.cmdExtractAll_Click(); break;
        case IDC_CMD_FIND: f.cmdFind_Click(); break;
        case IDC_CMD_MAKE_RES_FILE: f.cmdMakeResFile_Click(); break;
        case IDC_CMD_ABOUT: f.cmdAbout_Click(); break;
        default: return;
        }
    } else if (code == LBN_SELCHANGE) {
        switch (id) {
        case IDC_LST_NAME: lstName_.RaiseClick(); break;
        case IDC_LST_SIZE: lstSize_.RaiseClick(); break;
        case IDC_LST_OFFSET: lstOffset_.RaiseClick(); break;
        default: return;
        }
    } else {
        return;
    }
    lblStatus_.Flush();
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
