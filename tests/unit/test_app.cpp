// The program as a whole on the fake platform: start-up through the framework's entry
// point, the main frame's size limits and Help boxes, the About box, Exit and File Open.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/AboutDialog.h"
#include "app/Tressaline.h"
#include "frame/MainFrame.h"
#include "framework/DocTemplate.h"
#include "framework/Object.h"
#include "maze/TressalineDoc.h"
#include "res/Resources.h"
#include "res/resource.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TempDir.h"
#include "view/TressalineView.h"

namespace {

// The fake platform, also noting which dialog object ran modally and under which parent.
class CDialogRecordingPlatform : public CFakePlatform {
public:
    // The notes are taken before the base class runs the dialog, while pDialog is certainly alive
    // for the dynamic_cast. One call adds one entry to each of the three vectors, so the same
    // index in them describes the same dialog.
    INT_PTR DoModal(CDialog* pDialog, const CDialogRes& dialog, HWND hParent) override {
        modalTemplates.push_back(pDialog->GetTemplateId());
        modalParents.push_back(hParent);
        modalWereAbout.push_back(dynamic_cast<CAboutDialog*>(pDialog) != nullptr);
        return CFakePlatform::DoModal(pDialog, dialog, hParent);
    }
    std::vector<UINT> modalTemplates;
    std::vector<HWND> modalParents;
    std::vector<bool> modalWereAbout;
};

// theApp is a global that outlives the tests, while each test has a fixture and a fake platform of
// its own. Whatever a test starts must therefore be ended before the next one begins. SetUp sets
// only the resources; the platform is installed by Start, so a test that merely looks at classes
// runs without one.
class AppTest : public ::testing::Test {
protected:
    // A copy of the document's position, size and cells that compares as a whole, so a test can
    // take one before a command and one after it and show in a single comparison that the maze did
    // not change.
    struct DocState {
        std::int32_t level, rows, cols, x, y;
        std::array<std::int32_t, MAX_GRID * MAX_GRID> cells;
        friend bool operator==(const DocState&, const DocState&) = default;
    };

    void SetUp() override { AfxSetResourceSet(&TressalineResources()); }
    // The application is ended while the platform and the resources are still set, and the two
    // pointers are cleared after that. m_platform is a member of the fixture and is destroyed soon
    // after TearDown, so the framework must not keep its address. This also runs when an ASSERT
    // leaves a test early.
    void TearDown() override {
        AfxWinTerm();
        AfxSetPlatform(nullptr);
        AfxSetResourceSet(nullptr);
    }

    // Runs the framework's entry point with these arguments after the program name; the
    // fake's message loop returns at once, leaving the windows in place.
    int Start(const std::vector<std::string>& args = {}) {
        AfxSetPlatform(&m_platform);
        theApp.m_strAppName.clear();  // read afresh from the string table
        // The strings are all in storage before a pointer to one is taken, because a vector that
        // grows moves its strings and would leave argv pointing at old characters. The closing
        // null is not counted: without arguments argc is 1 and argv holds the program name and the
        // null.
        std::vector<std::string> storage = {"tressaline"};
        storage.insert(storage.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& s : storage) {
            argv.push_back(s.data());
        }
        argv.push_back(nullptr);
        return AfxWinMain(static_cast<int>(storage.size()), argv.data());
    }

