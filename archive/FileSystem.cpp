// The parts of the file-system layer that are the same on every platform.
#include "archive/FileSystem.h"

#include <algorithm>

namespace files {

// "~" and then a number in base 36, as long as the target's name: "BIGFOOT.BIN" gives
// "~0000000000", "~0000000001", ... A one-letter name has 37 one-letter temporary names, a
// two-letter one 36; a folder can hold them all (a folder of every letter and digit leaves a
// one-letter name only "~" on Windows, where letter case makes no other name), so beyond the
// names of a short target's length come names of kLongerName characters.
std::string DefaultTempName(std::string_view target, unsigned number) {
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    const size_t kLongerName = 8;
    auto numbered = [](size_t length, unsigned n) {
        std::string name(length, '0');
        name[0] = '~';
        for (size_t at = name.size() - 1; n > 0; --at) {
            if (at == 0) return std::string();  // the number does not fit
            name[at] = kDigits[n % 36];
            n /= 36;
        }
        return name;
    };
    if (target.empty()) return std::string();
    if (target.size() == 1) {
        if (number == 0) return "~";
        if (number <= 36) return std::string(1, kDigits[number - 1]);
        return numbered(kLongerName, number - 37);
    }
    std::string name = numbered(target.size(), number);
    if (!name.empty() || target.size() >= kLongerName) return name;
    unsigned own = 1;  // the names of the target's length: 36 to the power of its length - 1
    for (size_t i = 1; i < target.size(); ++i) own *= 36;
    return numbered(kLongerName, number - own);
}

OutputFolders::Held* OutputFolders::Open(std::string_view relative, bool& throughLink) {
    throughLink = false;
    key_.assign(relative.data(), relative.size());
    auto found = open_.find(key_);
    if (found != open_.end()) return found->second;
    if (open_.size() >= kMostOpen) CloseAll();
    Held* held = OpenAnew(relative, throughLink);
    if (held) open_.emplace(key_, held);
    return held;
}

OutputFolders::Made OutputFolders::Enter(std::string_view relative) {
    bool throughLink = false;
    if (Open(relative, throughLink)) return Made::Made;
    return throughLink ? Made::ThroughLink : Made::Failed;
}

OutputFile::Result OutputFile::Create(OutputFolders& folders, std::string_view folder,
                                      std::string_view name, const OutputOptions& options) {
    Discard();
    folders_ = &folders;
    options_ = options;
    name_.assign(name.data(), name.size());
    if (Swept()) folder_.assign(folder.data(), folder.size());
    failed_ = false;
    replace_ = false;
    bool throughLink = false;
    OutputFolders::Held* held = folders.Open(folder, throughLink);
    if (!held) return throughLink ? Result::ThroughLink : Result::Failed;
    if (name_.empty()) return Result::Failed;
    return CreateIn(*held, folder);
}

void OutputFile::Note(const std::string& name, uint64_t identity, bool onlyIfEmpty) {
    if (folders_) folders_->note_.Set(folder_, name, identity, onlyIfEmpty);
}

void OutputFile::ClearNote() {
    if (folders_) folders_->note_.Clear();
}

// A new file that takes one write, where a sweeper's note covers it: the sweeper removes it
// should a kill cut that write short, and it costs less than one made without a name.
bool OutputFile::MadeAtItsName() const {
    return Swept() && options_.size >= 0 && options_.size <= kOneWrite;
}

namespace {

const unsigned kMostTempNames = 64;  // beyond this a folder is not worth searching further

}  // namespace

OutputFile::Attempt OutputFile::TryTempNames(
    uint64_t identity, bool onlyIfEmpty, const std::function<Attempt(const std::string&)>& make) {
    for (unsigned attempt = 0; attempt < kMostTempNames; ++attempt) {
        const std::string candidate = options_.tempName(name_, attempt);
        if (candidate.empty()) break;
        Note(candidate, identity, onlyIfEmpty);
        const Attempt tried = make(candidate);
        if (tried == Attempt::Made) {
            temp_ = candidate;
            if (onlyIfEmpty && Swept()) Note(temp_, Identity());
            return tried;
        }
        ClearNote();
        if (tried == Attempt::Failed) return tried;
    }
    return Attempt::Taken;
}

bool OutputFile::CopyFrom(InputFile& in, int64_t offset, int64_t size, char* buffer,
                          size_t bufferSize) {
    if (!IsOpen() || failed_ || !in.IsOpen() || offset < 0 || size < 0) return false;
    const int64_t most = int64_t(std::min(bufferSize, kCopyPiece));
    while (size > 0) {
        const size_t piece = size_t(std::min<int64_t>(size, most));
        if (piece == 0 || !in.ReadAt(offset, buffer, piece)) return false;
        if (!Write(buffer, piece)) return false;
        offset += int64_t(piece);
        size -= int64_t(piece);
    }
    return true;
}

}  // namespace files
