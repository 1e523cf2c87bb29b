// Find: the next entry whose name contains a text, wrapping round to the first entry once.
#include "archive/NameMatch.h"
#include "form/PodArchive.h"

void PodArchive::FindFile(const std::string& text) {
    ui_.shell.SetStatus("Searching for " + text);
    ui_.shell.SetBusyPointer(true);

    // After a rejected file the directory still describes an earlier archive whose rows are gone:
    // there is nothing to search then.
    const int32_t total = DirectoryDescribesPodPath() ? pod_.TotalFiles : 0;
    int32_t start = ui_.lstName.ListIndex() + 2;
    if (start <= 0) start = 1;

    bool found = false;
    auto pass = [&](int32_t from) {
        for (int32_t i = from; i <= total; ++i) {
            if (NameContains(pod_.FileName[size_t(i - 1)], text)) {
                ui_.lstName.SetListIndex(i - 1);
                found = true;
                return;
            }
        }
    };
    pass(start);
    if (!found && start >= 2) pass(1);

    ui_.shell.SetStatus(found ? "Found " + text : text + " was not found.");
    ui_.shell.SetBusyPointer(false);
}
