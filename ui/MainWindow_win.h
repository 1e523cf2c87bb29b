// MainWindow: the main window as a real Win32 window: its child windows come from the layout table,
// its window procedure routes each message to the portable handlers of MainForm.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "form/MainForm.h"
#include "ui/ControlBuilder_win.h"
#include "ui/EntryLists_win.h"
#include "ui/Win32Controls_win.h"
#include "ui/viewer/OpenViewers_win.h"

// What closing the main window does: the program's own window ends the message loop, and with it
// the program; a window opened by a test leaves the loop to its caller.
enum class OnClose { EndProgram, KeepLoop };

class MainWindow : public FormWindow {
public:
    // Creates the main window for `appFolder`, runs its Load handling and shows it. Its layout
    // follows the DPI of the monitor it opens on, or `dpi` when that is given.
    MainWindow(std::string appFolder, OnClose onClose, int dpi = 0);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    HWND Handle() const { return hwnd_; }
    HWND Control(int id) const;
    int Dpi() const { return dpi_; }
    MainForm& Form() { return *form_; }
    const StatusLine& Status() const { return lblStatus_; }
    const Win32Label& VolumeName() const { return lblVolumeName_; }
    bool Busy() const { return shell_.Busy(); }
    WindowShell& Shell() { return shell_; }

    void CenterOnScreen() override;
    void ShowAbout() override;

    // Opens what the command line or a drop names: a folder is listed, an archive's folder is
    // listed and the archive loaded. Nothing happens for a path that names neither.
    void Open(const std::string& path);
    // The names of the entries selected in lstName, one per line as the response file writes
    // them, on the clipboard (Ctrl+C and the lists' menu).
    void CopySelectedNames();
    // The selected entries dragged out of the lists, as files with their folders.
    void DragSelectedEntries();
    // Why the last Extract Selected or Extract All left entries out: a line for each of the
    // first of them ("NAME: reason"), what the lists' menu shows under "Why not extracted...".
    std::string FailuresText() const;

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
    void OnCommand(int id, int code);
    // Runs one command's handler. Closing the window while it works asks it to stop (see
    // Win32Shell) and closes the window once it has ended.
    void Run(const std::function<void()>& handler);
    void OnEnter();
    // The entry lists' menu, for `list`, at `at` (screen), or by the focused row for -1 (the
    // keyboard's Shift+F10 and menu key).
    void ShowListMenu(HWND list, LPARAM at);
    void OnDropFiles(WPARAM drop);  // an HDROP
    // Ends the window: for the program's own, the program, at once (see OnMessage).
    void CloseNow();
    Win32List* EntryList(int id);  // lstName_, lstSize_ or lstOffset_ by control id; or null
    void OnDpiChanged(int dpi, const RECT* suggested);
    void LoadIcons();

    HWND hwnd_ = nullptr;
    HWND lastFocus_ = nullptr;  // the control that had the focus when the window last lost it
    int commandsRunning_ = 0;   // handlers on the stack (see Run)
    OnClose onClose_;
    int dpi_ = 96;
    std::unique_ptr<ControlFonts> fonts_;
    HICON icon_ = nullptr;
    HICON smallIcon_ = nullptr;
    std::map<int, HWND> controls_;
    HWND tableBar_ = nullptr;  // the entry table's one scroll bar
    bool passingWheel_ = false;

    Win32List lstName_, lstSize_, lstOffset_;
    TopRowLink topRow_;
    Win32Label lblFormat_, lblVolumeName_, lblTotalFile_;
    StatusLine lblStatus_;
    Win32TextBox txtResFile_, txtFind_;
    Win32Button cmdExtractSel_, cmdExtractAll_, cmdFind_, cmdMakeResFile_, cmdLoad_;
    Win32FileList filePods_;
    Win32Timer tmrResetStatus_;
    Win32Shell shell_{hwnd_, lblStatus_};
    MainControls mainControls_{lstName_,       lstSize_,       lstOffset_,  lblFormat_,
                               lblVolumeName_, lblTotalFile_,  txtResFile_, txtFind_,
                               cmdExtractSel_, cmdExtractAll_, cmdFind_,    cmdMakeResFile_,
                               shell_};
    FormControls formControls_{filePods_, cmdLoad_, lblStatus_, tmrResetStatus_, *this};
    std::unique_ptr<MainForm> form_;
    OpenViewers viewers_;  // opened by Enter or a double-click on an entry, closed with frmMain
};

// The program's message loop: Tab, Shift+Tab, Space and Enter work as in a dialog.
int RunMessageLoop(HWND main);

// The folder that holds the running program.
std::string ProgramFolder();
// `path` made whole from the working folder, without a backslash at its end (but a drive's
// root); "" when it cannot be.
std::string FullPathOf(const std::string& path);
