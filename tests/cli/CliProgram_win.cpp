#include <windows.h>

#include <cstdlib>
#include <thread>

#include "tests/cli/CliProgram.h"
#include "tests/support/ProcessJob_win.h"

namespace {

// One argument as the C runtime of the child splits the command line again.
std::string Quoted(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string q = "\"";
    size_t slashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++slashes;
            continue;
        }
        q.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
        slashes = 0;
        q += c;
    }
    q.append(slashes * 2, '\\');
    return q + "\"";
}

// Ctrl+C reaches every program of a console, so the tests get a console of their own that only
// they and the programs they start share, and take no notice of Ctrl+C themselves. The
// standard handles stay what they were (the test command's pipes).
BOOL WINAPI TakeNoNotice(DWORD event) { return event == CTRL_C_EVENT; }

bool OwnConsole() {
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE), out = GetStdHandle(STD_OUTPUT_HANDLE),
                 err = GetStdHandle(STD_ERROR_HANDLE);
    FreeConsole();
    const bool made = AllocConsole() != 0;
    if (HWND window = GetConsoleWindow()) ShowWindow(window, SW_HIDE);
    SetStdHandle(STD_INPUT_HANDLE, in);
    SetStdHandle(STD_OUTPUT_HANDLE, out);
    SetStdHandle(STD_ERROR_HANDLE, err);
    SetConsoleCtrlHandler(TakeNoNotice, TRUE);
    return made;
}

void ReadAll(HANDLE pipe, std::string* into) {
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0)
        into->append(buffer, got);
    CloseHandle(pipe);
}

}  // namespace

struct RunningCli::Process {
    PROCESS_INFORMATION info{};
    HANDLE job = nullptr;  // the program and the helper it may start
    bool started = false;
    bool waited = false;
    std::thread out, err;
    CliResult result;
};

std::string CliPath() {
    if (const char* other = std::getenv("DARVEX_CLI")) return other;
    char self[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string folder(self, length);
    std::string path = folder.substr(0, folder.find_last_of("\\/") + 1) + DARVEX_CLI_RELATIVE;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

RunningCli::RunningCli(const std::vector<std::string>& args, const std::string& folder)
    : process_(std::make_unique<Process>()) {
    static const bool console = OwnConsole();
    (void)console;

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE outRead, outWrite, errRead, errWrite;
    CreatePipe(&outRead, &outWrite, &inherit, 0);
    CreatePipe(&errRead, &errWrite, &inherit, 0);
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    HANDLE input = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr);

    std::string command = Quoted(CliPath());
    for (const std::string& a : args) command += " " + Quoted(a);
    STARTUPINFOA start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = input;
    start.hStdOutput = outWrite;
    start.hStdError = errWrite;
    process_->job = NewProcessJob();
    process_->started = CreateProcessInJob(process_->job, nullptr, &command[0], true, 0,
                                           folder.c_str(), &start, &process_->info);
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    CloseHandle(input);
    process_->out = std::thread(ReadAll, outRead, &process_->result.out);
    process_->err = std::thread(ReadAll, errRead, &process_->result.err);
}

RunningCli::~RunningCli() { Wait(); }

bool RunningCli::Started() const { return process_->started; }

void RunningCli::Interrupt() {
    if (Started() && !process_->waited) GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
}

CliResult RunningCli::Wait() {
    Process& p = *process_;
    if (p.waited) return p.result;
    p.waited = true;
    if (p.started) {
        WaitForSingleObject(p.info.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(p.info.hProcess, &code);
        p.result.status = int(code);
        CloseHandle(p.info.hProcess);
        CloseHandle(p.info.hThread);
    }
    // The program's helper holds the output pipes too: it ends a moment after the program, or
    // the job ends it.
    if (p.job) {
        WaitForJob(p.job, 3000);
        CloseHandle(p.job);
    }
    p.out.join();
    p.err.join();
    return p.result;
}

CliResult RunCli(const std::vector<std::string>& args, const std::string& folder) {
    return RunningCli(args, folder).Wait();
}
