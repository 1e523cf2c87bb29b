#include "WrittenName.h"

#include "CodePage.h"

namespace {

bool IsAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

WrittenNames::WrittenNames() : lead_(SystemLeadBytes()) {}

WrittenNames::WrittenNames(const CodePage& page)
    : page_(&page), pageLead_(page.Number()), lead_(&pageLead_) {}

void WrittenNames::Written(std::string_view part, std::string& out) const {
    if (page_ && !IsAscii(part)) out = page_->ToUtf8(part);
    else out.assign(part.data(), part.size());
}

void WrittenNames::Capitals(std::string_view part, std::string& out) const {
    if (!page_ || IsAscii(part)) {
        out.resize(part.size());
        for (size_t k = 0; k < part.size(); ++k) out[k] = UpperAscii(part[k]);
        return;
    }
    out = UpperUtf8(page_->ToUtf8(part));
}

NameVerdict WrittenNames::Check(std::string_view name) const {
    const NameVerdict verdict = CheckName(name);
    if (verdict != NameVerdict::Safe || !page_) return verdict;
    std::string written;
    for (std::string_view part : Parts(name)) {
        if (IsAscii(part)) continue;  // as it is, and checked so
        bool whole = true;
        written = page_->ToUtf8(part, &whole);
        if (!whole) return NameVerdict::NotConverted;
        const NameVerdict each = CheckWrittenPart(written);
        if (each != NameVerdict::Safe) return each;
    }
    return NameVerdict::Safe;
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

uint64_t WrittenNames::Key(std::string_view name) const {
    if (!page_) return OutputKey::Of(name);
    OutputKey::Hash hash;
    std::string capitals;
    for (std::string_view part : Parts(name)) {
        Capitals(part, capitals);
        hash.Add(capitals);
    }
    return hash.Value();
}

bool WrittenNames::Same(std::string_view a, std::string_view b) const {
    if (!page_) return OutputKey::Same(a, b);
    const NameComponents ca = Parts(a), cb = Parts(b);
    auto i = ca.begin(), j = cb.begin();
    std::string x, y;
    for (; i != ca.end() && j != cb.end(); ++i, ++j) {
        Capitals(*i, x);
        Capitals(*j, y);
        if (x != y) return false;
    }
    return !(i != ca.end()) && !(j != cb.end());
}
