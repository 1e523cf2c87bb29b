// The entry viewer's window class and control ids: a program that drives darvex.exe from
// outside finds a viewer and its controls by them.
#pragma once

#define DARVEX_VIEWER_CLASS "DarvexEntryViewer"
// A viewer's title is the entry's name followed by this.
#define DARVEX_VIEWER_TITLE_END " - Darvex"

enum ViewerControlId : int {
    IDC_VIEW_TABS = 300,  // one tab a view: "Text", "Picture" or "Sound", and "Bytes"
    IDC_VIEW_SIZE,        // the size line: "64 × 64, 8-bit, PCX"
    IDC_VIEW_NOTICE,      // what stands in the way, "" when nothing does
    IDC_VIEW_TEXT,        // the text view: a read-only edit control
    IDC_VIEW_BYTES,       // the bytes view: a list of one row per 16 bytes
    IDC_VIEW_PICTURE,     // the picture view
    IDC_VIEW_PLAY,        // the sound view's Play/Stop button
};
