// The maze view on the fake platform: layout and paint streams, the stepping commands,
// the left click and the print, direct print and preview commands through routing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/DocTemplate.h"
#include "framework/Exception.h"
#include "framework/FrameWnd.h"
#include "framework/PrintInfo.h"
#include "framework/WinApp.h"
#include "maze/TressalineDoc.h"
#include "res/resource.h"
#include "tests/support/FakePlatform.h"
#include "view/TressalineView.h"

namespace {

using Lines = std::vector<std::string>;

// Logs invalidations too, so that their order with message boxes shows.
class CTracePlatform : public CFakePlatform {
public:
    void Invalidate(HWND hWnd, BOOL bErase) override {
        log.emplace_back(bErase ? "Invalidate erase" : "Invalidate");
        CFakePlatform::Invalidate(hWnd, bErase);
    }
};

// A recording device context holding a pen and a brush of the test's, so that the stream
// shows them being put back.
struct CPreparedDC {
    explicit CPreparedDC(BOOL bPrinting = FALSE) : dc(bPrinting) {
        dc.SelectObject(&pen);
        dc.SelectObject(&brush);
        dc.Clear();
    }
    CPen pen{PS_DOT, 1, RGB(0, 0, 255)};
    CBrush brush{RGB(1, 2, 3)};
    CRecordingDC dc;
};

// Every cell code the painter knows, and a few it does not, spread over the grid.
constexpr int kPattern[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 31, 0, 16, -1};

struct Snapshot {
    std::vector<int> cells;
    int x, y;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        AfxSetPlatform(&platform);
        app.AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CTressalineDoc),
                                                  RUNTIME_CLASS(CFrameWnd),
                                                  RUNTIME_CLASS(CTressalineView)));
        app.OnFileNew();
        pFrame = app.m_pMainWnd;
        ASSERT_NE(pFrame, nullptr);
        pView = dynamic_cast<CTressalineView*>(pFrame->GetActiveView());
        ASSERT_NE(pView, nullptr);
        pDoc = pView->GetDocument();
        ASSERT_NE(pDoc, nullptr);
        hView = pView->m_hWnd;
        platform.log.clear();
    }
    void TearDown() override {
        AfxFailGdiCreation(-1);
        app.CloseAllDocuments();
        AfxSetPlatform(nullptr);
    }

    // A grid of the level's size: the border ring, and the interior from a pattern
    // (or all one code).
    void SetGrid(int level, const int* pFill = nullptr) {
        pDoc->m_nLevel = level;
        pDoc->m_nCols = 4 * level + 4;
        pDoc->m_nRows = 3 * level + 4;
        for (int r = 0; r < pDoc->m_nRows; ++r) {
            for (int c = 0; c < pDoc->m_nCols; ++c) {
                const bool bBorder =
                    r < 2 || c < 2 || r >= pDoc->m_nRows - 2 || c >= pDoc->m_nCols - 2;
                pDoc->m_aCell[r][c] =
                    bBorder ? CELL_BORDER
                            : (pFill != nullptr ? *pFill
                                                : kPattern[(5 * r + 3 * c) % std::size(kPattern)]);
            }
        }
    }
    Snapshot Take() const {
        Snapshot s{{}, pDoc->m_nX, pDoc->m_nY};
        for (int r = 0; r < pDoc->m_nRows; ++r) {
            s.cells.insert(s.cells.end(), &pDoc->m_aCell[r][0], &pDoc->m_aCell[r][pDoc->m_nCols]);
        }
        return s;
    }
    // What one DrawCell call records on a device context prepared like the paint's.
    Lines Cell(int x, int y, int code, int unit, int sign) {
        CPreparedDC p;
        pView->DrawCell(&p.dc, x, y, code, unit, sign);
        return p.dc.Calls();
    }
    // A whole paint: mapping mode, background fill with its brush selected and put back,
    // then every interior cell row by row.
    Lines Paint(int nMapMode, const std::string& fill, int unit, int left, int top, int sign) {
        Lines e = {"SetMapMode " + std::to_string(nMapMode), "SelectObject brush 80FF80", fill,
                   "SelectObject brush 030201"};
        for (int r = 0; r < pDoc->m_nRows - 4; ++r) {
            for (int c = 0; c < pDoc->m_nCols - 4; ++c) {
                const Lines cell = Cell(left + 10 * unit * c, top + 10 * unit * r,
                                        pDoc->m_aCell[r + 2][c + 2], unit, sign);
                e.insert(e.end(), cell.begin(), cell.end());
            }
        }
        return e;
    }
    // DrawCell calls in a stream: each begins by selecting the passage brush, then the
    // null pen.
    static int CountCells(const Lines& calls) {
        int n = 0;
        for (std::size_t i = 1; i < calls.size(); ++i) {
            n += calls[i - 1] == "SelectObject brush FFFFFF" &&
                 calls[i] == "SelectObject pen null 0 000000";
        }
        return n;
    }
    CFakePlatform::Window* ViewWindow() const { return CFakePlatform::W(hView); }

    CTracePlatform platform;
    CWinApp app{"Tressaline"};
    CFrameWnd* pFrame = nullptr;
    CTressalineView* pView = nullptr;
    CTressalineDoc* pDoc = nullptr;
    HWND hView = nullptr;
};

