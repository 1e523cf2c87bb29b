#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "Console.h"

namespace {

// A signal handler can reach nothing else: the flag of the one InterruptWatch that lives.
std::atomic<bool>* volatile gStop = nullptr;

void OnInterrupt(int) {
    // SA_RESETHAND has put the default handling back for the next one.
    if (std::atomic<bool>* stop = gStop) stop->store(true);
}

// Windows-1252 code points of 0x80 to 0x9F; 0 where the code page has no character, which is
// then kept as the C1 control of the same number (as Windows itself converts it).
const char16_t kHigh1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void AppendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// The length of the UTF-8 sequence at text[i], or 0 when none starts there.
size_t Utf8Sequence(const std::string& text, size_t i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t length = c < 0x80                 ? 1
                    : c >= 0xC2 && c <= 0xDF ? 2
                    : c >= 0xE0 && c <= 0xEF ? 3
                    : c >= 0xF0 && c <= 0xF4 ? 4
                                             : 0;
    if (length == 0 || i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
    const unsigned char next = static_cast<unsigned char>(text[i + 1 < text.size() ? i + 1 : i]);
    if ((c == 0xE0 && next < 0xA0) || (c == 0xED && next > 0x9F) || (c == 0xF0 && next < 0x90) ||
        (c == 0xF4 && next > 0x8F))
        return 0;  // overlong forms, surrogates, beyond U+10FFFF
    return length;
}

}  // namespace

bool ErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

int TerminalColumns() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

InterruptWatch::InterruptWatch(std::atomic<bool>& stop) {
    gStop = &stop;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    // A signal ignored from the start (a background job of a shell) stays ignored.
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction before {};
        sigaction(signal, nullptr, &before);
        if (before.sa_handler != SIG_IGN) sigaction(signal, &action, nullptr);
    }
}

InterruptWatch::~InterruptWatch() {
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction now {};
        sigaction(signal, nullptr, &now);
        if (now.sa_handler == OnInterrupt) ::signal(signal, SIG_DFL);
    }
    gStop = nullptr;
}

void BinaryStandardOutput() {}

std::string AnsiToUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        unsigned code = c;
        if (c >= 0x80 && c <= 0x9F && kHigh1252[c - 0x80] != 0) code = kHigh1252[c - 0x80];
        AppendUtf8(out, code);
    }
    return out;
}

std::string PathToUtf8(const std::string& path) {
    // A path that is not UTF-8 keeps its bytes readable as Latin-1 characters.
    std::string out;
    for (size_t i = 0; i < path.size();) {
        if (const size_t length = Utf8Sequence(path, i)) {
            out.append(path, i, length);
            i += length;
        } else {
            AppendUtf8(out, static_cast<unsigned char>(path[i++]));
        }
    }
    return out;
}
