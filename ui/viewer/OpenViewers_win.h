// The viewers the main window has opened: one for each entry, brought to the front when its
// entry is opened again, and closed with the main window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/viewer/EntryViewer_win.h"

class PodArchive;

class OpenViewers : private ViewerOwner {
public:
    OpenViewers() = default;
    ~OpenViewers() { CloseAll(); }
    OpenViewers(const OpenViewers&) = delete;
    OpenViewers& operator=(const OpenViewers&) = delete;

    // The viewer of entry `entry` (1 to TotalFiles) of the archive loaded last; nothing when
    // there is no such entry. A new viewer opens over the middle of `over` (the main window),
    // wholly on its monitor.
    void Show(const PodArchive& archive, int32_t entry, HWND over = nullptr);
    void CloseAll();
    size_t Count() const { return open_.size(); }

private:
    void ViewerClosed(EntryViewer& closed) override;

    std::vector<std::unique_ptr<EntryViewer>> open_;
};
