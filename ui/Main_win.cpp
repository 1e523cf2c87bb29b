// darvex.exe: the main window for the folder that holds the program.
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>

#include "MainWindow_win.h"

// An exception nothing catches ends the program, as abort() does. The GNU library's own
// handler would first name the exception on a console this program does not have, and brings
// a demangler and printf with it: a sixth of darvex.exe.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    INITCOMMONCONTROLSEX cc = {sizeof cc, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&cc);
    MainWindow window(ProgramFolder(), OnClose::EndProgram);
    if (!window.Handle()) return 1;
    return RunMessageLoop(window.Handle());
}
