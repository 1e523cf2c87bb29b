// Entries dragged out of the window onto Explorer or the desktop: an OLE data object that
// offers them as files with their folders (a file group descriptor and the contents of each
// file), each file's bytes streamed from the archive as Explorer reads them, with no copy on
// disk. Names that extraction refuses are left out.
#pragma once

#include <windows.h>
#include <objidl.h>

#include <cstdint>
#include <string>
#include <vector>

class PodArchive;

struct DragOut {
    IDataObject* data = nullptr;  // null when nothing can be dragged; the caller releases it
    size_t leftOut = 0;           // entries whose names extraction refuses
};

// A data object for `entries` (1 to TotalFiles, ascending) of the archive loaded last.
DragOut MakeEntryDataObject(const PodArchive& archive, const std::vector<int32_t>& entries);

// Drags `data` until the button is released (a drop) or Escape is pressed; true on a drop.
bool DragEntries(IDataObject* data);
