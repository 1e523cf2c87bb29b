#ifdef _WIN32

#include "archive/Sweeper.h"

#include <windows.h>

#include <cstring>
#include <new>
#include <vector>

#include "archive/FileSystem.h"

namespace files {

namespace {

const char kAsHelper[] = "--darvex-sweeper";
const uint32_t kMagic = 0x50575344;  // what a Sweeper's notes begin with

// Opens `path` itself, not what a reparse point there leads to, with `access` and `share`, and
// only when it is a folder (`folder`) or a plain file, and no link: neither a reparse point as
// its handle shows it nor as its name does (Wine shows a Unix link to a folder only by its
// name). Null otherwise, with the system's error where the open failed.
HANDLE OpenItself(const char* path, DWORD access, DWORD share, bool folder,
                  BY_HANDLE_FILE_INFORMATION& info) {
    HANDLE h = CreateFileA(path, access, share, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    const DWORD named = GetFileAttributesA(path);
    if (GetFileInformationByHandle(h, &info) && named != INVALID_FILE_ATTRIBUTES &&
        !((info.dwFileAttributes | named) & FILE_ATTRIBUTE_REPARSE_POINT) &&
        ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == folder)
        return h;
    CloseHandle(h);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

// Deletes the file the note `slot` names below `root`: each folder on the way opened and held
// as itself (no link followed, none renamed meanwhile), then the file itself, deleted through
// its handle only when it is the noted file (its identity, where noted) and, with
// onlyIfEmpty, empty. The open is retried for a while: a killed process's handles may still be
// closing.
void DeleteNoted(const std::string& root, const Sweeper::Slot& slot, uint32_t length) {
    std::vector<HANDLE> held;
    std::string path = root;
    BY_HANDLE_FILE_INFORMATION info;
    uint32_t start = 0;
    bool ok = true;
    for (uint32_t at = 0; at <= length && ok; ++at) {
        if (at < length && slot.path[at] != '\\') continue;
        const uint32_t size = at - start;
        path += '\\';
        path.append(slot.path + start, size);
        start = at + 1;
        if (at == length) break;
        HANDLE folder = OpenItself(path.c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, true, info);
        ok = folder != nullptr;
        if (ok) held.push_back(folder);
    }
    for (int attempt = 0; ok && attempt < 200; ++attempt) {
        HANDLE file =
            OpenItself(path.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, false, info);
        if (file) {
            const bool size0 = info.nFileSizeLow == 0 && info.nFileSizeHigh == 0;
            if ((slot.identity == 0 || uint64_t(FileIdentity(info)) == slot.identity) &&
                (!slot.onlyIfEmpty || size0)) {
                FILE_DISPOSITION_INFO gone = {};
                gone.DeleteFile = TRUE;
                SetFileInformationByHandle(file, FileDispositionInfo, &gone, sizeof gone);
            }
            CloseHandle(file);
            break;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) break;
        Sleep(10);
    }
    for (HANDLE h : held) CloseHandle(h);
}

HANDLE Handle(const char* number) {
    uintptr_t value = 0;
    for (; *number >= '0' && *number <= '9'; ++number)
        value = value * 10 + uintptr_t(*number - '0');
    return reinterpret_cast<HANDLE>(value);
}

HANDLE mapping = nullptr;
HANDLE done = nullptr;  // set when the program ends in order: the helper ends without deleting
HANDLE helper = nullptr;

}  // namespace

Sweeper::Shared* Sweeper::StartHelper() {
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, &inherited, PAGE_READWRITE, 0,
                                 DWORD(sizeof(Shared)), nullptr);
    if (!mapping) return nullptr;
    void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(Shared));
    if (!view) return nullptr;
    Shared* shared = new (view) Shared;
    for (Slot& slot : shared->slot) {
        slot.taken.store(0, std::memory_order_relaxed);
        slot.length.store(0, std::memory_order_relaxed);
    }
    shared->magic = kMagic;
    shared->owner = GetCurrentProcessId();

    done = CreateEventA(&inherited, TRUE, FALSE, nullptr);
    HANDLE self = nullptr;
    if (!done || !DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(),
                                  &self, SYNCHRONIZE | PROCESS_QUERY_INFORMATION, TRUE, 0))
        return nullptr;
    char program[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
    // The handles as numbers: an inherited handle has the same number in the helper.
    char command[MAX_PATH + 80];
    wsprintfA(command, "\"%s\" %s %lu %lu %lu %lu", program, kAsHelper,
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(mapping)),
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(self)),
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(done)),
              static_cast<unsigned long>(GetCurrentProcessId()));
    // No standard handles, and the program's own not inherited while it starts: a reader of
    // this program's output is not kept waiting for the helper. A process group of its own,
    // with no console: no Ctrl+C or Ctrl+Break meant for the program reaches it, and under Wine
    // it gets a Unix session of its own, so that a signal to the program's process group does
    // not either.
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    const DWORD kStandard[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    DWORD inheritedFlags[3] = {};
    for (int i = 0; i < 3; ++i) {
        HANDLE h = GetStdHandle(kStandard[i]);
        if (h && h != INVALID_HANDLE_VALUE && GetHandleInformation(h, &inheritedFlags[i]))
            SetHandleInformation(h, HANDLE_FLAG_INHERIT, 0);
    }
    PROCESS_INFORMATION started = {};
    const bool ok = length > 0 && length < MAX_PATH &&
                    CreateProcessA(program, command, nullptr, nullptr, TRUE,
                                   DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr,
                                   &startup, &started);
    for (int i = 0; i < 3; ++i) {
        HANDLE h = GetStdHandle(kStandard[i]);
        if (inheritedFlags[i] & HANDLE_FLAG_INHERIT)
            SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
    CloseHandle(self);
    if (!ok) return nullptr;
    CloseHandle(started.hThread);
    helper = started.hProcess;
    return shared;
}

// The notes' mapping stays: Notes may outlive the end.
bool Sweeper::EndHelper() {
    // A helper that ended before it was told is one a kill of this program would have found
    // missing.
    const bool kept = !helper || WaitForSingleObject(helper, 0) != WAIT_OBJECT_0;
    if (done) {
        SetEvent(done);
        CloseHandle(done);
        done = nullptr;
    }
    if (helper) CloseHandle(helper);
    helper = nullptr;
    return kept;
}

bool Sweeper::OnlyThread() { return true; }

// The helper: waits until its program ends, and after an end that the program did not tell
// it of, deletes what the notes name. Only what Start gave it is taken: its notes, its program
// and the program's number.
int Sweeper::ServeAsHelper(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], kAsHelper) != 0) return -1;
    if (argc != 6) return 2;
    HANDLE notes = Handle(argv[2]);
    HANDLE waits[2] = {Handle(argv[3]), Handle(argv[4])};  // the program, its end in order
    const DWORD owner = DWORD(reinterpret_cast<uintptr_t>(Handle(argv[5])));
    const auto* shared =
        static_cast<const Shared*>(MapViewOfFile(notes, FILE_MAP_READ, 0, 0, sizeof(Shared)));
    if (!shared || shared->magic != kMagic || shared->owner != owner ||
        GetProcessId(waits[0]) != owner)
        return 2;
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) return 0;
    if (WaitForSingleObject(waits[1], 0) == WAIT_OBJECT_0) return 0;  // it ended in order
    for (const Slot& slot : shared->slot) {
        const uint32_t length = slot.length.load(std::memory_order_acquire);
        if (length > 0 && length <= kMostPath && slot.rootLength <= kMostRoot)
            DeleteNoted(std::string(slot.root, slot.rootLength), slot, length);
    }
    return 0;
}

}  // namespace files

#endif