TEST_F(ViewTest, ViewIsCreatableByName) {
    const CRuntimeClass* pClass = AfxFindRuntimeClass("CTressalineView");
    ASSERT_EQ(pClass, RUNTIME_CLASS(CTressalineView));
    CObject* pObject = pClass->CreateObject();
    EXPECT_NE(dynamic_cast<CTressalineView*>(pObject), nullptr);
    delete pObject;
}

struct LayoutCase {
    std::string name;
    int level;
    int cx, cy;
    bool bPrinting;
    int unit, left, top;
    std::string fill;  // the background fill, literally
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class Layout : public ViewTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(Layout, PaintIsBackgroundThenEveryCellInOrder) {
    const LayoutCase& c = GetParam();
    SetGrid(c.level);
    platform.SetClientSize(hView, c.cx, c.cy);
    CPreparedDC p(c.bPrinting ? TRUE : FALSE);
    const int nAlive = AfxGdiObjectsAlive();
    if (c.bPrinting) {
        pView->OnDraw(&p.dc);
    } else {
        platform.Paint(hView, &p.dc);
    }
    const Lines& calls = p.dc.Calls();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], c.bPrinting ? "SetMapMode 4" : "SetMapMode 1");
    EXPECT_EQ(calls[2], c.fill);
    EXPECT_EQ(CountCells(calls), (pDoc->m_nRows - 4) * (pDoc->m_nCols - 4));
    EXPECT_EQ(calls,
              Paint(c.bPrinting ? 4 : 1, c.fill, c.unit, c.left, c.top, c.bPrinting ? -1 : 1));
    EXPECT_EQ(p.dc.GetMapMode(), c.bPrinting ? MM_LOENGLISH : MM_TEXT);
    EXPECT_EQ(p.dc.GetCurrentPen(), &p.pen);
    EXPECT_EQ(p.dc.GetCurrentBrush(), &p.brush);
    EXPECT_EQ(AfxGdiObjectsAlive(), nAlive);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, Layout,
    ::testing::Values(LayoutCase{"Screen392x346Size6x8", 2, 392, 346, false, 4, 36, 53,
                                 "FillRect 36,53 356,293 brush 80FF80"},
                      LayoutCase{"Paper392x346Size6x8", 2, 392, 346, true, 4, 36, 53,
                                 "FillRect 36,-53 356,-293 brush 80FF80"},
                      LayoutCase{"SparePixelRight395x300", 2, 395, 300, false, 4, 37, 30,
                                 "FillRect 37,30 357,270 brush 80FF80"},
                      LayoutCase{"HeightDecides800x200", 2, 800, 200, false, 3, 280, 10,
                                 "FillRect 280,10 520,190 brush 80FF80"},
                      LayoutCase{"ExactFit320x240Size24x32", 8, 320, 240, false, 1, 0, 0,
                                 "FillRect 0,0 320,240 brush 80FF80"},
                      // Too narrow for unit 1: an empty background and 768 cells at one point.
                      LayoutCase{"Collapse292x250Size24x32", 8, 292, 250, false, 0, 146, 125,
                                 "FillRect 146,125 146,125 brush 80FF80"}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

TEST_F(ViewTest, FirstAndLastCellOfA6x8Paint) {
    const int empty = CELL_EMPTY;
    SetGrid(2, &empty);
    pDoc->m_aCell[2][2] = CELL_EAST;
    pDoc->m_aCell[7][9] = CELL_CROSSING;
    platform.SetClientSize(hView, 392, 346);
    CPreparedDC p;
    platform.Paint(hView, &p.dc);
    const Lines& calls = p.dc.Calls();
    const Lines first = Cell(36, 53, CELL_EAST, 4, 1);
    const Lines last = Cell(316, 253, CELL_CROSSING, 4, 1);
    ASSERT_GE(calls.size(), 4 + first.size() + last.size());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), calls.begin() + 4));
    EXPECT_TRUE(std::equal(last.rbegin(), last.rend(), calls.rbegin()));
    EXPECT_EQ(CountCells(calls), 48);
}

