// The parts of the sweeper that are the same on every platform: the order of its start, and
// the notes.
#include "archive/Sweeper.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace files {

namespace {

// This process's sweeper.
struct Process {
    bool handedOver = false;
    std::thread::id handedOverOn;
    bool started = false;
    std::atomic<Sweeper::Shared*> shared{nullptr};  // the notes, while the helper runs
};
Process process;

// A program that starts its sweeper out of order is wrong whatever it is given: it ends here,
// before it writes anything its helper would not cover.
[[noreturn]] void Refuse(const char* why) {
    std::fprintf(stderr, "the sweeper cannot start: %s\n", why);
    std::fflush(stderr);
    std::abort();
}

}  // namespace

int Sweeper::HandOver(int argc, char** argv) {
    const int served = ServeAsHelper(argc, argv);
    if (served >= 0) return served;
    process.handedOver = true;
    process.handedOverOn = std::this_thread::get_id();
    return -1;
}

bool Sweeper::Start() {
    if (!process.handedOver) Refuse("main() did not begin with files::Sweeper::HandOver");
    if (std::this_thread::get_id() != process.handedOverOn)
        Refuse("it is started on another thread than the one that handed over to it");
    if (!OnlyThread()) Refuse("another thread runs already: start it before any");
    if (process.started) Refuse("it was started before: one helper serves the whole process");
    process.started = true;
    Shared* shared = StartHelper();
    process.shared.store(shared, std::memory_order_release);
    return shared != nullptr;
}

bool Sweeper::Running() { return process.shared.load(std::memory_order_acquire) != nullptr; }

// The notes stay mapped: a Note that outlives the end writes where no helper reads any more.
bool Sweeper::Finish() {
    if (!process.shared.exchange(nullptr, std::memory_order_acq_rel)) return true;
    return EndHelper();
}

Sweeper::Note::Note(std::string_view root, bool take) {
    Shared* shared = process.shared.load(std::memory_order_acquire);
    if (!take || !shared || root.size() > kMostRoot) return;
    for (Slot& slot : shared->slot) {
        uint32_t free = 0;
        if (slot.taken.compare_exchange_strong(free, 1, std::memory_order_acq_rel)) {
            slot_ = &slot;
            break;
        }
    }
    if (!slot_) return;
    // The root goes in while the slot notes nothing: the helper reads it only with a path.
    slot_->length.store(0, std::memory_order_relaxed);
    slot_->rootLength = uint32_t(root.size());
    std::memcpy(slot_->root, root.data(), root.size());
}

Sweeper::Note::~Note() {
    if (!slot_) return;
    Clear();
    slot_->taken.store(0, std::memory_order_release);
}

bool Sweeper::Note::Set(std::string_view folder, std::string_view name, uint64_t identity,
                        bool onlyIfEmpty) {
    const size_t length = folder.size() + (folder.empty() ? 0 : 1) + name.size();
    if (!slot_ || length > kMostPath || name.empty()) return false;
    // The length goes last: the helper reads a path only once it is whole.
    Slot& slot = *slot_;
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

void Sweeper::Note::Clear() {
    if (slot_) slot_->length.store(0, std::memory_order_release);
}

}  // namespace files
