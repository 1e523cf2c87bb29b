#ifdef _WIN32

#include "archive/FileSystem.h"

#include <windows.h>

#include <algorithm>

#include "archive/EntryName.h"

namespace files {

namespace {

HANDLE H(void* h) { return static_cast<HANDLE>(h); }

const DWORD kMostPerCall = 0x40000000;  // bytes per ReadFile or WriteFile

// A file marked so goes when its last handle closes, as when the process is killed; the mark
// is cleared once the file is whole. Where the system refuses the mark, the file is deleted
// by name instead, which a killed process cannot do.
bool SetDeleteOnClose(HANDLE h, bool on) {
    FILE_DISPOSITION_INFO info = {};
    info.DeleteFile = on ? TRUE : FALSE;
    return SetFileInformationByHandle(h, FileDispositionInfo, &info, sizeof info) != 0;
}

}  // namespace

int64_t FileIdentity(const BY_HANDLE_FILE_INFORMATION& info) {
    return int64_t(uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow) ^
           int64_t(uint64_t(info.dwVolumeSerialNumber) << 48);
}

InputFile::~InputFile() { Close(); }

bool InputFile::Open(const std::string& path) {
    Close();
    HANDLE h =
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        return false;
    }
    handle_ = h;
    return true;
}

bool InputFile::IsOpen() const { return handle_ != nullptr; }

int64_t InputFile::Size() const {
    LARGE_INTEGER size;
    if (!handle_ || !GetFileSizeEx(H(handle_), &size)) return -1;
    return int64_t(size.QuadPart);
}

FileStamp InputFile::Stamp() const {
    BY_HANDLE_FILE_INFORMATION info;
    FileStamp stamp;
    if (!handle_ || !GetFileInformationByHandle(H(handle_), &info)) return stamp;
    stamp.size = int64_t(uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow);
    stamp.modified = int64_t(uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32 |
                             info.ftLastWriteTime.dwLowDateTime);
    stamp.identity = FileIdentity(info);
    return stamp;
}

bool InputFile::ReadAt(int64_t offset, void* buffer, size_t size) {
    if (!handle_ || offset < 0) return false;
    char* out = static_cast<char*>(buffer);
    while (size > 0) {
        DWORD want = size > kMostPerCall ? kMostPerCall : DWORD(size);
        OVERLAPPED at = {};
        at.Offset = DWORD(uint64_t(offset));
        at.OffsetHigh = DWORD(uint64_t(offset) >> 32);
        DWORD got = 0;
        if (!ReadFile(H(handle_), out, want, &got, &at) || got == 0) return false;
        out += got;
        offset += got;
        size -= got;
    }
    return true;
}

void InputFile::Close() {
    if (handle_) CloseHandle(H(handle_));
    handle_ = nullptr;
}

// --- Output folders

struct OutputFolders::Held {
    std::vector<HANDLE> chain;  // each folder from the root down, held open
    bool replacing = false;     // files met here were there already: replace without trying first
};

OutputFolders::OutputFolders(std::string root, bool swept)
    : root_(std::move(root)), note_(root_, swept) {}

OutputFolders::~OutputFolders() { CloseAll(); }

void OutputFolders::CloseAll() {
    for (const auto& held : open_) {
        for (HANDLE h : held.second->chain) CloseHandle(h);
        delete held.second;
    }
    open_.clear();
}

namespace {

// Opens the folder at `path` itself, not what a reparse point there leads to, and holds it so
// that it cannot be renamed or replaced meanwhile (no FILE_SHARE_DELETE). Null when it is no
// folder, with `throughLink` set when it is a link: a reparse point (a junction, a symbolic
// link) as its handle shows it or as its name does. Wine opens what a Unix link leads to and
// shows a plain folder on the handle; only the name's attributes mark it, once it is held.
HANDLE HoldFolder(const std::string& path, bool& throughLink) {
    HANDLE h = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    BY_HANDLE_FILE_INFORMATION info;
    const bool plain =
        h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &info) &&
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ==
            FILE_ATTRIBUTE_DIRECTORY;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    throughLink =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    if (plain && !throughLink) return h;
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    throughLink = throughLink || (h != INVALID_HANDLE_VALUE && !plain &&
                                  (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT));
    return nullptr;
}