// A painter failure leaves the paint through an exception with the background brush put
// back and destroyed.
TEST_F(ViewTest, FailingCellLeavesNoToolBehind) {
    SetGrid(2);
    platform.SetClientSize(hView, 392, 346);
    CPreparedDC p;
    const int nAlive = AfxGdiObjectsAlive();
    AfxFailGdiCreation(1);  // the background brush is made, the first cell's pen is not
    EXPECT_THROW(pView->OnDraw(&p.dc), CResourceException);
    EXPECT_EQ(p.dc.Calls(),
              (Lines{"SetMapMode 1", "SelectObject brush 80FF80",
                     "FillRect 36,53 356,293 brush 80FF80", "SelectObject brush 030201"}));
    EXPECT_EQ(p.dc.GetCurrentPen(), &p.pen);
    EXPECT_EQ(p.dc.GetCurrentBrush(), &p.brush);
    EXPECT_EQ(AfxGdiObjectsAlive(), nAlive);
}

TEST_F(ViewTest, DocumentUpdateRepaintsTheWholeView) {
    const int nErasing = ViewWindow()->nErasingInvalidations;
    pDoc->UpdateAllViews(nullptr);
    EXPECT_EQ(ViewWindow()->nErasingInvalidations, nErasing + 1);
}

// Stepping commands, sent as command messages to the frame.

TEST_F(ViewTest, DigStepThatCannotDigShowsTheBoxThenRepaints) {
    const int three = CELL_EAST + CELL_NORTH;  // no empty neighbour, nothing to cross
    SetGrid(2, &three);
    const Snapshot before = Take();
    EXPECT_TRUE(platform.Command(pFrame->m_hWnd, ID_DIG_STEP));
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, "Cannot Dig");
    EXPECT_EQ(platform.boxes[0].caption, "Tressaline");
    EXPECT_EQ(platform.boxes[0].nType, MB_OK);
    EXPECT_EQ(platform.log, (Lines{"MessageBox Tressaline", "Invalidate erase"}));
    EXPECT_EQ(Take(), before);
}

TEST_F(ViewTest, DigStepThatDigsMakesOneStepAndRepaints) {
    // The new document: an empty 6x8 grid with the cursor on its centre cell.
    const Snapshot before = Take();
    EXPECT_TRUE(platform.Command(pFrame->m_hWnd, ID_DIG_STEP));
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(platform.log, Lines{"Invalidate erase"});
    const Snapshot after = Take();
    EXPECT_EQ(std::abs(after.x - before.x) + std::abs(after.y - before.y), 1);
    int nChanged = 0;
    for (std::size_t i = 0; i < before.cells.size(); ++i) {
        nChanged += before.cells[i] != after.cells[i];
    }
    EXPECT_EQ(nChanged, 2);  // the cell left and the cell entered
}

