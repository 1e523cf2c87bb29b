// frmMain as a real Win32 window: its child windows come from the layout table, its window
// procedure routes each message to the portable handlers of MainForm.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>

#include "ControlBuilder_win.h"
#include "MainForm.h"
#include "Win32Controls_win.h"

class MainWindow : public FormWindow {
public:
    // Creates frmMain for `appFolder`, runs its Load handling and shows it. When `endsProgram`
    // is set, closing the window ends the message loop.
    MainWindow(std::string appFolder, bool endsProgram);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    HWND Handle() const { return hwnd_; }
    HWND Control(int id) const;
    MainForm& Form() { return *form_; }
    const StatusLine& Status() const { return lblStatus_; }
    bool Busy() const { return shell_.Busy(); }
    WindowShell& Shell() { return shell_; }

    void CenterOnScreen() override;
    void ShowAbout() override;

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
    void OnCommand(int id, int code);

    HWND hwnd_ = nullptr;
    bool endsProgram_;
    int dpi_;
    ControlFonts fonts_;
    HICON icon_ = nullptr;
    HICON smallIcon_ = nullptr;
    std::map<int, HWND> controls_;

    Win32List lstName_, lstSize_, lstOffset_;
    Win32Label lblFormat_, lblVolumeName_, lblTotalFile_;
    StatusLine lblStatus_;
    Win32TextBox txtResFile_, txtFind_;
    Win32Button cmdExtractSel_, cmdExtractAll_, cmdFind_, cmdMakeResFile_, cmdLoad_;
    Win32FileList filePods_;
    Win32Timer tmrResetStatus_;
    Win32Shell shell_{hwnd_, lblStatus_};
    MainControls mainControls_{lstName_,       lstSize_,       lstOffset_, lblFormat_,
                               lblVolumeName_, lblTotalFile_,  txtResFile_, txtFind_,
                               cmdExtractSel_, cmdExtractAll_, cmdFind_,   cmdMakeResFile_,
                               shell_};
    FormControls formControls_{filePods_, cmdLoad_, lblStatus_, tmrResetStatus_, *this};
    std::unique_ptr<MainForm> form_;
};

// The program's message loop: Tab, Shift+Tab and Space work as in a dialog.
int RunMessageLoop(HWND main);

// The folder that holds the running program.
std::string ProgramFolder();
