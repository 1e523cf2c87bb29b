// Which entries a command works on: those that a pattern matches (every entry without
// patterns), less those that an --exclude pattern matches.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "archive/NameMatch.h"
#include "cli/NameText.h"

class Selection {
public:
    // Patterns and exclusions as the user typed them.
    Selection(const std::vector<std::string>& patterns, const std::vector<std::string>& excludes,
              const NameText& text);

    // True when `name` is chosen; notes the patterns that match it.
    bool Chooses(std::string_view name);
    // The patterns, as typed, that have matched no name so far.
    std::vector<std::string> Unmatched() const;
    bool HasPatterns() const { return !patterns_.empty(); }
    // False when every name is chosen.
    bool Filters() const { return !patterns_.empty() || !excludes_.empty(); }

private:
    struct Pattern {
        std::string typed;
        NamePattern pattern;
        bool possible;  // false when it holds a character that no name can hold
        bool matched;
    };
    static std::vector<Pattern> Make(const std::vector<std::string>& typed, const NameText& text);
    std::vector<Pattern> patterns_;
    std::vector<Pattern> excludes_;
};
