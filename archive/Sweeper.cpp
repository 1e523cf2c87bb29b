// The parts of the sweeper that are the same on every platform: the notes.
#include "archive/Sweeper.h"

#include <algorithm>
#include <cstring>

namespace files {

Sweeper::Sweeper(std::string root, unsigned writers)
    : root_(std::move(root)), writers_(std::min(writers, kMostWriters)) {}

bool Sweeper::Note(unsigned writer, std::string_view folder, std::string_view name,
                   uint64_t identity, bool onlyIfEmpty) {
    if (writer >= writers_) return false;
    if (!started_.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(starting_);
        if (failed_) return false;
        if (!started_.load(std::memory_order_relaxed)) {
            if (root_.size() > kMostRoot || !Start()) {
                failed_ = true;
                return false;
            }
            started_.store(true, std::memory_order_release);
        }
    }
    const size_t length = folder.size() + (folder.empty() ? 0 : 1) + name.size();
    if (length > kMostPath || name.empty()) return false;
    // The length goes last: the helper reads a path only once it is whole.
    Slot& slot = shared_->slot[writer];
    slot.length.store(0, std::memory_order_relaxed);
    slot.identity = identity;
    slot.onlyIfEmpty = onlyIfEmpty;
    char* at = slot.path;
    if (!folder.empty()) {
        std::memcpy(at, folder.data(), folder.size());
        at += folder.size();
        *at++ = '\\';
    }
    std::memcpy(at, name.data(), name.size());
    slot.length.store(uint32_t(length), std::memory_order_release);
    return true;
}

void Sweeper::Clear(unsigned writer) {
    if (writer < writers_ && started_.load(std::memory_order_acquire))
        shared_->slot[writer].length.store(0, std::memory_order_release);
}

}  // namespace files
