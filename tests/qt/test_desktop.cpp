// The desktop program on the real Qt platform, offscreen: the program is started in this
// process, its menus are opened, its keys pressed, its boxes answered, and its view grabbed
// into an image whose pixels are checked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "framework/FrameWnd.h"
#include "framework/Resources.h"
#include "framework/WinApp.h"
#include "framework/qt/QtDialogWindow.h"
#include "framework/qt/QtFrameWindow.h"
#include "framework/qt/QtPlatform.h"
#include "framework/qt/QtResources.h"
#include "maze/TressalineDoc.h"
#include "res/resource.h"
#include "tests/support/ModalWidget.h"
#include "tests/support/QtDialogAnswers.h"
#include "tests/support/QtProgramTestMain.h"

namespace {

// Both colours are compared with image pixels by plain equality. This works because qRgb() sets
// the alpha to 255, which is also what QImage::pixel() gives for the RGB32 images that GrabView()
// returns.
constexpr QRgb kGreen = qRgb(128, 255, 128);
constexpr QRgb kWhite = qRgb(255, 255, 255);

// Answers the modal boxes that appear while it lives, one answer each, in order. A box
// for which no answer is left fails the test and is closed, so that nothing waits.
class CModalAnswers {
public:
    using Answer = std::function<void(QWidget*)>;

    // The answers run from a timer because the call that opens a modal box usually returns after
    // the box has closed, so the test itself cannot act in between. An object of this class must
    // therefore exist before the step that opens the box. With no answers given, it asserts that
    // no box appears.
    explicit CModalAnswers(std::vector<Answer> answers = {})
        : m_answers(answers.begin(), answers.end()) {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }
    // Answers left over mean that a box the test counted on did not come up. The check runs at the
    // end of the object's scope, so tests that look at results of the answers often close that
    // scope first.
    ~CModalAnswers() {
        m_timer.stop();
        EXPECT_TRUE(m_answers.empty()) << m_answers.size() << " expected box(es) never appeared";
    }

    int Seen() const { return m_nSeen; }

private:
    // Runs every 5 ms while events are processed, also inside the event loop of an open box. It
    // handles at most one box per call.
    void Poll() {
        QWidget* pModal = TakeNewModalWidget(m_pLast);
        if (pModal == nullptr) {
            return;
        }
        // Counted before the answers are looked at, so Seen() includes unexpected boxes too.
        ++m_nSeen;
        if (m_answers.empty()) {
            ADD_FAILURE() << "unexpected modal box \"" << pModal->windowTitle().toStdString()
                          << "\"";
        } else {
            // The answer is moved out and its entry removed before it is called. An answer may
            // process events and so enter Poll() again; the front of the queue is then already the
            // answer for the next box, and the running function stays alive in this local
            // variable.
            Answer answer = std::move(m_answers.front());
            m_answers.pop_front();
            answer(pModal);
        }
        // Whatever the answer did, the box must not stay open.
        if (QApplication::activeModalWidget() == pModal && pModal->isVisible()) {
            // The condition compares pointers first and asks pModal for its visibility second, so
            // a box that the answer has closed and deleted is not touched. An unexpected box also
            // arrives here, since nobody answered it, and so adds a second failure before it is
            // closed.
            ADD_FAILURE() << "the answer left \"" << pModal->windowTitle().toStdString()
                          << "\" open";
            // A dialog needs done() so that its modal loop ends with a result, here the one for
            // cancelling. Other modal widgets have no result and are closed.
            if (auto* pDialog = qobject_cast<QDialog*>(pModal)) {
                pDialog->done(QDialog::Rejected);
            } else {
                pModal->close();
            }
        }
    }

