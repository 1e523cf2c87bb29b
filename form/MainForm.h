// MainForm: the main window's event handlers: start-up, the commands, the coupling of the three
// entry lists and the status line's reset timer. They work only through the control interfaces, so
// the real window and the in-memory test controls run the same code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "form/FormControls.h"
#include "form/PodArchive.h"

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

    // Lists the archives of `folder`, which becomes the application folder, as start-up lists
    // the program's: the first selected and Load enabled, or the no-archives text.
    void OpenFolder(const std::string& folder);
    // Lists the folder of the archive at `path` and loads the archive.
    void OpenArchive(const std::string& path);
    const std::string& AppFolder() const { return appFolder_; }

    // Extract Selected into `folder` (the application folder when empty).
    void ExtractSelectedTo(const std::string& folder);
    // The entries of the rows selected in lstName, in ascending order (numbers from 1).
    std::vector<int32_t> SelectedEntries() const;

    PodArchive& Archive() { return archive_; }

private:
    std::string appFolder_;
    MainControls& ui_;
    FormControls& form_;
    PodArchive archive_;
};

extern const char kNoArchivesText[];
