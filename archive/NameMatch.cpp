#include "archive/NameMatch.h"

#include <algorithm>

#include "archive/TextCase.h"

namespace {

std::string Fold(const NamePattern::CaseFold& fold, const std::string& text) {
    std::string folded = fold ? fold(text) : UpperCaseAnsi(text);
    std::replace(folded.begin(), folded.end(), '/', '\\');
    return folded;
}

// Whether `pattern` matches all of text[0, size). On a mismatch after a '*', the '*' takes one
// more character and the rest is tried again; only the latest '*' needs retrying, since an
// earlier one could only give the later one less to work with.
bool Wildcard(const std::string& pattern, const std::string& text, size_t size) {
    size_t p = 0, t = 0;
    size_t star = std::string::npos, starText = 0;
    while (t < size) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || (pattern[p] != '*' && pattern[p] == text[t]))) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            starText = t;
        } else if (star != std::string::npos) {
            p = star + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace

NamePattern::NamePattern(const std::string& pattern, CaseFold fold)
    : text_(pattern), fold_(std::move(fold)), folded_(Fold(fold_, pattern)) {
    while (folded_.size() > 1 && folded_.back() == '\\') folded_.pop_back();
}

bool NamePattern::Matches(const std::string& name) const {
    const std::string folded = Fold(fold_, name);
    if (Wildcard(folded_, folded, folded.size())) return true;
    for (size_t k = 0; k < folded.size(); ++k)
        if (folded[k] == '\\' && Wildcard(folded_, folded, k)) return true;
    return false;
}
