#include "Output.h"

#include <charconv>

const char kProgram[] = "darvex-cli";

namespace {

const char kHex[] = "0123456789abcdef";

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

DataOutput& DataOutput::Add(const char* data, size_t size) {
    buffer_.append(data, size);
    if (buffer_.size() >= kFlushAt) Flush();
    return *this;
}

DataOutput& DataOutput::Number(int64_t value, int width) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const int length = int(end - digits);
    if (width > length) buffer_.append(size_t(width - length), ' ');
    return Add(digits, size_t(length));
}

DataOutput& DataOutput::Shown(std::string_view text) {
    for (char c : text)
        if (IsControl(static_cast<unsigned char>(c))) return *this << ::Shown(std::string(text));
    return Add(text.data(), text.size());
}

DataOutput& DataOutput::Padded(const std::string& text, int width) {
    const std::string shown = ::Shown(text);
    *this << shown;
    if (int(shown.size()) < width) buffer_.append(size_t(width) - shown.size(), ' ');
    return *this;
}

void DataOutput::Flush() {
    if (buffer_.empty()) return;
    if (!failed_ && std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) != buffer_.size())
        failed_ = true;
    buffer_.clear();
}

bool DataOutput::Finish() {
    Flush();
    if (std::fflush(stdout) != 0) failed_ = true;
    return !failed_;
}

void Message(const std::string& text) {
    const std::string line = std::string(kProgram) + ": " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

std::string Shown(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (!IsControl(c)) {
            out += ch;
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string JsonString(const std::string& text) {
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
            if (IsControl(c)) {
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