// Makes `path` the folder `relative` below `root`, by its components and ending in '\\':
// "A\\.\\B\\" below "R" is "R\\A\\B\\".
void SetFolderPath(std::string& path, const std::string& root, std::string_view relative) {
    path = root;
    for (std::string_view part : NameComponents(relative, SystemLeadBytes())) {
        path += '\\';
        path.append(part.data(), part.size());
    }
    path += '\\';
}

}  // namespace

const size_t OutputFolders::kMostOpen = 64;  // each a chain of a few handles

// Each folder below the root is opened and checked in turn, from the root down, and stays open
// while it is used.
OutputFolders::Held* OutputFolders::OpenAnew(std::string_view relative, bool& throughLink) {
    Held* held = new Held;
    std::string path = root_;
    for (std::string_view part : NameComponents(relative, SystemLeadBytes())) {
        path += '\\';
        path.append(part.data(), part.size());
        HANDLE h = HoldFolder(path, throughLink);
        if (!h) {
            for (HANDLE each : held->chain) CloseHandle(each);
            delete held;
            return nullptr;
        }
        held->chain.push_back(h);
    }
    return held;
}

OutputFolders::Made OutputFolders::MakeFolder(std::string_view relative) {
    const auto [parent, name] = SplitLast(relative, SystemLeadBytes());
    bool throughLink = false;
    if (!Open(parent, throughLink)) return throughLink ? Made::ThroughLink : Made::Failed;
    std::string path;
    SetFolderPath(path, root_, parent);
    path.append(name.data(), name.size());
    if (CreateDirectoryA(path.c_str(), nullptr)) return Made::Made;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return Made::ThroughLink;
    return Made::Failed;
}

// --- Output files

OutputFile::~OutputFile() { Discard(); }

bool OutputFile::IsOpen() const { return handle_ != nullptr; }

// Makes `path` anew; fails when anything is there. Devices are refused.
bool OutputFile::OpenNew(const std::string& path, bool markToGo) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    if (GetFileType(h) != FILE_TYPE_DISK) {  // a device name slipped through
        CloseHandle(h);
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    handle_ = h;
    deleteOnClose_ = markToGo && SetDeleteOnClose(h, true);
    return true;
}

// Makes the new file at the target itself, marked to go until it is whole. The sweeper, if any,
// is told of it as an empty file from before it is made until it is marked (a kill between the
// two would leave it empty at its name); a file the system refuses to mark stays told of.
bool OutputFile::OpenTarget(const std::string& path) {
    Note(name_, 0, true);
    if (!OpenNew(path, true)) {
        const DWORD error = GetLastError();
        ClearNote();
        SetLastError(error);
        return false;
    }
    if (deleteOnClose_) ClearNote();
    else if (Swept()) Note(name_, Identity());
    return true;
}

uint64_t OutputFile::Identity() const {
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileInformationByHandle(H(handle_), &info) ? uint64_t(FileIdentity(info)) : 0;
}

OutputFile::Result OutputFile::CreateIn(OutputFolders::Held& held, std::string_view folder) {
    SetFolderPath(folderPath_, folders_->root_, folder);

    // Where files were there before in this folder, the next one is taken to be there too, and
    // no create is tried that would fail.
    if (held.replacing && options_.existing == ExistingFile::Replace)
        return Existing(held.replacing);
    if (OpenTarget(folderPath_ + name_)) return Result::Done;
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return Result::Failed;
    return Existing(held.replacing);
}