    std::deque<Answer> m_answers;
    QTimer m_timer;
    // A QPointer turns null when its widget is destroyed, so between two polls this does not
    // dangle after a box has been deleted.
    QPointer<QWidget> m_pLast;
    int m_nSeen = 0;
};

// The one button of a message box, which must be OK and plain.
QAbstractButton* OkButton(QMessageBox* pBox) {
    const QList<QAbstractButton*> buttons = pBox->buttons();
    EXPECT_EQ(buttons.size(), 1);
    // EXPECT_EQ does not leave the function, so this test keeps at(0) from being reached with an
    // empty list. Callers must be ready for null; they then leave the box open, and Poll() closes
    // it and reports that.
    if (buttons.size() != 1) {
        return nullptr;
    }
    EXPECT_EQ(buttons.at(0)->text(), QStringLiteral("OK"));
    EXPECT_TRUE(buttons.at(0)->icon().isNull());
    return buttons.at(0);
}

// The maze rectangle that the view's layout gives for a client size and a grid.
QRect MazeRect(QSize client, int nCols, int nRows, int* pUnit) {
    // A cell is 10 units wide and high, and the grid has four more columns and rows than are
    // drawn, so both counts must be above 4 or the division fails. Example: a client of 400 by 360
    // with 12 columns and 10 rows gives ux = 400 / 80 = 5 and uy = 360 / 60 = 6. The smaller, 5,
    // makes the maze 400 by 300, placed at (0, 30).
    const int ux = client.width() / (10 * (nCols - 4));
    const int uy = client.height() / (10 * (nRows - 4));
    const int unit = std::min(ux, uy);
    const int w = 10 * unit * (nCols - 4);
    const int h = 10 * unit * (nRows - 4);
    *pUnit = unit;
    // The halves are rounded down, so an odd remainder leaves its extra pixel at the right or the
    // bottom: a client 403 wide around a maze 400 wide gives 1 pixel on the left and 2 on the
    // right.
    return QRect((client.width() - w) / 2, (client.height() - h) / 2, w, h);
}

// Each channel must be below 64, so a wall pixel need not be exactly black: (63, 63, 63) is dark,
// (64, 0, 0) is not.
bool IsDark(QRgb c) {
    return qRed(c) < 64 && qGreen(c) < 64 && qBlue(c) < 64;
}

// Starts the program anew for each test and ends it afterwards, within one process and with the
// same global application and platform objects. Whatever a test leaves in these reaches the next
// one unless SetUp() or TearDown() clears it. A failed ASSERT in SetUp() skips the test body, but
// TearDown() still runs.
class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        CWinApp* pApp = AfxGetApp();
        ASSERT_NE(pApp, nullptr);
        // InitInstance() is to see an empty argument list in each test, so this must come before
        // it.
        pApp->m_args.clear();
        // Drops a quit message that may still be pending, so that one found later in the test was
        // posted during that test.
        g_pPlatform->TakeQuitMessage(nullptr);
        ASSERT_TRUE(pApp->InitInstance());
        m_pFrame = pApp->m_pMainWnd;
        ASSERT_NE(m_pFrame, nullptr);
        // The cast gives null if the handle belongs to some other kind of widget, and the next
        // line then stops the test.
        m_pWindow = dynamic_cast<CQtFrameWindow*>(g_pPlatform->GetWidget(m_pFrame->m_hWnd));
        ASSERT_NE(m_pWindow, nullptr);
        m_pView = m_pWindow->centralWidget();
        ASSERT_NE(m_pView, nullptr);
        // Showing and activating a window take effect through events, so both are waited for. The
        // view's layout and the delivery of keys depend on them.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWindow));
        m_pWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_pWindow));
    }

    void TearDown() override {
        AfxWinTerm();
        // Objects given to deleteLater() wait for a DeferredDelete event, which processEvents()
        // alone does not promise to deliver here. Sending these events explicitly destroys the old
        // window's objects before the next test counts windows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        // Ending the program may itself have posted a quit message, which must not reach the next
        // test.
        g_pPlatform->TakeQuitMessage(nullptr);
    }

    // Looks the document up on each call and gives null if the frame has none or one of another
    // class. The tests use the result without a check, so they call this while the frame is open.
    CTressalineDoc* Doc() const {
        return dynamic_cast<CTressalineDoc*>(m_pFrame->GetActiveDocument());
    }

    // Searches the direct items of each popup on the menu bar, not submenus, and returns the first
    // with this command ID. Separators are skipped because an action without data reads as ID 0.
    // Every entry of the bar must have a popup.
    QAction* FindAction(UINT nID) const {
        for (QAction* pTop : m_pWindow->menuBar()->actions()) {
            for (QAction* pAction : pTop->menu()->actions()) {
                if (!pAction->isSeparator() && pAction->data().toUInt() == nID) {
                    return pAction;
                }
            }
        }
        return nullptr;
    }

    // The result is null when the action is in no popup of the bar. ChooseMenuItem() passes what
    // FindAction() found in those same popups, so there it gets a menu.
    QMenu* MenuOf(QAction* pAction) const {
        for (QAction* pTop : m_pWindow->menuBar()->actions()) {
            if (pTop->menu()->actions().contains(pAction)) {
                return pTop->menu();
            }
        }
        return nullptr;
    }

    // Chooses a menu item as the user would: opens its popup from the menu bar and clicks it.
    void ChooseMenuItem(UINT nID) {
        QAction* pAction = FindAction(nID);
        // A failed assertion leaves just this helper, and the calling test goes on. The checks of
        // the command that follow in the tests then show that nothing was chosen.
        ASSERT_NE(pAction, nullptr) << nID;
        QMenu* pMenu = MenuOf(pAction);
        QMenuBar* pBar = m_pWindow->menuBar();
        QTest::mouseClick(pBar, Qt::LeftButton, {},
                          pBar->actionGeometry(pMenu->menuAction()).center());
        // The popup must be on screen before the item is clicked, since its position comes from
        // the popup's layout. If the item opens a modal box, the click may not return until that
        // box is closed, so the CModalAnswers for it must already exist.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pMenu));
        QTest::mouseClick(pMenu, Qt::LeftButton, {}, pMenu->actionGeometry(pAction).center());
        QCoreApplication::processEvents();
    }

    // Opens a popup as the user would and closes it again with Esc; returns it.
    QMenu* OpenAndCloseMenu(int nIndex) {
        // The index counts the entries of the bar from 0 at the left and must exist. Tests use
        // this to make a menu refresh its items, which happens as it opens, and then read them
        // from the closed menu.
        QMenuBar* pBar = m_pWindow->menuBar();
        QAction* pTop = pBar->actions().at(nIndex);
        QTest::mouseClick(pBar, Qt::LeftButton, {}, pBar->actionGeometry(pTop).center());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(pTop->menu()));
        QTest::keyClick(pTop->menu(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        // Should Esc have left the popup open, it is hidden here, because an open popup would
        // catch the mouse and keys of later steps.
        if (pTop->menu()->isVisible()) {
            pTop->menu()->hide();
        }
        return pTop->menu();
    }

    // Presses a key in the main window, which becomes active first, as after a click in it.
    // Returns the number of commands that it sent.
    int Press(int key, Qt::KeyboardModifiers modifiers) {
        m_pWindow->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_pWindow));
        // The platform's counter keeps running across tests, so the result is a difference. A
        // command that no handler takes is counted as well: the keys without a handler also give
        // 1.
        const int nBefore = g_pPlatform->GetCommandCount();
        QTest::keyClick(m_pWindow, static_cast<Qt::Key>(key), modifiers);
        QCoreApplication::processEvents();
        return g_pPlatform->GetCommandCount() - nBefore;
    }

    // Paints the view into an image without showing anything new on screen. One fixed format makes
    // two grabs comparable with == and single pixels comparable with the colour constants.
    QImage GrabView() const {
        return m_pView->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Taken from the view's palette instead of a constant, so the checks follow whatever style the
    // test runs under.
    QRgb Background() const { return m_pView->palette().color(QPalette::Base).rgb(); }

    // Checks that the picture has the maze rectangle where the layout puts it for the
    // view's present size: inside it only colours of the maze (all green when bEmpty),
    // around it only the background.
    QRect CheckMazePicture(const QImage& image, bool bEmpty, int* pUnit) {
        const CTressalineDoc* pDoc = Doc();
        // The rectangle is computed from the image, and the next line requires the image to be as
        // large as the view. On a display with scaled pixels the two would differ, and the layout
        // would not match the picture.
        const QRect maze = MazeRect(image.size(), pDoc->m_nCols, pDoc->m_nRows, pUnit);
        EXPECT_EQ(image.size(), m_pView->size());
        int nOutside = 0;
        int nNotGreen = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                // The walls are 3 pixels wide: those on the maze's outline, and the ends of
                // the entrance's and the exit's walls, reach up to two pixels out.
                const bool bInside = maze.contains(x, y);
                // A maze spanning x = 10 to 409 is widened to 8 to 411. In this ring of two pixels
                // no colour is checked, neither as maze nor as background.
                const bool bNearEdge = maze.adjusted(-2, -2, 2, 2).contains(x, y);
                if (!bInside && !bNearEdge && c != Background()) {
                    ++nOutside;
                }
                // Wrong pixels are counted and reported once as a total, since a failure per pixel
                // could give many thousands. This count matters when bEmpty is set; for a drawn
                // maze the caller must look at the inside itself.
                if (bInside && c != kGreen) {
                    ++nNotGreen;
                }
            }
        }
        EXPECT_EQ(nOutside, 0) << "pixels painted outside the maze rectangle";
        if (bEmpty) {
            EXPECT_EQ(nNotGreen, 0) << "pixels of the empty maze that are not light green";
        }
        return maze;
    }

    // These pointers are borrowed: the program owns the window objects. They hold from SetUp()
    // until the main window is closed, so a test that closes it must not use them afterwards.
    CFrameWnd* m_pFrame = nullptr;
    CQtFrameWindow* m_pWindow = nullptr;
    QWidget* m_pView = nullptr;
};

