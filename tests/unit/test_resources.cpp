// The resource tables: exact contents, integrity, and every menu item and key reaching the
// handler it is meant for in the started program.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/Tressaline.h"
#include "frame/MainFrame.h"
#include "framework/DocTemplate.h"
#include "framework/FrameWnd.h"
#include "maze/TressalineDoc.h"
#include "res/Resources.h"
#include "res/resource.h"
#include "tests/support/FakePlatform.h"
#include "view/TressalineView.h"

namespace {

// Installs the program's own tables as the set that AfxFindMenu, AfxLoadString and the other
// lookups read, and clears that shared pointer afterwards. No program is started here, so these
// tests look at the tables alone.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override { AfxSetResourceSet(&TressalineResources()); }
    void TearDown() override { AfxSetResourceSet(nullptr); }
};

// ---------------------------------------------------------------------------------------
// Ids by number. The tables below name ids through their macros, so only this one shows a
// macro whose number has moved; the stepping commands are reached by number alone.

TEST(ResourceIds, EveryIdHasItsNumber) {
    // The two number fields are signed and wide because one column has to hold both IDC_STATIC's
    // -1 and ids as high as 57681.
    struct Id {
        const char* pszName;
        long nValue;   // the macro
        long nNumber;  // what it must be
    };
    // The gaps in the 327xx run matter as well: 32774, 32777 and 32784 belong to no macro listed
    // here, and the last test of this file sends them to show that no handler takes them.
    const Id kIds[] = {
        {"IDR_MAINFRAME", IDR_MAINFRAME, 128},
        {"IDI_ABOUT", IDI_ABOUT, 130},
        {"IDD_ABOUTBOX", IDD_ABOUTBOX, 100},
        {"IDC_STATIC", IDC_STATIC, -1},
        {"ID_DIG_STEP", ID_DIG_STEP, 32771},
        {"ID_DIG_RESTART", ID_DIG_RESTART, 32772},
        {"ID_DIG_ALL", ID_DIG_ALL, 32773},
        {"ID_SIZE_6X8", ID_SIZE_6X8, 32775},
        {"ID_MAZE_GENERATE", ID_MAZE_GENERATE, 32776},
        {"ID_SIZE_9X12", ID_SIZE_9X12, 32778},
        {"ID_SIZE_12X16", ID_SIZE_12X16, 32779},
        {"ID_SIZE_15X20", ID_SIZE_15X20, 32780},
        {"ID_SIZE_18X24", ID_SIZE_18X24, 32781},
        {"ID_SIZE_21X28", ID_SIZE_21X28, 32782},
        {"ID_SIZE_24X32", ID_SIZE_24X32, 32783},
        {"ID_HELP_PRICE", ID_HELP_PRICE, 32785},
        {"ID_HELP_INSTRUCTIONS", ID_HELP_INSTRUCTIONS, 32786},
        {"ID_FILE_NEW", ID_FILE_NEW, 57600},
        {"ID_FILE_OPEN", ID_FILE_OPEN, 57601},
        {"ID_FILE_SAVE", ID_FILE_SAVE, 57603},
        {"ID_FILE_PRINT_SETUP", ID_FILE_PRINT_SETUP, 57606},
        {"ID_FILE_PRINT", ID_FILE_PRINT, 57607},
        {"ID_FILE_PRINT_DIRECT", ID_FILE_PRINT_DIRECT, 57608},
        {"ID_FILE_PRINT_PREVIEW", ID_FILE_PRINT_PREVIEW, 57609},
        {"ID_EDIT_COPY", ID_EDIT_COPY, 57634},
        {"ID_EDIT_CUT", ID_EDIT_CUT, 57635},
        {"ID_EDIT_PASTE", ID_EDIT_PASTE, 57637},
        {"ID_EDIT_UNDO", ID_EDIT_UNDO, 57643},
        {"ID_APP_ABOUT", ID_APP_ABOUT, 57664},
        {"ID_APP_EXIT", ID_APP_EXIT, 57665},
        {"ID_NEXT_PANE", ID_NEXT_PANE, 57680},
        {"ID_PREV_PANE", ID_PREV_PANE, 57681},
        {"AFX_IDS_APP_TITLE", AFX_IDS_APP_TITLE, 57344},
        {"AFX_IDS_IDLEMESSAGE", AFX_IDS_IDLEMESSAGE, 57345},
    };
    // EXPECT rather than ASSERT, so one run lists every id that has moved, each by its macro name.
    for (const Id& id : kIds) {
        EXPECT_EQ(id.nValue, id.nNumber) << id.pszName;
    }
}

// ---------------------------------------------------------------------------------------
// Menu 128.

struct Item {
    // A menu entry reduced to what the tests compare. The defaulted == is what lets whole vectors
    // of items be compared at once; a separator is {0, ""}.
    UINT id;
    std::string text;
    friend bool operator==(const Item&, const Item&) = default;
};
// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of Item.
// Without it a failed comparison would print an item's raw bytes instead of its id and text.
void PrintTo(const Item& item, std::ostream* os) {
    *os << item.id << " \"" << item.text << "\"";
}

