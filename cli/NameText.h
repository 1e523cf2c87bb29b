// The text of an archive (entry names, tag, volume name) as darvex-cli shows it, writes it and
// compares it. An archive holds bytes of a Windows ANSI code page (--codepage, Windows-1252 by
// default). Natively the terminal and the file system speak UTF-8: every name becomes UTF-8 for
// the file it is written to and for every output, and what the user types is taken as UTF-8.
// The Windows build keeps the bytes as they are, as darvex.exe does, and uses the code page
// only for JSON, which is UTF-8 everywhere.
#pragma once

#include <string>
#include <string_view>

#include "archive/CodePage.h"
#include "archive/WrittenName.h"

namespace CLI {
class App;
}

class NameText {
public:
    explicit NameText(const CodePage& page);

    // For the terminal and for table and tsv output: control characters escaped as \xHH.
    std::string Shown(std::string_view bytes) const;
    // The same, made in `scratch` only where it differs from `bytes` (most names are plain
    // ASCII, which is shown as it is): for output of many names.
    std::string_view Shown(std::string_view bytes, std::string& scratch) const;
    // UTF-8, for JSON.
    std::string Utf8(std::string_view bytes) const { return page_.ToUtf8(bytes); }
    // How entries' names become the names of files and folders, and are checked as such.
    const WrittenNames& Written() const { return written_; }
    // A pattern or a text to find, as typed, in the archive's bytes; `complete` false when it
    // holds a character that the code page has not.
    std::string Typed(const std::string& text, bool* complete) const;
    // Upper case by the code page's letters.
    std::string Upper(std::string_view bytes) const;

private:
    const CodePage& page_;
#ifdef _WIN32
    WrittenNames written_;  // the bytes go to the system as they are
#else
    ConvertedNames written_;
#endif
};

// Adds --codepage N to `command`.
void AddCodePageOption(CLI::App& command, unsigned& number);
// Opens code page `number`; says so on standard error and returns false when the system has
// none of that number.
bool OpenCodePage(unsigned number, CodePage& page);
