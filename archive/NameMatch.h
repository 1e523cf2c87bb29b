// How entries are chosen by their names: the plain contains-test of Find, and the wildcard
// patterns of darvex-cli extract.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// True when `name` contains `text` byte for byte (no case folding): Find's comparison.
inline bool NameContains(std::string_view name, std::string_view text) {
    return name.find(text) != std::string_view::npos;
}

// A wildcard pattern for entry names. '*' stands for any run of characters, folder
// separators included (so "*.WAV" matches "SOUNDS\ENGINE.WAV"), and '?' for any one
// character; '\' and '/' both separate folders; letter case is ignored by the rules of the
// ANSI code page, or by `fold` where given. A pattern chooses the names it matches whole, and every
// name inside a folder it matches: "SOUNDS" chooses "SOUNDS\ENGINE.WAV".
class NamePattern {
public:
    using CaseFold = std::function<std::string(const std::string&)>;
    explicit NamePattern(const std::string& pattern, CaseFold fold = nullptr);
    bool Matches(const std::string& name) const;
    const std::string& Text() const { return text_; }  // as given

private:
    std::string text_;
    CaseFold fold_;
    std::string folded_;  // upper case, '\' for both separators, no separator at the end
};