    CFrameWnd* Frame() const { return theApp.m_pMainWnd; }
    // This and the helpers built on it go through the main window without a null check. Call them
    // only after a Start that left a frame, and not after the frame has been closed.
    HWND Hwnd() const { return Frame()->m_hWnd; }
    CFakePlatform::Window* FrameWindow() const { return CFakePlatform::W(Hwnd()); }
    CTressalineDoc* Doc() const {
        return dynamic_cast<CTressalineDoc*>(Frame()->GetActiveDocument());
    }
    DocState Snapshot() const {
        const CTressalineDoc* d = Doc();
        DocState s{d->m_nLevel, d->m_nRows, d->m_nCols, d->m_nX, d->m_nY, {}};
        // The two-dimensional grid is copied as one block into the flat array, so m_aCell must not
        // be larger than MAX_GRID * MAX_GRID 32-bit values.
        std::memcpy(s.cells.data(), d->m_aCell, sizeof d->m_aCell);
        return s;
    }
    // Matches the start of a log line over the whole log since the fixture was made. A short
    // prefix counts each line of a kind, and a longer one narrows it to a size.
    int Count(const std::string& prefix) const {
        int n = 0;
        for (const std::string& line : m_platform.log) {
            n += line.starts_with(prefix) ? 1 : 0;
        }
        return n;
    }
    // The lines logged since the log had first entries. Tests note the log's size before an action
    // and pass it here, so earlier lines need not be cleared; an action that logged nothing gives
    // an empty vector.
    std::vector<std::string> LogFrom(std::size_t first) const {
        return {m_platform.log.begin() + static_cast<std::ptrdiff_t>(first), m_platform.log.end()};
    }

