// The list box that the bytes view and the list of a long text's lines are made of: rows that
// the program counts and draws itself (none of their text is kept in the list box), which other
// programs can still read as text.
#pragma once

#include <windows.h>
#include <commctrl.h>

// A child list box with `style` added to the rows' own, subclassed with `proc` for `owner`,
// which then gives it its count of rows (LB_SETCOUNT); null when it cannot be made.
HWND CreateRowList(HWND parent, int id, DWORD style, SUBCLASSPROC proc, void* owner);
