#include "form/MainForm.h"

#include "archive/TextCase.h"

namespace {

// File names as Windows compares them: without regard to letter case.
bool SameArchiveName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && UpperCaseAnsi(a) == UpperCaseAnsi(b);
}

}  // namespace

const char kNoArchivesText[] =
    "No PODS in current directory. Make sure you have this in your 4x4e Directory";

MainForm::MainForm(std::string appFolder, MainControls& controls, FormControls& form)
    : appFolder_(std::move(appFolder)), ui_(controls), form_(form), archive_(appFolder_, controls) {
    // A click in the size or offset column only puts both columns back on lstName's row.
    ui_.lstName.OnClick([this] { lstName_Click(); });
    ui_.lstSize.OnClick([this] { lstName_Click(); });
    ui_.lstOffset.OnClick([this] { lstName_Click(); });
}

void MainForm::Form_Load() {
    form_.window.CenterOnScreen();
    form_.FilePods.SetPath(appFolder_);
    if (form_.FilePods.ListCount() > 0) {
        form_.cmdLoad.SetEnabled(true);
        form_.FilePods.SetListIndex(0);
    } else {
        // The timer stops for good, so this message stays.
        form_.lblStatus.SetCaption(kNoArchivesText);
        form_.tmrResetStatus.SetEnabled(false);
    }
}

void MainForm::OpenFolder(const std::string& folder) {
    appFolder_ = folder;
    archive_.SetAppFolder(folder);
    form_.FilePods.SetPath(appFolder_);
    form_.cmdLoad.SetEnabled(form_.FilePods.ListCount() > 0);
    // As start-up: the timer runs while there are archives, and stops on the no-archives text.
    if (form_.FilePods.ListCount() > 0) {
        form_.FilePods.SetListIndex(0);
        form_.lblStatus.SetCaption("Ready");
        form_.tmrResetStatus.SetEnabled(true);
    } else {
        form_.lblStatus.SetCaption(kNoArchivesText);
        form_.tmrResetStatus.SetEnabled(false);
    }
}

void MainForm::OpenArchive(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos) return;
    const std::string name = path.substr(slash + 1);
    OpenFolder(path.substr(0, slash));
    // Its row, when the folder's list shows it: a name of another extension loads all the same.
    for (int row = 0; row < form_.FilePods.ListCount(); ++row)
        if (SameArchiveName(form_.FilePods.List(row), name)) form_.FilePods.SetListIndex(row);
    archive_.LoadPod(name);
}

void MainForm::cmdLoad_Click() {
    const int row = form_.FilePods.ListIndex();
    if (row < 0) return;
    archive_.LoadPod(form_.FilePods.List(row));
}

// Setting a list to the row it already has raises nothing, which ends the chain: the other two
// lists' handling comes back here once and re-applies the same row.
// With several rows selected in lstName, the other two lists show the same rows.
void MainForm::lstName_Click() {
    const int row = ui_.lstName.ListIndex();
    if (row >= 0) ui_.cmdExtractSel.SetEnabled(true);
    const std::vector<int> rows = ui_.lstName.SelectedRows();
    if (rows.size() <= 1) {
        ui_.lstSize.SetListIndex(row);
        ui_.lstOffset.SetListIndex(row);
        return;
    }
    ui_.lstSize.SetSelectedRows(rows, row);
    ui_.lstOffset.SetSelectedRows(rows, row);
}

void MainForm::cmdExtractSel_Click() { ExtractSelectedTo(std::string()); }

void MainForm::ExtractSelectedTo(const std::string& folder) {
    const std::vector<int32_t> entries = SelectedEntries();
    // One entry, or none, as Extract Selected has always written it.
    if (entries.size() <= 1 && folder.empty()) {
        archive_.ExtractFile(ui_.lstName.ListIndex() + 1);
        return;
    }
    archive_.ExtractEntries(entries, folder);
}

std::vector<int32_t> MainForm::SelectedEntries() const {
    std::vector<int32_t> entries;
    for (int row : ui_.lstName.SelectedRows()) entries.push_back(row + 1);
    return entries;
}

void MainForm::cmdExtractAll_Click() { archive_.ExtractAll(); }

void MainForm::cmdFind_Click() {
    const std::string text = ui_.txtFind.Text();
    if (text.empty()) return;
    archive_.FindFile(UpperCaseAnsi(text));
}

void MainForm::cmdMakeResFile_Click() {
    const std::string name = ui_.txtResFile.Text();
    if (name.empty()) return;
    archive_.MakeResponseFile(name);
}

void MainForm::cmdAbout_Click() { form_.window.ShowAbout(); }

void MainForm::tmrResetStatus_Timer() { form_.lblStatus.SetCaption("Ready"); }
