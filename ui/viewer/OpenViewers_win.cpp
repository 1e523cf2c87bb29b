#include "ui/viewer/OpenViewers_win.h"

#include <algorithm>

namespace {

// The same entry of the same archive as it was loaded: another load of a changed file, or
// another entry with the same name, gets a viewer of its own.
bool SamePlace(const EntryPlace& a, const EntryPlace& b) {
    return a.archivePath == b.archivePath && a.archiveStamp == b.archiveStamp &&
           a.entry == b.entry && a.offset == b.offset && a.size == b.size;
}

// `window` centred over `over`, moved as little as it takes to lie wholly in the work area of
// the monitor `over` is on.
void PlaceOver(HWND window, HWND over) {
    RECT r, o;
    if (!over || !GetWindowRect(window, &r) || !GetWindowRect(over, &o)) return;
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoA(MonitorFromWindow(over, MONITOR_DEFAULTTONEAREST), &monitor)) return;
    const RECT& work = monitor.rcWork;
    const LONG width = r.right - r.left, height = r.bottom - r.top;
    LONG left = (o.left + o.right) / 2 - width / 2, top = (o.top + o.bottom) / 2 - height / 2;
    left = std::max(work.left, std::min(left, work.right - width));
    top = std::max(work.top, std::min(top, work.bottom - height));
    SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void OpenViewers::Show(const PodArchive& archive, int32_t entry, HWND over) {
    std::optional<EntryPlace> place = PlaceOfEntry(archive, entry);
    if (!place) return;
    for (const auto& viewer : open_)
        if (SamePlace(viewer->Place(), *place)) {
            viewer->BringToFront();
            return;
        }
    // One budget for the pictures of all viewers: a new one gets what the open ones leave.
    uint64_t held = 0;
    for (const auto& viewer : open_) held += viewer->PictureBytes();
    const uint64_t room = held < kViewersPictureBudget ? kViewersPictureBudget - held : 0;
    ViewerOwner* owner = this;
    auto viewer = std::make_unique<EntryViewer>(std::move(*place), owner, 0, room);
    if (!viewer->Handle()) return;
    PlaceOver(viewer->Handle(), over);
    open_.push_back(std::move(viewer));
}

void OpenViewers::CloseAll() {
    std::vector<std::unique_ptr<EntryViewer>> closing;
    closing.swap(open_);
    closing.clear();  // each destroys its window
}

void OpenViewers::ViewerClosed(EntryViewer& closed) {
    for (auto it = open_.begin(); it != open_.end(); ++it)
        if (it->get() == &closed) {
            open_.erase(it);
            return;
        }
}
