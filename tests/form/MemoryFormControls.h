// In-memory stand-ins for the parts of the main window that only its own handlers use.
#pragma once

#include <string>
#include <vector>

#include "form/ArchiveList.h"
#include "form/FormControls.h"
#include "tests/form/MemoryControls.h"

class MemoryFileList : public FileListControl {
public:
    void SetPath(const std::string& folder) override {
        path = folder;
        rows = ArchiveNames(folder);
        index = -1;
    }
    int ListCount() const override { return int(rows.size()); }
    std::string List(int row) const override { return rows.at(size_t(row)); }
    int ListIndex() const override { return index; }
    void SetListIndex(int row) override { index = (row < 0 || row >= ListCount()) ? -1 : row; }

    std::string path;
    std::vector<std::string> rows;
    int index = -1;
};

class MemoryTimer : public TimerControl {
public:
    void SetEnabled(bool r) override { running = r; }
    bool Enabled() const override { return running; }
    bool running = true;  // the timer runs from start-up
};

class MemoryWindow : public FormWindow {
public:
    void CenterOnScreen() override { ++centred; }
    void ShowAbout() override {}
    int centred = 0;
};

// The main window's own controls in their start-up state.
struct MemoryFormParts {
    MemoryFileList FilePods;
    MemoryButton cmdLoad;
    MemoryLabel lblStatus{"Ready"};
    MemoryTimer tmrResetStatus;
    MemoryWindow window;
    FormControls controls{FilePods, cmdLoad, lblStatus, tmrResetStatus, window};
};