TEST_F(ViewTest, DigRestartWithNoCellToDigFromIsSilent) {
    const int three = CELL_EAST + CELL_NORTH;
    for (const int* pFill : {&CELL_EMPTY, &three}) {  // nothing dug yet; nothing left to dig
        SetGrid(2, pFill);
        platform.log.clear();
        const Snapshot before = Take();
        EXPECT_TRUE(platform.Command(pFrame->m_hWnd, ID_DIG_RESTART));
        EXPECT_TRUE(platform.boxes.empty());
        EXPECT_EQ(platform.log, Lines{"Invalidate erase"}) << "fill " << *pFill;
        EXPECT_EQ(Take(), before) << "fill " << *pFill;
    }
}

TEST_F(ViewTest, DigRestartMovesTheCursorToACellThatCanDig) {
    const int three = CELL_EAST + CELL_NORTH;
    SetGrid(2, &three);
    pDoc->m_aCell[7][9] = CELL_EMPTY;  // only its neighbours (8, 7) and (9, 6) can dig
    Snapshot before = Take();
    EXPECT_TRUE(platform.Command(pFrame->m_hWnd, ID_DIG_RESTART));
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(platform.log, Lines{"Invalidate erase"});
    const Snapshot after = Take();
    EXPECT_TRUE((after.x == 8 && after.y == 7) || (after.x == 9 && after.y == 6))
        << after.x << "," << after.y;
    before.x = after.x;
    before.y = after.y;
    EXPECT_EQ(after, before);  // the grid itself is unchanged
}

TEST_F(ViewTest, DigAllWhoseFirstDigFailsIsSilent) {
    const int three = CELL_EAST + CELL_NORTH;
    SetGrid(2, &three);
    const Snapshot before = Take();
    EXPECT_TRUE(platform.Command(pFrame->m_hWnd, ID_DIG_ALL));
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(platform.log, Lines{"Invalidate erase"});
    EXPECT_EQ(Take(), before);
}

TEST_F(ViewTest, DigAllDigsToADeadEndWithOneRepaint) {
    const Snapshot before = Take();
    EXPECT_TRUE(platform.Command(pFrame->m_hWnd, ID_DIG_ALL));
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(platform.log, Lines{"Invalidate erase"});
    EXPECT_NE(Take(), before);
    EXPECT_FALSE(pDoc->CanDig(pDoc->m_nX, pDoc->m_nY));
}

// ID_DIG_ALL digs one run and no more: from the same grid, cursor and seed it leaves the
// same array, cursor and place in its random sequence as Dig called until it fails, with no new
// start picked in between. The grids are part dug, so that a new start would have been found.
TEST_F(ViewTest, DigAllIsDigUntilItFailsFromTheSameSeed) {
    struct State {
        std::int32_t aCell[MAX_GRID][MAX_GRID];
        int x, y;
    };
    auto pSaved = std::make_unique<State>();
    int nCases = 0, nLeftToDig = 0;
    for (const UINT nSize : {ID_SIZE_6X8, ID_SIZE_15X20, ID_SIZE_24X32}) {
        for (unsigned seed = 1; seed <= 30; ++seed) {
            SCOPED_TRACE("size " + std::to_string(nSize) + ", seed " + std::to_string(seed));
            ASSERT_TRUE(platform.Command(pFrame->m_hWnd, nSize));
            // A part-dug grid: a few runs, each from a picked start.
            pDoc->m_random.Seed(seed);
            pDoc->Dig();
            for (unsigned nRun = 0; nRun < seed % 5; ++nRun) {
                pDoc->PickStart();
                for (int nDig = 0; nDig < 3 && pDoc->Dig(); ++nDig) {
                }
            }
            std::memcpy(pSaved->aCell, pDoc->m_aCell, sizeof pSaved->aCell);
            pSaved->x = pDoc->m_nX;
            pSaved->y = pDoc->m_nY;

            platform.log.clear();
            pDoc->m_random.Seed(1000 + seed);
            EXPECT_TRUE(platform.Command(pFrame->m_hWnd, ID_DIG_ALL));
            const int nNext = pDoc->m_random.Next();
            EXPECT_EQ(platform.log, Lines{"Invalidate erase"});
            EXPECT_TRUE(platform.boxes.empty());
            auto pAll = std::make_unique<State>();
            std::memcpy(pAll->aCell, pDoc->m_aCell, sizeof pAll->aCell);
            pAll->x = pDoc->m_nX;
            pAll->y = pDoc->m_nY;

            std::memcpy(pDoc->m_aCell, pSaved->aCell, sizeof pSaved->aCell);
            pDoc->m_nX = pSaved->x;
            pDoc->m_nY = pSaved->y;
            pDoc->m_random.Seed(1000 + seed);
            while (pDoc->Dig()) {
            }
            EXPECT_EQ(pDoc->m_random.Next(), nNext);
            EXPECT_EQ(std::memcmp(pDoc->m_aCell, pAll->aCell, sizeof pAll->aCell), 0);
            EXPECT_EQ(pDoc->m_nX, pAll->x);
            EXPECT_EQ(pDoc->m_nY, pAll->y);
            nLeftToDig += pDoc->PickStart() ? 1 : 0;
            ++nCases;
        }
    }
    EXPECT_GT(nLeftToDig, nCases / 2) << "too few runs ended with the maze unfinished";
}

