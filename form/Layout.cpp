/*
 * Holds the controls of the two windows as constant tables and answers look-ups in them. Each
 * table is paired with its row count in a FormLayout, whose begin and end let a range-for walk the
 * rows in table order. Rows refer to their container by id, so Find and IsContainer scan the table
 * and keep no state between calls.
 */
#include "form/Layout.h"

#include "form/ControlIds.h"

using K = ControlKind;

// Row order matters: a container stands before the rows inside it, and overlaps depend on the
// earlier row lying on top. For example, IDC_LST_SIZE reaches from 3360 to 4800 (3360 + 1440),
// past the start of IDC_LST_OFFSET at 4545; the offset list comes first, so it covers the last 255
// twips. The thin line pictures stand before the lists and header frames for the same reason.
const LayoutRow kMainLayout[] = {
    {IDC_FRA_LOAD, 0, K::Frame, 75, 0, 2145, 5745, "Load Pod", kPlain},
    {IDC_FILE_PODS, IDC_FRA_LOAD, K::FileList, 120, 225, 1905, 4740, "", kPlain},
    {IDC_CMD_LOAD, IDC_FRA_LOAD, K::Button, 120, 5115, 1905, 495, "Load", kDisabled},

    {IDC_FRA_POD_DATA, 0, K::Frame, 2295, 0, 5970, 5745, "Pod Data", kPlain},
    // What an archive says may be longer than its label: it ends in "..." and shows whole in a
    // tip, rather than running over the controls below. The volume name wraps first.
    {IDC_LBL_FORMAT, IDC_FRA_POD_DATA, K::Label, 165, 225, 1140, 225,
     "Format:", kEllipsis | kTransparent},
    {IDC_LBL_TOTAL_FILE, IDC_FRA_POD_DATA, K::Label, 1320, 225, 2340, 225,
     "Total Files:", kEllipsis | kTransparent},
    {IDC_LBL_VOLUME_NAME, IDC_FRA_POD_DATA, K::Label, 165, 465, 5640, 360,
     "Volume Name:", kEllipsis | kWrap | kTransparent},
    {IDC_TXT_RES_FILE, IDC_FRA_POD_DATA, K::TextBox, 135, 840, 1440, 285, "", kDisabled},
    {IDC_CMD_MAKE_RES_FILE, IDC_FRA_POD_DATA, K::Button, 1605, 825, 1725, 315, "Make Response File",
     kDisabled},
    {IDC_TXT_FIND, IDC_FRA_POD_DATA, K::TextBox, 3720, 840, 1440, 285, "", kDisabled},
    {IDC_CMD_FIND, IDC_FRA_POD_DATA, K::Button, 5190, 825, 630, 315, "Find", kDisabled},
    {IDC_PIC_DISPLAY, IDC_FRA_POD_DATA, K::Picture, 135, 1170, 5700, 3810, "", kMenuColour},

    // Inside picDisplay, top of the stack first.
    {IDC_PIC_LINE2, IDC_PIC_DISPLAY, K::Picture, 4545, 225, 15, 3525, "",
     kBorderless | kLightColour},
    {IDC_PIC_LINE1, IDC_PIC_DISPLAY, K::Picture, 3360, 225, 15, 3525, "",
     kBorderless | kLightColour},
    {IDC_PIC_LINE3, IDC_PIC_DISPLAY, K::Picture, 0, 225, 5640, 15, "", kBorderless | kWindowColour},
    {IDC_FRA_FILE_OFFSET, IDC_PIC_DISPLAY, K::Frame, 4545, -105, 1110, 345, "", kPlain},
    {IDC_LBL_FILE_OFFSET, IDC_FRA_FILE_OFFSET, K::Label, 60, 120, 945, 195,
     "File Offset:", kHeader | kAutoSize | kTransparent},
    {IDC_FRA_FILE_SIZE, IDC_PIC_DISPLAY, K::Frame, 3360, -105, 1215, 345, "", kPlain},
    {IDC_LBL_FILE_SIZE, IDC_FRA_FILE_SIZE, K::Label, 60, 120, 795, 195,
     "File Size:", kHeader | kAutoSize | kTransparent},
    {IDC_FRA_FILE_NAME, IDC_PIC_DISPLAY, K::Frame, -15, -105, 3405, 345, "", kPlain},
    {IDC_LBL_FILE_NAME, IDC_FRA_FILE_NAME, K::Label, 60, 120, 1395, 195,
     "File Path\\Name:", kHeader | kAutoSize | kTransparent},
    {IDC_LST_OFFSET, IDC_PIC_DISPLAY, K::List, 4545, 225, 1350, 3540, "", kNoTabStop | kAlignRight},
    {IDC_LST_SIZE, IDC_PIC_DISPLAY, K::List, 3360, 225, 1440, 3540, "", kNoTabStop | kAlignRight},
    {IDC_LST_NAME, IDC_PIC_DISPLAY, K::List, -15, 225, 3390, 3540, "", kPlain},

    {IDC_CMD_EXTRACT_SEL, IDC_FRA_POD_DATA, K::Button, 135, 5115, 1890, 495, "Extract Selected",
     kDisabled},
    {IDC_CMD_EXTRACT_ALL, IDC_FRA_POD_DATA, K::Button, 2040, 5115, 1890, 495, "Extract All",
     kDisabled},
    {IDC_CMD_ABOUT, IDC_FRA_POD_DATA, K::Button, 3945, 5115, 1890, 495, "About", kPlain},

    {IDC_FRA_STATUS, 0, K::Frame, 75, 5745, 8190, 345, "", kPlain},
    {IDC_LBL_STATUS, IDC_FRA_STATUS, K::Label, 45, 120, 8205, 195, "Ready",
     kAutoSize | kTransparent},
};
// Counted here because the header declares the array without a size; added rows are included by
// themselves.
const size_t kMainLayoutCount = sizeof kMainLayout / sizeof kMainLayout[0];

