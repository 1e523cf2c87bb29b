/*
 * Splits entry names into components and hashes or compares them without regard to case. Of and
 * Same both walk NameComponents and fold bytes through one table, so names that Same accepts also
 * have equal hashes; a change to the splitting or folding must reach both.
 */
#include "EntryName.h"

#include <array>
#include <string>

#include "TextCase.h"

namespace {

// The code page's upper-casing of every byte, asked once of the system (or its native copy).
std::array<unsigned char, 256> MakeUpperTable() {
    std::array<unsigned char, 256> table{};
    for (unsigned c = 0; c < 256; ++c) {
        const std::string upper = UpperCaseAnsi(std::string(1, char(c)));
        // The table maps one byte to one byte, so a result of another length leaves the byte as it
        // is.
        table[c] = upper.size() == 1 ? static_cast<unsigned char>(upper[0]) : (unsigned char)c;
    }
    return table;
}

}  // namespace

unsigned char UpperAnsiByte(unsigned char c) {
    static const std::array<unsigned char, 256> table = MakeUpperTable();
    return table[c];
}

void NameComponents::Iterator::Find(size_t from) {
    const size_t size = name_.size();
    for (size_t at = from; at < size;) {
        while (at < size && IsSeparator(name_[at])) ++at;
        size_t end = at;
        while (end < size && !IsSeparator(name_[end])) ++end;
        // Only a lone "." is passed over; ".." is still a component. In "A\.\B" the search from 1
        // skips index 2 and stops at "B", index 4.
        if (end > at && !(end - at == 1 && name_[at] == '.')) {
            start_ = at;
            end_ = end;
            return;
        }
        at = end;
    }
    // One past the size, where no component can start. end() holds the same value, and a further
    // ++ stays there.
    start_ = end_ = size + 1;
}

void OutputKey::Hash::Add(std::string_view component) {
    const uint64_t kPrime = 0x100000001b3ull;
    // The separator is hashed between components and always as '\', so "A/B" and "A\B" agree while
    // "AB" is hashed differently.
    if (!first_) state_ = (state_ ^ uint8_t('\\')) * kPrime;
    first_ = false;
    for (char c : component)
        state_ = (state_ ^ UpperAnsiByte(static_cast<unsigned char>(c))) * kPrime;
}

uint64_t OutputKey::Hash::Value() const {  // FNV's low bits are weak: mixed as splitmix64 does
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
        if (x.size() != y.size()) return false;
        for (size_t k = 0; k < x.size(); ++k)
            if (UpperAnsiByte(static_cast<unsigned char>(x[k])) !=
                UpperAnsiByte(static_cast<unsigned char>(y[k])))
                return false;
    }
    // Both must have run out: "A/B" and "A/B/C" match as far as they go but differ.
    return !(i != ca.end()) && !(j != cb.end());
}
