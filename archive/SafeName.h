// The one check for names that come from outside (entry names, the response file's name)
// before they become a path inside the application folder.
#pragma once

#include <string>

// True when `name` stays inside the folder it is joined to on every platform, and Windows keeps
// it as written: not rooted, no drive or UNC prefix, no ':' (drives, alternate streams), no ".."
// component, no reserved device name (CON, NUL, COM1, LPT1, CONIN$ ...) as a component, and no
// component but "." that ends in a dot or a space. '\' and '/' both separate.
bool IsSafeRelativeName(const std::string& name);