// Positions count from the container, not the window: IDC_PIC_ICON at 60, 150 inside the frame at
// 150, 75 lands at 210, 225 on the form.
const LayoutRow kAboutLayout[] = {
    {IDC_CMD_OK, 0, K::Button, 3135, 165, 675, 345, "OK", kPlain},
    {IDC_FRA_ICON, 0, K::Frame, 150, 75, 615, 690, "", kPlain},
    {IDC_PIC_ICON, IDC_FRA_ICON, K::Icon, 60, 150, 480, 480, "", kBorderless},
    {IDC_LBL_TITLE, 0, K::Label, 855, 135, 975, 240, "", kBlack | kAutoSize | kTitleFont},
    {IDC_LBL_AUTHOR, 0, K::Label, 1020, 375, 795, 195, "", kBlack | kAutoSize},
    {IDC_LBL_EMAIL, 0, K::Label, 1020, 600, 555, 150, "", kBlack | kAutoSize | kSmallFont},
    {IDC_LBL_WEBSITE, 0, K::Label, 1020, 765, 720, 150, "", kBlack | kAutoSize | kSmallFont},
    {IDC_LBL_COPYRIGHT, 0, K::Label, 1560, 975, 855, 150, "",
     kBlack | kCentered | kAutoSize | kTransparent | kSmallFont},
};
const size_t kAboutLayoutCount = sizeof kAboutLayout / sizeof kAboutLayout[0];

// Holds a pointer to the table, not a copy, so copying a FormLayout stays cheap and the rows live
// as long as the program.
const FormLayout kMainForm = {kMainLayout, kMainLayoutCount};
const FormLayout kAboutForm = {kAboutLayout, kAboutLayoutCount};

// Returns the first match, so a repeated id would hide the later row.
const LayoutRow* FormLayout::Find(int id) const {
    for (const LayoutRow& s : *this)
        if (s.id == id) return &s;
    return nullptr;
}

// Goes by the parent fields, not the kind: IDC_PIC_DISPLAY is a container, while IDC_PIC_LINE1,
// also a Picture, is not. An id of 0 gives true for both tables, since each has rows directly on
// the form.
bool FormLayout::IsContainer(int id) const {
    for (const LayoutRow& s : *this)
        if (s.parent == id) return true;
    return false;
}