TEST_F(DesktopTest, StartsWithOneUntitledWindowOf400By400Pixels) {
    int nWindows = 0;
    for (QWidget* pWidget : QApplication::topLevelWidgets()) {
        // Popup menus are top-level widgets as well, but hidden until opened, so the visible ones
        // are what the user sees as windows.
        if (pWidget->isVisible()) {
            ++nWindows;
        }
    }
    EXPECT_EQ(nWindows, 1);
    EXPECT_EQ(m_pWindow->windowTitle(), QStringLiteral("Untitled - Tressaline"));
    EXPECT_EQ(m_pFrame->GetWindowText(), "Untitled - Tressaline");
    EXPECT_EQ(m_pWindow->frameGeometry().size(), QSize(400, 400));
    EXPECT_TRUE(m_pWindow->findChildren<QToolBar*>().isEmpty());
    EXPECT_TRUE(m_pWindow->findChildren<QStatusBar*>().isEmpty());

    // The view fills the client area below the menu bar.
    const QRect menu = m_pWindow->menuBar()->geometry();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: a menu bar 22 pixels
    // high at y = 0 has its bottom at 21, and the view starts at 22.
    EXPECT_EQ(m_pView->geometry(),
              QRect(0, menu.bottom() + 1, m_pWindow->width(), m_pWindow->height() - menu.height()));
    CRect client;
    m_pFrame->GetClientRect(&client);
    EXPECT_EQ(QSize(client.Width(), client.Height()), m_pView->size());

    // The window icon is icon 128's picture.
    const CIconRes* pIcon = AfxFindIcon(IDR_MAINFRAME);
    ASSERT_NE(pIcon, nullptr);
    const QImage icon = m_pWindow->windowIcon().pixmap(32, 32).toImage();
    ASSERT_EQ(icon.size(), QSize(32, 32));
    // Four samples of the 32 by 32 picture, stored row by row: index 0 is (0, 0), 33 is (1, 1),
    // 500 is (20, 15) and 1023 is (31, 31). Together they would show a picture that is mirrored or
    // has its rows and columns swapped.
    for (int i : {0, 33, 500, 1023}) {
        // The resource stores palette indices. COLORREF has red in its lowest byte while QRgb has
        // blue there, so the channels are taken out one by one instead of comparing the numbers.
        const COLORREF c = pIcon->palette[pIcon->pixels[i]];
        EXPECT_EQ(icon.pixel(i % 32, i / 32), qRgb(GetRValue(c), GetGValue(c), GetBValue(c)))
            << "pixel " << i;
    }
}

TEST_F(DesktopTest, MenuBarIsMenu128WithShortcutTextsAndNoKeysOfItsOwn) {
    const CMenuRes* pMenu = AfxFindMenu(IDR_MAINFRAME);
    ASSERT_NE(pMenu, nullptr);
    const QList<QAction*> tops = m_pWindow->menuBar()->actions();
    // The counts are asserted before the loops because both lists are walked with the same index.
    // An extra or missing entry ends the test here instead of reading past the shorter list.
    ASSERT_EQ(tops.size(), static_cast<qsizetype>(pMenu->popups.size()));
    EXPECT_EQ(tops.at(0)->text(), QStringLiteral("&File"));
    for (std::size_t p = 0; p < pMenu->popups.size(); ++p) {
        const CMenuPopupRes& popup = pMenu->popups[p];
        SCOPED_TRACE(popup.pszText);
        EXPECT_EQ(tops.at(p)->text(), QString::fromUtf8(popup.pszText));
        ASSERT_NE(tops.at(p)->menu(), nullptr);
        const QList<QAction*> items = tops.at(p)->menu()->actions();
        ASSERT_EQ(items.size(), static_cast<qsizetype>(popup.items.size()));
        for (std::size_t i = 0; i < popup.items.size(); ++i) {
            const CMenuItemRes& item = popup.items[i];
            QAction* pAction = items.at(i);
            SCOPED_TRACE(item.nID);
            // In the resource, an ID of 0 marks a separator, which has no text or command to
            // compare.
            EXPECT_EQ(pAction->isSeparator(), item.nID == 0);
            if (item.nID != 0) {
                EXPECT_EQ(pAction->text(), QString::fromUtf8(item.pszText));
                EXPECT_EQ(pAction->data().toUInt(), item.nID);
            }
            // The accelerator table does the keys; no prompt text shows anywhere.
            EXPECT_TRUE(pAction->shortcut().isEmpty());
            EXPECT_TRUE(pAction->statusTip().isEmpty());
            EXPECT_TRUE(pAction->whatsThis().isEmpty());
            EXPECT_TRUE(pAction->isEnabled());
        }
    }
    // The shortcut text sits after the tab, as the menu shows it at the right.
    QAction* pNew = FindAction(ID_FILE_NEW);
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(pNew->text(), QStringLiteral("&New\tCtrl+N"));
}

TEST_F(DesktopTest, SizeMenuChecksTheCurrentSizeWhenItOpens) {
    const UINT kSizes[] = {ID_SIZE_6X8,   ID_SIZE_9X12,  ID_SIZE_12X16, ID_SIZE_15X20,
                           ID_SIZE_18X24, ID_SIZE_21X28, ID_SIZE_24X32};
    auto checkOnly = [&](UINT nChecked) {
        // The check marks are brought up to date as the menu opens, so without this step the
        // actions could still show the size from before.
        OpenAndCloseMenu(1);
        for (UINT nID : kSizes) {
            QAction* pAction = FindAction(nID);
            ASSERT_NE(pAction, nullptr);
            EXPECT_EQ(pAction->isChecked(), nID == nChecked) << nID;
            EXPECT_TRUE(pAction->isEnabled()) << nID;
        }
    };
    checkOnly(ID_SIZE_6X8);
    ChooseMenuItem(ID_SIZE_12X16);
    // The level is not the position in the menu: the third entry, 12 by 16, stands for level 4.
    EXPECT_EQ(Doc()->m_nLevel, 4);
    checkOnly(ID_SIZE_12X16);
}

TEST_F(DesktopTest, EmptyGridPaintsOnlyTheLightGreenMazeRectangle) {
    int unit = 0;
    const QRect maze = CheckMazePicture(GrabView(), true, &unit);
    // Without these two checks the test could pass on nothing: if the unit came out as 0, the maze
    // rectangle would be empty and would hold no pixel that is not green.
    EXPECT_GT(unit, 0);
    EXPECT_FALSE(maze.isEmpty());
}

