/*
 * Walks a name component by component and builds the folder split, the hash and the comparison of
 * names on that walk. Iterator::Find does the stepping: begin() starts it at 0 and each ++ resumes
 * at the end of the last component. Of and Same split and fold alike, so names that Same finds
 * equal also hash equally.
 */
#include "archive/EntryName.h"

#include <array>
#include <string>

#include "archive/TextCase.h"

namespace {

// The code page's upper-casing of every byte, asked once of the system (or its native copy).
std::array<unsigned char, 256> MakeUpperTable() {
    std::array<unsigned char, 256> table{};
    for (unsigned c = 0; c < 256; ++c) {
        const std::string upper = UpperCaseAnsi(std::string(1, char(c)));
        table[c] = upper.size() == 1 ? static_cast<unsigned char>(upper[0]) : (unsigned char)c;
    }
    return table;
}

}  // namespace

unsigned char UpperAnsiByte(unsigned char c) {
    static const std::array<unsigned char, 256> table = MakeUpperTable();
    return table[c];
}

LeadBytes::LeadBytes(unsigned codePage) {
    auto mark = [this](unsigned from, unsigned to) {
        for (unsigned c = from; c <= to; ++c) lead_[c] = true;
        // Lets an Iterator drop a table that marks nothing and spare the lookup for each byte.
        any_ = true;
    };
    switch (codePage) {
    case 932:
        mark(0x81, 0x9F);
        mark(0xE0, 0xFC);
        break;
    case 936:
    case 949:
    case 950: mark(0x81, 0xFE); break;
    default: break;
    }
}

void NameComponents::Iterator::Find(size_t from) {
    const size_t size = name_.size();
    for (size_t at = from; at < size;) {
        while (at < size && IsSeparator(name_[at])) ++at;
        size_t end = at;
        // A lead byte at the very end counts alone, so `end` never passes `size`.
        while (end < size && !IsSeparator(name_[end]))
            end +=
                lead_ && (*lead_)(static_cast<unsigned char>(name_[end])) && end + 1 < size ? 2 : 1;
        if (end > at && !(end - at == 1 && name_[at] == '.')) {
            start_ = at;
            end_ = end;
            return;
        }
        at = end;
    }
    // No component can start here, and end() arrives at the same value, which is how a loop stops.
    start_ = end_ = size + 1;
}

ParentAndLeaf SplitLast(std::string_view path, const LeadBytes* lead) {
    // Found from the start, as a lead byte's partner can be a separator byte.
    size_t parentEnd = 0, leafStart = path.size(), leafEnd = path.size();
    const NameComponents parts(path, lead);
    for (auto part = parts.begin(); part != parts.end(); ++part) {
        // The previous leaf's end becomes the parent's end once a further component turns up. For
        // "A\B\C\" parentEnd goes 0, 1, 3, giving "A\B" and "C".
        if (leafStart < path.size()) parentEnd = leafEnd;
        leafEnd = part.End();
        leafStart = leafEnd - (*part).size();
    }
    if (leafStart == path.size()) return {std::string_view(), std::string_view()};
    return {path.substr(0, parentEnd), path.substr(leafStart, leafEnd - leafStart)};
}

void OutputKey::Hash::Add(std::string_view component) {
    const uint64_t kPrime = 0x100000001b3ull;
    // The separator keeps "AB", "C" apart from "A", "BC", and is the same byte whichever one the
    // name used.
    if (!first_) state_ = (state_ ^ uint8_t('\\')) * kPrime;
    first_ = false;
    for (char c : component)
        state_ = (state_ ^ UpperAnsiByte(static_cast<unsigned char>(c))) * kPrime;
}

uint64_t OutputKey::Hash::Value() const {  // FNV's low bits are weak: mixed as splitmix64 does
    // Works on a copy, so more components can be added after a folder's value is taken.
    uint64_t x = state_;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

uint64_t OutputKey::Of(std::string_view name) {
    Hash hash;
    for (std::string_view component : NameComponents(name)) hash.Add(component);
    return hash.Value();
}

bool OutputKey::Same(std::string_view a, std::string_view b) {
    const NameComponents ca(a), cb(b);
    auto i = ca.begin(), j = cb.begin();
    for (; i != ca.end() && j != cb.end(); ++i, ++j) {
        const std::string_view x = *i, y = *j;
        // Folding goes byte for byte and never changes a length, so unequal lengths settle it.
        if (x.size() != y.size()) return false;
        for (size_t k = 0; k < x.size(); ++k)
            if (UpperAnsiByte(static_cast<unsigned char>(x[k])) !=
                UpperAnsiByte(static_cast<unsigned char>(y[k])))
                return false;
    }
    // Both must have run out: "A" is not "A\B".
    return !(i != ca.end()) && !(j != cb.end());
}
