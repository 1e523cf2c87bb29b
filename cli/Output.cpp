/*
 * Gathers data for standard output in one buffer, handed on once 64 KiB have piled up, while
 * messages go straight to standard error. DataOutput keeps a write failure to itself until
 * FinishOutput flushes the rest and reports it, so that call comes last. The free functions make
 * text fit for a terminal or JSON and measure its columns.
 */
#include "cli/Output.h"

#include <cerrno>
#include <charconv>

#include "archive/CodePage.h"
#include "cli/Console.h"

const char kProgram[] = "darvex-cli";

namespace {

const char kHex[] = "0123456789abcdef";

void AppendEscape(std::string& out, unsigned char c) {
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

#ifndef _WIN32
bool IsControl(char32_t code) {
    return code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F);
}

#endif

}  // namespace

DataOutput& DataOutput::Add(const char* data, size_t size) {
    buffer_.append(data, size);
    if (buffer_.size() >= kFlushAt) Flush();
    return *this;
}

DataOutput& DataOutput::Number(int64_t value, int width) {
    // The longest value, the int64_t minimum, takes 20 characters. to_chars adds no terminating
    // zero, so the length comes from its end pointer.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const int length = int(end - digits);
    if (width > length) buffer_.append(size_t(width - length), ' ');
    return Add(digits, size_t(length));
}

DataOutput& DataOutput::Padded(std::string_view text, int width) {
    *this << text;
    const int columns = Columns(text);
    // Counted in columns, not bytes: natively "é" is two bytes but one column, so a width of 4
    // adds three spaces. Wider text is left whole.
    if (columns < width) buffer_.append(size_t(width - columns), ' ');
    return *this;
}

void DataOutput::Flush() {
    if (buffer_.empty()) return;
    // After a failure later data is dropped, so nothing follows the gap and error_ keeps the first
    // reason.
    if (!failed_ && std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) != buffer_.size()) {
        failed_ = true;
        error_ = errno;
    }
    buffer_.clear();
}

bool DataOutput::Finish() {
    Flush();
    // fwrite may leave bytes in the C library's own buffer, so a full disk can show up as late as
    // here.
    if (std::fflush(stdout) != 0 && !failed_) {
        failed_ = true;
        error_ = errno;
    }
    return !failed_;
}

void Message(const std::string& text) {
    const std::string line = std::string(kProgram) + ": " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void OutputFailed(int error) {
    Message("standard output: write failed: " + DescribeSystemError(error));
}

bool FinishOutput(DataOutput& out) {
    if (out.Finish()) return true;
    OutputFailed(out.Error());
    return false;
}

std::string EscapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
#ifdef _WIN32
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) AppendEscape(out, c);
        else out += ch;
    }
#else
    for (size_t i = 0; i < text.size();) {
        char32_t code = 0;
        const size_t length = DecodeUtf8(text, i, code);
        if (length == 0) {
            // Decoding resumes at the very next byte, so a broken sequence does not swallow valid
            // characters after it.
            AppendEscape(out, static_cast<unsigned char>(text[i++]));
        } else if (IsControl(code)) {
            // IsControl accepts nothing above 0x9F, so the cast loses nothing: U+0085, two bytes
            // in UTF-8, comes out as \x85.
            AppendEscape(out, static_cast<unsigned char>(code));
            i += length;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
#endif
    return out;
}

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            } else {
                out += ch;
            }
        }
    }
    return out + "\"";
}

int DecimalWidth(int64_t value) {
    char digits[24];
    return int(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
}

int Columns(std::string_view text) {
#ifdef _WIN32
    return int(text.size());
#else
    int columns = 0;
    for (char ch : text)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++columns;
    return columns;
#endif
}