    CDialogRecordingPlatform m_platform;
};

// ---------------------------------------------------------------------------------------
// Start-up.

TEST_F(AppTest, StartsWithOneDocumentFrameAndViewAndAFrameOf400By400) {
    ASSERT_EQ(Start(), 0);
    ASSERT_NE(Frame(), nullptr);
    EXPECT_TRUE(Frame()->IsKindOf(RUNTIME_CLASS(CMainFrame)));
    ASSERT_NE(Frame()->GetActiveView(), nullptr);
    EXPECT_TRUE(Frame()->GetActiveView()->IsKindOf(RUNTIME_CLASS(CTressalineView)));
    ASSERT_NE(Doc(), nullptr);

    // The two counts belong together: one frame was made in all, and one was made at 400x400, so
    // it is the same frame and no other size was tried first.
    EXPECT_EQ(Count("CreateFrameWindow"), 1);
    EXPECT_EQ(Count("CreateFrameWindow 400x400"), 1);
    EXPECT_EQ(Count("CreateChildWindow"), 1);
    const CFakePlatform::Window* w = FrameWindow();
    EXPECT_EQ(w->rect, CRect(CFakePlatform::kDefaultX, CFakePlatform::kDefaultY,
                             CFakePlatform::kDefaultX + 400, CFakePlatform::kDefaultY + 400));
    EXPECT_TRUE(w->bVisible);
    EXPECT_EQ(w->title, "Untitled - Tressaline");
    EXPECT_EQ(w->pMenu, AfxFindMenu(IDR_MAINFRAME));
    EXPECT_EQ(w->pAccel, AfxFindAccelerators(IDR_MAINFRAME));
    EXPECT_EQ(w->pIcon, AfxFindIcon(IDR_MAINFRAME));
    // The comparison of the menus above would also hold if both pointers were null, so the menu is
    // checked to exist.
    EXPECT_NE(w->pMenu, nullptr);

    // One template, bound to resource 128 and the program's three classes.
    ASSERT_EQ(theApp.GetDocTemplates().size(), 1u);
    const CDocTemplate& t = *theApp.GetDocTemplates().front();
    EXPECT_EQ(t.GetResourceId(), static_cast<UINT>(IDR_MAINFRAME));
    EXPECT_EQ(t.m_pDocClass, RUNTIME_CLASS(CTressalineDoc));
    EXPECT_EQ(t.m_pFrameClass, RUNTIME_CLASS(CMainFrame));
    EXPECT_EQ(t.m_pViewClass, RUNTIME_CLASS(CTressalineView));
    EXPECT_EQ(t.GetDocument(), Doc());

    // The empty grid of the first size, with its check mark, as the Size menu asks for it.
    EXPECT_EQ(Doc()->m_nLevel, 2);
    EXPECT_EQ(Doc()->m_aCell[2][2], CELL_EMPTY);
    for (UINT id : {ID_SIZE_6X8, ID_SIZE_9X12, ID_SIZE_12X16, ID_SIZE_15X20, ID_SIZE_18X24,
                    ID_SIZE_21X28, ID_SIZE_24X32}) {
        // A new CCmdUI for each item keeps the check mark of one from carrying over to the next.
        // UpdateCommandUI has to return true, so an item that nobody handles fails here even
        // though its mark would be 0 as expected.
        CCmdUI ui(id);
        EXPECT_TRUE(Frame()->UpdateCommandUI(&ui)) << id;
        EXPECT_EQ(ui.m_nCheck, id == ID_SIZE_6X8 ? 1 : 0) << id;
    }

    // Standard profile settings under the application's title, no recent files.
    EXPECT_EQ(m_platform.profileApp, "Tressaline");
    EXPECT_EQ(theApp.m_nMaxMRU, 0u);
    EXPECT_TRUE(m_platform.boxes.empty());
}

TEST_F(AppTest, ApplicationTitleIsString57344) {
    // The same resources with another application title.
    std::vector<CStringRes> strings(TressalineResources().strings.begin(),
                                    TressalineResources().strings.end());
    // The change is made in a copy of the strings, as the program's own table serves the other
    // tests too. Just the title's entry differs, so any other text that changed would have to come
    // from it.
    for (CStringRes& s : strings) {
        if (s.nID == AFX_IDS_APP_TITLE) {
            s.psz = "Title Probe";
        }
    }
    CResourceSet resources = TressalineResources();
    resources.strings = strings;
    // This replaces the set that SetUp installed and has to come before Start, which clears the
    // stored name and so makes the framework look the title up again.
    AfxSetResourceSet(&resources);

    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(theApp.m_strAppName, "Title Probe");
    EXPECT_EQ(m_platform.profileApp, "Title Probe");
    // The window's title comes from the document string, not from the application title.
    EXPECT_EQ(FrameWindow()->title, "Untitled - Tressaline");
    // strings and resources are locals of this test, so the application is ended while they still
    // exist. The name is cleared because theApp would otherwise carry the probe title out of the
    // test.
    AfxWinTerm();
    theApp.m_strAppName.clear();
}

TEST_F(AppTest, StaticInitialisationRegisteredFrameDocumentViewInThatOrder) {
    // Nothing is started here, so the classes found were registered before the test ran. At least
    // three are needed for the indexes below; others may follow them.
    const auto classes = AfxRegisteredClasses();
    ASSERT_GE(classes.size(), 3u);
    EXPECT_STREQ(classes[0]->m_lpszClassName, "CMainFrame");
    EXPECT_STREQ(classes[1]->m_lpszClassName, "CTressalineDoc");
    EXPECT_STREQ(classes[2]->m_lpszClassName, "CTressalineView");
    // The names above are compared as text. This compares addresses, so the registered entry is
    // the very object that RUNTIME_CLASS gives and not a second one of the same name.
    EXPECT_EQ(classes[0], RUNTIME_CLASS(CMainFrame));
    EXPECT_EQ(RUNTIME_CLASS(CMainFrame)->m_pBaseClass, RUNTIME_CLASS(CFrameWnd));
    EXPECT_EQ(RUNTIME_CLASS(CMainFrame)->m_wSchema, 0xFFFFu);
    EXPECT_EQ(AfxGetApp(), &theApp);

    // The shell's classes keep no state of their own.
    EXPECT_EQ(sizeof(CMainFrame), sizeof(CFrameWnd));
    EXPECT_EQ(sizeof(CTressalineApp), sizeof(CWinApp));
    EXPECT_EQ(sizeof(CAboutDialog), sizeof(CDialog));
}

// A file in dir with some bytes in it.
std::string WriteFile(const CTempDir& dir, const std::string& name) {
    const std::filesystem::path p = dir.m_path / name;
    // The stream is a temporary that is destroyed at the end of this statement, so the file is
    // written and closed before its path is returned. Its text is deliberately no maze, and the
    // tests still expect opening it to succeed.
    std::ofstream(p) << "not a maze\n";
    return p.string();
}

TEST_F(AppTest, CommandLineDecidesWhetherTheMessageLoopRuns) {
    CTempDir dir;
    ASSERT_FALSE(dir.m_path.empty());
    struct Case {
        const char* name;
        std::string arg;  // empty: no argument
        bool bRuns;
        const char* title;
    };
    const Case cases[] = {
        {"no arguments", "", true, "Untitled - Tressaline"},
        {"an existing file", WriteFile(dir, "start.maze"), true, "start.maze - Tressaline"},
        {"a missing file", (dir.m_path / "missing.maze").string(), false, nullptr},
    };
    // Differs from the 0 that the other tests get from Start and from the 1 of a failed start, so
    // a result of 5 can only have come from the message loop.
    constexpr int kLoopResult = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_platform.boxes.clear();
        m_platform.nExitCode = kLoopResult;
        const std::size_t nLog = m_platform.log.size();
        const int nResult =
            Start(c.arg.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.arg});
        if (c.bRuns) {
            // The entry point returns what the message loop returned.
            EXPECT_EQ(nResult, kLoopResult);
            ASSERT_NE(Frame(), nullptr);
            EXPECT_EQ(FrameWindow()->title, c.title);
            EXPECT_TRUE(m_platform.boxes.empty());
        } else {
            // InitInstance failed: no loop, no window left, the framework said why, and the
            // program ends with a failure.
            EXPECT_EQ(nResult, 1);
            EXPECT_EQ(Frame(), nullptr);
            ASSERT_EQ(m_platform.boxes.size(), 1u);
            // Looks for the file name alone, which leaves the wording of the message and the form
            // of the path free.
            EXPECT_NE(m_platform.boxes[0].text.find("missing.maze"), std::string::npos);
            EXPECT_EQ(m_platform.boxes[0].caption, "Tressaline");
            const std::vector<std::string> log = LogFrom(nLog);
            // A frame was made and destroyed within this one start, so the failed open leaves no
            // window behind. Lines before nLog are left out, as the earlier cases logged frames of
            // their own.
            EXPECT_EQ(std::count(log.begin(), log.end(), "CreateFrameWindow 400x400"), 1);
            EXPECT_EQ(std::count(log.begin(), log.end(), "DestroyWindow"), 1);
        }
        // Ends the application in each round so that the next Start begins anew; TearDown comes
        // only after the last one.
        AfxWinTerm();
    }
}

