// MainForm: the main window's event handlers: start-up, the commands, the coupling of the three
// entry lists and the status line's reset timer. They work only through the control interfaces, so
// the real window and the in-memory test controls run the same code.
#pragma once

#include <string>

#include "FormControls.h"
#include "PodArchive.h"

class MainForm {
public:
    // Wires the three entry lists' Click handling to lstName_Click.
    MainForm(std::string appFolder, MainControls& controls, FormControls& form);
    MainForm(const MainForm&) = delete;
    MainForm& operator=(const MainForm&) = delete;

    void Form_Load();
    void cmdLoad_Click();
    void lstName_Click();
    void cmdExtractSel_Click();
    void cmdExtractAll_Click();
    void cmdFind_Click();
    void cmdMakeResFile_Click();
    void cmdAbout_Click();
    void tmrResetStatus_Timer();

    PodArchive& Archive() { return archive_; }

private:
    std::string appFolder_;
    MainControls& ui_;
    FormControls& form_;
    PodArchive archive_;
};

extern const char kNoArchivesText[];
