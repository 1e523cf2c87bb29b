// The response file's bytes: every name, then CR LF, one byte per character. The window's
// Make Response File and darvex-cli's lst write them through here, so the two never differ.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Name r (from 0) of the list.
using NameAt = std::function<std::string(size_t)>;
// Takes the next piece of the text; false when it cannot be written.
using TextSink = std::function<bool(const char* data, size_t size)>;

// Hands the text of `count` names to `write` in pieces of about 64 KiB (none for no names);
// false as soon as a piece is refused.
bool WriteNameList(size_t count, const NameAt& name, const TextSink& write);

// Writes the text as the file at `path`, whole: a failure leaves what was there before. An
// empty list gives an empty file.
bool SaveNameList(const std::string& path, size_t count, const NameAt& name);
