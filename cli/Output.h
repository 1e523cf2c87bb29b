// darvex-cli's output: data to standard output through one buffer, messages to standard
// error with the program's name in front.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

extern const char kProgram[];  // "darvex-cli"

// Standard output, written in large pieces. A failed write is remembered, and Finish() says
// whether everything reached it.
class DataOutput {
public:
    DataOutput() { buffer_.reserve(kFlushAt + 4096); }
    ~DataOutput() { Flush(); }
    DataOutput(const DataOutput&) = delete;
    DataOutput& operator=(const DataOutput&) = delete;

    DataOutput& operator<<(const std::string& text) { return Add(text.data(), text.size()); }
    DataOutput& operator<<(const char* text) {
        return Add(text, std::char_traits<char>::length(text));
    }
    DataOutput& operator<<(char c) { return Add(&c, 1); }
    DataOutput& Add(const char* data, size_t size);
    DataOutput& Number(int64_t value, int width = 0);        // right-aligned in `width` columns
    DataOutput& Shown(std::string_view text);                // as ::Shown(text)
    DataOutput& Padded(const std::string& text, int width);  // shown, then spaces to `width`
    bool Finish();  // flushes; false when anything could not be written

private:
    static constexpr size_t kFlushAt = 1 << 16;
    void Flush();
    std::string buffer_;
    bool failed_ = false;
};

// Writes "darvex-cli: `text`" and a line end to standard error.
void Message(const std::string& text);

// `text` with each control character written as \xHH, so that no byte of an archive can move
// the cursor or end a line of the output.
std::string Shown(const std::string& text);
// `text` (UTF-8) as a JSON string, quotes included.
std::string JsonString(const std::string& text);
// The digits of `value`, as few as it takes.
int DecimalWidth(int64_t value);
