/*
 * Appends each part to one growing string and returns the builder, so calls chain.
 */
#include "preview/TextBuilder.h"

TextBuilder& TextBuilder::operator<<(const char* text) {
    text_ += text;
    return *this;
}

TextBuilder& TextBuilder::operator<<(const std::string& text) {
    text_ += text;
    return *this;
}

TextBuilder& TextBuilder::operator<<(int64_t number) {
    char digits[20];
    int count = 0;
    // Subtracting as unsigned gives INT64_MIN its magnitude too, which int64_t cannot hold.
    uint64_t rest = number < 0 ? 0 - uint64_t(number) : uint64_t(number);
    do {
        digits[count++] = char('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (number < 0) text_ += '-';
    while (count > 0) text_ += digits[--count];
    return *this;
}
