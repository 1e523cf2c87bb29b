// The lines of a text as the viewer's list of lines shows them: found once, each then read by
// its number, with its tabs put out to columns of 8. A text of a million short lines costs a
// number a line, and showing one costs only the part of it on screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr size_t kTabColumns = 8;

class TextLines {
public:
    // `text` ends every line with CR LF (WithWindowsLineEnds) and outlives this.
    explicit TextLines(std::string_view text);

    // False when the memory for the lines' starts was not to be had.
    bool Ready() const { return ready_; }
    size_t Count() const { return starts_.empty() ? 0 : starts_.size() - 1; }
    // Line `i` without its end.
    std::string_view Line(size_t i) const;
    // The most columns a line takes, tabs put out.
    size_t WidestColumns() const { return widest_; }
    // What a line shows from column `first`, at most `count` columns: tabs as spaces.
    static std::string Columns(std::string_view line, size_t first, size_t count);

private:
    std::string_view text_;
    std::vector<uint32_t> starts_;  // of each line, and the end of the text
    size_t widest_ = 0;
    bool ready_ = false;
};
