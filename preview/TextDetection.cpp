/*
 * Judges bytes as text, and rewrites or counts line ends in one forward scan. The rewrite and the
 * count treat a CR followed by LF as a single end, so they agree on the number of lines.
 */
#include "preview/TextDetection.h"

#include "preview/Allocation.h"

bool IsAnsiText(const unsigned char* bytes, size_t size) {
    if (size == 0) return false;
    for (size_t i = 0; i < size; ++i) {
        const unsigned char c = bytes[i];
        if ((c < 32 && c != '\t' && c != '\r' && c != '\n') || c == 127) return false;
    }
    return true;
}

std::string WithWindowsLineEnds(std::string_view text) {
    size_t added = 0;  // an LF or a CR on its own each grows by one
    for (size_t i = 0; i < text.size(); ++i)
        if ((text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ||
            (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            ++added;
    std::string out;
    // The final length is already exact here: "a\nb" needs 3 + 1 bytes.
    if (!TryReserve(out, text.size() + added)) return out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out += "\r\n";
            // The LF of a pair was written with its CR; left in place, it would end a second line.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

size_t CountLines(std::string_view text) {
    size_t lines = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            ++lines;
    }
    // Empty text borrows '\n' and so counts 0 lines; "a\nb" has one end plus the unended "b", 2 in
    // all.
    const char last = text.empty() ? '\n' : text.back();
    return lines + (last != '\n' && last != '\r');
}