OutputFile::Result OutputFile::Existing(bool& replacing) {
    const std::string target = folderPath_ + name_;
    WIN32_FILE_ATTRIBUTE_DATA there;
    if (!GetFileAttributesExA(target.c_str(), GetFileExInfoStandard, &there)) {
        if (!replacing) return Result::Failed;
        replacing = false;  // the folder's files are new after all
        return OpenTarget(target) ? Result::Done : Result::Failed;
    }
    // Kept with -k whatever it is, as natively; else never written through.
    if (options_.existing == ExistingFile::Keep) return Result::Kept;
    if (there.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return Result::ThroughLink;
    if (there.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return Result::Failed;
    if (options_.keepIntact && int64_t(uint64_t(there.nFileSizeHigh) << 32 | there.nFileSizeLow) ==
                                   options_.keepIntact->size) {
        // Of the same size as the archive: whether it is the archive shows only by its identity.
        InputFile file;
        if (file.Open(target) && file.Stamp().identity == options_.keepIntact->identity)
            return Result::KeptIntact;
    }
    replacing = true;
    replace_ = true;

    // A temporary file is always marked, and the sweeper told of it: none may be left behind,
    // even once the mark is cleared. It is told before the file is made, for a kill between
    // making and marking it, of an empty file alone: a file of that name that is there already
    // and holds anything is someone else's.
    const Attempt named = TryTempNames(0, true, [this](const std::string& candidate) {
        if (OpenNew(folderPath_ + candidate, true)) return Attempt::Made;
        const DWORD e = GetLastError();  // a name held by a file that is going is taken too
        return e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS || e == ERROR_ACCESS_DENIED
                   ? Attempt::Taken
                   : Attempt::Failed;
    });
    if (named == Attempt::Made) return Result::Done;
    if (named == Attempt::Taken) SetLastError(ERROR_FILE_EXISTS);  // every name tried is taken
    return Result::Failed;
}

bool OutputFile::Create(const std::string& path) {
    Discard();
    const size_t slash = path.find_last_of("\\/");
    ownFolders_ =
        std::make_unique<OutputFolders>(slash == std::string::npos ? "." : path.substr(0, slash));
    return Create(*ownFolders_, "", path.substr(slash + 1)) == Result::Done;
}

bool OutputFile::Write(const void* data, size_t size) {
    if (!handle_ || failed_) return false;
    const char* in = static_cast<const char*>(data);
    while (size > 0) {
        DWORD want = size > kMostPerCall ? kMostPerCall : DWORD(size);
        DWORD put = 0;
        if (!WriteFile(H(handle_), in, want, &put, nullptr) || put == 0) {
            failed_ = true;
            return false;
        }
        in += put;
        size -= put;
    }
    return true;
}

const size_t OutputFile::kCopyPiece = size_t(1) << 20;

// Moves the whole temporary file over the target once it is closed, so that every error the
// system gives for it is known first and a failure leaves the target as it was. Its mark is
// cleared just before the close; from there until the move only the sweeper's note covers it.
OutputFile::Result OutputFile::MoveOver() {
    if (deleteOnClose_ && !SetDeleteOnClose(H(handle_), false)) return Result::Failed;
    deleteOnClose_ = false;
    const bool closed = CloseHandle(H(handle_)) != 0;
    handle_ = nullptr;
    const std::string temp = folderPath_ + temp_;
    temp_.clear();
    const bool moved = closed && MoveFileExA(temp.c_str(), (folderPath_ + name_).c_str(),
                                             MOVEFILE_REPLACE_EXISTING);
    if (!moved) DeleteFileA(temp.c_str());
    ClearNote();
    return moved ? Result::Done : Result::Failed;
}

OutputFile::Result OutputFile::Commit() {
    if (!handle_) return Result::Failed;
    if (failed_) {
        Discard();
        return Result::Failed;
    }
    if (!temp_.empty()) {
        const Result moved = MoveOver();
        if (moved != Result::Done) Discard();
        return moved;
    }
    if (deleteOnClose_ && !SetDeleteOnClose(H(handle_), false)) {
        Discard();
        return Result::Failed;
    }
    deleteOnClose_ = false;
    const bool closed = CloseHandle(H(handle_)) != 0;
    handle_ = nullptr;
    if (!closed) DeleteFileA((folderPath_ + name_).c_str());
    ClearNote();
    return closed ? Result::Done : Result::Failed;
}

void OutputFile::Discard() {
    if (handle_) {
        CloseHandle(H(handle_));  // with the mark, closing deletes the file
        handle_ = nullptr;
        if (!deleteOnClose_) DeleteFileA((folderPath_ + (temp_.empty() ? name_ : temp_)).c_str());
        ClearNote();
    }
    deleteOnClose_ = false;
    temp_.clear();
}

// Measured under Wine: four writers are as fast as eight (file creation is serialised there),
// and each writer thread holds about 2 MiB.
unsigned UsefulWriters() { return 4; }

int LastError() { return int(GetLastError()); }

unsigned ProcessorsToUse() {
    DWORD_PTR process = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0) {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        return info.dwNumberOfProcessors > 0 ? unsigned(info.dwNumberOfProcessors) : 1;
    }
    unsigned count = 0;
    for (; process != 0; process &= process - 1) ++count;
    return count;
}

bool CreateFolder(const std::string& path) { return CreateDirectoryA(path.c_str(), nullptr) != 0; }

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::string> ListFiles(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA(JoinPath(folder, "*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileA(h, &found));
    FindClose(h);
    return names;
}

}  // namespace files

#endif
