// darvex-cli on a real terminal (a pseudo-terminal): the progress bar is drawn and redrawn in
// place within the terminal's width and moves during one large entry; there is none when
// standard error is a file; Ctrl+C inside a large entry stops it and leaves no part of it.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <regex>
#include <thread>

#include "tests/cli/CliFixture.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// darvex-cli started on a terminal of `columns` columns: its standard input and error are the
// terminal (or standard error goes to `errorFile`), its standard output goes nowhere.
class TerminalCli {
public:
    TerminalCli(const std::vector<std::string>& args, const std::string& folder, int columns,
                const std::string& errorFile = "") {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = 24;
        const std::string program = CliPath();
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            const int none = ::open("/dev/null", O_WRONLY);
            ::dup2(none, 1);
            if (!errorFile.empty()) {
                const int file = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                ::dup2(file, 2);
            }
            signal(SIGINT, SIG_DFL);
            if (::chdir(folder.c_str()) == 0) ::execv(program.c_str(), argv.data());
            _exit(127);
        }
    }
    ~TerminalCli() { Wait(); }

    bool Started() const { return pid_ > 0; }
    // What the terminal has shown so far.
    const std::string& Screen() const { return screen_; }
    // A drawing begins with '\r'; the terminal ends each line with "\r\n".
    int Drawings() const {
        int drawings = 0;
        for (size_t k = 0; k < screen_.size(); ++k)
            drawings += screen_[k] == '\r' && (k + 1 == screen_.size() || screen_[k + 1] != '\n');
        return drawings;
    }

    // Reads what the program shows until `done` or `deadline`; false when it ended first.
    template <class Done>
    bool ReadUntil(Done done, Clock::time_point deadline) {
        while (!done()) {
            if (Clock::now() > deadline || !Read(milliseconds(20))) return false;
        }
        return true;
    }
    // Stops the program for a while and lets it go on: a redraw is due as soon as it does.
    void Hold(milliseconds time) {
        ::kill(pid_, SIGSTOP);
        std::this_thread::sleep_for(time);
        ::kill(pid_, SIGCONT);
    }
    void Interrupt() { ::kill(pid_, SIGINT); }
    int Wait() {
        if (pid_ <= 0) return status_;
        while (Read(milliseconds(20))) {
        }
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        ::close(master_);
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
        return status_;
    }

private:
    // False once the terminal has nothing more to read (the program closed it).
    bool Read(milliseconds wait) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, int(wait.count())) <= 0) return true;
        char buffer[4096];
        const ssize_t got = ::read(master_, buffer, sizeof buffer);
        if (got <= 0) return false;
        screen_.append(buffer, size_t(got));
        return true;
    }

    pid_t pid_ = -1;
    int master_ = -1;
    int status_ = -1;
    std::string screen_;
};

int Columns(const std::string& line) {
    int columns = 0;
    for (char c : line)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++columns;
    return columns;
}

// The drawings of the bar: what each '\r' begins, up to the next '\r' or line end.
std::vector<std::string> Drawings(const std::string& screen) {
    std::vector<std::string> drawings;
    for (size_t at = screen.find('\r'); at != std::string::npos; at = screen.find('\r', at + 1)) {
        if (at + 1 < screen.size() && screen[at + 1] == '\n') continue;  // a line's end
        const size_t end = screen.find_first_of("\r\n", at + 1);
        drawings.push_back(screen.substr(at + 1, end == std::string::npos ? end : end - at - 1));
    }
    return drawings;
}

// The lines as the terminal shows them at the end: each "\r" takes the cursor back to the
// start of its line, and what comes after it is written over what was there.
std::vector<std::string> Shown(const std::string& screen) {
    std::vector<std::string> lines(1);
    size_t column = 0;
    for (size_t k = 0; k < screen.size(); ++k) {
        const char c = screen[k];
        if (c == '\r' && k + 1 < screen.size() && screen[k + 1] == '\n') {
            lines.emplace_back();
            column = 0;
            ++k;
        } else if (c == '\r') {
            column = 0;
        } else {
            std::string& line = lines.back();
            if (column < line.size()) line[column] = c;
            else line += c;
            ++column;
        }
    }
    for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
    return lines;
}

