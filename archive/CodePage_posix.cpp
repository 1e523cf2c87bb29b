#ifndef _WIN32

#include "archive/CodePage.h"

#include "archive/EntryName.h"

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <cerrno>
#include <memory>

namespace {

// One iconv converter, closed when it goes. A converter holds a state, so one is made for each
// conversion of a multi-byte page: workers convert names side by side.
struct Converter {
    iconv_t cd;
    Converter(const std::string& to, const std::string& from)
        : cd(iconv_open(to.c_str(), from.c_str())) {}
    ~Converter() {
        if (Valid()) iconv_close(cd);
    }
    // A copy would close the same descriptor a second time.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    // iconv_open reports failure as -1 cast to iconv_t, not as null.
    bool Valid() const { return cd != iconv_t(-1); }
};

std::string IconvName(unsigned number) { return "CP" + std::to_string(number); }

// Converts `in` whole; false when iconv refuses any of it.
bool ConvertAll(const Converter& c, std::string_view in, std::string& out) {
    out.clear();
    // Null input puts the converter back in its initial state, so nothing left by an earlier
    // conversion affects this one.
    iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
    char buffer[256];
    char* from = const_cast<char*>(in.data());
    size_t left = in.size();
    while (left > 0) {
        char* to = buffer;
        size_t room = sizeof buffer;
        const size_t done = iconv(c.cd, &from, &left, &to, &room);
        out.append(buffer, size_t(to - buffer));
        // E2BIG means just that `buffer` is full: what it held is already appended, and the loop
        // goes on with the rest of the input. Other errors end the conversion, with `out` holding
        // the part done so far.
        if (done == size_t(-1) && errno != E2BIG) return false;
    }
    // A stateful encoding may need closing bytes to return to its initial state; this call writes
    // them.
    char* to = buffer;
    size_t room = sizeof buffer;
    iconv(c.cd, nullptr, nullptr, &to, &room);
    out.append(buffer, size_t(to - buffer));
    return true;
}

// The locale is made once and kept for the life of the process. It is named explicitly so that the
// result does not depend on the locale the program runs in. Where the system lacks it, A to Z is
// the whole of the folding.
char32_t Capital(char32_t code) {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    if (utf8 == locale_t(0)) return code >= 'a' && code <= 'z' ? code - 0x20 : code;
    return char32_t(towupper_l(wint_t(code), utf8));
}

}  // namespace

bool CodePage::Open(unsigned number) {
    if (!IsWindowsAnsi(number)) return false;
    const Converter decode("UTF-8", IconvName(number));
    const Converter encode(IconvName(number), "UTF-8");
    if (!decode.Valid() || !encode.Valid()) return false;
    number_ = number;
    singleByte_ = true;
    holdsBack_ = false;
    byteOf_.clear();
    // Each byte alone: a single-byte page defines it or not; a lead byte of a multi-byte page
    // is an incomplete sequence. A letter that the converter holds back for a combining mark
    // comes out when the conversion ends.
    std::string out;
    for (unsigned b = 0; b < 256; ++b) {
        const char byte = char(b);
        iconv(decode.cd, nullptr, nullptr, nullptr, nullptr);
        char* from = const_cast<char*>(&byte);
        size_t left = 1;
        char buffer[16];
        char* to = buffer;
        size_t room = sizeof buffer;
        if (iconv(decode.cd, &from, &left, &to, &room) == size_t(-1)) {
            lead_[b] = errno == EINVAL;
            if (lead_[b]) singleByte_ = false;
            out.clear();
            AppendUtf8(out, char32_t(b));  // undefined: the character of the same number
        } else {
            if (to == buffer) holdsBack_ = true;
            iconv(decode.cd, nullptr, nullptr, &to, &room);
            out.assign(buffer, size_t(to - buffer));
        }
        utf8_[b] = out;
        char32_t code = 0;
        if (DecodeUtf8(out, 0, code) == out.size())
            byteOf_.emplace(code, static_cast<unsigned char>(b));
    }
    for (unsigned b = 0; b < 256; ++b) {
        upper_[b] = static_cast<unsigned char>(b);
        if (!singleByte_) {
            if (b >= 'a' && b <= 'z') upper_[b] = static_cast<unsigned char>(b - 0x20);
            continue;
        }
        char32_t code = 0;
        if (DecodeUtf8(utf8_[b], 0, code) == 0) continue;
        const auto capital = byteOf_.find(Capital(code));
        if (capital != byteOf_.end()) upper_[b] = capital->second;
    }
    return true;
}

