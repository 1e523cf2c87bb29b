// The response file: the names of the name list, one per line, in a ".lst" text file.
#include "archive/FileSystem.h"
#include "archive/ResponseFileWriter.h"
#include "archive/SafeName.h"
#include "form/PodArchive.h"

namespace {

const char kExtension[] = ".lst";

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

void PodArchive::MakeResponseFile(std::string name) {
    if (!EndsWith(name, kExtension)) name += kExtension;
    ui_.shell.SetStatus("Creating Response File.");

    // The name comes from a text box: it must not lead out of the application folder. The
    // file is written whole beside the target first, so a failure keeps the old one.
    const bool ok = IsSafeRelativeName(name) &&
                    SaveNameList(files::JoinPath(appFolder_, name), size_t(ui_.lstName.ListCount()),
                                 [this](size_t r) { return ui_.lstName.List(int(r)); });

    ui_.shell.SetStatus("Response File " + name +
                        (ok ? " Was Created Successfully." : " Could Not Be Created."));
}