// ---------------------------------------------------------------------------------------
// Commands after start-up.

TEST_F(AppTest, FileNewAfterStartUpReachesTheDocumentAndMakesNothingNew) {
    ASSERT_EQ(Start(), 0);
    CTressalineDoc* pDoc = Doc();
    // The grid is already empty after start-up, so a cell is filled first. Without it the check
    // below would pass even if the command never reached the document.
    pDoc->m_aCell[4][5] = CELL_EAST | CELL_WEST;
    const HWND hFrame = Hwnd();
    const std::size_t nLog = m_platform.log.size();

    EXPECT_TRUE(m_platform.Command(hFrame, ID_FILE_NEW));

    EXPECT_EQ(pDoc->m_aCell[4][5], CELL_EMPTY);  // the document's New empties the grid
    EXPECT_EQ(Doc(), pDoc);
    EXPECT_EQ(Hwnd(), hFrame);
    // The prefix covers both CreateFrameWindow and CreateChildWindow, so neither a new frame nor a
    // new view window may appear.
    for (const std::string& line : LogFrom(nLog)) {
        EXPECT_FALSE(line.starts_with("Create")) << line;
    }
    EXPECT_EQ(FrameWindow()->title, "Untitled - Tressaline");
}

TEST_F(AppTest, FrameIsSetBackTo300By300AfterEachSizeChange) {
    struct Case {
        const char* name;
        int cx, cy;    // the size the user gives the window
        int ecx, ecy;  // the size it ends at
    };
    const Case cases[] = {
        {"narrow", 250, 500, 300, 500},          {"low", 500, 120, 500, 300},
        {"small", 200, 200, 300, 300},           {"exactly the minimum", 300, 300, 300, 300},
        {"one short of it", 299, 301, 300, 301}, {"large", 640, 480, 640, 480},
    };
    ASSERT_EQ(Start(), 0);
    // The corner is read once for all the cases, since neither the user's change nor the frame's
    // correction may move it.
    const int x = FrameWindow()->rect.left;
    const int y = FrameWindow()->rect.top;
    const auto Move = [&](int cx, int cy) {
        return "MoveWindow " + std::to_string(x) + "," + std::to_string(y) + " " +
               std::to_string(cx) + "x" + std::to_string(cy);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log size and the repaint count are read after this reset, so its own moves and
        // repaints are not taken for those of the case.
        m_platform.UserResize(Hwnd(), 400, 400);  // each case starts from the first size
        const std::size_t nLog = m_platform.log.size();
        const int nRepaints = FrameWindow()->nInvalidations;

        m_platform.UserResize(Hwnd(), c.cx, c.cy);

        // The user's change, the frame's move onto its (raised) rectangle and, when a side
        // was raised, the move of the WM_SIZE that this caused, which changes nothing.
        std::vector<std::string> expected = {Move(c.cx, c.cy), Move(c.ecx, c.ecy)};
        // For "narrow" the log holds 250x500, 300x500 and 300x500 again. For "large" nothing is
        // raised, and it holds 640x480 twice: the user's change and the frame's move onto the same
        // rectangle.
        if (c.ecx != c.cx || c.ecy != c.cy) {
            expected.push_back(Move(c.ecx, c.ecy));
        }
        EXPECT_EQ(LogFrom(nLog), expected);
        EXPECT_EQ(FrameWindow()->rect, CRect(x, y, x + c.ecx, y + c.ecy));
        // Every move of the frame repaints it.
        EXPECT_EQ(FrameWindow()->nInvalidations - nRepaints, static_cast<int>(expected.size()) - 1);
        // The view fills the new client area.
        const HWND hView = Frame()->GetActiveView()->m_hWnd;
        EXPECT_EQ(CFakePlatform::W(hView)->client, FrameWindow()->client);
        EXPECT_EQ(FrameWindow()->client, CSize(c.ecx - CFakePlatform::kFrameExtraWidth,
                                               c.ecy - CFakePlatform::kFrameExtraHeight));
    }
}

