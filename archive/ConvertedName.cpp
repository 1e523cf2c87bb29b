// ConvertedNames, in a file of its own: a program that never converts names (darvex.exe) links
// neither it nor the code page's conversions.
#include "archive/CodePage.h"
#include "archive/WrittenName.h"

namespace {

bool IsAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

// The base is constructed before pageLead_, so its constructor may keep this address but must not
// read through it. The page must be open by now, as its number fixes the lead bytes here.
ConvertedNames::ConvertedNames(const CodePage& page)
    : WrittenNames(&pageLead_), page_(page), pageLead_(page.Number()) {}

void ConvertedNames::Written(std::string_view part, std::string& out) const {
    if (IsAscii(part)) out.assign(part.data(), part.size());  // every Windows code page's ASCII
    else out = page_.ToUtf8(part);
}

// In code page 1252 the byte 0xE9 becomes C3 A9 and then its capital, C3 89.
void ConvertedNames::Capitals(std::string_view part, std::string& out) const {
    if (!IsAscii(part)) {
        out = UpperUtf8(page_.ToUtf8(part));
        return;
    }
    out.resize(part.size());
    for (size_t k = 0; k < part.size(); ++k) out[k] = UpperAscii(part[k]);
}

NameVerdict ConvertedNames::Check(std::string_view name) const {
    // The bytes are judged first as they stand, then each converted part again, since conversion
    // gives text that the first check has not seen. The first verdict other than Safe ends it.
    const NameVerdict verdict = WrittenNames::Check(name);
    if (verdict != NameVerdict::Safe) return verdict;
    std::string written;
    for (std::string_view part : Parts(name)) {
        if (IsAscii(part)) continue;  // as it is, and checked so
        bool whole = true;
        written = page_.ToUtf8(part, &whole);
        if (!whole) return NameVerdict::NotConverted;
        const NameVerdict each = CheckWrittenPart(written);
        if (each != NameVerdict::Safe) return each;
    }
    return NameVerdict::Safe;
}

// Add folds the capitals' bytes once more by the ANSI page. Equal capitals still give equal keys,
// but different ones may meet in one key, which Same tells apart by comparing the capitals
// themselves.
uint64_t ConvertedNames::Key(std::string_view name) const {
    OutputKey::Hash hash;
    std::string capitals;
    for (std::string_view part : Parts(name)) {
        Capitals(part, capitals);
        hash.Add(capitals);
    }
    return hash.Value();
}

bool ConvertedNames::Same(std::string_view a, std::string_view b) const {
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