TEST_F(DesktopTest, GenerateDrawsPassagesAndWallsAndASizeChangeLaysTheMazeOutAgain) {
    ChooseMenuItem(ID_MAZE_GENERATE);
    EXPECT_EQ(g_pPlatform->GetLastCommand(), static_cast<UINT>(ID_MAZE_GENERATE));
    EXPECT_TRUE(g_pPlatform->WasLastCommandHandled());

    auto probe = [&](const char* pszWhen) {
        SCOPED_TRACE(pszWhen);
        const QImage image = GrabView();
        int u = 0;
        const QRect maze = CheckMazePicture(image, false, &u);
        // The probes below lie 2 units apart from the walls beside them. With walls 3 pixels wide,
        // a unit of at least 3 leaves 6 pixels between the centres, so no probe for white or green
        // lands on a wall by mere closeness.
        EXPECT_GE(u, 3);
        int nWhite = 0;
        int nDark = 0;
        int nGreen = 0;
        for (int y = maze.top(); y <= maze.bottom(); ++y) {
            for (int x = maze.left(); x <= maze.right(); ++x) {
                const QRgb c = image.pixel(x, y);
                nWhite += c == kWhite;
                nDark += IsDark(c);
                nGreen += c == kGreen;
            }
        }
        // The maze differs from run to run as far as this test knows, so the shares are loose
        // lower limits. A maze of 400 by 300 has 120000 pixels and needs more than 12000 white,
        // 2400 dark and 12000 green ones.
        EXPECT_GT(nWhite, maze.width() * maze.height() / 10);
        EXPECT_GT(nDark, maze.width() * maze.height() / 50);
        EXPECT_GT(nGreen, maze.width() * maze.height() / 10);
        // The entrance: the passage meets the top edge of the top-left cell in its middle,
        // between walls at 3 and 7 tenths; left of the wall lies the background.
        const int x0 = maze.left();
        const int y0 = maze.top();
        // With a unit of 10 and the maze's left edge at 20, the first cell spans 20 to 119. The
        // passage is then probed at x = 70, its left wall at 50, and the green ground beside it at
        // 30. One row below the edge is used so that the sample lies inside the rectangle.
        EXPECT_EQ(image.pixel(x0 + 5 * u, y0 + 1), kWhite);
        EXPECT_TRUE(IsDark(image.pixel(x0 + 3 * u, y0 + 1)));
        EXPECT_EQ(image.pixel(x0 + u, y0 + u), kGreen);
        // The exit at the bottom of the bottom-right cell.
        EXPECT_EQ(image.pixel(maze.right() + 1 - 5 * u, maze.bottom() - 1), kWhite);
        return maze;
    };
    const QRect before = probe("400 by 400");

    m_pWindow->SetOuterSize(QSize(700, 560));
    QTest::qWait(20);
    EXPECT_EQ(m_pWindow->frameGeometry().size(), QSize(700, 560));
    const QRect after = probe("700 by 560");
    EXPECT_GT(after.width(), before.width());
}

// Every menu item reaches a handler: the boxes that come up say which, and are answered.
TEST_F(DesktopTest, EveryMenuItemReachesItsHandler) {
    struct Case {
        UINT nID;
        const char* pszBoxCaption;  // null: no box
    };
    const Case kCases[] = {
        {ID_FILE_NEW, nullptr},
        {ID_FILE_PRINT, "Print"},
        {ID_FILE_PRINT_PREVIEW, "Print Preview: Untitled"},
        {ID_FILE_PRINT_SETUP, "Print Setup"},
        {ID_SIZE_6X8, nullptr},
        {ID_SIZE_9X12, nullptr},
        {ID_SIZE_12X16, nullptr},
        {ID_SIZE_15X20, nullptr},
        {ID_SIZE_18X24, nullptr},
        {ID_SIZE_21X28, nullptr},
        {ID_SIZE_24X32, nullptr},
        {ID_MAZE_GENERATE, nullptr},
        {ID_HELP_INSTRUCTIONS, "Tressaline 1.0 Instructions"},
        {ID_HELP_PRICE, "Tressaline 1.0 Price"},
        {ID_APP_ABOUT, "About Tressaline"},
    };
    int nItems = 0;
    for (const CMenuPopupRes& popup : AfxFindMenu(IDR_MAINFRAME)->popups) {
        for (const CMenuItemRes& item : popup.items) {
            // File Exit is left out because it closes the window that the following cases need;
            // DesktopExitTest covers it.
            nItems += item.nID != 0 && item.nID != ID_APP_EXIT;
        }
    }
    // Ties the table to the menu resource: an item added to the menu without a case here makes the
    // test fail.
    EXPECT_EQ(nItems, static_cast<int>(std::size(kCases)));

    for (const Case& c : kCases) {
        SCOPED_TRACE(c.nID);
        QString caption;
        {
            std::vector<CModalAnswers::Answer> answers;
            if (c.pszBoxCaption != nullptr) {
                // The caption is copied out because the box may be gone when the checks below run.
                // It is declared outside the inner block, so it outlives the answers that write to
                // it.
                answers.push_back([&caption](QWidget* pModal) {
                    caption = pModal->windowTitle();
                    if (auto* pBox = qobject_cast<QMessageBox*>(pModal)) {
                        if (QAbstractButton* pOk = OkButton(pBox)) {
                            pOk->click();
                        }
                    } else {
                        qobject_cast<QDialog*>(pModal)->reject();
                    }
                });
            }
            // For a case without a box the list is empty, and a box that does come up is then a
            // failure. The block around it ends before the caption is compared, so a missing box
            // is reported first.
            CModalAnswers modal(std::move(answers));
            const int nBefore = g_pPlatform->GetCommandCount();
            ChooseMenuItem(c.nID);
            // Twice the polling interval of CModalAnswers, so that a box that comes up late is
            // still noticed while the object lives.
            QTest::qWait(10);
            EXPECT_EQ(g_pPlatform->GetCommandCount(), nBefore + 1);
        }
        EXPECT_EQ(g_pPlatform->GetLastCommand(), c.nID);
        EXPECT_TRUE(g_pPlatform->WasLastCommandHandled());
        if (c.pszBoxCaption != nullptr) {
            EXPECT_EQ(caption, QString::fromUtf8(c.pszBoxCaption));
        }
        EXPECT_TRUE(m_pWindow->isVisible());
    }
}

TEST_F(DesktopTest, CtrlPOpensThePrintDialog) {
    CModalAnswers modal({[](QWidget* pModal) {
        EXPECT_EQ(pModal->windowTitle(), QStringLiteral("Print"));
        // Cancelling ends the dialog without printing anything.
        qobject_cast<QDialog*>(pModal)->reject();
    }});
    EXPECT_EQ(Press(Qt::Key_P, Qt::ControlModifier), 1);
    EXPECT_EQ(g_pPlatform->GetLastCommand(), static_cast<UINT>(ID_FILE_PRINT));
    EXPECT_TRUE(g_pPlatform->WasLastCommandHandled());
}

// The name becomes the last part of the test's name, where GoogleTest accepts letters, digits and
// underscores, so it must not contain spaces.
struct ExitCase {
    const char* pszName;
    bool bCloseBox;
};

