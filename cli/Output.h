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

    DataOutput& operator<<(std::string_view text) { return Add(text.data(), text.size()); }
    DataOutput& operator<<(const char* text) { return *this << std::string_view(text); }
    DataOutput& operator<<(char c) { return Add(&c, 1); }
    DataOutput& Add(const char* data, size_t size);
    DataOutput& Number(int64_t value, int width = 0);  // right-aligned in `width` columns
    // `text` then spaces up to `width` columns (a character of UTF-8 takes one column).
    DataOutput& Padded(std::string_view text, int width);
    bool Finish();                        // flushes; false when anything could not be written
    int Error() const { return error_; }  // the system's code for the failed write, or 0

private:
    static constexpr size_t kFlushAt = 1 << 16;
    void Flush();
    std::string buffer_;
    bool failed_ = false;
    int error_ = 0;
};

// Writes "darvex-cli: `text`" and a line end to standard error.
void Message(const std::string& text);

// Says that standard output took no more, for the system's reason `error`.
void OutputFailed(int error);
// Finishes `out`; when anything could not be written, says so and returns false.
bool FinishOutput(DataOutput& out);

// `text` with each control character written as \xHH, so that no byte of an archive can move
// the cursor, end a line or start a terminal's control sequence. Natively `text` is UTF-8: the
// C1 controls (U+0080 to U+009F) are escaped too, and so is each byte that is not UTF-8. On
// Windows it is ANSI bytes, and only the bytes below 0x20 and 0x7F are controls.
std::string EscapeControls(std::string_view text);
// `text` (UTF-8) as a JSON string, quotes included.
std::string JsonString(std::string_view text);
// The digits of `value`, as few as it takes.
int DecimalWidth(int64_t value);
// The columns `text` takes on a terminal: natively one per UTF-8 character, else one per byte.
int Columns(std::string_view text);
