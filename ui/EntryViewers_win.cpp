#include "EntryViewers_win.h"

namespace {

// The same entry of the same archive as it was loaded: another load of a changed file, or
// another entry with the same name, gets a viewer of its own.
bool SamePlace(const EntryPlace& a, const EntryPlace& b) {
    return a.archivePath == b.archivePath && a.archiveStamp == b.archiveStamp &&
           a.entry == b.entry && a.offset == b.offset && a.size == b.size;
}

}  // namespace

void EntryViewers::Show(const PodArchive& archive, int32_t entry) {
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
    if (viewer->Handle()) open_.push_back(std::move(viewer));
}

void EntryViewers::CloseAll() {
    std::vector<std::unique_ptr<EntryViewer>> closing;
    closing.swap(open_);
    closing.clear();  // each destroys its window
}

void EntryViewers::ViewerClosed(EntryViewer& closed) {
    for (auto it = open_.begin(); it != open_.end(); ++it)
        if (it->get() == &closed) {
            open_.erase(it);
            return;
        }
}
