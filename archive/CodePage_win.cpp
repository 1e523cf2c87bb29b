/*
 * Converts names by way of UTF-16, which the Windows calls have on one side of every conversion:
 * Wide goes in, Narrow comes out, and the public methods chain the two. Open stores just the
 * number, since the system holds the tables. Before it succeeds the number is 0, which Windows
 * reads as CP_ACP, the system's own page.
 */
#ifdef _WIN32

#include "archive/CodePage.h"

#include <windows.h>

#include "archive/TextCase.h"

namespace {

std::wstring Wide(UINT codePage, std::string_view text, DWORD flags = 0) {
    // A length of 0 is an error to the Windows call, so empty text never reaches it. An empty
    // result from other text means that the call failed.
    if (text.empty()) return std::wstring();
    const int size =
        MultiByteToWideChar(codePage, flags, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(size), L'\0');
    if (size > 0)
        MultiByteToWideChar(codePage, flags, text.data(), int(text.size()), &wide[0], size);
    return wide;
}

std::string Narrow(UINT codePage, const std::wstring& wide, BOOL* lost = nullptr) {
    if (wide.empty()) return std::string();
    // For UTF-8 Windows takes neither this flag nor a place to report lost characters. For other
    // pages the flag keeps a look-alike from standing in unnoticed.
    const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL* usedDefault = codePage == CP_UTF8 ? nullptr : lost;
    const int size = WideCharToMultiByte(codePage, flags, wide.data(), int(wide.size()), nullptr, 0,
                                         nullptr, usedDefault);
    std::string text(size_t(size), '\0');
    if (size > 0)
        WideCharToMultiByte(codePage, flags, wide.data(), int(wide.size()), &text[0], size, nullptr,
                            usedDefault);
    return text;
}

}  // namespace

bool CodePage::Open(unsigned number) {
    if (!IsWindowsAnsi(number) || !IsValidCodePage(number)) return false;
    number_ = number;
    return true;
}

std::string CodePage::ToUtf8(std::string_view bytes, bool* whole) const {
    if (whole) *whole = true;
    return Narrow(CP_UTF8, Wide(number_, bytes));
}

std::string UpperUtf8(std::string_view text) {
    std::wstring wide = Wide(CP_UTF8, text);
    if (!wide.empty()) CharUpperBuffW(&wide[0], DWORD(wide.size()));
    return Narrow(CP_UTF8, wide);
}

std::string CodePage::FromUtf8(std::string_view text, bool* complete) const {
    if (complete) *complete = true;
    const std::wstring wide = Wide(CP_UTF8, text, MB_ERR_INVALID_CHARS);
    // Empty text ends here too, and `complete` stays true for both.
    if (wide.empty()) return std::string(text);  // not UTF-8: the bytes as they are
    BOOL lost = FALSE;
    std::string bytes = Narrow(number_, wide, &lost);
    if (complete) *complete = !lost;
    return bytes;
}

std::string CodePage::Upper(std::string_view bytes) const {
    if (number_ == GetACP()) return UpperCaseAnsi(std::string(bytes));
    std::wstring wide = Wide(number_, bytes);
    if (!wide.empty()) CharUpperBuffW(&wide[0], DWORD(wide.size()));
    return Narrow(number_, wide);
}

#endif