TEST_F(ResourcesTest, MenuBarHasTheFourPopupsWithTheirItemsInOrder) {
    const std::vector<std::pair<std::string, std::vector<Item>>> expected = {
        {"&File",
         {{ID_FILE_NEW, "&New\tCtrl+N"},
          {0, ""},
          {ID_FILE_PRINT, "&Print...\tCtrl+P"},
          {ID_FILE_PRINT_PREVIEW, "Print Pre&view"},
          {ID_FILE_PRINT_SETUP, "P&rint Setup..."},
          {0, ""},
          {ID_APP_EXIT, "E&xit"}}},
        {"&Size",
         {{ID_SIZE_6X8, "6x8"},
          {ID_SIZE_9X12, "9x12"},
          {ID_SIZE_12X16, "12x16"},
          {ID_SIZE_15X20, "15x20"},
          {ID_SIZE_18X24, "18x24"},
          {ID_SIZE_21X28, "21x28"},
          {ID_SIZE_24X32, "24x32"}}},
        {"&Maze", {{ID_MAZE_GENERATE, "&Generate"}}},
        {"&Help",
         {{ID_HELP_INSTRUCTIONS, "&Instructions"},
          {ID_HELP_PRICE, "&Price"},
          {ID_APP_ABOUT, "&About Tressaline..."}}},
    };
    const CMenuRes* pMenu = AfxFindMenu(IDR_MAINFRAME);
    ASSERT_NE(pMenu, nullptr);
    // There is exactly one menu in the tables, so the one found by id is the whole menu resource.
    // The popup count below must be an ASSERT, since the loop indexes popups by the expected size.
    ASSERT_EQ(TressalineResources().menus.size(), 1u);
    ASSERT_EQ(pMenu->popups.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(pMenu->popups[i].pszText, expected[i].first);
        // The items are copied into the comparable form first, so that one comparison covers their
        // number, order, ids and texts, and a failure prints both lists.
        std::vector<Item> items;
        for (const CMenuItemRes& item : pMenu->popups[i].items) {
            items.push_back({item.nID, item.pszText});
        }
        EXPECT_EQ(items, expected[i].second);
    }
}

// The key a menu text shows after its tab, as an accelerator would store it.
std::pair<BYTE, WORD> ParseShortcut(std::string text) {
    // Starts from FVIRTKEY because every entry of the accelerator table carries it. Modifiers are
    // stripped in the order Ctrl, Shift, Alt, so a text must name them in that order. "Ctrl+N"
    // gives FVIRTKEY | FCONTROL with key 'N'.
    BYTE fVirt = FVIRTKEY;
    for (const auto& [prefix, flag] :
         {std::pair<std::string, BYTE>{"Ctrl+", FCONTROL}, {"Shift+", FSHIFT}, {"Alt+", FALT}}) {
        if (text.starts_with(prefix)) {
            fVirt |= flag;
            text.erase(0, prefix.size());
        }
    }
    // A letter's virtual-key code equals its capital ASCII code, so a single character is the key
    // itself. Any longer remainder, such as "F6", gives key 0, which no entry of the table has, so
    // the caller reports the shortcut as missing.
    return {fVirt, text.size() == 1 ? static_cast<WORD>(text[0]) : WORD{0}};
}

TEST_F(ResourcesTest, MenuIdsAreUniqueAndShownShortcutsMatchTheAccelerators) {
    const CMenuRes* pMenu = AfxFindMenu(IDR_MAINFRAME);
    const CAccelTableRes* pAccel = AfxFindAccelerators(IDR_MAINFRAME);
    ASSERT_NE(pMenu, nullptr);
    ASSERT_NE(pAccel, nullptr);
    std::set<UINT> ids;
    int nShortcuts = 0;
    for (const CMenuPopupRes& popup : pMenu->popups) {
        for (const CMenuItemRes& item : popup.items) {
            const std::string text = item.pszText;
            SCOPED_TRACE(text);
            // Separators, and only they, have id 0 and no text.
            EXPECT_EQ(item.nID == 0, text.empty());
            // Separators leave before the uniqueness check, because they share id 0 and the File
            // popup has two of them.
            if (item.nID == 0) {
                continue;
            }
            EXPECT_TRUE(ids.insert(item.nID).second) << "duplicate id " << item.nID;
            const std::size_t tab = text.find('\t');
            if (tab == std::string::npos) {
                continue;
            }
            ++nShortcuts;
            const auto [fVirt, key] = ParseShortcut(text.substr(tab + 1));
            bool bFound = false;
            // An accelerator matches only if modifiers, key and command all agree. FEND_OF_TABLE
            // is masked out because it marks the last entry of a table and says nothing about the
            // key pressed.
            for (const CAccelRes& a : pAccel->entries) {
                bFound = bFound ||
                         ((a.fVirt & ~FEND_OF_TABLE) == fVirt && a.key == key && a.cmd == item.nID);
            }
            EXPECT_TRUE(bFound) << "no accelerator for the shortcut shown";
        }
    }
    // Ctrl+N and Ctrl+P are the two shortcuts shown. Without this count the test would pass on a
    // menu whose texts had lost their tabs, since the search above would not run at all.
    EXPECT_EQ(nShortcuts, 2);
}

// ---------------------------------------------------------------------------------------
// Accelerator table 128.

