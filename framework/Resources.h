// Resources as data: menus, accelerator tables, strings, dialog templates, icons and the
// version block. The program supplies one CResourceSet; the framework looks resources up
// in it by id.
#pragma once

#include <span>
#include <string>

#include "Afx.h"

// One item of a popup; a separator has id 0 and empty text. "&" marks the mnemonic and
// "\t" separates the shortcut text.
struct CMenuItemRes {
    UINT nID;
    const char* pszText;
};

struct CMenuPopupRes {
    const char* pszText;
    std::span<const CMenuItemRes> items;
};

struct CMenuRes {
    UINT nID;
    std::span<const CMenuPopupRes> popups;
};

struct CAccelRes {
    BYTE fVirt;  // FVIRTKEY with FSHIFT, FCONTROL, FALT; FEND_OF_TABLE on the last entry
    WORD key;    // virtual-key code
    WORD cmd;    // command id
};

struct CAccelTableRes {
    UINT nID;
    std::span<const CAccelRes> entries;
};

struct CStringRes {
    UINT nID;
    const char* psz;
};

// Control kinds of a dialog template.
enum class CDialogControlKind { Icon, Text, DefPushButton, PushButton };

struct CDialogItemRes {
    CDialogControlKind kind;
    int nID;
    int x, y, cx, cy;  // dialog units
    DWORD style;
    const char* pszText;  // text of a static or button
    UINT nIconID;         // icon of an icon control
};

struct CDialogRes {
    UINT nID;
    int x, y, cx, cy;  // dialog units
    DWORD style;
    const char* pszCaption;
    int nPointSize;
    const char* pszFaceName;
    std::span<const CDialogItemRes> items;
};

// A 16-colour icon image: a palette of 16 colours and one palette index per pixel, row by
// row from the top, and a mask of the same size in which 1 marks a transparent pixel.
struct CIconRes {
    UINT nID;
    int nWidth;
    int nHeight;
    int nBitsPerPixel;
    std::span<const COLORREF> palette;
    std::span<const BYTE> pixels;  // nWidth * nHeight palette indices
    std::span<const BYTE> mask;    // nWidth * nHeight, 1 = transparent
};

struct CVersionStringRes {
    const char* pszKey;
    const char* pszValue;
};

struct CVersionRes {
    WORD fileVersion[4];
    WORD productVersion[4];
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDate;
    const char* pszStringTable;  // "040904b0"
    WORD wLanguage;
    WORD wCodePage;
    std::span<const CVersionStringRes> strings;
};

struct CResourceSet {
    std::span<const CMenuRes> menus;
    std::span<const CAccelTableRes> accelerators;
    std::span<const CStringRes> strings;
    std::span<const CDialogRes> dialogs;
    std::span<const CIconRes> icons;
    const CVersionRes* pVersion;
};

void AfxSetResourceSet(const CResourceSet* pResources);
const CResourceSet* AfxGetResourceSet();

const CMenuRes* AfxFindMenu(UINT nID);
const CAccelTableRes* AfxFindAccelerators(UINT nID);
const CDialogRes* AfxFindDialog(UINT nID);
const CIconRes* AfxFindIcon(UINT nID);
// The string with this id; FALSE and an empty string when there is none.
BOOL AfxLoadString(UINT nID, std::string& rString);
