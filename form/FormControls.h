// The parts of the main window that only its own handlers (MainForm) use, beside the controls that
// the archive procedures share (Controls.h): the archive list, the Load button, the status line,
// its reset timer and the window itself.
#pragma once

#include <string>

#include "form/Controls.h"

// FilePods: the archives of one folder, one row per file name.
class FileListControl {
public:
    virtual ~FileListControl() = default;
    virtual void SetPath(const std::string& folder) = 0;  // lists the archives of `folder`
    virtual int ListCount() const = 0;
    virtual std::string List(int row) const = 0;
    virtual int ListIndex() const = 0;  // -1 when no row is selected
    virtual void SetListIndex(int row) = 0;
};

class TimerControl {
public:
    virtual ~TimerControl() = default;
    virtual void SetEnabled(bool running) = 0;
    virtual bool Enabled() const = 0;
};

// What the handlers ask of the main window as a whole.
class FormWindow {
public:
    virtual ~FormWindow() = default;
    virtual void CenterOnScreen() = 0;
    virtual void ShowAbout() = 0;  // modal: returns when the About dialog is closed
};

struct FormControls {
    FileListControl& FilePods;
    ButtonControl& cmdLoad;
    LabelControl& lblStatus;
    TimerControl& tmrResetStatus;
    FormWindow& window;
};