TEST_F(ResourcesTest, AcceleratorTableHoldsTheFourteenKeysInOrder) {
    struct Accel {
        BYTE fVirt;
        WORD key;
        WORD cmd;
    };
    // Has to be a constant: V | FCONTROL is an int, and a braced initializer accepts an int for a
    // BYTE only when its value is known at compile time and fits.
    constexpr BYTE V = FVIRTKEY;
    // Several commands have two keys, for example undo on Ctrl+Z and on Alt+Backspace, so the
    // command column may repeat while a shortcut may not. The last entry includes FEND_OF_TABLE in
    // its expected flags.
    const Accel expected[] = {
        {V | FCONTROL, 'N', ID_FILE_NEW},
        {V | FCONTROL, 'O', ID_FILE_OPEN},
        {V | FCONTROL, 'S', ID_FILE_SAVE},
        {V | FCONTROL, 'P', ID_FILE_PRINT},
        {V | FCONTROL, 'Z', ID_EDIT_UNDO},
        {V | FCONTROL, 'X', ID_EDIT_CUT},
        {V | FCONTROL, 'C', ID_EDIT_COPY},
        {V | FCONTROL, 'V', ID_EDIT_PASTE},
        {V | FALT, VK_BACK, ID_EDIT_UNDO},
        {V | FSHIFT, VK_DELETE, ID_EDIT_CUT},
        {V | FCONTROL, VK_INSERT, ID_EDIT_COPY},
        {V | FSHIFT, VK_INSERT, ID_EDIT_PASTE},
        {V, VK_F6, ID_NEXT_PANE},
        {V | FSHIFT | FEND_OF_TABLE, VK_F6, ID_PREV_PANE},
    };
    const CAccelTableRes* pAccel = AfxFindAccelerators(IDR_MAINFRAME);
    ASSERT_NE(pAccel, nullptr);
    ASSERT_EQ(TressalineResources().accelerators.size(), 1u);
    ASSERT_EQ(pAccel->entries.size(), std::size(expected));
    // Shortcuts seen so far, as modifiers and key. Both parts are needed: F6 and Shift+F6 differ
    // only in the modifier. The end flag is masked, or a repeat in the last entry would pass for a
    // new shortcut.
    std::set<std::pair<BYTE, WORD>> keys;
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        const CAccelRes& a = pAccel->entries[i];
        EXPECT_EQ(a.fVirt, expected[i].fVirt);
        EXPECT_EQ(a.key, expected[i].key);
        EXPECT_EQ(a.cmd, expected[i].cmd);
        EXPECT_TRUE(keys.insert({static_cast<BYTE>(a.fVirt & ~FEND_OF_TABLE), a.key}).second)
            << "duplicate shortcut";
    }
}

// ---------------------------------------------------------------------------------------
// The string table.

TEST_F(ResourcesTest, StringTableHoldsExactlyTheseStrings) {
    // Not const, because the run of ids that share one text is added by the loop below.
    std::map<UINT, std::string> expected = {
        {128, "Tressaline\n\nTressa\n\n\nTressaline.Document\nTressa Document"},
        {57344, "Tressaline"},
        {57345, "Ready"},
        {57600, "Create a new document\nNew"},
        {57601, "Open an existing document\nOpen"},
        {57602, "Close the active document\nClose"},
        {57603, "Save the active document\nSave"},
        {57604, "Save the active document with a new name\nSave As"},
        {57605, "Change the printing options\nPage Setup"},
        {57606, "Change the printer and printing options\nPrint Setup"},
        {57607, "Print the active document\nPrint"},
        {57609, "Display full pages\nPrint Preview"},
        {57632, "Erase the selection\nErase"},
        {57633, "Erase everything\nErase All"},
        {57634, "Copy the selection and put it on the Clipboard\nCopy"},
        {57635, "Cut the selection and put it on the Clipboard\nCut"},
        {57636, "Find the specified text\nFind"},
        {57637, "Insert Clipboard contents\nPaste"},
        {57640, "Repeat the last action\nRepeat"},
        {57641, "Replace specific text with different text\nReplace"},
        {57642, "Select the entire document\nSelect All"},
        {57643, "Undo the last action\nUndo"},
        {57644, "Redo the previously undone action\nRedo"},
        {57653, "Split the active window into panes\nSplit"},
        {57664, "Display program information, version number and copyright\nAbout"},
        {57665, "Quit the application; prompts to save documents\nExit"},
        {57680, "Switch to the next window pane\nNext Pane"},
        {57681, "Switch back to the previous window pane\nPrevious Pane"},
        {59136, "EXT"},
        {59137, "CAP"},
        {59138, "NUM"},
        {59139, "SCRL"},
        {59140, "OVR"},
        {59141, "REC"},
        {61184, "Change the window size"},
        {61185, "Change the window position"},
        {61186, "Reduce the window to an icon"},
        {61187, "Enlarge the window to full size"},
        {61188, "Switch to the next document window"},
        {61189, "Switch to the previous document window"},
        {61190, "Close the active window and prompts to save the documents"},
        {61202, "Restore the window to normal size"},
        {61203, "Activate Task List"},
        {61445, "Close print preview mode\nCancel Preview"},
    };
    // Both ends belong to the run, so sixteen ids, 57616 to 57631, get the same text.
    for (UINT id = 57616; id <= 57631; ++id) {
        expected[id] = "Open this document";
    }

    std::map<UINT, std::string> actual;
    // emplace refuses a second string with the same id, which reports the duplicate. Comparing the
    // maps alone would not show it, because a map holds one text for an id.
    for (const CStringRes& s : TressalineResources().strings) {
        EXPECT_TRUE(actual.emplace(s.nID, s.psz).second) << "duplicate string id " << s.nID;
    }
    // Comparing whole maps catches a surplus string as well as a missing or altered one.
    EXPECT_EQ(actual, expected);
    // The same texts once more, now through the lookup that the program uses. The receiving string
    // is new for each id, so a failed load cannot pass on the text of the id before it.
    for (const auto& [id, text] : expected) {
        std::string loaded;
        EXPECT_TRUE(AfxLoadString(id, loaded)) << id;
        EXPECT_EQ(loaded, text) << id;
    }
}