class DesktopExitTest : public DesktopTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(DesktopExitTest, ClosingTheMainWindowEndsTheProgram) {
    // The window is destroyed during the test, and a QPointer shows this by turning null, where
    // m_pWindow would just dangle.
    QPointer<QWidget> pWindow = m_pWindow;
    if (GetParam().bCloseBox) {
        m_pWindow->close();
    } else {
        ChooseMenuItem(ID_APP_EXIT);
        EXPECT_TRUE(g_pPlatform->WasLastCommandHandled());
    }
    EXPECT_EQ(AfxGetApp()->m_pMainWnd, nullptr);
    // Starts at -1 so that an exit code of 0 can be told from one that was not written.
    int nExitCode = -1;
    EXPECT_TRUE(g_pPlatform->TakeQuitMessage(&nExitCode));
    EXPECT_EQ(nExitCode, 0);
    // The closed window is deleted through a posted event, so that event has to be delivered
    // before the pointer can be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pWindow.isNull());
}

INSTANTIATE_TEST_SUITE_P(Ways, DesktopExitTest,
                         ::testing::Values(ExitCase{"FileExit", false}, ExitCase{"CloseBox", true}),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST_F(DesktopTest, CtrlNClearsTheMazeWithoutASecondWindow) {
    ChooseMenuItem(ID_MAZE_GENERATE);
    int unit = 0;
    EXPECT_EQ(Press(Qt::Key_N, Qt::ControlModifier), 1);
    EXPECT_EQ(g_pPlatform->GetLastCommand(), static_cast<UINT>(ID_FILE_NEW));
    EXPECT_TRUE(g_pPlatform->WasLastCommandHandled());
    CheckMazePicture(GrabView(), true, &unit);
    // The same frame object must still be the main window; a new one with an equally empty maze
    // would pass the picture check above.
    EXPECT_EQ(AfxGetApp()->m_pMainWnd, m_pFrame);
    int nWindows = 0;
    for (QWidget* pWidget : QApplication::topLevelWidgets()) {
        nWindows += pWidget->isVisible();
    }
    EXPECT_EQ(nWindows, 1);
}

TEST_F(DesktopTest, CtrlOOpensTheFileDialogAndLeavesTheMazeAsItWas) {
    ChooseMenuItem(ID_MAZE_GENERATE);
    const QImage before = GrabView();
    // The file stays on disk after close() and is removed when this object is destroyed. It is
    // declared before the answers, so it outlives the one that refers to it.
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write("not a maze");
    file.close();

    // Cancelled, then a file chosen.
    CModalAnswers modal({
        [](QWidget* pModal) {
            auto* pDialog = qobject_cast<QFileDialog*>(pModal);
            // Inside an answer, a failed assertion leaves just the answer. The dialog then stays
            // open and Poll() closes it, so the test does not hang.
            ASSERT_NE(pDialog, nullptr);
            EXPECT_EQ(pDialog->fileMode(), QFileDialog::ExistingFile);
            pDialog->reject();
        },
        [&file](QWidget* pModal) {
            auto* pDialog = qobject_cast<QFileDialog*>(pModal);
            ASSERT_NE(pDialog, nullptr);
            EXPECT_TRUE(ChooseFileInDialog(pDialog, file.fileName()));
        },
    });
    // The first round uses the answer that cancels, the second the one that chooses the file. A
    // message box about the file would be a third box without an answer, and so a failure.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Press(Qt::Key_O, Qt::ControlModifier), 1) << "attempt " << i;
        EXPECT_EQ(g_pPlatform->GetLastCommand(), static_cast<UINT>(ID_FILE_OPEN));
        EXPECT_TRUE(g_pPlatform->WasLastCommandHandled());
        EXPECT_EQ(GrabView(), before) << "attempt " << i;
    }
    EXPECT_EQ(modal.Seen(), 2);
}

TEST_F(DesktopTest, TheElevenOtherKeysChangeNothing) {
    struct Case {
        const char* pszName;
        int key;
        Qt::KeyboardModifiers modifiers;
        UINT nID;
    };
    const Case kCases[] = {
        {"Ctrl+S", Qt::Key_S, Qt::ControlModifier, ID_FILE_SAVE},
        {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, ID_EDIT_UNDO},
        {"Ctrl+X", Qt::Key_X, Qt::ControlModifier, ID_EDIT_CUT},
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, ID_EDIT_COPY},
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, ID_EDIT_PASTE},
        {"Alt+Backspace", Qt::Key_Backspace, Qt::AltModifier, ID_EDIT_UNDO},
        {"Shift+Delete", Qt::Key_Delete, Qt::ShiftModifier, ID_EDIT_CUT},
        {"Ctrl+Insert", Qt::Key_Insert, Qt::ControlModifier, ID_EDIT_COPY},
        {"Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier, ID_EDIT_PASTE},
        {"F6", Qt::Key_F6, Qt::NoModifier, ID_NEXT_PANE},
        {"Shift+F6", Qt::Key_F6, Qt::ShiftModifier, ID_PREV_PANE},
    };
    ChooseMenuItem(ID_MAZE_GENERATE);
    const CTressalineDoc* pDoc = Doc();
    // A copy of the whole array, row after row, so changes are also found in cells beyond the size
    // now in use.
    std::vector<std::int32_t> grid(&pDoc->m_aCell[0][0],
                                   &pDoc->m_aCell[0][0] + MAX_GRID * MAX_GRID);
    const QImage before = GrabView();
    // A known text on the clipboard makes a cut or copy visible, which an empty clipboard might
    // not.
    const QString kClip = QStringLiteral("clipboard before the key");
    QApplication::clipboard()->setText(kClip);

    CModalAnswers modal;  // no box may come up
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        // The key does send its command, and the platform finds no handler for it. The expected 1
        // tells this apart from a key that was not recognised, for which the count would be 0.
        EXPECT_EQ(Press(c.key, c.modifiers), 1);
        EXPECT_EQ(g_pPlatform->GetLastCommand(), c.nID);
        EXPECT_FALSE(g_pPlatform->WasLastCommandHandled());
        EXPECT_TRUE(std::equal(grid.begin(), grid.end(), &pDoc->m_aCell[0][0]));
        EXPECT_EQ(Doc(), pDoc);
        EXPECT_EQ(GrabView(), before);
        EXPECT_EQ(QApplication::clipboard()->text(), kClip);
        EXPECT_EQ(m_pWindow->windowTitle(), QStringLiteral("Untitled - Tressaline"));
        EXPECT_TRUE(m_pWindow->isVisible());
    }
    EXPECT_EQ(modal.Seen(), 0);
}

