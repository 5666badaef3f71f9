#include "res/Resources.h"

#include <array>

#include "res/resource.h"

namespace {

// Menu 128: the menu bar of the main window, popups in bar order.
constexpr CMenuItemRes kFileItems[] = {
    {ID_FILE_NEW, "&New\tCtrl+N"},
    {0, ""},
    {ID_FILE_PRINT, "&Print...\tCtrl+P"},
    {ID_FILE_PRINT_PREVIEW, "Print Pre&view"},
    {ID_FILE_PRINT_SETUP, "P&rint Setup..."},
    {0, ""},
    {ID_APP_EXIT, "E&xit"},
};
constexpr CMenuItemRes kSizeItems[] = {
    {ID_SIZE_6X8, "6x8"},     {ID_SIZE_9X12, "9x12"},   {ID_SIZE_12X16, "12x16"},
    {ID_SIZE_15X20, "15x20"}, {ID_SIZE_18X24, "18x24"}, {ID_SIZE_21X28, "21x28"},
    {ID_SIZE_24X32, "24x32"},
};
constexpr CMenuItemRes kMazeItems[] = {
    {ID_MAZE_GENERATE, "&Generate"},
};
constexpr CMenuItemRes kHelpItems[] = {
    {ID_HELP_INSTRUCTIONS, "&Instructions"},
    {ID_HELP_PRICE, "&Price"},
    {ID_APP_ABOUT, "&About Tressaline..."},
};
constexpr CMenuPopupRes kMainPopups[] = {
    {"&File", kFileItems},
    {"&Size", kSizeItems},
    {"&Maze", kMazeItems},
    {"&Help", kHelpItems},
};
constexpr CMenuRes kMenus[] = {{IDR_MAINFRAME, kMainPopups}};

// Accelerator table 128, in stored order; the last entry ends the table.
constexpr CAccelRes kMainAccels[] = {
    {FVIRTKEY | FCONTROL, 'N', ID_FILE_NEW},
    {FVIRTKEY | FCONTROL, 'O', ID_FILE_OPEN},
    {FVIRTKEY | FCONTROL, 'S', ID_FILE_SAVE},
    {FVIRTKEY | FCONTROL, 'P', ID_FILE_PRINT},
    {FVIRTKEY | FCONTROL, 'Z', ID_EDIT_UNDO},
    {FVIRTKEY | FCONTROL, 'X', ID_EDIT_CUT},
    {FVIRTKEY | FCONTROL, 'C', ID_EDIT_COPY},
    {FVIRTKEY | FCONTROL, 'V', ID_EDIT_PASTE},
    {FVIRTKEY | FALT, VK_BACK, ID_EDIT_UNDO},
    {FVIRTKEY | FSHIFT, VK_DELETE, ID_EDIT_CUT},
    {FVIRTKEY | FCONTROL, VK_INSERT, ID_EDIT_COPY},
    {FVIRTKEY | FSHIFT, VK_INSERT, ID_EDIT_PASTE},
    {FVIRTKEY, VK_F6, ID_NEXT_PANE},
    {FVIRTKEY | FSHIFT | FEND_OF_TABLE, VK_F6, ID_PREV_PANE},
};
constexpr CAccelTableRes kAccelerators[] = {{IDR_MAINFRAME, kMainAccels}};

// The string table, by id. String 128 is the document string: window title, document
// name, type name, filter name, filter extension, registry type id and type name.
constexpr CStringRes kStrings[] = {
    {IDR_MAINFRAME, "Tressaline\n\nTressa\n\n\nTressaline.Document\nTressa Document"},
    {AFX_IDS_APP_TITLE, "Tressaline"},
    {AFX_IDS_IDLEMESSAGE, "Ready"},
    {ID_FILE_NEW, "Create a new document\nNew"},
    {ID_FILE_OPEN, "Open an existing document\nOpen"},
    {ID_FILE_CLOSE, "Close the active document\nClose"},
    {ID_FILE_SAVE, "Save the active document\nSave"},
    {ID_FILE_SAVE_AS, "Save the active document with a new name\nSave As"},
    {ID_FILE_PAGE_SETUP, "Change the printing options\nPage Setup"},
    {ID_FILE_PRINT_SETUP, "Change the printer and printing options\nPrint Setup"},
    {ID_FILE_PRINT, "Print the active document\nPrint"},
    {ID_FILE_PRINT_PREVIEW, "Display full pages\nPrint Preview"},
    {ID_FILE_MRU_FILE1 + 0, "Open this document"},
    {ID_FILE_MRU_FILE1 + 1, "Open this document"},
    {ID_FILE_MRU_FILE1 + 2, "Open this document"},
    {ID_FILE_MRU_FILE1 + 3, "Open this document"},
    {ID_FILE_MRU_FILE1 + 4, "Open this document"},
    {ID_FILE_MRU_FILE1 + 5, "Open this document"},
    {ID_FILE_MRU_FILE1 + 6, "Open this document"},
    {ID_FILE_MRU_FILE1 + 7, "Open this document"},
    {ID_FILE_MRU_FILE1 + 8, "Open this document"},
    {ID_FILE_MRU_FILE1 + 9, "Open this document"},
    {ID_FILE_MRU_FILE1 + 10, "Open this document"},
    {ID_FILE_MRU_FILE1 + 11, "Open this document"},
    {ID_FILE_MRU_FILE1 + 12, "Open this document"},
    {ID_FILE_MRU_FILE1 + 13, "Open this document"},
    {ID_FILE_MRU_FILE1 + 14, "Open this document"},
    {ID_FILE_MRU_FILE1 + 15, "Open this document"},
    {ID_EDIT_CLEAR, "Erase the selection\nErase"},
    {ID_EDIT_CLEAR_ALL, "Erase everything\nErase All"},
    {ID_EDIT_COPY, "Copy the selection and put it on the Clipboard\nCopy"},
    {ID_EDIT_CUT, "Cut the selection and put it on the Clipboard\nCut"},
    {ID_EDIT_FIND, "Find the specified text\nFind"},
    {ID_EDIT_PASTE, "Insert Clipboard contents\nPaste"},
    {ID_EDIT_REPEAT, "Repeat the last action\nRepeat"},
    {ID_EDIT_REPLACE, "Replace specific text with different text\nReplace"},
    {ID_EDIT_SELECT_ALL, "Select the entire document\nSelect All"},
    {ID_EDIT_UNDO, "Undo the last action\nUndo"},
    {ID_EDIT_REDO, "Redo the previously undone action\nRedo"},
    {ID_WINDOW_SPLIT, "Split the active window into panes\nSplit"},
    {ID_APP_ABOUT, "Display program information, version number and copyright\nAbout"},
    {ID_APP_EXIT, "Quit the application; prompts to save documents\nExit"},
    {ID_NEXT_PANE, "Switch to the next window pane\nNext Pane"},
    {ID_PREV_PANE, "Switch back to the previous window pane\nPrevious Pane"},
    {ID_INDICATOR_EXT, "EXT"},
    {ID_INDICATOR_CAPS, "CAP"},
    {ID_INDICATOR_NUM, "NUM"},
    {ID_INDICATOR_SCRL, "SCRL"},
    {ID_INDICATOR_OVR, "OVR"},
    {ID_INDICATOR_REC, "REC"},
    {AFX_IDS_SCSIZE, "Change the window size"},
    {AFX_IDS_SCMOVE, "Change the window position"},
    {AFX_IDS_SCMINIMIZE, "Reduce the window to an icon"},
    {AFX_IDS_SCMAXIMIZE, "Enlarge the window to full size"},
    {AFX_IDS_SCNEXTWINDOW, "Switch to the next document window"},
    {AFX_IDS_SCPREVWINDOW, "Switch to the previous document window"},
    {AFX_IDS_SCCLOSE, "Close the active window and prompts to save the documents"},
    {AFX_IDS_SCRESTORE, "Restore the window to normal size"},
    {AFX_IDS_SCTASKLIST, "Activate Task List"},
    {AFX_IDS_PREVIEW_CLOSE, "Close print preview mode\nCancel Preview"},
};

// Dialog 100, the About box; positions and sizes in dialog units. The copyright text is
// two lines, joined by a blank, a line feed and a carriage return.
constexpr CDialogItemRes kAboutItems[] = {
    {CDialogControlKind::Icon, IDC_STATIC, 11, 17, 18, 20, WS_CHILD | WS_VISIBLE | SS_ICON, "",
     IDI_ABOUT},
    {CDialogControlKind::Text, IDC_STATIC, 40, 10, 119, 8,
     WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT | SS_NOPREFIX, "Tressaline Version 1.0", 0},
    {CDialogControlKind::Text, IDC_STATIC, 40, 25, 164, 23,
     WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT,
     "Copyright (C) 2026 Sam Example \n\rhttp://www.example.com/tressaline/", 0},
    {CDialogControlKind::DefPushButton, IDOK, 178, 7, 32, 14,
     WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, "OK", 0},
};
constexpr CDialogRes kDialogs[] = {
    {IDD_ABOUTBOX, 0, 0, 217, 55, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
     "About Tressaline", 8, "MS Sans Serif", kAboutItems},
};

// The icon picture: a small maze of white passages with black walls on the maze's light
// green, inside a dark green frame. Its one route enters at the top, runs down through the
// middle cell over its own east-west stretch (dark green where it shows under the bridge)
// and leaves at the bottom right. One hex digit per pixel, a palette index.
constexpr COLORREF kIconPalette[16] = {
    RGB(0, 0, 0),        // 0 walls
    RGB(128, 255, 128),  // 1 background
    RGB(255, 255, 255),  // 2 passages
    RGB(0, 128, 0),      // 3 frame, passage under the bridge
    RGB(192, 192, 192), RGB(128, 128, 128), RGB(128, 0, 0),   RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128),   RGB(0, 128, 128), RGB(255, 0, 0),
    RGB(255, 255, 0),   RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255),
};
constexpr int kIconSide = 32;
constexpr int kIconPixelCount = kIconSide * kIconSide;
constexpr const char* kIconRows[kIconSide] = {
    "33302222033333333333333333333333", "31102222011111111111111111111113",
    "31102222011111111111111111111113", "31102222000000000001111000000113",
    "31102222222222222201111022220113", "31102222222222222201111022220113",
    "31102222222222222201111022220113", "31102222222222222201111022220113",
    "31100000000000222201111022220113", "31111111111110222201111022220113",
    "31111111111110222201111022220113", "31111111111110222201111022220113",
    "31111111111110222201111022220113", "31100000000000222200000022220113",
    "31102222222330222203322222220113", "31102222222330222203322222220113",
    "31102222222330222203322222220113", "31102222222330222203322222220113",
    "31102222000000222200000022220113", "31102222011110222201111022220113",
    "31102222011110222201111022220113", "31102222011110222201111022220113",
    "31102222011110222201111022220113", "31102222000000222201111022220113",
    "31102222222222222201111022220113", "31102222222222222201111022220113",
    "31102222222222222201111022220113", "31102222222222222201111022220113",
    "31100000000000000001111022220113", "31111111111111111111111022220113",
    "31111111111111111111111022220113", "33333333333333333333333022220333",
};