TEST_F(ResourcesTest, FrameworkCommandsOnMenusAndKeysHavePromptsAndTheProgramsHaveNone) {
    // A set, because New and Print are on the menu and on a key, and each command needs checking
    // once.
    std::set<UINT> commands;
    for (const CMenuPopupRes& popup : AfxFindMenu(IDR_MAINFRAME)->popups) {
        for (const CMenuItemRes& item : popup.items) {
            if (item.nID != 0) {
                commands.insert(item.nID);
            }
        }
    }
    for (const CAccelRes& a : AfxFindAccelerators(IDR_MAINFRAME)->entries) {
        commands.insert(a.cmd);
    }
    // The tables offer no other way to find these three, so they are added by hand.
    for (UINT id : {ID_DIG_STEP, ID_DIG_RESTART, ID_DIG_ALL}) {
        commands.insert(id);
    }
    for (UINT id : commands) {
        std::string prompt;
        // The program's own commands lie between 32771 and 32786, with ID_DIG_STEP the lowest and
        // ID_HELP_INSTRUCTIONS the highest. A new program command numbered outside this range
        // would be taken for a framework one here and be expected to have a prompt.
        const bool bProgramCommand = id >= ID_DIG_STEP && id <= ID_HELP_INSTRUCTIONS;
        // Tests both directions at once: a framework command must load a string, and a program
        // command must fail to.
        EXPECT_EQ(AfxLoadString(id, prompt) != FALSE, !bProgramCommand) << id;
        // In a command's string the part before the line feed is the status bar prompt and the
        // part after it the short name for tool tips, so the line feed has to be there.
        if (!bProgramCommand) {
            EXPECT_NE(prompt.find('\n'), std::string::npos) << "prompt without a short name " << id;
        }
    }
}

TEST_F(ResourcesTest, DocumentStringFieldsAsTheTemplateReadsThem) {
    const CSingleDocTemplate docTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CTressalineDoc),
                                         RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(CTressalineView));
    // String 128 cut at its six line feeds gives these seven fields in order. Two line feeds in a
    // row make an empty field: the one after "Tressaline" is docName, and the two after "Tressa"
    // are filterName and filterExt.
    const std::pair<CDocTemplate::DocStringIndex, const char*> fields[] = {
        {CDocTemplate::windowTitle, "Tressaline"},
        {CDocTemplate::docName, ""},
        {CDocTemplate::fileNewName, "Tressa"},
        {CDocTemplate::filterName, ""},
        {CDocTemplate::filterExt, ""},
        {CDocTemplate::regFileTypeId, "Tressaline.Document"},
        {CDocTemplate::regFileTypeName, "Tressa Document"},
    };
    for (const auto& [index, value] : fields) {
        // A text that no field holds. Three fields are expected to be empty, so starting from an
        // empty string would let a read that wrote nothing pass.
        std::string field = "not read";
        docTemplate.GetDocString(field, index);
        EXPECT_EQ(field, value) << "field " << index;
    }
}

// ---------------------------------------------------------------------------------------
// Dialog 100, icons, version block.