TEST_F(DesktopTest, InstructionsAndPriceBoxesHaveOneOkButtonAndNoIcon) {
    struct Case {
        UINT nID;
        const char* pszCaption;
        // Counts the pieces between line feeds, so a line feed at the end of the text would add
        // one.
        int nLines;
    };
    const Case kCases[] = {
        {ID_HELP_INSTRUCTIONS, "Tressaline 1.0 Instructions", 4},
        {ID_HELP_PRICE, "Tressaline 1.0 Price", 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszCaption);
        QString text;
        CModalAnswers modal({[&](QWidget* pModal) {
            auto* pBox = qobject_cast<QMessageBox*>(pModal);
            ASSERT_NE(pBox, nullptr);
            EXPECT_EQ(pBox->windowTitle(), QString::fromUtf8(c.pszCaption));
            EXPECT_EQ(pBox->icon(), QMessageBox::NoIcon);
            EXPECT_EQ(pBox->windowModality(), Qt::ApplicationModal);
            EXPECT_EQ(pBox->parentWidget(), m_pWindow);
            text = pBox->text();
            QAbstractButton* pOk = OkButton(pBox);
            ASSERT_NE(pOk, nullptr);
            pOk->click();
        }});
        ChooseMenuItem(c.nID);
        QTest::qWait(10);
        EXPECT_FALSE(text.contains(u'\r'));
        EXPECT_EQ(text.split(u'\n').size(), c.nLines) << text.toStdString();
        if (c.nID == ID_HELP_INSTRUCTIONS) {
            EXPECT_EQ(text, QStringLiteral("This is a maze-drawing program.\n"
                                           "Use the Size menu to set the difficulty.\n"
                                           "Click on Maze-Generate to make a maze.\n"
                                           "Resize the window for a bigger view."));
        }
    }
}

// The About box: built from dialog 100, modal, ended by OK, Esc or its close box.
TEST_F(DesktopTest, AboutBoxShowsItsControlsAndKeepsTheMainWindowFromInput) {
    const QSize base = QtDialogBaseUnits(QtDialogFont());
    // Turns dialog units into pixels: a horizontal unit is a quarter of the base width, a vertical
    // one an eighth of the base height. With a base of 8 by 16, the button (178, 7, 32, 14)
    // becomes (356, 14, 64, 28). The multiplication comes first and each value is rounded down by
    // itself, so 11 units at a base width of 7 give 77 / 4 = 19.
    auto du = [&](int x, int y, int cx, int cy) {
        return QRect(x * base.width() / 4, y * base.height() / 8, cx * base.width() / 4,
                     cy * base.height() / 8);
    };
    // Each way runs against a newly opened box, after all checks on it have passed. The first
    // takes whatever push button it finds, which is why exactly one is asserted before; the Return
    // key relies on that button being the default.
    const std::function<void(QDialog*)> kEnds[] = {
        [](QDialog* pDialog) { pDialog->findChild<QPushButton*>()->click(); },
        [](QDialog* pDialog) { QTest::keyClick(pDialog, Qt::Key_Escape); },
        [](QDialog* pDialog) { QTest::keyClick(pDialog, Qt::Key_Return); },
        [](QDialog* pDialog) { pDialog->close(); },
    };
    for (const auto& end : kEnds) {
        bool bSeen = false;
        CModalAnswers modal({[&](QWidget* pModal) {
            bSeen = true;
            auto* pDialog = qobject_cast<QDialog*>(pModal);
            ASSERT_NE(pDialog, nullptr);
            EXPECT_EQ(pDialog->windowTitle(), QStringLiteral("About Tressaline"));
            EXPECT_EQ(pDialog->windowModality(), Qt::ApplicationModal);
            EXPECT_EQ(pDialog->size(), du(0, 0, 217, 55).size());

            QStringList texts;
            const QLabel* pIcon = nullptr;
            for (const QLabel* pLabel : pDialog->findChildren<QLabel*>()) {
                // Both the icon and the texts are labels, and a pixmap is what sets the icon
                // apart.
                if (!pLabel->pixmap().isNull()) {
                    pIcon = pLabel;
                } else {
                    texts << pLabel->text();
                }
            }
            ASSERT_NE(pIcon, nullptr);
            EXPECT_EQ(pIcon->pixmap().size(), QSize(32, 32));
            EXPECT_EQ(pIcon->pos(), du(11, 17, 18, 20).topLeft());
            ASSERT_EQ(texts.size(), 2);
            EXPECT_EQ(texts.at(0), QStringLiteral("Tressaline Version 1.0"));
            EXPECT_TRUE(texts.at(1).startsWith(QStringLiteral("Copyright")));
            EXPECT_EQ(texts.at(1).count(u'\n'), 1) << texts.at(1).toStdString();
            EXPECT_FALSE(texts.at(1).contains(u'\r'));

            const QList<QPushButton*> buttons = pDialog->findChildren<QPushButton*>();
            ASSERT_EQ(buttons.size(), 1);
            EXPECT_EQ(buttons.at(0)->text(), QStringLiteral("OK"));
            EXPECT_TRUE(buttons.at(0)->isDefault());
            EXPECT_EQ(buttons.at(0)->geometry(), du(178, 7, 32, 14));

            // The main window's keys do nothing while the box is open.
            const int nCommands = g_pPlatform->GetCommandCount();
            // The keys are sent to the main window itself, past the box, so this tests that the
            // modal box blocks them. Ctrl+P and Ctrl+N are keys that send a command when no box is
            // open.
            QTest::keyClick(m_pWindow, Qt::Key_P, Qt::ControlModifier);
            QTest::keyClick(m_pWindow, Qt::Key_N, Qt::ControlModifier);
            EXPECT_EQ(g_pPlatform->GetCommandCount(), nCommands);
            EXPECT_EQ(QApplication::activeModalWidget(), pDialog);

            end(pDialog);
        }});
        ChooseMenuItem(ID_APP_ABOUT);
        QTest::qWait(10);
        EXPECT_TRUE(bSeen);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(m_pWindow->isVisible());
    }
}

// A size change delivered to the frame leaves no side under 300 pixels, keeps the top-left
// corner, and ends after at most one more size change.
TEST_F(DesktopTest, SizeChangesLeaveNoSideUnder300Pixels) {
    struct Case {
        const char* pszName;
        QSize requested;
        QSize expected;
    };
    const Case kCases[] = {
        {"250x500", {250, 500}, {300, 500}}, {"500x120", {500, 120}, {500, 300}},
        {"200x200", {200, 200}, {300, 300}}, {"300x300", {300, 300}, {300, 300}},
        {"640x480", {640, 480}, {640, 480}},
    };
    // Counts the resize events of the window it is installed on. Returning false lets each event
    // go on to the window, whose reaction is what the test examines.
    struct CResizeCounter : QObject {
        int n = 0;
        bool eventFilter(QObject*, QEvent* pEvent) override {
            n += pEvent->type() == QEvent::Resize;
            return false;
        }
    } counter;
    m_pWindow->installEventFilter(&counter);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        // Each case starts from the same size, which none of them requests, so the resize below is
        // a real change and gives at least one event.
        m_pWindow->SetOuterSize(QSize(400, 400));
        QTest::qWait(10);
        const QPoint topLeft = m_pWindow->frameGeometry().topLeft();
        // Reset after the wait, so the events of going back to 400 by 400 are not counted.
        counter.n = 0;
        // As the window system would report a drag of the frame's edge.
        m_pWindow->resize(c.requested - m_pWindow->DecorationSize());
        QTest::qWait(20);
        EXPECT_EQ(m_pWindow->frameGeometry().size(), c.expected);
        EXPECT_EQ(m_pWindow->frameGeometry().topLeft(), topLeft);
        // A request of 250 by 500 gives one event for itself and one for the correction to 300 by
        // 500. A request of 640 by 480 needs no correction and gives one. A larger count would
        // mean that the correction sets off further ones.
        EXPECT_EQ(counter.n, c.requested == c.expected ? 1 : 2);
        CRect rect;
        m_pFrame->GetWindowRect(&rect);
        EXPECT_EQ(QSize(rect.Width(), rect.Height()), c.expected);
    }
    m_pWindow->removeEventFilter(&counter);
}

