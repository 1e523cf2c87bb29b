#ifndef _WIN32

#include "archive/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sched.h>

#include "archive/EntryName.h"

namespace files {

namespace {

std::string Native(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

}  // namespace

InputFile::~InputFile() { Close(); }

// Opening without waiting: a FIFO or a device with an archive's name would otherwise hold the
// open until a writer comes. Only a plain file is kept.
bool InputFile::Open(const std::string& path) {
    Close();
    fd_ = ::open(Native(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) return false;
    struct stat st;
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        Close();
        return false;
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    return true;
}

bool InputFile::IsOpen() const { return fd_ >= 0; }

int64_t InputFile::Size() const {
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
    return int64_t(st.st_size);
}

FileStamp InputFile::Stamp() const {
    struct stat st;
    FileStamp stamp;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return stamp;
    stamp.size = int64_t(st.st_size);
    stamp.modified = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.identity = FileIdentity(st);
    return stamp;
}

bool InputFile::ReadAt(int64_t offset, void* buffer, size_t size) {
    if (fd_ < 0 || offset < 0) return false;
    char* out = static_cast<char*>(buffer);
    while (size > 0) {
        ssize_t got = ::pread(fd_, out, size, off_t(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        out += got;
        offset += got;
        size -= size_t(got);
    }
    return true;
}

void InputFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// --- Output folders

struct OutputFolders::Held {
    int fd = -1;
    bool replacing = false;  // files met here were there already: replace without trying first
};

OutputFolders::OutputFolders(std::string root, bool swept)
    : root_(std::move(root)), note_(root_, swept) {
    rootFd_ = ::open(Native(root_).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

OutputFolders::~OutputFolders() {
    CloseAll();
    if (rootFd_ >= 0) ::close(rootFd_);
}

void OutputFolders::CloseAll() {
    for (const auto& held : open_) {
        if (held.second->fd != rootFd_) ::close(held.second->fd);
        delete held.second;
    }
    open_.clear();
}

namespace {

// Opens the folder `name` inside `parent` without following a link; -1 when it cannot be, with
// `throughLink` set when `name` is a symbolic link.
int OpenFolderIn(int parent, const std::string& name, bool& throughLink) {
    const int fd = ::openat(parent, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        struct stat st;
        throughLink =
            ::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
    }
    return fd;
}

}  // namespace

const size_t OutputFolders::kMostOpen = 256;  // well inside the usual limit of 1024 descriptors

// Each folder is opened from the one above it, so no step can be a link, and no check can be
// beaten by a link put there between the check and the use.
OutputFolders::Held* OutputFolders::OpenAnew(std::string_view relative, bool& throughLink) {
    if (rootFd_ < 0) return nullptr;
    int fd = rootFd_;
    std::string component;
    for (std::string_view part : NameComponents(relative)) {
        component.assign(part.data(), part.size());
        const int next = OpenFolderIn(fd, component, throughLink);
        if (fd != rootFd_) ::close(fd);
        if (next < 0) return nullptr;
        fd = next;
    }
    Held* held = new Held;
    held->fd = fd;
    return held;
}

OutputFolders::Made OutputFolders::MakeFolder(std::string_view relative) {
    const auto [parent, name] = SplitLast(relative);
    bool throughLink = false;
    Held* held = Open(parent, throughLink);
    if (!held) return throughLink ? Made::ThroughLink : Made::Failed;
    const std::string leaf(name);
    if (::mkdirat(held->fd, leaf.c_str(), 0777) == 0) return Made::Made;
    struct stat st;
    if (errno == EEXIST && ::fstatat(held->fd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(st.st_mode))
        return Made::ThroughLink;
    return Made::Failed;
}

// --- Output files

OutputFile::~OutputFile() { Discard(); }

bool OutputFile::IsOpen() const { return fd_ >= 0; }

namespace {

const int kNewFile = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

}  // namespace

OutputFile::Result OutputFile::CreateIn(OutputFolders::Held& held, std::string_view) {
    dir_ = held.fd;

    // Where files were there before in this folder, the next one is taken to be there too, and
    // no create is tried that would fail.
    if (held.replacing && options_.existing == ExistingFile::Replace)
        return Existing(held.replacing);
    return CreateNew(held.replacing);
}

// A new file, unless one is there (then Existing decides). With a sweeper, one that takes one
// write is made where it goes, as any program makes a file, and the sweeper knows it until it
// is closed: a kill that cuts its write short leaves nothing. Otherwise, and for a larger one,
// it is made without a name (O_TMPFILE) and named when whole. Where the system makes no unnamed
// files, it is made where it goes for the sweeper to know, or without one under a temporary
// name that Commit moves to its own.
OutputFile::Result OutputFile::CreateNew(bool& replacing) {
    if (!MadeAtItsName()) {
        struct stat st;
        if (::fstatat(dir_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            return Existing(replacing);
        fd_ = ::openat(dir_, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
        unnamed_ = fd_ >= 0;
        if (unnamed_) return Result::Done;
        if (!Swept()) return OpenNamedTemp();
    }
    if (MakeAtName()) return Result::Done;
    return errno == EEXIST ? Existing(replacing) : Result::Failed;
}

// The content of a replacement goes to a file without a name, or where the system makes none,
// to a temporary file under a free name.
OutputFile::Result OutputFile::CreateReplacement() {
    fd_ = ::openat(dir_, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
    unnamed_ = fd_ >= 0;
    return unnamed_ ? Result::Done : OpenNamedTemp();
}

// Makes the file at the target's name, noted for the sweeper, if any, from before it is made
// (as an empty file: one that holds anything is someone else's) until it is closed. False, with
// errno, when it cannot be made.
bool OutputFile::MakeAtName() {
    Note(name_, 0, true);
    fd_ = ::openat(dir_, name_.c_str(), kNewFile, 0666);
    if (fd_ < 0) {
        const int error = errno;
        ClearNote();
        errno = error;
        return false;
    }
    atName_ = true;
    if (Swept()) Note(name_, Identity());
    return true;
}

OutputFile::Result OutputFile::Existing(bool& replacing) {
    struct stat st;
    if (::fstatat(dir_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT || !replacing) return Result::Failed;
        replacing = false;  // the folder's files are new after all
        return CreateNew(replacing);
    }
    const Result decided = Decide(st);
    if (decided != Result::Done) return decided;
    replacing = true;
    return CreateReplacement();
}

// What may be done about the file `st` at the target: Done when it may be replaced.
// With -k, whatever is there is kept: a link too, as on Windows, where Wine shows a Unix link
// to a file as that file.
OutputFile::Result OutputFile::Decide(const struct stat& st) {
    if (options_.existing == ExistingFile::Keep) return Result::Kept;
    if (S_ISLNK(st.st_mode)) return Result::ThroughLink;
    if (!S_ISREG(st.st_mode)) return Result::Failed;  // a folder, a device
    if (options_.keepIntact && FileIdentity(st) == options_.keepIntact->identity &&
        int64_t(st.st_size) == options_.keepIntact->size)
        return Result::KeptIntact;
    replace_ = true;
    return Result::Done;
}

OutputFile::Attempt OutputFile::AttemptOf(bool made) {
    if (made) return Attempt::Made;
    return errno == EEXIST ? Attempt::Taken : Attempt::Failed;
}

// Where the system makes no unnamed files: a temporary file under the first free name. It is
// told to the sweeper before it is made, as an empty file alone: one there already that holds
// anything is someone else's.
OutputFile::Result OutputFile::OpenNamedTemp() {
    const Attempt named = TryTempNames(0, true, [this](const std::string& candidate) {
        fd_ = ::openat(dir_, candidate.c_str(), kNewFile, 0666);
        return AttemptOf(fd_ >= 0);
    });
    return named == Attempt::Made ? Result::Done : Result::Failed;
}

uint64_t OutputFile::Identity() const { return Sweeper::IdentityOf(fd_); }

bool OutputFile::Create(const std::string& path) {
    Discard();
    const std::string native = Native(path);
    const size_t slash = native.rfind('/');
    ownFolders_ = std::make_unique<OutputFolders>(
        slash == std::string::npos ? "." : native.substr(0, slash + 1));
    return Create(*ownFolders_, "", native.substr(slash + 1)) == Result::Done;
}

bool OutputFile::Write(const void* data, size_t size) {
    if (fd_ < 0 || failed_) return false;
    const char* in = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t put = ::write(fd_, in, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            failed_ = true;
            return false;
        }
        in += put;
        size -= size_t(put);
    }
    return true;
}

const size_t OutputFile::kCopyPiece = size_t(128) << 10;

// Gives the unnamed file the name `name` in its folder: through the descriptor itself where the
// system permits it (AT_EMPTY_PATH), else through its entry in /proc/self/fd. Fails with EEXIST
// when something has that name.
bool OutputFile::LinkAs(const std::string& name) {
    bool& emptyPath = folders_->emptyPathLinks_;
    if (emptyPath) {
        if (::linkat(fd_, "", dir_, name.c_str(), AT_EMPTY_PATH) == 0) return true;
        if (errno == EEXIST) return false;
        emptyPath = false;  // not permitted here: the other way from now on
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    return ::linkat(AT_FDCWD, self.c_str(), dir_, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// The sweeper is told of each name before it is tried: a kill while the link is made can leave
// it. A file already there under that name is another, which the sweeper tells by its identity.
bool OutputFile::LinkUnderTempName() {
    const Attempt named =
        TryTempNames(Swept() ? Identity() : 0, false,
                     [this](const std::string& candidate) { return AttemptOf(LinkAs(candidate)); });
    if (named == Attempt::Taken) errno = EEXIST;
    return named == Attempt::Made;
}

// Names the whole unnamed file: the target's name where nothing was there, else a temporary
// name that Commit moves over the target.
OutputFile::Result OutputFile::NameUnnamed() {
    unnamed_ = false;
    if (!replace_) {
        if (LinkAs(name_)) {
            atName_ = true;
            return Result::Done;
        }
        if (errno != EEXIST) return CopyToNamed();
        struct stat st;  // a file was made there meanwhile
        if (::fstatat(dir_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Result::Failed;
        const Result decided = Decide(st);
        if (decided != Result::Done) return decided;
    }
    if (LinkUnderTempName()) return Result::Done;
    return errno == EEXIST ? Result::Failed : CopyToNamed();
}

// Where the system cannot name an unnamed file at all (no /proc, say), its bytes are copied to
// a named file instead.
OutputFile::Result OutputFile::CopyToNamed() {
    const int unnamed = fd_;
    fd_ = -1;
    Result named = Result::Failed;
    if (replace_) named = OpenNamedTemp();
    else if (MakeAtName()) named = Result::Done;
    bool ok = named == Result::Done;
    struct stat st;
    off_t from = 0;
    ok = ok && ::fstat(unnamed, &st) == 0;
    while (ok && from < st.st_size) {
        ssize_t put = ::copy_file_range(unnamed, &from, fd_, nullptr, size_t(st.st_size - from), 0);
        if (put < 0 && errno == EINTR) continue;
        ok = put > 0;
    }
    ::close(unnamed);
    if (named != Result::Done) return named;
    failed_ = !ok;
    return ok ? Result::Done : Result::Failed;
}

// Moves the whole temporary file to the target's name: over the file there when one is replaced,
// else only while none is there (one made there meanwhile is decided on as at the start).
OutputFile::Result OutputFile::MoveTemp() {
    if (!replace_) {
        if (::renameat2(dir_, temp_.c_str(), dir_, name_.c_str(), RENAME_NOREPLACE) == 0)
            return Result::Done;
        if (errno != EEXIST && errno != EINVAL && errno != ENOSYS) return Result::Failed;
        struct stat st;  // there, or the system cannot tell while it moves
        if (::fstatat(dir_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            const Result decided = Decide(st);
            if (decided != Result::Done) return decided;
        } else if (errno != ENOENT) {
            return Result::Failed;
        }
    }
    return ::renameat(dir_, temp_.c_str(), dir_, name_.c_str()) == 0 ? Result::Done
                                                                     : Result::Failed;
}

// Every error the system still has to give (a write that did not land, which a network file
// system tells only at the close) is taken before the file is moved over the target, so that a
// failure leaves the file there as it was.
OutputFile::Result OutputFile::Commit() {
    if (fd_ < 0) return Result::Failed;
    Result result = failed_ ? Result::Failed : unnamed_ ? NameUnnamed() : Result::Done;
    if (result != Result::Done) {
        Discard();
        return result;
    }
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (closed && !temp_.empty()) result = MoveTemp();
    if (!closed || result != Result::Done) {
        RemoveNamed();
        return closed ? result : Result::Failed;
    }
    ClearNote();
    atName_ = false;
    temp_.clear();
    return Result::Done;
}

// Removes the file this content made under a name (its own or a temporary one).
void OutputFile::RemoveNamed() {
    if (atName_ || !temp_.empty()) {
        ::unlinkat(dir_, (atName_ ? name_ : temp_).c_str(), 0);
        ClearNote();
    }
    atName_ = false;
    temp_.clear();
}

void OutputFile::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    unnamed_ = false;
    RemoveNamed();
}

// Measured on Linux (ext4): eight writers make 200,000 small files 2.8 times as fast as two,
// twelve only a little faster again.
unsigned UsefulWriters() { return 8; }

int64_t FileIdentity(const struct stat& st) {
    return int64_t(st.st_ino) ^ (int64_t(st.st_dev) << 40);
}

int LastError() { return errno; }

unsigned ProcessorsToUse() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 1;
    return unsigned(std::max(1, CPU_COUNT(&allowed)));
}

bool CreateFolder(const std::string& path) { return ::mkdir(Native(path).c_str(), 0777) == 0; }

bool IsFolder(const std::string& path) {
    struct stat st;
    return ::stat(Native(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> ListFiles(const std::string& folder) {
    std::vector<std::string> names;
    std::string dir = Native(folder);
    DIR* d = ::opendir(dir.c_str());
    if (!d) return names;
    while (dirent* e = ::readdir(d)) {
        struct stat st;
        std::string full = dir + "/" + e->d_name;
        if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(e->d_name);
    }
    ::closedir(d);
    return names;
}

}  // namespace files

#endif