TEST_F(ResourcesTest, AboutDialogTemplate) {
    const CDialogRes* pDlg = AfxFindDialog(IDD_ABOUTBOX);
    ASSERT_NE(pDlg, nullptr);
    ASSERT_EQ(TressalineResources().dialogs.size(), 1u);
    // CRect takes left, top, right and bottom, but both sides put the width and height in the last
    // two places. It serves only as a holder for four numbers compared together, and the control
    // boxes below use it in the same way.
    EXPECT_EQ(CRect(pDlg->x, pDlg->y, pDlg->cx, pDlg->cy), CRect(0, 0, 217, 55));
    // DS_SETFONT is the style that says a dialog template carries a font, which is why the point
    // size and face name are checked along with it.
    EXPECT_EQ(pDlg->style, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
    EXPECT_STREQ(pDlg->pszCaption, "About Tressaline");
    EXPECT_EQ(pDlg->nPointSize, 8);
    EXPECT_STREQ(pDlg->pszFaceName, "MS Sans Serif");

    struct Control {
        CDialogControlKind kind;
        int id;
        CRect box;  // x, y, cx, cy
        DWORD style;
        const char* text;  // null: checked below
        // 0 for the controls that show no icon.
        UINT icon;
    };
    const Control expected[] = {
        {CDialogControlKind::Icon,
         IDC_STATIC,
         {11, 17, 18, 20},
         WS_CHILD | WS_VISIBLE | SS_ICON,
         "",
         IDI_ABOUT},
        {CDialogControlKind::Text,
         IDC_STATIC,
         {40, 10, 119, 8},
         WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT | SS_NOPREFIX,
         "Tressaline Version 1.0",
         0},
        {CDialogControlKind::Text,
         IDC_STATIC,
         {40, 25, 164, 23},
         WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT,
         nullptr,
         0},
        {CDialogControlKind::DefPushButton,
         IDOK,
         {178, 7, 32, 14},
         WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON,
         "OK",
         0},
    };
    ASSERT_EQ(pDlg->items.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE("control " + std::to_string(i));
        const CDialogItemRes& c = pDlg->items[i];
        EXPECT_EQ(c.kind, expected[i].kind);
        EXPECT_EQ(c.nID, expected[i].id);
        EXPECT_EQ(CRect(c.x, c.y, c.cx, c.cy), expected[i].box);
        EXPECT_EQ(c.style, expected[i].style);
        if (expected[i].text != nullptr) {
            EXPECT_STREQ(c.pszText, expected[i].text);
        }
        EXPECT_EQ(c.nIconID, expected[i].icon);
    }

    // The copyright text: a notice with a year, then a web address, joined by a blank, a
    // line feed and a carriage return.
    const std::string text = pDlg->items[2].pszText;
    const std::size_t brk = text.find(" \n\r");
    ASSERT_NE(brk, std::string::npos) << text;
    const std::string notice = text.substr(0, brk);
    // The separator is three characters long, so the address begins three places after its start.
    const std::string url = text.substr(brk + 3);
    EXPECT_TRUE(notice.starts_with("Copyright ")) << notice;
    // Any digit will do for the year, so the notice can change its year without breaking the test.
    EXPECT_NE(notice.find_first_of("0123456789"), std::string::npos) << notice;
    EXPECT_TRUE(url.starts_with("http://") || url.starts_with("https://")) << url;
    EXPECT_EQ(url.find_first_of(" \t\r\n"), std::string::npos) << url;
    EXPECT_EQ(notice.find_first_of("\r\n"), std::string::npos) << notice;
}

TEST_F(ResourcesTest, IconsAre32By32In16ColoursAndShareOneImage) {
    ASSERT_EQ(TressalineResources().icons.size(), 2u);
    const CIconRes* pMain = AfxFindIcon(IDR_MAINFRAME);
    const CIconRes* pAbout = AfxFindIcon(IDI_ABOUT);
    ASSERT_NE(pMain, nullptr);
    ASSERT_NE(pAbout, nullptr);
    for (const CIconRes* pIcon : {pMain, pAbout}) {
        SCOPED_TRACE("icon " + std::to_string(pIcon->nID));
        EXPECT_EQ(pIcon->nWidth, 32);
        EXPECT_EQ(pIcon->nHeight, 32);
        EXPECT_EQ(pIcon->nBitsPerPixel, 4);
        EXPECT_EQ(pIcon->palette.size(), 16u);
        // One byte for each pixel, although the icon has 4 bits a pixel, so 1024 in all. These
        // lengths are asserted because std::equal below takes the second icon's length from the
        // first.
        ASSERT_EQ(pIcon->pixels.size(), 32u * 32u);
        ASSERT_EQ(pIcon->mask.size(), 32u * 32u);
        // The distinct palette indexes in use. An index must be below 16 to lie within the
        // palette, and at least three different ones must occur.
        std::set<BYTE> used;
        for (BYTE index : pIcon->pixels) {
            EXPECT_LT(index, 16);
            used.insert(index);
        }
        EXPECT_GE(used.size(), 3u) << "a picture, not a blank";
        for (BYTE m : pIcon->mask) {
            EXPECT_LE(m, 1);
        }
    }
    EXPECT_TRUE(std::equal(pMain->palette.begin(), pMain->palette.end(), pAbout->palette.begin()));
    EXPECT_TRUE(std::equal(pMain->pixels.begin(), pMain->pixels.end(), pAbout->pixels.begin()));
    EXPECT_TRUE(std::equal(pMain->mask.begin(), pMain->mask.end(), pAbout->mask.begin()));
}

TEST_F(ResourcesTest, VersionBlock) {
    const CVersionRes* pVer = TressalineResources().pVersion;
    ASSERT_NE(pVer, nullptr);
    // The four parts of the version in order, the same ones that the strings below write as "1, 0,
    // 0, 1". It also sets how many words std::equal reads from each version field.
    const std::array<WORD, 4> v1001 = {1, 0, 0, 1};
    EXPECT_TRUE(std::equal(v1001.begin(), v1001.end(), pVer->fileVersion));
    EXPECT_TRUE(std::equal(v1001.begin(), v1001.end(), pVer->productVersion));
    EXPECT_EQ(pVer->dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(pVer->dwFileFlags, 0u);
    EXPECT_EQ(pVer->dwFileOS, VOS__WINDOWS32);
    // Checks the number beside the macro, so that a change to the macro's value would show too.
    EXPECT_EQ(pVer->dwFileOS, 4u);
    EXPECT_EQ(pVer->dwFileType, 1u);
    EXPECT_EQ(pVer->dwFileSubtype, 0u);
    EXPECT_EQ(pVer->dwFileDate, 0u);
    // The string table's name is its language and code page in hexadecimal: 0409 is the language
    // checked next, and 04b0 is 1200, the code page after it.
    EXPECT_STREQ(pVer->pszStringTable, "040904b0");
    EXPECT_EQ(pVer->wLanguage, 0x0409);
    EXPECT_EQ(pVer->wCodePage, 1200);

    std::vector<std::pair<std::string, std::string>> strings;
    for (const CVersionStringRes& s : pVer->strings) {
        strings.emplace_back(s.pszKey, s.pszValue);
    }
    ASSERT_EQ(strings.size(), 8u);
    // The text found is put into the expected list, so the comparison at the end checks only the
    // key and position of this entry. Its wording is checked by form here, and the count above
    // must hold before index 4 is used.
    const std::string copyright = strings[4].second;
    EXPECT_TRUE(copyright.starts_with("Copyright ")) << copyright;
    EXPECT_NE(copyright.find_first_of("0123456789"), std::string::npos) << copyright;
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"CompanyName", ""},
        {"FileDescription", "TRESSALINE MFC Application"},
        {"FileVersion", "1, 0, 0, 1"},
        {"InternalName", "TRESSALINE"},
        {"LegalCopyright", copyright},
        {"OriginalFilename", "TRESSALINE.EXE"},
        {"ProductName", "TRESSALINE Application"},
        {"ProductVersion", "1, 0, 0, 1"},
    };
    EXPECT_EQ(strings, expected);
}

