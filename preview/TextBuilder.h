// Builds a string from texts and numbers, one call a part: where strings added together would
// make a new string at each `+`, this appends to one.
#pragma once

#include <cstdint>
#include <string>

class TextBuilder {
public:
    TextBuilder& operator<<(const char* text);
    TextBuilder& operator<<(const std::string& text);
    TextBuilder& operator<<(int64_t number);  // in decimal, with a minus sign when negative
    std::string Text() { return std::move(text_); }

private:
    std::string text_;
};
