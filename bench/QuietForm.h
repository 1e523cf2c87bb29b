// The in-memory main window the benchmarks drive: its status line keeps only its last text,
// as a real one does, so a long Extract All costs no more than the window would.
#pragma once

#include <string>

#include "tests/form/MemoryControls.h"

class QuietShell : public WindowShell {
public:
    void SetStatus(const std::string& text) override { status = text; }
    void SetBusyPointer(bool) override {}
    void ShowErrorBox(const std::string& text, const std::string&) override { error = text; }
    std::string status;
    std::string error;
};

using QuietForm = BasicMemoryForm<QuietShell>;