// ---------------------------------------------------------------------------------------
// Every menu item and every key, sent to the started program, reaches its handler.

// What a command did, in words, as seen from outside: the document's grid, the windows and
// every dialog and box the platform was asked for.
class RoutingTest : public ::testing::Test {
protected:
    // Everything about the document that a command may change, the cursor included. Moving the
    // cursor alone therefore counts as a change, even if no cell differs.
    struct DocState {
        std::int32_t level, rows, cols, x, y;
        std::array<std::int32_t, MAX_GRID * MAX_GRID> cells;
        friend bool operator==(const DocState&, const DocState&) = default;
    };

    void SetUp() override {
        AfxSetResourceSet(&TressalineResources());
        Start();
    }
    void TearDown() override { Stop(); }

    // Brings up a new program on a new fake platform, so its records hold nothing from an earlier
    // command. The platform must be current before AfxWinMain runs. The call returns with the main
    // window still open, and commands are then sent to that window.
    void Start() {
        m_pPlatform = std::make_unique<CFakePlatform>();
        AfxSetPlatform(m_pPlatform.get());
        char arg0[] = "tressaline";
        char* argv[] = {arg0, nullptr};
        AfxWinMain(1, argv);
        ASSERT_NE(theApp.m_pMainWnd, nullptr);
        m_hFrame = theApp.m_pMainWnd->m_hWnd;
    }
    // The order matters: the program is ended while its platform is still current, then the shared
    // pointer is cleared, and only then is the platform destroyed, so that the pointer is not left
    // on a dead object.
    void Stop() {
        AfxWinTerm();
        AfxSetPlatform(nullptr);
        m_pPlatform.reset();
    }

    // Null once the main window has gone, so Snapshot may be called only while it is open.
    CTressalineDoc* Doc() const {
        return theApp.m_pMainWnd != nullptr
                   ? dynamic_cast<CTressalineDoc*>(theApp.m_pMainWnd->GetActiveDocument())
                   : nullptr;
    }
    DocState Snapshot() const {
        const CTressalineDoc* d = Doc();
        DocState s{d->m_nLevel, d->m_nRows, d->m_nCols, d->m_nX, d->m_nY, {}};
        // Copies the whole array, not just the part the current size uses, so a stray write
        // outside the grid counts as a change. The two arrays must have the same size in bytes.
        std::memcpy(s.cells.data(), d->m_aCell, sizeof d->m_aCell);
        return s;
    }

    static std::string Grid(const CTressalineDoc& d) {
        bool bEmpty = true;
        bool bFull = true;
        // The maze lies inside a border two cells wide. With m_nRows 10 and m_nCols 12 this visits
        // rows 2 to 7 and columns 2 to 9, a 6x8 maze.
        for (int r = 2; r < d.m_nRows - 2; ++r) {
            for (int c = 2; c < d.m_nCols - 2; ++c) {
                bEmpty = bEmpty && d.m_aCell[r][c] == CELL_EMPTY;
                bFull = bFull && d.m_aCell[r][c] != CELL_EMPTY;
            }
        }
        // The entrance is the north side of the first maze cell and the exit the south side of the
        // last, [7][9] in that example. A maze counts as generated only if both are open and no
        // cell is empty, which tells it from a grid with a few cells dug.
        const bool bOpen = (d.m_aCell[2][2] & CELL_NORTH) != 0 &&
                           (d.m_aCell[d.m_nRows - 3][d.m_nCols - 3] & CELL_SOUTH) != 0;
        const std::string at = " at level " + std::to_string(d.m_nLevel);
        return bEmpty ? "grid cleared" + at
                      : (bFull && bOpen ? "maze generated" : "grid changed") + at;
    }

