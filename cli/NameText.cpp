/*
 * Carries names between an archive's code page bytes and the text that the user sees or types.
 * Outside Windows each conversion goes through `page_`, while on Windows the bytes pass unchanged
 * except for escaping and upper case. `page_` is only a reference, so the CodePage must outlive
 * the NameText made from it. The functions at the end check --codepage while the options are
 * parsed and open the page for use.
 */
#include "cli/NameText.h"

#include <CLI/CLI.hpp>

#include "archive/TextCase.h"
#include "cli/Output.h"

#ifdef _WIN32
NameText::NameText(const CodePage& page) : page_(page) {}
#else
NameText::NameText(const CodePage& page) : page_(page), written_(page) {}
#endif

std::string NameText::Shown(std::string_view bytes) const {
#ifdef _WIN32
    return EscapeControls(bytes);
#else
    return EscapeControls(page_.ToUtf8(bytes));
#endif
}

std::string_view NameText::Shown(std::string_view bytes, std::string& scratch) const {
    // One byte outside 0x20 to 0x7E sends the whole name through conversion; otherwise the result
    // points into `bytes` itself. The view therefore lasts only while both `bytes` and `scratch`
    // stay unchanged.
    for (char c : bytes) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u > 0x7E) return scratch = Shown(bytes);
    }
    return bytes;
}

std::string NameText::Typed(const std::string& text, bool* complete) const {
    *complete = true;
#ifdef _WIN32
    return text;  // the ANSI code page's bytes already
#else
    return page_.FromUtf8(text, complete);
#endif
}

std::string NameText::Upper(std::string_view bytes) const {
#ifdef _WIN32
    return UpperCaseAnsi(std::string(bytes));
#else
    return page_.Upper(bytes);
#endif
}

void AddCodePageOption(CLI::App& command, unsigned& number) {
    command
        .add_option("--codepage", number,
                    "The Windows ANSI code page of the archives' names: 1252 (Western, the "
                    "default), 1250 to 1258, 874, 932, 936, 949 or 950")
        ->check(CLI::Validator(
            [](std::string& text) {
                // This page is opened only to try the number and goes away with the check.
                CodePage page;
                unsigned number = 0;
                const bool digits =
                    !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
                // At most five digits keeps stoul in range; longer text such as "125200" leaves 0,
                // which is refused below.
                if (digits && text.size() < 6) number = unsigned(std::stoul(text));
                if (!CodePage::IsWindowsAnsi(number))
                    return "code page " + text +
                           " is not a Windows ANSI code page (874, 932, 936, 949, 950, 1250 to "
                           "1258)";
                // To CLI11 an empty string means that the value is accepted; other text is the
                // error.
                return page.Open(number) ? std::string()
                                         : "code page " + text + " is not one this system knows";
            },
            ""))
        ->option_text("N");
}

bool OpenCodePage(unsigned number, CodePage& page) {
    if (page.Open(number)) return true;
    Message("code page " + std::to_string(number) + ": not known to this system");
    return false;
}
