// The texts the viewer shows, put together from words and numbers, in one place: each part
// is one call, where strings added together would repeat their work at every use.
#pragma once

#include <cstdint>
#include <string>

class Wording {
public:
    Wording& operator<<(const char* text);
    Wording& operator<<(const std::string& text);
    Wording& operator<<(int64_t number);  // in decimal, with a minus sign when negative
    std::string Text() { return std::move(text_); }

private:
    std::string text_;
};