class TerminalTest : public CliTest {
protected:
    // An archive of one entry of `size` bytes, a hole of a sparse file: long to write, quick
    // to make.
    void PutLargePod(const std::string& name, int64_t size) {
        std::string bytes = BuildPod(Recipe({{"LARGE\\ENTRY.BIN", ""}}));
        const int64_t base = int64_t(bytes.size());
        PatchInt32(bytes, SizeFieldPos(1), int32_t(size));
        PatchInt32(bytes, OffsetFieldPos(1), int32_t(base));
        Put(name, bytes);
        std::filesystem::resize_file(folder.Child(name), uintmax_t(base + size));
    }
    // Runs until `drawings` drawings are on the terminal, holding the program now and then so
    // that a redraw is due however fast the machine writes.
    static bool AwaitDrawings(TerminalCli& cli, int drawings) {
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
        while (cli.Drawings() < drawings) {
            cli.Hold(milliseconds(300));
            if (!cli.ReadUntil([&] { return cli.Drawings() >= drawings; },
                               Clock::now() + milliseconds(100)) &&
                Clock::now() > deadline)
                return false;
        }
        return true;
    }
    const int64_t kLarge = int64_t(1) << 30;
};

TEST_F(TerminalTest, TheBarIsRedrawnInPlaceWithinTheWidthAndMovesDuringOneLargeEntry) {
    PutLargePod("LARGE.POD", kLarge);
    for (const int columns : {80, 50}) {
        TerminalCli cli({"extract", "LARGE.POD", "-C", "OUT" + std::to_string(columns), "-j", "1"},
                        folder.Path(), columns);
        ASSERT_TRUE(cli.Started());
        ASSERT_TRUE(AwaitDrawings(cli, 3)) << cli.Screen();
        EXPECT_EQ(cli.Wait(), 0) << cli.Screen();

        const std::vector<std::string> drawings = Drawings(cli.Screen());
        ASSERT_GE(drawings.size(), 3u) << cli.Screen();
        const std::regex bar("LARGE\\.POD  \\[[#.]{10,40}\\]  ([0-9.]+)/1\\.0 GiB.*");
        std::vector<std::string> done;
        for (const std::string& d : drawings) {
            EXPECT_LT(Columns(d), columns) << "\"" << d << "\" at " << columns << " columns";
            std::smatch m;
            ASSERT_TRUE(std::regex_match(d, m, bar)) << d;
            done.push_back(m[1]);
        }
        EXPECT_NE(done.front(), done[done.size() - 2]) << "the bar moves inside the one entry";
        EXPECT_EQ(done.back(), "1.0");
        // The bar's line is ended, then the summary, in the bar's units, fits the line too.
        const std::string& screen = cli.Screen();
        const size_t last = screen.rfind(drawings.back());
        const size_t end = screen.find("\r\n", last);
        ASSERT_NE(end, std::string::npos) << screen;
        const std::string summary = screen.substr(end + 2);
        EXPECT_TRUE(std::regex_match(summary, std::regex("darvex-cli: LARGE\\.POD: 1 extracted, "
                                                         "1\\.0 GiB in [0-9.]+ s\r\n")))
            << summary;
        if (columns == 80) {
            EXPECT_LT(Columns(summary) - 2, columns);
        }
        EXPECT_EQ(int64_t(std::filesystem::file_size(
                      folder.Child("OUT" + std::to_string(columns) + "/LARGE/ENTRY.BIN"))),
                  kLarge);
    }
}

