// The response file: the names of the name list, one per line, in a ".lst" text file.
#include "FileSystem.h"
#include "PodArchive.h"
#include "SafeName.h"

namespace {

const char kExtension[] = ".lst";
const size_t kFlushAt = 1 << 16;

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

void PodArchive::MakeResponseFile(std::string name) {
    if (!EndsWith(name, kExtension)) name += kExtension;
    ui_.shell.SetStatus("Creating Response File.");

    // The name comes from a text box: it must not lead out of the application folder. The
    // file is written whole beside the target first, so a failure keeps the old one.
    files::OutputFile out;
    bool ok = IsSafeRelativeName(name) && out.Create(files::JoinPath(appFolder_, name));
    std::string text;
    const int rows = ui_.lstName.ListCount();
    for (int r = 0; ok && r < rows; ++r) {
        text += ui_.lstName.List(r);
        text += "\r\n";
        if (text.size() >= kFlushAt || r == rows - 1) {
            ok = out.Write(text.data(), text.size());
            text.clear();
        }
    }
    ok = ok && out.Commit() == files::OutputFile::Result::Done;

    ui_.shell.SetStatus("Response File " + name +
                        (ok ? " Was Created Successfully." : " Could Not Be Created."));
}
