/*
 * Compiles the typed patterns once, then tests names against them one at a time. Chooses marks the
 * patterns that match as it goes, so Unmatched tells the truth only after every name has been
 * through it.
 */
#include "cli/Selection.h"

std::vector<Selection::Pattern> Selection::Make(const std::vector<std::string>& typed,
                                                const NameText& text) {
    std::vector<Pattern> made;
    for (const std::string& t : typed) {
        bool complete = true;
        const std::string bytes = text.Typed(t, &complete);
        made.push_back({t,
                        NamePattern(bytes, [&text](const std::string& s) { return text.Upper(s); }),
                        complete, false});
    }
    return made;
}

Selection::Selection(const std::vector<std::string>& patterns,
                     const std::vector<std::string>& excludes, const NameText& text)
    : patterns_(Make(patterns, text)), excludes_(Make(excludes, text)) {}

bool Selection::Chooses(std::string_view view) {
    bool chosen = patterns_.empty();
    if (chosen && excludes_.empty()) return true;
    const std::string name(view);
    // The loop goes on after a match, since a later pattern that fits the same name must be marked
    // too. The mark stays even when an exclusion below then rejects the name.
    for (Pattern& p : patterns_) {
        if (p.possible && p.pattern.Matches(name)) {
            p.matched = true;
            chosen = true;
        }
    }
    if (!chosen) return false;
    for (const Pattern& e : excludes_)
        if (e.possible && e.pattern.Matches(name)) return false;
    return true;
}

std::vector<std::string> Selection::Unmatched() const {
    std::vector<std::string> unmatched;
    for (const Pattern& p : patterns_)
        if (!p.matched) unmatched.push_back(p.typed);
    return unmatched;
}
