#ifdef _WIN32

#include "Sweeper.h"

#include <windows.h>

#include <cstring>
#include <new>

namespace files {

namespace {

const char kAsHelper[] = "--darvex-sweeper";

// Deletes `path` (only when it is empty, with `onlyIfEmpty`), retrying for a while: a killed
// process's handles may still be closing.
void DeleteSoon(const char* path, bool onlyIfEmpty) {
    WIN32_FILE_ATTRIBUTE_DATA there;
    if (onlyIfEmpty && (!GetFileAttributesExA(path, GetFileExInfoStandard, &there) ||
                        there.nFileSizeLow != 0 || there.nFileSizeHigh != 0))
        return;
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (DeleteFileA(path)) return;
        const DWORD error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) return;
        Sleep(10);
    }
}

HANDLE Handle(const char* number) {
    uintptr_t value = 0;
    for (; *number >= '0' && *number <= '9'; ++number)
        value = value * 10 + uintptr_t(*number - '0');
    return reinterpret_cast<HANDLE>(value);
}

}  // namespace

bool Sweeper::Start() {
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, &inherited, PAGE_READWRITE, 0,
                                        DWORD(sizeof(Shared)), nullptr);
    if (!mapping) return false;
    mapping_ = mapping;
    void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(Shared));
    if (!view) return false;
    shared_ = new (view) Shared;
    for (Slot& slot : shared_->slot) slot.length.store(0, std::memory_order_relaxed);
    shared_->rootLength = uint32_t(root_.size());
    std::memcpy(shared_->root, root_.data(), root_.size());

    done_ = CreateEventA(&inherited, TRUE, FALSE, nullptr);
    HANDLE self = nullptr;
    if (!done_ || !DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(),
                                   &self, SYNCHRONIZE, TRUE, 0))
        return false;
    char program[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
    // The handles as numbers: an inherited handle has the same number in the helper.
    char command[MAX_PATH + 64];
    wsprintfA(command, "\"%s\" %s %lu %lu %lu", program, kAsHelper,
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(mapping)),
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(self)),
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(done_)));
    // No standard handles: a reader of this program's output is not kept waiting for the helper.
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION helper = {};
    const bool started = length > 0 && length < MAX_PATH &&
                         CreateProcessA(program, command, nullptr, nullptr, TRUE, DETACHED_PROCESS,
                                        nullptr, nullptr, &startup, &helper);
    if (started) {
        CloseHandle(helper.hThread);
        CloseHandle(helper.hProcess);
    }
    CloseHandle(self);
    return started;
}

Sweeper::~Sweeper() {
    if (done_) {
        SetEvent(done_);
        CloseHandle(done_);
    }
    if (shared_) UnmapViewOfFile(shared_);
    if (mapping_) CloseHandle(mapping_);
}

// The helper: waits until the Sweeper goes or its program ends, and after an end that the
// Sweeper did not see, deletes what the notes name.
bool RunSweeperIfAsked(int argc, char** argv) {
    if (argc != 5 || std::strcmp(argv[1], kAsHelper) != 0) return false;
    HANDLE mapping = Handle(argv[2]);
    HANDLE waits[2] = {Handle(argv[3]), Handle(argv[4])};  // the program, the Sweeper's end
    const auto* shared = static_cast<const Sweeper::Shared*>(
        MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(Sweeper::Shared)));
    if (!shared) return true;
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) return true;
    if (WaitForSingleObject(waits[1], 0) == WAIT_OBJECT_0) return true;  // it ended in order
    char path[Sweeper::kMostRoot + 1 + Sweeper::kMostPath + 1];
    if (shared->rootLength > Sweeper::kMostRoot) return true;
    std::memcpy(path, shared->root, shared->rootLength);
    path[shared->rootLength] = '\\';
    char* below = path + shared->rootLength + 1;
    for (const Sweeper::Slot& slot : shared->slot) {
        const uint32_t length = slot.length.load(std::memory_order_acquire);
        if (length == 0 || length > Sweeper::kMostPath) continue;
        std::memcpy(below, slot.path, length);
        below[length] = '\0';
        DeleteSoon(path, slot.onlyIfEmpty);
    }
    return true;
}

}  // namespace files

#endif
