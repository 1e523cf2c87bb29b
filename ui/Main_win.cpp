// darvex.exe: the main window for the folder that holds the program.
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <string>

#include "archive/Sweeper.h"
#include "ui/MainWindow_win.h"

// An exception nothing catches ends the program, as abort() does. The GNU library's own
// handler would first name the exception on a console this program does not have, and brings
// a demangler and printf with it: a sixth of darvex.exe.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

// `darvex.exe PATH`: an archive (its folder listed and the archive loaded) or a folder, as
// "Open with", a file association or a drop on the program's icon give it. Without one, or
// with one that names nothing, the program's own folder.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // The sweeper is this program started again. Its helper, which removes what a kill during
    // an extraction leaves, starts before any window or thread.
    const int swept = files::Sweeper::HandOver(__argc, __argv);
    if (swept >= 0) return swept;
    files::Sweeper::Start();
    INITCOMMONCONTROLSEX cc = {sizeof cc, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&cc);
    std::string folder = ProgramFolder(), archive;
    if (__argc > 1 && __argv[1]) {
        const std::string path = FullPathOf(__argv[1]);
        const DWORD attributes =
            path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            folder = path;
        else if (attributes != INVALID_FILE_ATTRIBUTES) archive = path;
    }
    MainWindow window(archive.empty() ? folder : archive.substr(0, archive.find_last_of('\\')),
                      OnClose::EndProgram);
    if (!window.Handle()) return 1;
    if (!archive.empty()) window.Open(archive);
    // The end comes with the process, which takes the windows with it (MainWindow::CloseNow);
    // ExitProcess does not return, so nothing takes them down one by one before.
    const int status = RunMessageLoop(window.Handle());
    files::Sweeper::Finish();
    ExitProcess(UINT(status));
}
