#include "MainForm.h"

#include "TextCase.h"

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

void MainForm::cmdLoad_Click() {
    const int row = form_.FilePods.ListIndex();
    if (row < 0) return;
    archive_.LoadPod(form_.FilePods.List(row));
}

// Setting a list to the row it already has raises nothing, which ends the chain: the other two
// lists' handling comes back here once and re-applies the same row.
void MainForm::lstName_Click() {
    const int row = ui_.lstName.ListIndex();
    if (row >= 0) ui_.cmdExtractSel.SetEnabled(true);
    ui_.lstSize.SetListIndex(row);
    ui_.lstOffset.SetListIndex(row);
}

void MainForm::cmdExtractSel_Click() { archive_.ExtractFile(ui_.lstName.ListIndex() + 1); }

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
