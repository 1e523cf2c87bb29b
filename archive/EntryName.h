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

// One byte upper-cased by the system's ANSI code page (see TextCase.h), from a table made once.
unsigned char UpperAnsiByte(unsigned char c);

// The components of a name that name something, in order, each a view into the name:
//   for (std::string_view part : NameComponents("A\\.\\B/C")) ...  gives "A", "B", "C".
class NameComponents {
public:
    explicit NameComponents(std::string_view name) : name_(name) {}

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
        Iterator(std::string_view name, size_t from) : name_(name) { Find(from); }
        void Find(size_t from);
        std::string_view name_;
        size_t start_ = 0, end_ = 0;
    };

    Iterator begin() const { return Iterator(name_, 0); }
    Iterator end() const { return Iterator(name_, name_.size() + 1); }

private:
    std::string_view name_;
};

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
