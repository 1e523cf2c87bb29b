#include "Archives.h"

#include <algorithm>

#include "FileSystem.h"
#include "NameMatch.h"

#include "Output.h"
#include "Pod2Format.h"

bool ReadArchive(const std::string& path, DirectoryRead& read) {
    read = ReadDirectory(path);
    switch (read.result) {
    case DirectoryResult::Loaded: return true;
    case DirectoryResult::WrongTag:
        Message(Shown(path) + ": not a POD2 archive (its tag is \"" +
                Shown(pod2::UpToZero(read.directory.format)) + "\")");
        return false;
    case DirectoryResult::Damaged:
    case DirectoryResult::Stopped: break;
    }
    Message(Shown(path) + ": the archive " + DescribeFault(read.fault));
    return false;
}

std::vector<std::string> ExpandArchives(const std::vector<std::string>& operands, bool& failed) {
    std::vector<std::string> archives;
    for (const std::string& operand : operands) {
        const size_t name = operand.find_last_of("\\/") + 1;  // 0 when there is no folder
        files::InputFile file;
        if (operand.find_first_of("*?", name) == std::string::npos || file.Open(operand)) {
            archives.push_back(operand);
            continue;
        }
        const std::string folder = operand.substr(0, name);
        const NamePattern pattern(operand.substr(name));
        std::vector<std::string> matches;
        for (const std::string& candidate : files::ListFiles(folder.empty() ? "." : folder))
            if (pattern.Matches(candidate)) matches.push_back(folder + candidate);
        if (matches.empty()) {
            Message(Shown(operand) + ": no archive matches");
            failed = true;
        }
        std::sort(matches.begin(), matches.end());
        archives.insert(archives.end(), matches.begin(), matches.end());
    }
    return archives;
}
