#include "archive/ResponseFileWriter.h"

#include "archive/FileSystem.h"

namespace {

const size_t kPiece = 1 << 16;

}  // namespace

bool WriteNameList(size_t count, const NameAt& name, const TextSink& write) {
    std::string text;
    for (size_t r = 0; r < count; ++r) {
        text += name(r);
        text += "\r\n";
        // The last name flushes the remainder, however short.
        if (text.size() >= kPiece || r + 1 == count) {
            if (!write(text.data(), text.size())) return false;
            text.clear();
        }
    }
    return true;
}

bool SaveNameList(const std::string& path, size_t count, const NameAt& name) {
    files::OutputFile out;
    if (!out.Create(path)) return false;
    const bool written = WriteNameList(
        count, name, [&out](const char* data, size_t size) { return out.Write(data, size); });
    return written && out.Commit() == files::OutputFile::Result::Done;
}
