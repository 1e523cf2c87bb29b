/*
 * Indexes a text by the offset at which each line starts, without copying the text. The
 * constructor counts the lines, sizes the index once, then fills it and notes the widest line;
 * Line then cuts a view between two neighbouring offsets, and Columns turns a part of such a line
 * into what is drawn.
 */
#include "preview/TextLines.h"

#include "preview/Allocation.h"

namespace {

size_t ColumnsOf(std::string_view line) {
    size_t column = 0;
    // A tab moves to the next multiple of 8: from column 3 to 8, from column 8 to 16.
    for (char c : line) column = c == '\t' ? (column / kTabColumns + 1) * kTabColumns : column + 1;
    return column;
}

}  // namespace

TextLines::TextLines(std::string_view text) : text_(text) {
    size_t lines = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '\r' && text[i + 1] == '\n') ++lines;
    const bool unended =
        !text.empty() && (text.size() < 2 || text.substr(text.size() - 2) != "\r\n");
    // The extra entry closes the last line: "a\r\nb" gives 0, 3, 4.
    if (!TryResize(starts_, lines + unended + 1)) return;
    size_t line = 0, start = 0;
    auto add = [&](size_t end) {
        starts_[line++] = uint32_t(start);
        const size_t columns = ColumnsOf(text.substr(start, end - start));
        if (columns > widest_) widest_ = columns;
    };
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '\r' && text[i + 1] == '\n') {
            add(i);
            start = i + 2;
            ++i;
        }
    if (unended) add(text.size());
    starts_[line] = uint32_t(text.size());
    ready_ = true;
}

std::string_view TextLines::Line(size_t i) const {
    if (i >= Count()) return std::string_view();
    std::string_view line = text_.substr(starts_[i], starts_[i + 1] - starts_[i]);
    if (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n") line.remove_suffix(2);
    return line;
}

std::string TextLines::Columns(std::string_view line, size_t first, size_t count) {
    std::string shown;
    size_t column = 0;
    for (char c : line) {
        if (column >= first + count) break;
        const size_t next = c == '\t' ? (column / kTabColumns + 1) * kTabColumns : column + 1;
        // A tab partly left of `first` still fills its visible columns: "a\tb" from column 6, 3
        // wide, shows two spaces and "b".
        for (size_t at = column; at < next; ++at)
            if (at >= first && at < first + count) shown += c == '\t' ? ' ' : c;
        column = next;
    }
    return shown;
}
