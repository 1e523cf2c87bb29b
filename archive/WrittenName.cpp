#include "archive/WrittenName.h"

WrittenNames::WrittenNames() : lead_(SystemLeadBytes()) {}

NameVerdict WrittenNames::Check(std::string_view name) const {
    const NameVerdict verdict = CheckName(name);
    return verdict == NameVerdict::Safe && SlashEndsAPart(name) ? NameVerdict::SlashInName
                                                                : verdict;
}

bool WrittenNames::SlashEndsAPart(std::string_view name) const {
    const NameComponents parts = Parts(name);
    for (auto part = parts.begin(); part != parts.end(); ++part)
        if (part.End() < name.size() && !part.EndsInBackslash()) return true;
    return false;
}

bool WrittenNames::NamesFolder(std::string_view name) const {
    size_t end = 0;  // past the last part: a separator follows it there, if anything
    const NameComponents parts = Parts(name);
    for (auto part = parts.begin(); part != parts.end(); ++part) end = part.End();
    return end > 0 && end < name.size();
}

void WrittenNames::Written(std::string_view part, std::string& out) const {
    out.assign(part.data(), part.size());
}

void WrittenNames::Path(std::string_view name, std::string& folder, std::string& leaf) const {
    folder.clear();
    leaf.clear();
    std::string written;
    for (std::string_view part : Parts(name)) {
        if (!leaf.empty()) {
            if (!folder.empty()) folder += '\\';
            folder += leaf;
        }
        Written(part, written);
        leaf.swap(written);
    }
}

std::string WrittenNames::Folder(std::string_view folder) const {
    std::string path, written;
    for (std::string_view part : Parts(folder)) {
        Written(part, written);
        path += written;
        path += '\\';
    }
    return path;
}

uint64_t WrittenNames::Key(std::string_view name) const { return OutputKey::Of(name); }

bool WrittenNames::Same(std::string_view a, std::string_view b) const {
    return OutputKey::Same(a, b);
}
