// Control ids of the main window and the About dialog: the window routes WM_COMMAND by them, and a
// program that drives darvex.exe from outside finds the controls by them.
#pragma once

enum ControlId : int {
    // The main window
    IDC_FRA_STATUS = 100,
    IDC_LBL_STATUS,
    IDC_FRA_POD_DATA,
    IDC_LBL_FORMAT,
    IDC_LBL_TOTAL_FILE,
    IDC_LBL_VOLUME_NAME,
    IDC_TXT_RES_FILE,
    IDC_CMD_MAKE_RES_FILE,
    IDC_TXT_FIND,
    IDC_CMD_FIND,
    IDC_PIC_DISPLAY,
    IDC_FRA_FILE_NAME,
    IDC_LBL_FILE_NAME,
    IDC_FRA_FILE_SIZE,
    IDC_LBL_FILE_SIZE,
    IDC_FRA_FILE_OFFSET,
    IDC_LBL_FILE_OFFSET,
    IDC_PIC_LINE3,
    IDC_PIC_LINE1,
    IDC_PIC_LINE2,
    IDC_LST_NAME,
    IDC_LST_SIZE,
    IDC_LST_OFFSET,
    IDC_CMD_EXTRACT_SEL,
    IDC_CMD_EXTRACT_ALL,
    IDC_CMD_ABOUT,
    IDC_FRA_LOAD,
    IDC_FILE_PODS,
    IDC_CMD_LOAD,
    IDC_VSB_TABLE,  // the entry table's scroll bar, made beside the lists (not in the table)

    // The entry lists' menu
    IDM_VIEW = 400,
    IDM_EXTRACT,
    IDM_EXTRACT_TO,
    IDM_COPY_NAMES,
    IDM_WHY_NOT,

    // The About dialog
    IDC_FRA_ICON = 200,
    IDC_PIC_ICON,
    IDC_LBL_TITLE,
    IDC_LBL_AUTHOR,
    IDC_LBL_EMAIL,
    IDC_LBL_WEBSITE,
    IDC_LBL_COPYRIGHT,
    IDC_CMD_OK = 1,  // IDOK, so Enter and Escape close the dialog
};

// The window class and caption of the main window, and the caption of the About dialog.
#define DARVEX_MAIN_CLASS "DarvexMainWindow"
#define DARVEX_MAIN_CAPTION "Darvex"
#define DARVEX_ABOUT_CAPTION "About..."
