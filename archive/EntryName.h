// An entry name as the file system sees it: split once into the components that name its
// folders and its file. The safety rules, the output keys of extraction and the folder list
// all work from these components.
//
// '\' and '/' both separate (Windows takes either; natively every '\' becomes '/'), and the
// empty and "." components name nothing: "A\\.\B.TXT" and "A/B.TXT" are the same file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// 'a' to 'z' upper-cased; every other byte as it is.
constexpr char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
// True when `text` is `upper` (in capitals) but for the letter case of 'a' to 'z'.
inline bool EqualsUpperAscii(std::string_view text, std::string_view upper) {
    if (text.size() != upper.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (UpperAscii(text[i]) != upper[i]) return false;
    return true;
}

// One byte upper-cased by the system's ANSI code page (see TextCase.h), from a table made once.
unsigned char UpperAnsiByte(unsigned char c);

// The bytes that begin a character of two bytes in a Windows code page, as Windows reads them:
// such a byte takes the next byte with it, whatever that is, so a '\\' there is the second half
// of a character and separates nothing (0x83 0x5C is one letter in code page 932).
class LeadBytes {
public:
    // Those of Windows code page `codePage`: 932 0x81-0x9F and 0xE0-0xFC; 936, 949 and 950
    // 0x81-0xFE; none in the others.
    explicit LeadBytes(unsigned codePage = 0);
    bool operator()(unsigned char c) const { return lead_[c]; }
    bool Any() const { return any_; }

private:
    bool lead_[256] = {};
    bool any_ = false;
};
// Those of the code page that the system reads a program's names in: on Windows the ANSI code
// page's (TextCase_win.cpp); natively none, the file system taking UTF-8.
const LeadBytes* SystemLeadBytes();

// The components of a name that name something, in order, each a view into the name:
//   for (std::string_view part : NameComponents("A\\.\\B/C")) ...  gives "A", "B", "C".
// With `lead`, a lead byte takes the byte after it into its component, as the system does.
class NameComponents {
public:
    explicit NameComponents(std::string_view name, const LeadBytes* lead = nullptr)
        : name_(name), lead_(lead) {}

    class Iterator {
    public:
        std::string_view operator*() const { return name_.substr(start_, end_ - start_); }
        Iterator& operator++() {
            Find(end_);
            return *this;
        }
        bool operator!=(const Iterator& other) const { return start_ != other.start_; }
        // True when a separator follows this component and it is a '\'.
        bool EndsInBackslash() const { return end_ < name_.size() && name_[end_] == '\\'; }
        // The position just past this component in the name.
        size_t End() const { return end_; }

    private:
        friend class NameComponents;
        Iterator(std::string_view name, const LeadBytes* lead, size_t from)
            : name_(name), lead_(lead && lead->Any() ? lead : nullptr) {
            Find(from);
        }
        void Find(size_t from);
        std::string_view name_;
        const LeadBytes* lead_;
        size_t start_ = 0, end_ = 0;
    };

    Iterator begin() const { return Iterator(name_, lead_, 0); }
    Iterator end() const { return Iterator(name_, nullptr, name_.size() + 1); }

private:
    std::string_view name_;
    const LeadBytes* lead_;
};

// A folder's path split before its last component, separators at its end passed over:
// "A\\B\\C\\" gives "A\\B" and "C", "C" gives "" and "C"; components split as NameComponents
// splits them with `lead`.
struct ParentAndLeaf {
    std::string_view parent, leaf;
};
ParentAndLeaf SplitLast(std::string_view path, const LeadBytes* lead = nullptr);

// The file a name leads to as Windows sees it: its components, compared without regard to
// letter case (by the ANSI code page, byte by byte). Two names with equal keys are one file;
// two names whose keys differ may still be one file where a component is a short "NAME~1"
// form (see MayBeShortName).
struct OutputKey {
    // A 64-bit hash of the key, taken component by component: after each Add the value is
    // the hash of the key of the components added so far (the key of a folder).
    class Hash {
    public:
        void Add(std::string_view component);
        uint64_t Value() const;

    private:
        uint64_t state_ = 0xcbf29ce484222325ull;  // FNV-1a
        bool first_ = true;
    };
    static uint64_t Of(std::string_view name);
    // True when `a` and `b` have the same key.
    static bool Same(std::string_view a, std::string_view b);
};

// True when Windows may take `component` for the short "NAME~1.EXT" form of another name in
// its folder: every such form it makes holds a '~'.
inline bool MayBeShortName(std::string_view component) {
    return component.find('~') != std::string_view::npos;
}