std::string CodePage::ToUtf8(std::string_view bytes, bool* whole) const {
    if (whole) *whole = true;
    std::string out;
    size_t ascii = 0;
    while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80) ++ascii;
    if (ascii == bytes.size()) return std::string(bytes);  // every Windows code page's ASCII
    out.reserve(bytes.size() + bytes.size() / 2);
    if (singleByte_ && !holdsBack_) {
        for (char c : bytes) out += utf8_[static_cast<unsigned char>(c)];
        return out;
    }
    // Runs that the converter takes whole, each ended by a flush of what it holds back; a byte
    // it refuses is undefined, and stands alone.
    const Converter decode("UTF-8", IconvName(number_));
    char buffer[256];
    auto drain = [&](char** from, size_t* left) {
        for (;;) {
            char* to = buffer;
            size_t room = sizeof buffer;
            const size_t done = iconv(decode.cd, from, left, &to, &room);
            out.append(buffer, size_t(to - buffer));
            if (done != size_t(-1) || errno != E2BIG) return;
        }
    };
    iconv(decode.cd, nullptr, nullptr, nullptr, nullptr);
    size_t start = 0;
    while (start < bytes.size()) {
        char* from = const_cast<char*>(bytes.data() + start);
        size_t left = bytes.size() - start;
        drain(&from, &left);
        drain(nullptr, nullptr);
        start = bytes.size() - left;
        if (left > 0) {
            if (!singleByte_ && whole) *whole = false;
            AppendUtf8(out, static_cast<unsigned char>(bytes[start++]));
        }
    }
    return out;
}

std::string UpperUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t code = 0;
        const size_t length = DecodeUtf8(text, i, code);
        if (length <= 1) {  // ASCII, or a byte that is not UTF-8
            out += UpperAscii(text[i++]);
            continue;
        }
        AppendUtf8(out, Capital(code));
        i += length;
    }
    return out;
}

// Works character by character, so one that the page lacks is left out alone and the rest is kept:
// "A" followed by U+043B gives "A" in Windows-1252, with `complete` false.
std::string CodePage::FromUtf8(std::string_view text, bool* complete) const {
    std::string out;
    bool whole = true;
    const Converter encode(singleByte_ ? "" : IconvName(number_), "UTF-8");
    for (size_t i = 0; i < text.size();) {
        char32_t code = 0;
        const size_t length = DecodeUtf8(text, i, code);
        if (length == 0) {  // not UTF-8: the byte as it is
            out += text[i++];
            continue;
        }
        if (singleByte_) {
            const auto byte = byteOf_.find(code);
            if (byte != byteOf_.end()) out += char(byte->second);
            else whole = false;
        } else {
            std::string bytes;
            if (encode.Valid() && ConvertAll(encode, text.substr(i, length), bytes)) out += bytes;
            else whole = false;
        }
        i += length;
    }
    if (complete) *complete = whole;
    return out;
}

std::string CodePage::Upper(std::string_view bytes) const {
    std::string out(bytes);
    for (size_t k = 0; k < out.size(); ++k) {
        const unsigned char c = static_cast<unsigned char>(out[k]);
        // In a page where 0x83 is a lead byte, 0x83 0x61 stays as it is, though 0x61 alone becomes
        // 0x41. A lead byte at the very end just ends the loop.
        if (lead_[c]) ++k;  // the second byte of a character may look like a small letter
        else out[k] = char(upper_[c]);
    }
    return out;
}

#endif
