// The Windows ANSI code page that an archive's text (names, tag, volume name) is written in,
// and its conversion to and from UTF-8 for a program that shows or writes that text where UTF-8
// is spoken: darvex-cli natively. darvex.exe and darvex-cli.exe keep the bytes as they are.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The character of the UTF-8 sequence at text[at] and the sequence's length; 0 where none starts
// there (a byte that is not UTF-8, an overlong form, a surrogate, beyond U+10FFFF).
size_t DecodeUtf8(std::string_view text, size_t at, char32_t& code);
// Appends `code` in UTF-8.
void AppendUtf8(std::string& out, char32_t code);
// UTF-8 text in capitals, letter by letter, as Windows compares file names.
std::string UpperUtf8(std::string_view text);

class CodePage {
public:
    static constexpr unsigned kWestern = 1252;  // what Windows uses for Western European text

    // True for the Windows ANSI code pages, the only ones an archive's names are taken in:
    // 874, 932, 936, 949, 950 and 1250 to 1258.
    static bool IsWindowsAnsi(unsigned number);

    // False for a number that is no Windows ANSI code page, and when the system knows no code
    // page of that number (natively: no iconv converter).
    bool Open(unsigned number);
    unsigned Number() const { return number_; }

    // `bytes` as UTF-8, converted whole: a converter that holds a letter back until it knows
    // whether a combining mark follows (1255, 1258) gives it at the end. A byte that the code
    // page does not define becomes the character of the same number (U+0080 to U+00FF), as
    // Windows itself turns the bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90,
    // 0x9D) into those C1 controls. `whole` is false when a byte of a code page of two bytes a
    // character could not be converted (a lead byte without its partner, a pair it has not).
    std::string ToUtf8(std::string_view bytes, bool* whole = nullptr) const;
    // Text typed in UTF-8, in the code page's bytes. A byte that is not part of UTF-8 is taken
    // as the code page's own byte. `complete` is false when a character has no byte in the page.
    std::string FromUtf8(std::string_view text, bool* complete = nullptr) const;
    // Upper case by the code page's letters: a letter becomes the capital that the page holds,
    // one that has none there stays (sharp s, micro sign in Windows-1252). A code page of more
    // than one byte per character folds A to Z only.
    std::string Upper(std::string_view bytes) const;

private:
    unsigned number_ = 0;
    bool singleByte_ = true;
    bool holdsBack_ = false;                // its converter keeps letters back for a combining mark
    std::array<std::string, 256> utf8_;     // each byte's character, single-byte pages
    std::array<unsigned char, 256> upper_;  // each byte's capital
    std::array<bool, 256> lead_{};          // starts a character of two bytes
    std::unordered_map<char32_t, unsigned char> byteOf_;  // the reverse of utf8_
};