TEST_F(DesktopTest, MaximisedAndMinimisedWindowsStaySo) {
    m_pWindow->showMaximized();
    QTest::qWait(50);
    EXPECT_TRUE(m_pWindow->isMaximized());
    const QSize maximised = m_pWindow->frameGeometry().size();
    EXPECT_GT(maximised.width(), 400);
    int unit = 0;
    const QRect maze = CheckMazePicture(GrabView(), true, &unit);
    EXPECT_GT(maze.width(), 400 - 8);

    m_pWindow->showNormal();
    QTest::qWait(50);
    EXPECT_FALSE(m_pWindow->isMaximized());
    // Going back to normal must restore the size from before, not keep a part of the maximised
    // one.
    EXPECT_EQ(m_pWindow->frameGeometry().size(), QSize(400, 400));

    m_pWindow->showMinimized();
    QTest::qWait(50);
    EXPECT_TRUE(m_pWindow->isMinimized());
    EXPECT_EQ(m_pWindow->frameGeometry().size(), QSize(400, 400));
}

// A message box: shows text through the platform as the program's boxes do, and hands the
// box to check while it is open; then presses its OK button.
void ShowMessageBox(HWND hOwner, const std::string& text,
                    const std::function<void(QMessageBox*)>& check) {
    bool bSeen = false;
    {
        CModalAnswers modal({[&](QWidget* pModal) {
            bSeen = true;
            auto* pBox = qobject_cast<QMessageBox*>(pModal);
            ASSERT_NE(pBox, nullptr);
            // A failed assertion in check returns to this point, so the OK button is still pressed
            // and the box closes in the usual way.
            check(pBox);
            if (QAbstractButton* pOk = OkButton(pBox)) {
                pOk->click();
            }
        }});
        g_pPlatform->MessageBox(hOwner, text, "Tressaline", MB_OK | MB_ICONEXCLAMATION);
    }
    EXPECT_TRUE(bSeen);
}

// A folder path of about nChars characters: folders "/folder-0001" and on, with pszName last.
std::string LongPath(std::size_t nChars, const std::string& folder, const char* pszName) {
    std::string path;
    // Folders are added until the length is reached. With "folder" each adds 12 characters, so
    // 4500 takes 375 of them, and "/maze.txt" makes 4509. The length counts bytes: a Cyrillic
    // letter takes two in UTF-8, so such a path has fewer characters than bytes.
    for (int i = 1; path.size() < nChars; ++i) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "-%04d", i);
        path += "/" + folder + buf;
    }
    return path + "/" + pszName;
}