constexpr BYTE HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return static_cast<BYTE>(c - '0');
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<BYTE>(c - 'A' + 10);
    }
    throw "icon rows hold one hex digit per pixel";  // fails the constant evaluation
}

constexpr std::array<BYTE, kIconPixelCount> IconPixels() {
    std::array<BYTE, kIconPixelCount> pixels{};
    for (int y = 0; y < kIconSide; ++y) {
        const char* row = kIconRows[y];
        for (int x = 0; x < kIconSide; ++x) {
            pixels[y * kIconSide + x] = HexDigit(row[x]);
        }
        if (row[kIconSide] != '\0') {
            throw "icon rows are 32 pixels long";
        }
    }
    return pixels;
}
constexpr std::array<BYTE, kIconPixelCount> kIconPixels = IconPixels();
constexpr std::array<BYTE, kIconPixelCount> kIconMask{};  // every pixel opaque

// The main window's icon and the About box's icon share one image.
constexpr CIconRes kIcons[] = {
    {IDR_MAINFRAME, kIconSide, kIconSide, 4, kIconPalette, kIconPixels, kIconMask},
    {IDI_ABOUT, kIconSide, kIconSide, 4, kIconPalette, kIconPixels, kIconMask},
};

constexpr CVersionStringRes kVersionStrings[] = {
    {"CompanyName", ""},
    {"FileDescription", "TRESSALINE MFC Application"},
    {"FileVersion", "1, 0, 0, 1"},
    {"InternalName", "TRESSALINE"},
    {"LegalCopyright", "Copyright (C) 2026 Sam Example"},
    {"OriginalFilename", "TRESSALINE.EXE"},
    {"ProductName", "TRESSALINE Application"},
    {"ProductVersion", "1, 0, 0, 1"},
};
constexpr CVersionRes kVersion = {
    {1, 0, 0, 1},     // file version
    {1, 0, 0, 1},     // product version
    0x3F,             // flags mask
    0,                // flags
    VOS__WINDOWS32,   // operating system
    VFT_APP,          // file type
    0,                // file subtype
    0,                // file date
    "040904b0",       // string table: US English, Unicode
    0x0409,           // translation: language
    1200,             // translation: code page
    kVersionStrings,  // keys and values of the string table
};

constexpr CResourceSet kResources = {kMenus, kAccelerators, kStrings, kDialogs, kIcons, &kVersion};

}  // namespace

const CResourceSet& TressalineResources() {
    return kResources;
}
