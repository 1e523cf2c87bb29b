/*
 * Makes and removes symbolic links, with Windows calls or Unix commands under Wine on one side and
 * std::filesystem on the other. For a Unix command, UnixPath first translates the link's path, and
 * RunUnix then starts the command and polls the file system until its effect shows. Without such a
 * path MakeLink fails, while RemoveLink falls back to the Windows calls.
 */
#include "tests/support/Links.h"

#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

const char* LinkWayName(LinkWay way) {
    return way == LinkWay::System ? "symbolic link" : "Unix link";
}

#ifdef _WIN32

bool UnderWine() {
    // Wine's ntdll exports this function and that of Windows does not.
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

namespace {

// Starts a program of the Unix system below Wine (its words, with no spaces in them, are passed
// as they are), and waits up to a few seconds for `done` to hold: Wine gives no handle to wait
// for a Unix process by.
template <class Done>
bool RunUnix(const std::string& command, const Done& done) {
    // CreateProcessA takes the command line as a writable buffer, hence the copy.
    std::string line = command;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION child = {};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &child))
        return false;
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    for (int waited = 0; waited < 5000; waited += 10) {
        if (done()) return true;
        Sleep(10);
    }
    return false;
}

bool Exists(const fs::path& path) {
    return GetFileAttributesA(path.string().c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The Unix path of `path`, as Wine maps it; "" where it cannot tell.
std::string UnixPath(const fs::path& path) {
    using ToUnix = char*(__cdecl*)(const wchar_t*);
    const auto toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix) return std::string();
    char* unix = toUnix(fs::absolute(path).wstring().c_str());
    if (!unix) return std::string();
    std::string result = unix;
    // The string was allocated on the process heap and belongs to the caller.
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

}  // namespace

bool MakeLink(const fs::path& link, const std::string& target, bool folder, LinkWay way) {
    if (way == LinkWay::Unix) {
        const std::string unix = UnixPath(link);
        return UnderWine() && !unix.empty() &&
               RunUnix("Z:\\bin\\ln -s " + target + " " + unix, [&] { return Exists(link); });
    }
    std::string windowsTarget = target;
    for (char& c : windowsTarget)
        if (c == '/') c = '\\';
    const DWORD flags = (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | 0x2;  // unprivileged
    if (!CreateSymbolicLinkA(link.string().c_str(), windowsTarget.c_str(), flags)) return false;
    // Success of the call alone does not prove a link; the reparse point mark on the path does.
    const DWORD attributes = GetFileAttributesA(link.string().c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

void RemoveLink(const fs::path& link) {
    const std::string unix = UnderWine() ? UnixPath(link) : std::string();
    if (!unix.empty() && RunUnix("Z:\\bin\\rm -f " + unix, [&] { return !Exists(link); })) return;
    // RemoveDirectoryA takes a link to a folder and fails on one to a file, which is then left to
    // DeleteFileA.
    if (!RemoveDirectoryA(link.string().c_str())) DeleteFileA(link.string().c_str());
}

#else

bool UnderWine() { return false; }

// Both ways make the same link here, so the last parameter goes unused.
bool MakeLink(const fs::path& link, const std::string& target, bool folder, LinkWay) {
    std::error_code error;
    if (folder) fs::create_directory_symlink(target, link, error);
    else fs::create_symlink(target, link, error);
    return !error;
}

void RemoveLink(const fs::path& link) {
    std::error_code error;
    // Removes the symbolic link and does not follow it.
    fs::remove(link, error);
}

#endif
