#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "archive/CodePage.h"
#include "cli/Console.h"

namespace {

// A signal handler can reach nothing else: the flag of the one InterruptWatch that lives.
std::atomic<bool>* volatile gStop = nullptr;

void OnInterrupt(int) {
    // SA_RESETHAND has put the default handling back for the next one.
    if (std::atomic<bool>* stop = gStop) stop->store(true);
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

bool WriteStandardOutput(const char* data, size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(STDOUT_FILENO, data, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        data += put;
        size -= size_t(put);
    }
    return true;
}

std::string PathToUtf8(const std::string& path) {
    // A path that is not UTF-8 keeps its bytes readable as Latin-1 characters.
    std::string out;
    for (size_t i = 0; i < path.size();) {
        char32_t code = 0;
        if (const size_t length = DecodeUtf8(path, i, code)) {
            out.append(path, i, length);
            i += length;
        } else {
            AppendUtf8(out, static_cast<unsigned char>(path[i++]));
        }
    }
    return out;
}

std::string DescribeSystemError(int code) { return std::strerror(code); }

std::string WhyNotOpened(const std::string& path) {
    std::string native = path;
    for (char& c : native)
        if (c == '\\') c = '/';
    struct stat st;
    if (::stat(native.c_str(), &st) != 0) return DescribeSystemError(errno);
    if (S_ISDIR(st.st_mode)) return DescribeSystemError(EISDIR);
    if (!S_ISREG(st.st_mode)) return "Not a plain file";
    const int fd = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return DescribeSystemError(errno);
    ::close(fd);
    return "It could not be read";
}

int NotAFolderError() { return ENOTDIR; }