// The first drawing waits as long as the others: an extraction shorter than that shows only
// its summary. (One that a loaded machine held up longer may draw; its summary tells.)
TEST_F(TerminalTest, AShortExtractionDrawsNoBar) {
    PutPod("SMALL.POD", Recipe({{"A\\ONE.TXT", "one"}, {"B\\TWO.TXT", "two"}}));
    TerminalCli cli({"extract", "SMALL.POD", "-C", "OUT"}, folder.Path(), 80);
    ASSERT_TRUE(cli.Started());
    EXPECT_EQ(cli.Wait(), 0) << cli.Screen();
    std::smatch m;
    const std::regex summary("darvex-cli: SMALL\\.POD: 2 extracted, 6 B in ([0-9.]+) s\r\n$");
    ASSERT_TRUE(std::regex_search(cli.Screen(), m, summary)) << cli.Screen();
    if (std::stod(m[1]) < 0.25) {
        EXPECT_EQ(cli.Screen(), m[0].str()) << "a bar was drawn";
    }
}

TEST_F(TerminalTest, NoBarWhenStandardErrorIsAFileEvenOnALongExtraction) {
    PutLargePod("LARGE.POD", kLarge);
    const std::string errors = folder.Child("ERRORS.TXT").string();
    TerminalCli cli({"extract", "LARGE.POD", "-C", "OUT", "-j", "1"}, folder.Path(), 80, errors);
    ASSERT_TRUE(cli.Started());
    // As long as an extraction that a terminal would have shown three drawings of.
    for (int k = 0; k < 4; ++k) cli.Hold(milliseconds(300));
    EXPECT_EQ(cli.Wait(), 0);
    const std::string written = Get("ERRORS.TXT");
    EXPECT_TRUE(std::regex_match(written, std::regex("darvex-cli: LARGE\\.POD: 1 extracted, 1\\.0 "
                                                     "GiB in [0-9.]+ s\n")))
        << written;
    EXPECT_EQ(cli.Screen(), "") << "nothing on the terminal";
}

// Ctrl+C stops inside a large entry: what was written of it is discarded (and not counted in the
// summary), and a file that was at its path stays as it was. The bar is cleared: the summary
// takes its line, and no figure of the stop (hours left at a falling rate) stays on the screen.
TEST_F(TerminalTest, CtrlCInsideALargeEntryStopsAtOnceAndLeavesNoPartOfIt) {
    PutLargePod("LARGE.POD", kLarge);
    std::filesystem::create_directories(folder.Child("OLD/LARGE"));
    Put("OLD/LARGE/ENTRY.BIN", "the old file");
    for (const std::string out : {"NEW", "OLD"}) {
        TerminalCli cli({"extract", "LARGE.POD", "-C", out, "-j", "1"}, folder.Path(), 80);
        ASSERT_TRUE(cli.Started());
        ASSERT_TRUE(AwaitDrawings(cli, 2)) << cli.Screen();
        const Clock::time_point interrupted = Clock::now();
        cli.Interrupt();
        EXPECT_EQ(cli.Wait(), 130) << cli.Screen();
        EXPECT_LT(Clock::now() - interrupted, std::chrono::seconds(2)) << "it stops at once";
        EXPECT_NE(cli.Screen().find("darvex-cli: interrupted"), std::string::npos) << cli.Screen();
        EXPECT_TRUE(std::regex_search(cli.Screen(),
                                      std::regex("\rdarvex-cli: LARGE\\.POD: 0 extracted, 1 not "
                                                 "tried, 0 B in [0-9.]+ s\r\n")))
            << "no bytes of the entry dropped are counted: " << cli.Screen();
        const std::vector<std::string> shown = Shown(cli.Screen());
        ASSERT_GE(shown.size(), 3u) << cli.Screen();
        EXPECT_EQ(shown[0].compare(0, 35, "darvex-cli: LARGE.POD: 0 extracted,"), 0) << shown[0];
        EXPECT_EQ(shown[1].compare(0, 23, "darvex-cli: interrupted"), 0) << shown[1];
        for (const std::string& line : shown)
            EXPECT_EQ(line.find("LARGE.POD  ["), std::string::npos) << "a bar stays: " << line;
        if (out == "NEW") EXPECT_EQ(Tree(folder.Child("NEW")), (std::set<std::string>{"LARGE/"}));
        else EXPECT_EQ(Get("OLD/LARGE/ENTRY.BIN"), "the old file");
        EXPECT_EQ(Tree(folder.Child(out)).size(), 2u - (out == "NEW")) << "no temporary file";
    }
}

}  // namespace