TEST_F(AppTest, SizeLimitReadsTheWindowRectangleNotTheMessage) {
    struct Case {
        const char* name;
        UINT nType;
        CSize reported;  // client size carried by the message
        CSize outer;     // the window's outer size when it arrives
        CSize expected;
    };
    // The reported sizes disagree with the outer ones, so the source of the limit shows. Read from
    // the message, "maximised" would be raised from 1x1 to 300x300, but 500x400 stays. "Restored"
    // would pass with 2000x2000, but its real height of 290 is raised to 300. "Minimised" shows
    // that this kind of message is not exempt: 160x30 becomes 300x300.
    const Case cases[] = {
        {"maximised", SIZE_MAXIMIZED, {1, 1}, {500, 400}, {500, 400}},
        {"minimised", SIZE_MINIMIZED, {0, 0}, {160, 30}, {300, 300}},
        {"restored", SIZE_RESTORED, {2000, 2000}, {310, 290}, {310, 300}},
    };
    ASSERT_EQ(Start(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFakePlatform::Window* w = FrameWindow();
        // Writing the rectangle straight into the fake's window sends no message, so the one built
        // below is the first the frame hears of the new size. UserResize would have let the frame
        // correct it already.
        w->rect =
            CRect(w->rect.left, w->rect.top, w->rect.left + c.outer.cx, w->rect.top + c.outer.cy);
        MSG msg;
        msg.message = WM_SIZE;
        msg.wParam = c.nType;
        msg.x = c.reported.cx;
        msg.y = c.reported.cy;
        Frame()->SendMessage(msg);
        EXPECT_EQ(CSize(w->rect.Width(), w->rect.Height()), c.expected);
    }
}

TEST_F(AppTest, HelpBoxesAreOwnedByTheFrameWithOneOkButton) {
    ASSERT_EQ(Start(), 0);
    struct Case {
        UINT id;
        const char* caption;
    };
    const Case cases[] = {
        {ID_HELP_INSTRUCTIONS, "Tressaline 1.0 Instructions"},
        {ID_HELP_PRICE, "Tressaline 1.0 Price"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        m_platform.boxes.clear();
        const DocState before = Snapshot();
        const CRect rect = FrameWindow()->rect;

        EXPECT_TRUE(m_platform.Command(Hwnd(), c.id));

        ASSERT_EQ(m_platform.boxes.size(), 1u);
        EXPECT_EQ(m_platform.boxes[0].caption, c.caption);
        // The whole value is compared, so an icon flag or a second button would fail here as well.
        EXPECT_EQ(m_platform.boxes[0].nType, MB_OK);
        EXPECT_EQ(m_platform.boxes[0].hOwner, Hwnd());
        EXPECT_TRUE(Snapshot() == before);
        EXPECT_EQ(FrameWindow()->rect, rect);
    }

    // Both boxes are shown again in a fixed order, so index 0 is the instructions and index 1 the
    // price.
    m_platform.boxes.clear();
    m_platform.Command(Hwnd(), ID_HELP_INSTRUCTIONS);
    m_platform.Command(Hwnd(), ID_HELP_PRICE);
    ASSERT_EQ(m_platform.boxes.size(), 2u);
    // Each line break is a line feed followed by a carriage return.
    EXPECT_EQ(m_platform.boxes[0].text,
              "This is a maze-drawing program.\n\rUse the Size menu to set the difficulty.\n\r"
              "Click on Maze-Generate to make a maze.\n\rResize the window for a bigger view.");
    // Two lines: whom to send the configured price to, then the configured address.
    const std::string price = m_platform.boxes[1].text;
    const std::size_t brk = price.find("\n\r");
    // The test has to stop here when there is no break: brk would be npos, and brk + 2 would wrap
    // round to 1 and cut the text at a meaningless place.
    ASSERT_NE(brk, std::string::npos) << price;
    const std::string first = price.substr(0, brk);
    // The blanks on both sides make sure that the price stands as a word of its own and is not
    // part of a longer figure.
    EXPECT_NE(first.find(std::string(" ") + TRESSALINE_PRICE + " "), std::string::npos) << first;
    EXPECT_NE(first.find(TRESSALINE_PAYEE_NAME), std::string::npos) << first;
    EXPECT_EQ(first.find_first_of("\r\n"), std::string::npos) << first;
    // The break is two characters long, so the rest starts at brk + 2: in "ab\n\rcd" brk is 2 and
    // the rest, from 4, is "cd". The rest must equal the address exactly, so nothing may follow
    // it.
    EXPECT_EQ(price.substr(brk + 2), TRESSALINE_PAYEE_ADDRESS);
}

TEST_F(AppTest, AboutShowsDialog100ModallyAndChangesNothing) {
    ASSERT_EQ(Start(), 0);
    // Both answers are tried because the program must go on in the same way whichever button
    // closed the box.
    for (INT_PTR answer : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(answer == IDOK ? "OK" : "cancel");
        m_platform.modalTemplates.clear();
        m_platform.modalParents.clear();
        m_platform.modalWereAbout.clear();
        m_platform.dialogs.clear();
        m_platform.dialogAnswer = answer;
        const DocState before = Snapshot();

        EXPECT_TRUE(m_platform.Command(Hwnd(), ID_APP_ABOUT));

        // Comparing whole vectors checks the number of dialogs along with their values: one dialog
        // was shown, not two. The template number alone would also fit a plain CDialog made with
        // it, so modalWereAbout checks the class of the object.
        EXPECT_EQ(m_platform.modalTemplates, std::vector<UINT>{IDD_ABOUTBOX});
        EXPECT_EQ(m_platform.modalParents, std::vector<HWND>{Hwnd()});
        EXPECT_EQ(m_platform.modalWereAbout, std::vector<bool>{true});
        EXPECT_EQ(m_platform.dialogs, std::vector<std::string>{"About Tressaline"});
        EXPECT_TRUE(m_platform.boxes.empty());
        EXPECT_TRUE(Snapshot() == before);
        EXPECT_NE(Frame(), nullptr);
    }
}

TEST_F(AppTest, ExitAndTheCloseBoxEndTheProgram) {
    struct Case {
        const char* name;
        MSG msg;
    };
    const Case cases[] = {
        {"File Exit", {WM_COMMAND, ID_APP_EXIT, 0, 0}},
        {"close box", {WM_CLOSE, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The platform is shared by both rounds, and the flag set by the first would otherwise
        // make the second pass without a quit.
        m_platform.bQuitPosted = false;
        ASSERT_EQ(Start(), 0);
        Doc()->m_aCell[4][5] = CELL_EAST | CELL_WEST;  // nothing asks to save it
        // Fetched before the message, because afterwards there is no main window to reach it
        // through. The fake keeps its record of a destroyed window, so bDestroyed can still be
        // read.
        CFakePlatform::Window* w = FrameWindow();

        Frame()->SendMessage(c.msg);

        EXPECT_EQ(theApp.m_pMainWnd, nullptr);
        EXPECT_TRUE(w->bDestroyed);
        EXPECT_TRUE(m_platform.bQuitPosted);
        // The document goes with its frame, while the template stays in the application's list and
        // merely stops pointing at it.
        EXPECT_EQ(theApp.GetDocTemplates().front()->GetDocument(), nullptr);
        EXPECT_TRUE(m_platform.boxes.empty());
        AfxWinTerm();
    }
}

TEST_F(AppTest, FileOpenNeverChangesTheMaze) {
    CTempDir dir;
    ASSERT_FALSE(dir.m_path.empty());
    struct Case {
        const char* name;
        std::string path;
        const char* title;  // null: the open fails with a message
    };
    const Case cases[] = {
        {"a file", WriteFile(dir, "old.maze"), "old.maze - Tressaline"},
        {"a missing file", (dir.m_path / "gone.maze").string(), nullptr},
        {"a folder", dir.m_path.string(), nullptr},
    };
    ASSERT_EQ(Start(), 0);
    EXPECT_TRUE(m_platform.Command(Hwnd(), ID_SIZE_9X12));
    // A generated maze of another size than the first is needed here. With the empty starting
    // grid, an open that reset the document would leave it looking the same.
    EXPECT_TRUE(m_platform.Command(Hwnd(), ID_MAZE_GENERATE));
    CTressalineDoc* pDoc = Doc();
    const HWND hFrame = Hwnd();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_platform.boxes.clear();
        m_platform.openFileAnswer = true;
        m_platform.openFilePath = c.path;
        // The title is noted afresh for each case, because a failed open must keep the one before
        // it: after the first case that is "old.maze - Tressaline", and the missing file and the
        // folder both have to leave it there.
        const std::string title = FrameWindow()->title;
        const DocState before = Snapshot();
        const std::size_t nLog = m_platform.log.size();

        EXPECT_TRUE(m_platform.Command(Hwnd(), ID_FILE_OPEN));

        // The open dialog, without a filter of the program's own.
        ASSERT_FALSE(LogFrom(nLog).empty());
        // Being the first new line, the dialog came before anything else that the command did on
        // the platform.
        EXPECT_EQ(LogFrom(nLog).front(), "GetOpenFileName *");
        // The program is still running with its one document, frame and maze.
        ASSERT_EQ(theApp.m_pMainWnd, Frame());
        EXPECT_EQ(Hwnd(), hFrame);
        EXPECT_EQ(Doc(), pDoc);
        EXPECT_FALSE(m_platform.bQuitPosted);
        EXPECT_TRUE(Snapshot() == before);
        if (c.title != nullptr) {
            EXPECT_EQ(FrameWindow()->title, c.title);
            EXPECT_TRUE(m_platform.boxes.empty());
        } else {
            EXPECT_EQ(FrameWindow()->title, title);
            ASSERT_EQ(m_platform.boxes.size(), 1u);
            // The message has to name the full path that was chosen, for the folder as for the
            // missing file.
            EXPECT_NE(m_platform.boxes[0].text.find(c.path), std::string::npos)
                << m_platform.boxes[0].text;
        }
    }
}

}  // namespace