// A path too long for a box shows its start and its end with an ellipsis between them; the
// rest of the text stays as it is, and the box with its OK button fits on the screen.
TEST_F(DesktopTest, LongPathsInMessagesAreElidedInTheMiddleAndTheBoxFitsTheScreen) {
    const std::string ascii = LongPath(4500, "folder", "maze.txt");
    const std::string spaced = LongPath(4500, "My Mazes", "the maze.txt");
    const std::string cyrillic = LongPath(
        3000, "\xD0\xBB\xD0\xB0\xD0\xB1\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBD\xD1\x82", "maze.txt");
    std::string emoji = "/";
    // This makes 6000 bytes but 3000 UTF-16 units, in one single name without a further slash.
    // Shortening it must not cut a pair of units in half, which the check for valid UTF-16 below
    // would show.
    for (int i = 0; i < 1500; ++i) {
        emoji += "\xF0\x9F\x98\x80";  // outside the 16-bit range: two UTF-16 units each
    }
    struct Case {
        const char* pszName;
        std::string before;              // the text up to the path
        std::vector<std::string> paths;  // each followed by the next part of after
        std::vector<std::string> after;
    };
    const Case kCases[] = {
        {"quoted", "Cannot open \"", {ascii}, {"\": No such file or directory."}},
        {"unquoted", "Cannot read ", {ascii}, {": Permission denied."}},
        {"quoted with spaces", "Cannot print into the PDF file \"", {spaced}, {"\"."}},
        {"cyrillic", "Cannot open \"", {cyrillic}, {"\": No such file or directory."}},
        {"outside 16 bits", "Cannot open \"", {emoji}, {"\"."}},
        {"two paths", "Cannot rename \"", {ascii, spaced}, {"\" to \"", "\"."}},
        {"on its own line", "Cannot open this file:\n\r", {ascii}, {"\n\rNo such file."}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        std::string text = c.before;
        // Both lists must have the same length. For "two paths" the text becomes the start, the
        // first path, the words between, the second path and the closing part.
        for (std::size_t i = 0; i < c.paths.size(); ++i) {
            text += c.paths[i] + c.after[i];
        }
        ShowMessageBox(m_pFrame->m_hWnd, text, [&](QMessageBox* pBox) {
            // For a look: the box as it shows, in the build tree's pictures/ folder.
            const QString folder = QStringLiteral(TRESSALINE_BINARY_DIR "/pictures");
            QDir().mkpath(folder);
            pBox->grab().save(folder + QStringLiteral("/message_box_") +
                              QString::fromUtf8(c.pszName).replace(u' ', u'_') +
                              QStringLiteral(".png"));
            const QRect screen = pBox->screen()->availableGeometry();
            EXPECT_TRUE(screen.contains(pBox->frameGeometry()))
                << pBox->frameGeometry().width() << "x" << pBox->frameGeometry().height()
                << " on a screen of " << screen.width() << "x" << screen.height();
            const QList<QAbstractButton*> buttons = pBox->buttons();
            ASSERT_EQ(buttons.size(), 1);
            const QAbstractButton* pOk = buttons.at(0);
            EXPECT_TRUE(pOk->isVisible());
            // Checked on the screen and, in the next line, within the box: a button could lie on
            // the screen and yet be cut off by the edge of its box.
            EXPECT_TRUE(screen.contains(QRect(pOk->mapToGlobal(QPoint(0, 0)), pOk->size())));
            EXPECT_TRUE(pBox->rect().contains(QRect(pOk->mapTo(pBox, QPoint(0, 0)), pOk->size())));

            const QString shown = pBox->text();
            const std::string start = shown.left(160).toStdString();  // for messages
            EXPECT_TRUE(shown.isValidUtf16());
            // None of the texts contains this character by itself, so each one found comes from
            // shortening, and each path must have exactly one.
            EXPECT_EQ(shown.count(QChar(0x2026)), static_cast<qsizetype>(c.paths.size())) << start;
            // Walk the shown text: the parts around the paths exactly, each path as its own
            // start, an ellipsis and its own end, at most 100 characters in all.
            QString rest = shown;
            const QString before = QtDisplayText(c.before);
            ASSERT_TRUE(rest.startsWith(before)) << start;
            rest.remove(0, before.size());
            for (std::size_t i = 0; i < c.paths.size(); ++i) {
                const QString path = QString::fromStdString(c.paths[i]);
                const QString after = QtDisplayText(c.after[i]);
                const qsizetype nEllipsis = rest.indexOf(QChar(0x2026));
                ASSERT_GE(nEllipsis, 0) << start;
                // The search starts at the ellipsis, so the same characters in the head of the
                // path are not taken for the end.
                const qsizetype nAfter = rest.indexOf(after, nEllipsis);
                ASSERT_GE(nAfter, 0) << start;
                const QString head = rest.left(nEllipsis);
                // Example: in /ab…yz". the ellipsis is at 3 and the closing part starts at 6, so
                // the head is /ab and the tail is the 6 - 3 - 1 = 2 characters from 4 on, yz.
                const QString tail = rest.mid(nEllipsis + 1, nAfter - nEllipsis - 1);
                EXPECT_TRUE(path.startsWith(head)) << head.toStdString();
                EXPECT_TRUE(path.endsWith(tail)) << tail.toStdString();
                EXPECT_GE(head.size(), 20);
                EXPECT_GE(tail.size(), 20);
                // The sizes count UTF-16 units, so for the path outside 16 bits the limit of 100
                // is about 50 visible characters.
                EXPECT_LE(head.size() + 1 + tail.size(), 100);
                // Cuts off the path and the part behind it, so the next round begins at the
                // following path. After the last round nothing may be left over.
                rest.remove(0, nAfter + after.size());
            }
            EXPECT_TRUE(rest.isEmpty()) << rest.left(160).toStdString();
        });
    }
}

// Texts without a long path are shown exactly as they are (their line breaks made single
// line feeds).
TEST_F(DesktopTest, MessagesWithoutALongPathAreShownAsTheyAre) {
    std::string words;
    // Over 1000 characters without a slash: length alone must not cause shortening.
    while (words.size() < 1000) {
        words += "a maze of little twisting passages, ";
    }
    // Several texts lie close to the limit: the quoted path has 7 folders of 12 characters plus 6,
    // which is 90, and the slash with 99 letters is exactly 100, still shown in full. Others have
    // a quote without a partner, or no text at all.
    const std::string kTexts[] = {
        "Cannot Dig",
        "This is a maze-drawing program.\n\rUse the Size menu to set the difficulty.",
        "Cannot open \"/tmp/maze.txt\": No such file or directory.",
        "Cannot open \"" + LongPath(80, "folder", "m.txt").substr(0, 100) + "\".",
        "/" + std::string(99, 'x'),
        "Unknown option \"bogus\".",
        "One \" quote and a " + std::string(90, 'y'),
        words,
        "",
    };
    for (const std::string& text : kTexts) {
        SCOPED_TRACE(text);
        ShowMessageBox(m_pFrame->m_hWnd, text,
                       [&](QMessageBox* pBox) { EXPECT_EQ(pBox->text(), QtDisplayText(text)); });
    }
}

TEST_F(DesktopTest, AClickInTheViewChangesNothing) {
    ChooseMenuItem(ID_MAZE_GENERATE);
    const QImage before = GrabView();
    CModalAnswers modal;
    QTest::mouseClick(m_pView, Qt::LeftButton, {}, m_pView->rect().center());
    QTest::mouseClick(m_pView, Qt::LeftButton, Qt::ShiftModifier, QPoint(3, 3));
    // Longer than one polling interval, so a box opened by a click would be seen before the count
    // is read.
    QTest::qWait(10);
    EXPECT_EQ(GrabView(), before);
    EXPECT_EQ(modal.Seen(), 0);
}

// Texts for display: every kind of line break in the resources becomes one line feed.
TEST(QtDisplayText, EachLineBreakBecomesOneLineFeed) {
    struct Case {
        const char* pszName;
        const char* pszIn;
        const char* pszOut;
    };
    // The order of reading matters where breaks follow one another: "\n\r\n\r" is two pairs read
    // from the left and gives two line feeds, while pairing "\r\n" first would give three. Two
    // equal characters, as in "\n\n", are two breaks, and the blank before a break stays.
    const Case kCases[] = {
        {"LfCr", "a\n\rb", "a\nb"},
        {"CrLf", "a\r\nb", "a\nb"},
        {"LoneCr", "a\rb", "a\nb"},
        {"TwoLf", "a\n\nb", "a\n\nb"},
        {"LfCrLfCr", "a\n\r\n\rb", "a\n\nb"},
        {"BlankLfCr", "a \n\rb", "a \nb"},
        {"Utf8", "\xC2\xA9 2024", "\u00A9 2024"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(QtDisplayText(c.pszIn), QString::fromUtf8(c.pszOut)) << c.pszName;
    }
}

// Accelerator keys: virtual keys with their modifiers; a key without a Qt equivalent gives
// no key sequence (and so no shortcut) rather than a wrong one.
TEST(QtAccelKeySequence, VirtualKeysWithModifiers) {
    struct Case {
        const char* pszName;
        CAccelRes accel;
        QKeySequence expected;
    };
    // The last number in each entry is the command, which plays no part in the key sequence. The
    // flag that marks the end of the table must not change the result either, so one case carries
    // it together with Shift.
    const Case kCases[] = {
        {"CtrlN", {FVIRTKEY | FCONTROL, 'N', 0}, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"AltBack", {FVIRTKEY | FALT, VK_BACK, 0}, QKeySequence(Qt::ALT | Qt::Key_Backspace)},
        {"ShiftDelete",
         {FVIRTKEY | FSHIFT, VK_DELETE, 0},
         QKeySequence(Qt::SHIFT | Qt::Key_Delete)},
        {"CtrlInsert",
         {FVIRTKEY | FCONTROL, VK_INSERT, 0},
         QKeySequence(Qt::CTRL | Qt::Key_Insert)},
        {"ShiftF6Last",
         {FVIRTKEY | FSHIFT | FEND_OF_TABLE, VK_F6, 0},
         QKeySequence(Qt::SHIFT | Qt::Key_F6)},
        {"Digit", {FVIRTKEY, '7', 0}, QKeySequence(Qt::Key_7)},
        {"UnknownKey", {FVIRTKEY, 0x5D, 0}, QKeySequence()},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(QtAccelKeySequence(c.accel), c.expected) << c.pszName;
    }
}

}  // namespace