TEST_F(ViewTest, LeftClickChangesNothingAndGoesToDefaultProcessing) {
    SetGrid(2);
    const Snapshot before = Take();
    MSG msg;
    msg.message = WM_LBUTTONDOWN;
    msg.wParam = MK_LBUTTON;
    msg.x = 50;
    msg.y = 60;
    EXPECT_TRUE(pView->SendMessage(msg));
    ASSERT_EQ(platform.defaultProcessed.size(), 1u);
    EXPECT_EQ(platform.defaultProcessed[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(platform.defaultProcessed[0].x, 50);
    EXPECT_EQ(platform.defaultProcessed[0].y, 60);
    EXPECT_TRUE(platform.log.empty());
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(Take(), before);
}

// The framework's print commands, bound by the view.

struct PrintCase {
    std::string name;
    UINT nID;
    BOOL dialogAnswer;
    int nDialogs;     // print dialogs shown
    bool bPrinted;    // one print job of one page
    bool bPreviewed;  // one preview of one page
};

void PrintTo(const PrintCase& c, std::ostream* os) {
    *os << c.name;
}

class PrintFlow : public ViewTest, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(PrintFlow, OnePageOrNone) {
    const PrintCase& c = GetParam();
    SetGrid(2);
    platform.SetClientSize(hView, 392, 346);
    platform.printDialogAnswer = c.dialogAnswer;

    // The page: what OnDraw records on a fresh printing device context.
    CRecordingDC page(TRUE);
    pView->OnDraw(&page);
    ASSERT_EQ(page.Calls()[2], "FillRect 36,-53 356,-293 brush 80FF80");

    EXPECT_TRUE(platform.Command(pFrame->m_hWnd, c.nID));
    EXPECT_EQ(platform.nPrintDialogs, c.nDialogs);
    if (c.bPrinted) {
        EXPECT_EQ(platform.printedPages,
                  Lines{"StartDoc\nStartPage\n" + page.Text() + "EndPage\nEndDoc\n"});
    } else {
        EXPECT_TRUE(platform.printedPages.empty());
    }
    if (c.bPreviewed) {
        EXPECT_EQ(platform.previewPages, Lines{"StartPage\n" + page.Text() + "EndPage\n"});
    } else {
        EXPECT_TRUE(platform.previewPages.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, PrintFlow,
    ::testing::Values(PrintCase{"Print", ID_FILE_PRINT, TRUE, 1, true, false},
                      PrintCase{"PrintCancelled", ID_FILE_PRINT, FALSE, 1, false, false},
                      PrintCase{"PrintDirect", ID_FILE_PRINT_DIRECT, TRUE, 0, true, false},
                      PrintCase{"Preview", ID_FILE_PRINT_PREVIEW, TRUE, 0, false, true}),
    [](const ::testing::TestParamInfo<PrintCase>& info) { return info.param.name; });

// The framework's page loop, on a view whose printing hooks set the page range.

struct PageRangeCase {
    std::string name;
    UINT nMaxPage;   // set in OnPreparePrinting; 0xFFFF leaves it unset
    UINT nFromPage;  // likewise the range a print dialog would set
    UINT nToPage;
    std::vector<UINT> pages;  // the pages drawn, in order
};

void PrintTo(const PageRangeCase& c, std::ostream* os) {
    *os << c.name;
}

// Notes the number of every page it draws. Past kRunaway pages it stops the job, so that a
// loop that does not end on its own shows as too many pages rather than as a hang.
class CPageRangeView : public CView {
public:
    static constexpr std::size_t kRunaway = 1000;
    explicit CPageRangeView(const PageRangeCase& c) : m_case(c) {}
    void OnDraw(CDC*) override {}
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) override {
        CView::OnPrepareDC(pDC, pInfo);
        if (pInfo != nullptr && m_pages.size() >= kRunaway) {
            pInfo->m_bContinuePrinting = FALSE;
        }
    }
    std::vector<UINT> m_pages;

protected:
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override {
        pInfo->SetMaxPage(m_case.nMaxPage);
        pInfo->m_nFromPage = m_case.nFromPage;
        pInfo->m_nToPage = m_case.nToPage;
        return DoPreparePrinting(pInfo);
    }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override {
        m_pages.push_back(pInfo->m_nCurPage);
        CView::OnPrint(pDC, pInfo);
    }

private:
    const PageRangeCase& m_case;
};

class PageLoop : public ::testing::TestWithParam<PageRangeCase> {
protected:
    void SetUp() override { AfxSetPlatform(&platform); }
    void TearDown() override { AfxSetPlatform(nullptr); }
    CFakePlatform platform;
};

TEST_P(PageLoop, PrintsThePagesOfTheRangeWithinThePageCount) {
    const PageRangeCase& c = GetParam();
    for (const bool bPreview : {false, true}) {
        SCOPED_TRACE(bPreview ? "preview" : "print");
        CPageRangeView view(c);
        CREATESTRUCT cs;
        const HWND hFrame = platform.CreateFrameWindow(nullptr, cs, nullptr, nullptr, nullptr);
        view.m_hWnd = platform.CreateChildWindow(&view, hFrame, cs);
        if (bPreview) {
            view.OnFilePrintPreview();
        } else {
            view.OnFilePrint();
        }
        view.m_hWnd = nullptr;
        EXPECT_EQ(view.m_pages, c.pages);
        const std::vector<std::string>& jobs =
            bPreview ? platform.previewPages : platform.printedPages;
        ASSERT_EQ(jobs.size(), 1u);
        std::size_t nStarted = 0;
        for (std::size_t at = jobs[0].find("StartPage\n"); at != std::string::npos;
             at = jobs[0].find("StartPage\n", at + 1)) {
            ++nStarted;
        }
        EXPECT_EQ(nStarted, c.pages.size());
    }
}

constexpr UINT kUnset = 0xFFFF;
constexpr UINT kLastUint = ~0u;

INSTANTIATE_TEST_SUITE_P(
    Ranges, PageLoop,
    ::testing::Values(PageRangeCase{"NoPageCount", kUnset, 1, kUnset, {1}},
                      PageRangeCase{"OnePageRangeUnset", 1, 1, kUnset, {1}},
                      PageRangeCase{"ThreePagesRangeUnset", 3, 1, kUnset, {1, 2, 3}},
                      PageRangeCase{"ThreePagesToPage2", 3, 1, 2, {1, 2}},
                      PageRangeCase{"ThreePagesFromPage2", 3, 2, kUnset, {2, 3}},
                      PageRangeCase{"ThreePagesFromPage4", 3, 4, kUnset, {}},
                      PageRangeCase{"FromPage0IsPage1", 2, 0, kUnset, {1, 2}},
                      PageRangeCase{"LastPageOfAll", kLastUint, kLastUint, kLastUint, {kLastUint}}),
    [](const ::testing::TestParamInfo<PageRangeCase>& info) { return info.param.name; });

}  // namespace
