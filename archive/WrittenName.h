// An entry's name as the file system receives it. The name rule (SafeName.h) runs on the
// archive's bytes, but natively darvex-cli writes names in UTF-8, and the text made from the
// bytes can hold what the bytes do not (a letter a converter gave up, a pair of bytes no
// character has). So a name is split into its parts as the system splits the archive's bytes
// (a lead byte of a double-byte code page takes the next byte with it, also a 0x5C), each part
// is converted whole, and the rule runs again on each part as converted: the text a system call
// receives is the text that was checked. Which names lead to one file is told from the same
// parts, in capitals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "archive/EntryName.h"
#include "archive/SafeName.h"

class CodePage;

// The archive's bytes as they are, split as the system splits them: what the Windows build
// writes through the ANSI calls, in the system's ANSI code page.
class WrittenNames {
public:
    WrittenNames();
    virtual ~WrittenNames() = default;

    // The rule on an entry's name as written: CheckName's, SlashInName where a '/' ends a part
    // (only '\\' makes folders), and NotConverted for a part that cannot be converted whole.
    virtual NameVerdict Check(std::string_view name) const;
    // True when `name` names a folder, not a file: a '\' follows its last part ("EMPTYDIR\",
    // "A\B\."). The folder plan makes it, as it makes the folder of every '\'.
    bool NamesFolder(std::string_view name) const;
    // True when a '/' follows a part of `name` ("Q/A.TXT", "TRAIL/"; not "A\\/B", "./A").
    bool SlashEndsAPart(std::string_view name) const;
    // The parts of `name` as the system splits them, each a view into the name.
    NameComponents Parts(std::string_view name) const { return NameComponents(name, lead_); }
    // The folder (its parts, as written, joined by '\') and the file's name that `name` is
    // written as; for a name that Check finds safe. The engine asks for it on the thread that
    // writes the entry, as it starts (a test may watch the workers from here).
    virtual void Path(std::string_view name, std::string& folder, std::string& leaf) const;
    // A folder's path ("A\B\") as written.
    virtual std::string Folder(std::string_view folder) const;
    // A hash of the file that `name` leads to (OutputKey::Hash of its parts as written), and
    // whether two names lead to one file: their parts as written are equal in capitals.
    virtual uint64_t Key(std::string_view name) const;
    virtual bool Same(std::string_view a, std::string_view b) const;
    // False when every name is written as its bytes are.
    virtual bool Converts() const { return false; }

protected:
    explicit WrittenNames(const LeadBytes* lead) : lead_(lead) {}
    // One part as written, in `out`.
    virtual void Written(std::string_view part, std::string& out) const;

private:
    const LeadBytes* lead_;
};

// Natively: names in a code page (which must outlive this), written in UTF-8, each part
// converted whole and checked again as converted (ConvertedName.cpp). A program that never
// makes one (darvex.exe) links none of its conversions.
class ConvertedNames : public WrittenNames {
public:
    explicit ConvertedNames(const CodePage& page);

    NameVerdict Check(std::string_view name) const override;
    uint64_t Key(std::string_view name) const override;
    bool Same(std::string_view a, std::string_view b) const override;
    bool Converts() const override { return true; }

protected:
    void Written(std::string_view part, std::string& out) const override;

private:
    void Capitals(std::string_view part, std::string& out) const;
    const CodePage& page_;
    LeadBytes pageLead_;
};
