// darvex.exe: frmMain for the folder that holds the program.
#include <windows.h>
#include <commctrl.h>

#include "MainWindow_win.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    INITCOMMONCONTROLSEX cc = {sizeof cc, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&cc);
    MainWindow window(ProgramFolder(), OnClose::EndProgram);
    if (!window.Handle()) return 1;
    return RunMessageLoop(window.Handle());
}
