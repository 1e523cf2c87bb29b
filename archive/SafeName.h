// The one check for names that come from outside (entry names, the response file's name)
// before they become a path inside the application folder. The rule is the same on every
// platform, so both builds refuse the same names for the same reason.
#pragma once

#include <string_view>

enum class NameVerdict {
    Safe,
    // Would lead out of the folder it is joined to, or open a device: rooted, a drive or UNC
    // prefix, a ':' (drives, alternate streams), a ".." component (or dots and spaces that
    // Windows trims down to ".."), a reserved device name (CON, NUL, COM1, LPT1, CONIN$ ...) as
    // a component, a NUL byte, or nothing at all ("", ".", ".\\").
    Unsafe,
    // A name Windows cannot hold as written: a control character (1 to 31), one of < > " | ? *,
    // or a component but "." that ends in a dot or a space (Windows drops those).
    NotHeld,
    // Natively, a name that the archive's code page cannot turn whole into the text the file
    // system takes (see WrittenName.h).
    NotConverted,
    // An entry's name with a '/' after a part: only '\' makes folders here, so the folder that
    // '/' would end is never made, and Windows would take it for one all the same. Told by
    // CheckEntryName alone.
    SlashInName,
};

NameVerdict CheckName(std::string_view name);
// The same rule for one component as the file system receives it, after every conversion:
// also Unsafe when it is empty, "." or "..", or holds a separator, a ':' or a NUL.
NameVerdict CheckWrittenPart(std::string_view part);

// True when CheckName finds `name` safe. '\' and '/' both separate.
inline bool IsSafeRelativeName(std::string_view name) {
    return CheckName(name) == NameVerdict::Safe;
}