    // Sends nID as a menu choice or a key would and describes what changed.
    std::string Effects(UINT nID, BOOL& rbHandled) {
        // A mark in the grid, so that clearing shows.
        Doc()->m_aCell[4][5] = CELL_EAST | CELL_WEST;
        // Taken after the mark is made, so the mark itself is not reported as an effect of the
        // command.
        const DocState before = Snapshot();
        CFakePlatform& p = *m_pPlatform;
        // The platform's records grow as the program runs, so whatever lies beyond these sizes
        // afterwards was caused by this one command.
        const std::size_t nLog = p.log.size();
        const std::size_t nBoxes = p.boxes.size();
        const std::size_t nDialogs = p.dialogs.size();
        const std::size_t nPrinted = p.printedPages.size();
        const std::size_t nPreviews = p.previewPages.size();
        const int nSetups = p.nPrinterSetups;

        rbHandled = p.Command(m_hFrame, nID);

        std::vector<std::string> effects;
        // Asked first because closing the window takes the document away, and there is then
        // nothing to take a snapshot of.
        if (theApp.m_pMainWnd == nullptr) {
            effects.emplace_back("main window closed");
        } else if (!(Snapshot() == before)) {
            effects.push_back(Grid(*Doc()));
        }
        for (std::size_t i = nLog; i < p.log.size(); ++i) {
            if (p.log[i].starts_with("CreateFrameWindow")) {
                effects.emplace_back("new window");
            } else if (p.log[i].starts_with("GetOpenFileName")) {
                effects.emplace_back("open dialog");
            }
        }
        for (std::size_t i = nBoxes; i < p.boxes.size(); ++i) {
            effects.push_back("box " + p.boxes[i].caption);
        }
        for (std::size_t i = nDialogs; i < p.dialogs.size(); ++i) {
            effects.push_back("dialog " + p.dialogs[i]);
        }
        if (p.printedPages.size() != nPrinted) {
            effects.emplace_back("print job");
        }
        if (p.previewPages.size() != nPreviews) {
            effects.emplace_back("preview");
        }
        if (p.nPrinterSetups != nSetups) {
            effects.emplace_back("print setup");
        }
        // Needs no earlier value to compare with, because each command runs in a program that has
        // just been started.
        if (p.bQuitPosted) {
            effects.emplace_back("quit posted");
        }
        // The effects are joined in the fixed order of the checks above, not the order in which
        // they happened. Exit thus reads "main window closed, quit posted".
        std::string text;
        for (const std::string& e : effects) {
            text += (text.empty() ? "" : ", ") + e;
        }
        return text;
    }

    // Owns the platform. The framework is given only the plain pointer, so this must outlive the
    // running program.
    std::unique_ptr<CFakePlatform> m_pPlatform;
    HWND m_hFrame = nullptr;
};

// What each command does in this program; "" for the commands that no class of the
// program handles.
const std::map<UINT, std::string>& ExpectedEffects() {
    // A size command's level gives 3 rows and 4 columns for each step: level 2 is 6x8 and level 8
    // is 24x32. Choosing 6x8 on a new document, already at level 2, shows as a clearing only
    // because Effects has marked a cell.
    static const std::map<UINT, std::string> effects = {
        {ID_FILE_NEW, "grid cleared at level 2"},
        {ID_FILE_OPEN, "open dialog"},
        {ID_FILE_PRINT, "print job"},
        {ID_FILE_PRINT_PREVIEW, "preview"},
        {ID_FILE_PRINT_SETUP, "print setup"},
        {ID_APP_EXIT, "main window closed, quit posted"},
        {ID_SIZE_6X8, "grid cleared at level 2"},
        {ID_SIZE_9X12, "grid cleared at level 3"},
        {ID_SIZE_12X16, "grid cleared at level 4"},
        {ID_SIZE_15X20, "grid cleared at level 5"},
        {ID_SIZE_18X24, "grid cleared at level 6"},
        {ID_SIZE_21X28, "grid cleared at level 7"},
        {ID_SIZE_24X32, "grid cleared at level 8"},
        {ID_MAZE_GENERATE, "maze generated at level 2"},
        {ID_HELP_INSTRUCTIONS, "box Tressaline 1.0 Instructions"},
        {ID_HELP_PRICE, "box Tressaline 1.0 Price"},
        {ID_APP_ABOUT, "dialog About Tressaline"},
        {ID_FILE_SAVE, ""},
        {ID_EDIT_UNDO, ""},
        {ID_EDIT_CUT, ""},
        {ID_EDIT_COPY, ""},
        {ID_EDIT_PASTE, ""},
        {ID_NEXT_PANE, ""},
        {ID_PREV_PANE, ""},
    };
    return effects;
}

std::string KeyName(const CAccelRes& a) {
    std::string name = (a.fVirt & FCONTROL) != 0 ? "Ctrl+" : "";
    name += (a.fVirt & FSHIFT) != 0 ? "Shift+" : "";
    name += (a.fVirt & FALT) != 0 ? "Alt+" : "";
    // The default prints the key code as a character, which is right for letters, whose codes are
    // their capital ASCII codes. The other keys in the table need a name of their own.
    switch (a.key) {
        case VK_BACK:
            return name + "Backspace";
        case VK_DELETE:
            return name + "Delete";
        case VK_INSERT:
            return name + "Insert";
        case VK_F6:
            return name + "F6";
        default:
            return name + static_cast<char>(a.key);
    }
}

