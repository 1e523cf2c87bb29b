#include "WrittenName.h"

WrittenNames::WrittenNames() : lead_(SystemLeadBytes()) {}

NameVerdict WrittenNames::Check(std::string_view name) const { return CheckName(name); }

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
