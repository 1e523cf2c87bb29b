// darvex.exe as it ships: its version resource read back, and its headers: one 32-bit Windows
// GUI program, large-address-aware, importing only Windows system DLLs, stripped and within
// 448 KB in Release.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tests/support/DarvexDriver_win.h"
#include "tests/support/PodWriter.h"
#include "ui/AboutDialog_win.h"

namespace {

std::string VersionString(const std::vector<char>& info, const std::string& name) {
    void* value = nullptr;
    UINT length = 0;
    const std::string path = "\\StringFileInfo\\040904E4\\" + name;
    if (!VerQueryValueA(info.data(), path.c_str(), &value, &length) || length == 0) return "<none>";
    // `value` points into `info`; the string copies up to the terminating null and so may outlive
    // the buffer.
    return std::string(static_cast<const char*>(value));
}

TEST(ExecutableTest, TheVersionResourceNamesTheProductItsVersionFileAndCopyright) {
    const std::string exe = DarvexExePath();
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(exe.c_str(), &handle);
    ASSERT_GT(size, 0u) << exe;
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(exe.c_str(), 0, size, info.data()));

    EXPECT_EQ(VersionString(info, "ProductName"), "Darvex");
    EXPECT_EQ(VersionString(info, "FileVersion"), DARVEX_EXPECTED_VERSION);
    EXPECT_EQ(VersionString(info, "ProductVersion"), DARVEX_EXPECTED_VERSION);
    EXPECT_EQ(VersionString(info, "OriginalFilename"), "darvex.exe");
    EXPECT_EQ(VersionString(info, "LegalCopyright"), kAboutCopyright);
    EXPECT_NE(VersionString(info, "FileDescription").find("Darvex"), std::string::npos);

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    // Each DWORD packs two 16-bit parts: MS 0x00010002 with LS 0x00030004 gives "1.2.3". The
    // fourth part is left out, so the expected version must have three.
    const std::string version = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(HIWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(version, DARVEX_EXPECTED_VERSION);
    EXPECT_EQ(fixed->dwFileType, DWORD(VFT_APP));
}

// The parts of a PE file's headers this test looks at.
struct PeFile {
    std::string bytes;
    // Points into `bytes`, so it is valid only while that string stays unchanged and in place.
    // Null means the headers were not found.
    const IMAGE_NT_HEADERS32* nt = nullptr;
    std::vector<IMAGE_SECTION_HEADER> sections;

    explicit PeFile(std::string file) : bytes(std::move(file)) {
        IMAGE_DOS_HEADER dos = {};
        if (bytes.size() < sizeof dos) return;
        std::memcpy(&dos, bytes.data(), sizeof dos);
        // The sign is tested before the cast: a negative offset would turn into a huge size_t, and
        // adding the header size could wrap it past the length check.
        if (dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew < 0 ||
            size_t(dos.e_lfanew) + sizeof(IMAGE_NT_HEADERS32) > bytes.size())
            return;
        nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(bytes.data() + dos.e_lfanew);
        const auto* first = IMAGE_FIRST_SECTION(nt);
        for (int i = 0; i < nt->FileHeader.NumberOfSections; ++i) sections.push_back(first[i]);
    }
    // The bytes at a relative virtual address, or nullptr when no section holds it.
    const char* At(DWORD rva) const {
        // With a section at address 0x3000 whose data starts at file offset 0x1200, rva 0x3010
        // gives offset 0x1210. The raw size is the limit because addresses beyond it have no bytes
        // in the file.
        for (const IMAGE_SECTION_HEADER& s : sections)
            if (rva >= s.VirtualAddress && rva < s.VirtualAddress + s.SizeOfRawData &&
                s.PointerToRawData + (rva - s.VirtualAddress) < bytes.size())
                return bytes.data() + s.PointerToRawData + (rva - s.VirtualAddress);
        return nullptr;
    }
    // Needs a non-null `nt`, which the test asserts first.
    std::vector<std::string> Imports() const {
        std::vector<std::string> names;
        const IMAGE_DATA_DIRECTORY& d =
            nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        const auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(At(d.VirtualAddress));
        // The table ends at a descriptor whose Name is zero. If no section holds the table,
        // `entry` is null and the list stays empty.
        for (; entry && entry->Name; ++entry) {
            // Name is itself a relative virtual address. An unresolved one becomes a text that is
            // not in the test's list of system DLLs, so it fails there.
            std::string name = At(entry->Name) ? At(entry->Name) : "<bad name>";
            // DLL names ignore case, but the set lookup in the test does not.
            std::transform(name.begin(), name.end(), name.begin(), [](char c) {
                return char(std::tolower(static_cast<unsigned char>(c)));
            });
            names.push_back(name);
        }
        return names;
    }
};

TEST(ExecutableTest, OneStaticThirtyTwoBitGuiProgramThatNeedsOnlyWindowsItself) {
    bool ok = false;
    const PeFile pe(LoadFile(DarvexExePath(), &ok));
    ASSERT_TRUE(ok) << DarvexExePath();
    ASSERT_NE(pe.nt, nullptr);
    EXPECT_EQ(pe.nt->Signature, DWORD(IMAGE_NT_SIGNATURE));
    EXPECT_EQ(pe.nt->FileHeader.Machine, IMAGE_FILE_MACHINE_I386);
    EXPECT_EQ(pe.nt->OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR32_MAGIC);
    EXPECT_EQ(pe.nt->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
    EXPECT_TRUE(pe.nt->FileHeader.Characteristics & IMAGE_FILE_LARGE_ADDRESS_AWARE);
    // Imports() does not read delay-loaded DLLs, so this table must be empty for the list below to
    // be complete.
    EXPECT_EQ(pe.nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT].Size, 0u);

    // DLLs every Windows since XP has; no compiler runtime (libgcc, libstdc++, winpthread).
    const std::set<std::string> system = {"kernel32.dll", "user32.dll",  "gdi32.dll",
                                          "comctl32.dll", "msvcrt.dll",  "advapi32.dll",
                                          "winmm.dll",    "shell32.dll", "ole32.dll"};
    const std::vector<std::string> imports = pe.Imports();
    // Without this, an empty list would pass the loop below unchecked.
    EXPECT_FALSE(imports.empty());
    for (const std::string& dll : imports) EXPECT_TRUE(system.count(dll)) << dll;

#ifdef DARVEX_EXPECT_STRIPPED
    EXPECT_LE(pe.bytes.size(), 458752u) << "darvex.exe is to stay within 448 KB";
    EXPECT_EQ(pe.nt->FileHeader.PointerToSymbolTable, 0u);
    EXPECT_EQ(pe.nt->FileHeader.NumberOfSymbols, 0u);
    for (const IMAGE_SECTION_HEADER& s : pe.sections) {
        // A section name fills up to 8 bytes and has no terminating null when it uses all of them,
        // hence the bounded length.
        const std::string name(reinterpret_cast<const char*>(s.Name),
                               strnlen(reinterpret_cast<const char*>(s.Name), 8));
        // Long section names, which only debug sections have here, are "/" and an offset.
        EXPECT_TRUE(name.rfind(".debug", 0) != 0 && name.rfind("/", 0) != 0) << name;
    }
#endif
}

}  // namespace