TEST_F(RoutingTest, EveryMenuItemAndKeyReachesItsHandler) {
    struct Source {
        std::string name;
        UINT id;
    };
    std::vector<Source> sources;
    for (const CMenuPopupRes& popup : AfxFindMenu(IDR_MAINFRAME)->popups) {
        for (const CMenuItemRes& item : popup.items) {
            if (item.nID != 0) {
                sources.push_back(
                    {std::string("menu ") + popup.pszText + " > " + item.pszText, item.nID});
            }
        }
    }
    const CAccelTableRes* pAccel = AfxFindAccelerators(IDR_MAINFRAME);
    for (const CAccelRes& a : pAccel->entries) {
        sources.push_back({"key " + KeyName(a), a.cmd});
    }
    // The menu gives 5 File, 7 Size, 1 Maze and 3 Help commands, and the table 14 keys. The count
    // keeps a shortened table from passing unnoticed.
    ASSERT_EQ(sources.size(), 16u + 14u);

    int nUnhandled = 0;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const Source& s = sources[i];
        SCOPED_TRACE(s.name + ", command " + std::to_string(s.id));
        // Each command gets a program of its own, since one of them closes the window and others
        // change the level. SetUp has already started the one for the first source.
        if (i > 0) {
            Stop();
            Start();
        }
        const auto it = ExpectedEffects().find(s.id);
        // Has to stop the test, because the entry is read below.
        ASSERT_NE(it, ExpectedEffects().end()) << "a command nobody expected";
        // Accepting the print dialog lets Print go on to produce pages. Refusing the file dialog
        // makes its appearance the only effect of Open.
        m_pPlatform->printDialogAnswer = TRUE;
        m_pPlatform->openFileAnswer = false;

        // No effect at all means: level, cursor and every cell of the array as they were,
        // no window, no box, no dialog, no print job.
        BOOL bHandled = FALSE;
        EXPECT_EQ(Effects(s.id, bHandled), it->second);
        // Handled and visible must agree: a handler that did nothing, or an effect from a command
        // reported as unhandled, both fail here.
        EXPECT_EQ(bHandled != FALSE, !it->second.empty());
        nUnhandled += it->second.empty() ? 1 : 0;
    }
    // Counted by source, not by command: Save once, undo, cut, copy and paste on two keys each,
    // and the two pane keys, 1 + 8 + 2 = 11.
    EXPECT_EQ(nUnhandled, 11);
}

// The stepping commands have no menu item and no key; a command message carrying their
// number reaches the view's handlers. The numbers between them reach nobody.
TEST_F(RoutingTest, SteppingCommandsAreReachedByNumberAlone) {
    for (const CMenuPopupRes& popup : AfxFindMenu(IDR_MAINFRAME)->popups) {
        for (const CMenuItemRes& item : popup.items) {
            EXPECT_TRUE(item.nID < 32771 || item.nID > 32773) << item.pszText;
        }
    }
    for (const CAccelRes& a : AfxFindAccelerators(IDR_MAINFRAME)->entries) {
        EXPECT_TRUE(a.cmd < 32771 || a.cmd > 32773) << KeyName(a);
    }
    struct Case {
        UINT nNumber;
        const char* pszEffects;  // on the new document: an empty 6x8 grid
    };
    // A changed cursor is enough for Effects to call Grid, and the mark keeps the grid from
    // counting as empty, so the restart reads "grid changed" although it only needs to move the
    // cursor.
    const Case kCases[] = {
        {32771, "grid changed at level 2"},  // one step from the centre cell
        {32772, "grid changed at level 2"},  // the cursor onto the one start, Effects' mark
        {32773, "grid changed at level 2"},  // a run to a dead end
        {32774, ""},
        {32777, ""},
        {32784, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE("command " + std::to_string(c.nNumber));
        Stop();
        Start();
        // Fetched after the restart, because the view and the platform's record of its window
        // belong to the program just started.
        CFakePlatform::Window* pView = CFakePlatform::W(theApp.m_pMainWnd->GetActiveView()->m_hWnd);
        const int nRepaints = pView->nErasingInvalidations;
        // The mark that Effects puts at (5, 4) is away from the centre cell (6, 5) and
        // its neighbours.
        BOOL bHandled = FALSE;
        EXPECT_EQ(Effects(c.nNumber, bHandled), c.pszEffects);
        const bool bStepping = c.nNumber <= 32773;
        EXPECT_EQ(bHandled != FALSE, bStepping);
        // A stepping command asks for exactly one erasing repaint of the view, and an unhandled
        // number for none.
        EXPECT_EQ(pView->nErasingInvalidations - nRepaints, bStepping ? 1 : 0);
        if (c.nNumber == 32772) {
            // The cell written as [4][5] is row 4, column 5, hence x 5 and y 4.
            EXPECT_EQ(CPoint(Doc()->m_nX, Doc()->m_nY), CPoint(5, 4));
        }
    }
}

}  // namespace
