// The web backend off the browser: the canvas device context's operations as data, and the
// whole program on the web platform with a host that records what the page is asked to do.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Tressaline.h"
#include "framework/FrameWnd.h"
#include "framework/Resources.h"
#include "framework/View.h"
#include "framework/web/CanvasDC.h"
#include "framework/web/WebPlatform.h"
#include "maze/TressalineDoc.h"
#include "res/Resources.h"
#include "res/resource.h"
#include "site/PlayGame.h"
#include "tests/support/HandMaze.h"
#include "view/TressalineView.h"

namespace {

// ---- the canvas device context ------------------------------------------------------------

struct DcCase {
    const char* name;
    double fScale;
    BOOL bPrinting;
    int nDpi;
    int nMapMode;
    void (*draw)(CDC&);
    std::vector<std::string> expected;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

void DrawFill(CDC& dc) {
    dc.FillSolidRect(10, 20, 30, 40, RGB(128, 255, 128));
}
void DrawNegativeFill(CDC& dc) {
    dc.FillSolidRect(10, -20, 30, -40, RGB(0, 128, 0));
}
void DrawWidePenLines(CDC& dc) {
    CPen pen(PS_SOLID, 3, RGB(0, 0, 0));
    CPen* pOld = dc.SelectObject(&pen);
    dc.MoveTo(0, 0);
    dc.LineTo(10, 0);
    dc.LineTo(11, 0);  // one step: a dot
    dc.SelectObject(pOld);
}
void DrawNeighbours(CDC& dc) {
    dc.FillSolidRect(1, 1, 2, 1, RGB(255, 255, 255));  // from 1.5 to 4.5 pixels across
    dc.FillSolidRect(3, 1, 1, 1, RGB(255, 255, 255));  // from 4.5 to 6
}
void DrawThinLine(CDC& dc) {
    dc.MoveTo(1, 1);
    dc.LineTo(4, 1);
}
void DrawPieWithoutPen(CDC& dc) {
    CPen pen(PS_NULL, 0, RGB(0, 0, 0));
    CBrush brush(RGB(255, 255, 255));
    CPen* pOldPen = dc.SelectObject(&pen);
    CBrush* pOldBrush = dc.SelectObject(&brush);
    dc.Pie(30, 30, 71, 71, 50, 30, 50, 70);
    dc.SelectObject(pOldPen);
    dc.SelectObject(pOldBrush);
}
void DrawArcAndPolygon(CDC& dc) {
    dc.Arc(0, 0, 21, 21, 20, 10, 10, 0);
    const CPoint points[] = {{0, 0}, {10, 0}, {10, 10}};
    dc.Polygon(points, 3);
}

const DcCase kDcCases[] = {
    {"FillOnScreen", 1.0, FALSE, 96, MM_TEXT, DrawFill, {"FillRect 10,20 30x40 #80FF80"}},
    {"FillAtRatio2", 2.0, FALSE, 96, MM_TEXT, DrawFill, {"FillRect 20,40 60x80 #80FF80"}},
    // At 1.25 the edges go to whole pixels: 12.5 to 13, 50 stays.
    {"FillAtRatio1_25", 1.25, FALSE, 96, MM_TEXT, DrawFill, {"FillRect 13,25 37x50 #80FF80"}},
    // Fills that meet at a fraction of a pixel meet at a whole one.
    {"NeighboursAtRatio1_5",
     1.5,
     FALSE,
     96,
     MM_TEXT,
     DrawNeighbours,
     {"FillRect 2,2 3x1 #FFFFFF", "FillRect 5,2 1x1 #FFFFFF"}},
    // A line through the middles of its unit squares, at 1.25 device pixels per unit: the
    // square of x = 1 spans pixels 1 to 3 (1.25 and 2.5 rounded), its middle is 2; the line
    // stops two thirds of the way to the middle of x = 4 (5.5).
    {"ThinLineAtRatio1_25",
     1.25,
     FALSE,
     96,
     MM_TEXT,
     DrawThinLine,
     {"Line 2,2 4.333,2 w1.25 #000000"}},
    // Hundredths of an inch at 300 dpi: three pixels each, y negated on the way down.
    {"PrintedFill",
     1.0,
     TRUE,
     300,
     MM_LOENGLISH,
     DrawNegativeFill,
     {"FillRect 30,60 90x120 #008000"}},
    // Lines run through the centres of their unit squares and leave out the end point;
    // a line of one step is a dot of the pen's width.
    {"WidePenLinesAtRatio2",
     2.0,
     FALSE,
     96,
     MM_TEXT,
     DrawWidePenLines,
     {"Line 1,1 19,1 w6 #000000", "Dot 21,1 w6 #000000"}},
    // A pie without a pen fills between corners: its box from 30 to 70 inclusive.
    {"PieWithoutPen",
     1.0,
     FALSE,
     96,
     MM_TEXT,
     DrawPieWithoutPen,
     {"PieFill 50,50 r20,20 a90+180 #FFFFFF"}},
    {"ArcAndPolygonWithStockTools",
     1.0,
     FALSE,
     96,
     MM_TEXT,
     DrawArcAndPolygon,
     {"Arc 10.5,10.5 r10,10 a0+90 w1 #000000", "PolyFill #FFFFFF 0,0 10,0 10,10",
      "PolyStroke w1 #000000 0.5,0.5 10.5,0.5 10.5,10.5"}},
};

class CanvasDcCase : public ::testing::TestWithParam<DcCase> {};

TEST_P(CanvasDcCase, DrawsTheOperationsOfTheCall) {
    const DcCase& c = GetParam();
    CCanvasDC dc(c.fScale, c.bPrinting, c.nDpi);
    dc.SetMapMode(c.nMapMode);
    c.draw(dc);
    EXPECT_EQ(Lines(CCanvasDC::Describe(dc.GetOps())), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Calls, CanvasDcCase, ::testing::ValuesIn(kDcCases),
                         [](const ::testing::TestParamInfo<DcCase>& info) {
                             return std::string(info.param.name);
                         });

// The group keys of every cell that one paint draws, in the order drawn.
std::vector<int> CellKeys(const std::vector<float>& ops) {
    std::vector<int> keys;
    for (const std::string& line : Lines(CCanvasDC::Describe(ops))) {
        if (line.starts_with("Group ")) {
            keys.push_back(std::stoi(line.substr(6)));
        }
    }
    return keys;
}

TEST(CanvasDcGroups, AGroupIsACellAndTheSameCellAtTheSamePixelFractionHasTheSameKey) {
    CCanvasGroupKeys keys;
    auto draw = [&](double fScale, int x) {
        CCanvasDC dc(fScale);
        dc.SetGroupKeys(&keys);
        CTressalineView view;
        view.DrawCell(&dc, x, 0, CELL_EAST | CELL_WEST, 4, 1);
        return dc.GetOps();
    };
    const std::vector<float> first = draw(1.0, 0);
    ASSERT_EQ(CellKeys(first).size(), 1u);
    EXPECT_EQ(Lines(CCanvasDC::Describe(first)).back(), "EndGroup");
    EXPECT_EQ(CellKeys(draw(1.0, 40)), CellKeys(first));
    // At 1.5 device pixels per unit, x = 41 falls half a pixel further on: another key.
    const int nAtWhole = CellKeys(draw(1.5, 40)).at(0);
    const int nAtHalf = CellKeys(draw(1.5, 41)).at(0);
    EXPECT_NE(nAtWhole, CellKeys(first).at(0));
    EXPECT_NE(nAtHalf, nAtWhole);
    EXPECT_EQ(CellKeys(draw(1.5, 42)).at(0), nAtWhole);
    EXPECT_EQ(keys.Count(), 3);
}

TEST(CanvasDcGroups, WithoutKeysNoGroupIsMarked) {
    CCanvasDC dc(1.0);
    CTressalineView view;
    view.DrawCell(&dc, 0, 0, CELL_CROSSING, 4, 1);
    EXPECT_TRUE(CellKeys(dc.GetOps()).empty());
    EXPECT_FALSE(dc.GetOps().empty());
}

// A measure as plain as the default one, but its own: each code point half the font's
// size wide at weight 400, and 0.6 of it at any other; ascent 0.8, descent 0.2.
class CHalfMeasure : public ICanvasTextMeasure {
public:
    double TextAdvance(const std::string& str, int nWeight) override {
        ++nCalls;
        double f = 0;
        for (unsigned char c : str) {
            f += (c & 0xC0) == 0x80 ? 0 : (nWeight == FW_NORMAL ? 50 : 60);
        }
        return f;
    }
    CTextMetrics FontMetrics(int) override { return CTextMetrics{80, 20, 100}; }
    int nCalls = 0;
};

struct TextCase {
    const char* name;
    double fScale;
    void (*draw)(CDC&);
    std::vector<std::string> expected;
};

const TextCase kTextCases[] = {
    {"TextOutFromItsTopLeftCornerAtTheDeviceRatio",
     2.0,
     [](CDC& dc) {
         CFont font;
         font.CreateFont(10, "DejaVu Sans");
         CFont* pOld = dc.SelectObject(&font);
         dc.SetTextColor(RGB(255, 0, 0));
         dc.TextOut(5, 5, "Ab\xC3\xA9");
         dc.SelectObject(pOld);
     },
     {"Text 10,26 20px w400 #FF0000 \"Ab\xC3\xA9\""}},
    {"TextOutCentredOnItsBaselineInBold",
     1.0,
     [](CDC& dc) {
         CFont font;
         font.CreateFont(10, "DejaVu Sans", FF_DONTCARE, FW_BOLD);
         CFont* pOld = dc.SelectObject(&font);
         dc.SetTextAlign(TA_CENTER | TA_BASELINE);
         dc.TextOut(50, 50, "abcd");  // 4 x 6 wide
         dc.SelectObject(pOld);
     },
     {"Text 38,50 10px w700 #000000 \"abcd\""}},
    {"DrawTextBreaksBetweenWordsAndCentresEachLineInItsBox",
     1.0,
     [](CDC& dc) {
         CFont font;
         font.CreateFont(10, "DejaVu Sans");
         CFont* pOld = dc.SelectObject(&font);
         EXPECT_EQ(dc.DrawText("aa bb cc", CRectF(0, 0, 30, 40), DT_CENTER | DT_WORDBREAK), 20);
         CRectF calc(0, 0, 30, 0);
         dc.DrawText("aa bb cc", &calc, DT_CALCRECT | DT_WORDBREAK);
         EXPECT_EQ(calc.cx, 25);
         EXPECT_EQ(calc.cy, 20);
         dc.SelectObject(pOld);
     },
     {"Text 2.5,8 10px w400 #000000 in 0,0 30x40 \"aa bb\"",
      "Text 10,18 10px w400 #000000 in 0,0 30x40 \"cc\""}},
    {"DrawTextWithoutClipAtTheBottomRight",
     1.0,
     [](CDC& dc) {
         CFont font;
         font.CreateFont(10, "DejaVu Sans");
         CFont* pOld = dc.SelectObject(&font);
         dc.DrawText("ab", CRectF(0, 0, 30, 30), DT_RIGHT | DT_BOTTOM | DT_SINGLELINE | DT_NOCLIP);
         dc.SelectObject(pOld);
     },
     {"Text 20,28 10px w400 #000000 \"ab\""}},
    {"DrawTextEndsATooWideLineInAnEllipsis",
     1.0,
     [](CDC& dc) {
         CFont font;
         font.CreateFont(10, "DejaVu Sans");
         CFont* pOld = dc.SelectObject(&font);
         // 5 a code point: "abcd" and the ellipsis fit in 25, "abcde" and it do not.
         dc.DrawText("abcdefgh", CRectF(0, 0, 25, 10), DT_SINGLELINE | DT_END_ELLIPSIS);
         dc.DrawText("abc", CRectF(0, 0, 25, 10), DT_SINGLELINE | DT_END_ELLIPSIS);
         dc.SelectObject(pOld);
     },
     {"Text 0,8 10px w400 #000000 in 0,0 25x10 \"abcd\xE2\x80\xA6\"",
      "Text 0,8 10px w400 #000000 in 0,0 25x10 \"abc\""}},
    {"TransformClipAndRestoreComeBackInOrder",
     2.0,
     [](CDC& dc) {
         const int nSaved = dc.SaveDC();
         dc.SetWorldTransform(XFORM{0, -1, 1, 0, 10, 20});
         dc.IntersectClipRect(CRectF(0, 0, 5, 6));
         CPointF line[] = {{0, 0}, {2.5, 0}, {2.5, 1}};
         dc.Polyline(line, 3);
         dc.RestoreDC(nSaved);
         CPointF tri[] = {{0, 0}, {1.5, 0}, {0, 1.5}};
         dc.Polygon(tri, 3);
     },
     {"Transform 0 -1 1 0 20,40", "Clip 0,0 10x12", "Polyline w2 #000000 0,0 5,0 5,2",
      "Transform 1 0 0 1 0,0", "ClipReset", "PolyFill #FFFFFF 0,0 3,0 0,3",
      "PolyStroke w2 #000000 0,0 3,0 0,3"}},
};

class CanvasDcText : public ::testing::TestWithParam<TextCase> {};

TEST_P(CanvasDcText, TextPlacementAndClipAreOperationsMeasuredThroughThePage) {
    const TextCase& c = GetParam();
    CHalfMeasure measure;
    CCanvasDC dc(c.fScale);
    dc.SetTextMeasure(&measure);
    c.draw(dc);
    EXPECT_EQ(Lines(CCanvasDC::Describe(dc.GetOps())), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Calls, CanvasDcText, ::testing::ValuesIn(kTextCases),
                         [](const ::testing::TestParamInfo<TextCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(CanvasDcTextMeasure, ExtentsComeFromThePagesMeasureScaledToTheFont) {
    CHalfMeasure measure;
    CFont font;
    font.CreateFont(20, "DejaVu Sans");
    CCanvasDC dc(1.5);
    dc.SelectObject(&font);
    EXPECT_DOUBLE_EQ(dc.GetTextExtent("abc").cx, 30);  // logical units, whatever the ratio
    dc.SetTextMeasure(&measure);
    measure.nCalls = 0;
    EXPECT_DOUBLE_EQ(dc.GetTextExtent("abc").cx, 30);
    EXPECT_EQ(measure.nCalls, 1);
    EXPECT_DOUBLE_EQ(dc.GetTextMetrics().fAscent, 16);
    EXPECT_DOUBLE_EQ(dc.GetTextMetrics().fHeight, 20);
    EXPECT_EQ(CCanvasDC::FontCss(FW_BOLD, 12.5), "700 12.5px \"DejaVu Sans\", sans-serif");
}

// ---- the program on the web platform ------------------------------------------------------

// Records what the page is asked to do and answers with the sizes a test sets.
class CRecordingWebHost : public IWebHost {
public:
    double TextAdvance(const std::string& str, int nWeight) override {
        return measure.TextAdvance(str, nWeight);
    }
    CTextMetrics FontMetrics(int nWeight) override { return measure.FontMetrics(nWeight); }
    CHalfMeasure measure;
    void SetTitle(const std::string& title) override { strTitle = title; }
    void SetMenu(const std::string& json) override { strMenu = json; }
    void SetAccelerators(const std::string& json) override { strAccelerators = json; }
    void SetIcon(UINT nID, int nWidth, int nHeight, const std::uint8_t*, bool bPageIcon) override {
        icons.push_back(std::to_string(nID) + " " + std::to_string(nWidth) + "x" +
                        std::to_string(nHeight) + (bPageIcon ? " page" : ""));
    }
    CSize GetViewportSize() override { return viewport; }
    int GetMenuBarHeight() override { return nMenuBar; }
    double GetDevicePixelRatio() override { return fRatio; }
    void SetFrameSize(int nWidth, int nHeight) override {
        frameSizes.emplace_back(nWidth, nHeight);
    }
    void SetViewRect(const CRect& rect) override { viewRect = rect; }
    void RequestPaint() override { ++nPaintRequests; }
    void DrawView(const float* pOps, std::size_t nOps, int nWidth, int nHeight,
                  std::size_t nKeep) override {
        viewOps.assign(pOps, pOps + nOps);
        viewBacking = CSize(nWidth, nHeight);
        nViewKeep = nKeep;
    }
    void DrawOver(const float* pOps, std::size_t nOps, const std::vector<CRect>& rects,
                  const std::vector<std::size_t>& ends) override {
        overOps.assign(pOps, pOps + nOps);
        overRects = rects;
        overEnds = ends;
        ++nOvers;
    }
    void ShowMessageBox(const std::string& text, const std::string& caption, UINT) override {
        boxes.push_back(caption + "|" + text);
    }
    void ShowDialog(const std::string& json) override { dialogs.push_back(json); }
    void PrintPage(const float* pOps, std::size_t nOps, const CRect& extent, int nDpi,
                   bool bPreview) override {
        printOps.assign(pOps, pOps + nOps);
        printExtent = extent;
        nPrintDpi = nDpi;
        bPrintPreview = bPreview;
        ++nPrints;
    }

    CSize viewport{800, 600};
    int nMenuBar = 26;
    double fRatio = 1.0;
    std::string strTitle, strMenu, strAccelerators;
    std::vector<std::string> icons, boxes, dialogs;
    std::vector<CSize> frameSizes;
    CRect viewRect;
    int nPaintRequests = 0;
    std::vector<float> viewOps, printOps, overOps;
    std::size_t nViewKeep = 0;
    std::vector<CRect> overRects;
    std::vector<std::size_t> overEnds;
    int nOvers = 0;
    CSize viewBacking;
    CRect printExtent;
    int nPrintDpi = 0;
    bool bPrintPreview = false;
    int nPrints = 0;
};

class WebProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        AfxSetResourceSet(&TressalineResources());
        m_platform.SetOmittedCommands({ID_APP_EXIT, ID_FILE_PRINT_SETUP});
    }
    void TearDown() override {
        AfxWinTerm();
        AfxSetPlatform(nullptr);
        AfxSetResourceSet(nullptr);
    }
    void Start() {
        AfxSetPlatform(&m_platform);
        theApp.m_strAppName.clear();
        char szProgram[] = "tressaline";
        char* argv[] = {szProgram, nullptr};
        ASSERT_EQ(AfxWinMain(1, argv), 0);
        ASSERT_NE(theApp.m_pMainWnd, nullptr);
    }
    CTressalineDoc* Doc() const {
        return dynamic_cast<CTressalineDoc*>(theApp.m_pMainWnd->GetActiveDocument());
    }
    // Paints as the page's animation frame does, and returns the paint's operations.
    std::vector<std::string> Paint() {
        m_platform.PaintView();
        return Lines(CCanvasDC::Describe(m_host.viewOps));
    }

    CRecordingWebHost m_host;
    CWebPlatform m_platform{m_host};
};

TEST_F(WebProgramTest, TheMenuBarIsTheResourcesMenuWithoutExitAndPrintSetup) {
    Start();
    EXPECT_EQ(m_host.strMenu,
              "[{\"text\":\"&File\",\"items\":[{\"id\":57600,\"text\":\"&New\\tCtrl+N\"},"
              "{\"id\":0,\"text\":\"\"},{\"id\":57607,\"text\":\"&Print...\\tCtrl+P\"},"
              "{\"id\":57609,\"text\":\"Print Pre&view\"}]},"
              "{\"text\":\"&Size\",\"items\":[{\"id\":32775,\"text\":\"6x8\"},"
              "{\"id\":32778,\"text\":\"9x12\"},{\"id\":32779,\"text\":\"12x16\"},"
              "{\"id\":32780,\"text\":\"15x20\"},{\"id\":32781,\"text\":\"18x24\"},"
              "{\"id\":32782,\"text\":\"21x28\"},{\"id\":32783,\"text\":\"24x32\"}]},"
              "{\"text\":\"&Maze\",\"items\":[{\"id\":32776,\"text\":\"&Generate\"}]},"
              "{\"text\":\"&Help\",\"items\":[{\"id\":32786,\"text\":\"&Instructions\"},"
              "{\"id\":32785,\"text\":\"&Price\"},"
              "{\"id\":57664,\"text\":\"&About Tressaline...\"}]}]");
    EXPECT_NE(m_host.strAccelerators.find(
                  "{\"key\":78,\"virt\":true,\"ctrl\":true,\"shift\":false,\"alt\":false,"
                  "\"cmd\":57600}"),
              std::string::npos);
    EXPECT_EQ(m_host.strTitle, "Untitled - Tressaline");
    EXPECT_EQ(m_host.icons, std::vector<std::string>{"128 32x32 page"});
}

TEST_F(WebProgramTest, TheSizeMenusCheckMarkComesFromTheDocumentsUpdateHandlers) {
    Start();
    auto checked = [&] {
        const std::string state = m_platform.MenuState(1);
        const std::size_t at = state.find("\"checked\":true");
        return at == std::string::npos ? std::string()
                                       : state.substr(state.rfind("\"id\":", at), 10);
    };
    EXPECT_EQ(checked(), "\"id\":32775");
    EXPECT_NE(m_platform.MenuState(1).find("\"checkable\":true"), std::string::npos);
    EXPECT_TRUE(m_platform.Command(ID_SIZE_15X20, false));
    EXPECT_EQ(checked(), "\"id\":32780");
    EXPECT_EQ(Doc()->m_nLevel, 5);
    // Items without update handlers stay enabled and unchecked.
    EXPECT_EQ(m_platform.MenuState(3),
              "[{\"id\":32786,\"enabled\":true,\"checked\":false,\"checkable\":false},"
              "{\"id\":32785,\"enabled\":true,\"checked\":false,\"checkable\":false},"
              "{\"id\":57664,\"enabled\":true,\"checked\":false,\"checkable\":false}]");
    EXPECT_EQ(m_platform.MenuState(4), "[]");
}

TEST_F(WebProgramTest, TheViewIsLaidOutAsTheDesktopLaysOutItsClientArea) {
    // 392 x 346 under the menu bar: unit 4, the maze 320 x 240 at (36, 53).
    m_host.viewport = CSize(392, 346 + 26);
    Start();
    EXPECT_EQ(m_host.viewRect, CRect(0, 26, 392, 372));
    // The background is a group of one call: drawn as it is.
    const std::vector<std::string> ops = Paint();
    ASSERT_GE(ops.size(), 3u);
    EXPECT_EQ(ops[0], "Group -1 at 36,53 area -1,-1 321,241 length 6");
    EXPECT_EQ(ops[1], "FillRect 36,53 320x240 #80FF80");
    EXPECT_EQ(m_host.viewBacking, CSize(392, 346));

    // At a device pixel ratio of 2 the same layout, twice as many pixels.
    m_host.fRatio = 2.0;
    m_platform.OnViewportChanged();
    EXPECT_EQ(Paint().at(1), "FillRect 72,106 640x480 #80FF80");
    EXPECT_EQ(m_host.viewBacking, CSize(784, 692));
}

TEST_F(WebProgramTest, AViewportSmallerThanTheFramesMinimumLeavesTheFrameAt300) {
    Start();
    m_host.frameSizes.clear();
    m_host.viewport = CSize(250, 500);
    m_platform.OnViewportChanged();
    ASSERT_GE(m_host.frameSizes.size(), 2u);
    EXPECT_EQ(m_host.frameSizes.front(), CSize(250, 500));
    EXPECT_EQ(m_host.frameSizes.back(), CSize(300, 500));
    EXPECT_EQ(m_host.viewRect, CRect(0, 26, 300, 500));
    m_host.viewport = CSize(1000, 200);
    m_platform.OnViewportChanged();
    EXPECT_EQ(m_host.frameSizes.back(), CSize(1000, 300));
}

TEST_F(WebProgramTest, CommandsReachTheirHandlersAndUnhandledOnesReportSo) {
    Start();
    EXPECT_TRUE(m_platform.Command(ID_MAZE_GENERATE, false));
    EXPECT_EQ(Doc()->m_aCell[2][2] & CELL_NORTH, CELL_NORTH);  // the entrance is open
    EXPECT_TRUE(m_platform.Command(ID_FILE_NEW, true));
    EXPECT_EQ(Doc()->m_aCell[2][2], CELL_EMPTY);
    EXPECT_FALSE(m_platform.Command(ID_FILE_SAVE, true));
    EXPECT_FALSE(m_platform.Command(ID_EDIT_COPY, true));
    // The page's own start-up may take a command first.
    std::vector<UINT> seen;
    m_platform.SetCommandFilter([](UINT nID) { return nID == ID_MAZE_GENERATE ? TRUE : FALSE; });
    m_platform.SetCommandObserver([&](UINT nID, BOOL) { seen.push_back(nID); });
    EXPECT_TRUE(m_platform.Command(ID_MAZE_GENERATE, false));
    EXPECT_EQ(Doc()->m_aCell[2][2], CELL_EMPTY);  // taken, not generated
    EXPECT_EQ(seen, std::vector<UINT>{ID_MAZE_GENERATE});
}

TEST_F(WebProgramTest, HelpBoxesAndTheAboutBoxAreThePagesDialogsWithTheResourceTexts) {
    Start();
    EXPECT_TRUE(m_platform.Command(ID_HELP_INSTRUCTIONS, false));
    ASSERT_EQ(m_host.boxes.size(), 1u);
    EXPECT_EQ(m_host.boxes[0],
              "Tressaline 1.0 Instructions|This is a maze-drawing program.\n\r"
              "Use the Size menu to set the difficulty.\n\rClick on Maze-Generate to make a "
              "maze.\n\rResize the window for a bigger view.");
    EXPECT_TRUE(m_platform.Command(ID_HELP_PRICE, false));
    EXPECT_TRUE(m_host.boxes.at(1).starts_with("Tressaline 1.0 Price|"));

    EXPECT_TRUE(m_platform.Command(ID_APP_ABOUT, false));
    ASSERT_EQ(m_host.dialogs.size(), 1u);
    const std::string& about = m_host.dialogs[0];
    EXPECT_TRUE(about.starts_with("{\"caption\":\"About Tressaline\",\"cx\":217,\"cy\":55,"));
    EXPECT_NE(about.find("\"kind\":\"icon\",\"id\":-1,\"x\":11,\"y\":17"), std::string::npos);
    EXPECT_NE(about.find("\"text\":\"Tressaline Version 1.0\""), std::string::npos);
    EXPECT_NE(about.find("\"kind\":\"default\",\"id\":1,\"x\":178,\"y\":7,\"cx\":32,\"cy\":14,"
                         "\"text\":\"OK\""),
              std::string::npos);
    EXPECT_EQ(m_host.icons.back(), "130 32x32");
}

TEST_F(WebProgramTest, PrintingDrawsOnePageOfTheScreenLayoutInHundredthsOfAnInch) {
    m_host.viewport = CSize(392, 346 + 26);
    Start();
    ASSERT_TRUE(m_platform.Command(ID_MAZE_GENERATE, false));
    ASSERT_TRUE(m_platform.Command(ID_FILE_PRINT, true));
    ASSERT_EQ(m_host.nPrints, 1);
    EXPECT_EQ(m_host.nPrintDpi, CWebPlatform::PRINT_DPI);
    EXPECT_FALSE(m_host.bPrintPreview);
    const std::vector<std::string> ops = Lines(CCanvasDC::Describe(m_host.printOps));
    // The maze rectangle (36, 53) to (356, 293), in hundredths of an inch, at 3 pixels each.
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops.front(), "FillRect 108,159 960x720 #80FF80");
    // What the page touches: the maze, and where a wall ends at its edge at most the rest
    // of the wall's last unit (1.5 pixels), half its pen (3 hundredths of an inch, 9 pixels
    // wide) and a pixel of antialiasing beyond it.
    const CRect maze(108, 159, 1068, 879);
    const CRect& e = m_host.printExtent;
    EXPECT_TRUE(e.left <= maze.left && e.top <= maze.top && e.right >= maze.right &&
                e.bottom >= maze.bottom);
    EXPECT_TRUE(e.left >= maze.left - 7 && e.top >= maze.top - 7 && e.right <= maze.right + 7 &&
                e.bottom <= maze.bottom + 7)
        << e.left << "," << e.top << " " << e.right << "," << e.bottom;

    ASSERT_TRUE(m_platform.Command(ID_FILE_PRINT_PREVIEW, false));
    EXPECT_EQ(m_host.nPrints, 2);
    EXPECT_TRUE(m_host.bPrintPreview);
    EXPECT_EQ(Lines(CCanvasDC::Describe(m_host.printOps)), ops);
}

// ---- a picture over the view's --------------------------------------------------------------

// Without an overlay nothing is kept aside; with one, the paint's first numbers are the
// view's picture, kept aside, and the overlay's calls follow, drawn one by one.
TEST_F(WebProgramTest, APaintKeepsTheViewsPictureAsideWhileAPictureIsDrawnOverIt) {
    Start();
    Paint();
    EXPECT_EQ(m_host.nViewKeep, 0u);
    const std::size_t nView = m_host.viewOps.size();
    m_platform.SetOverlay([](CDC* pDC) {
        CPen pen(PS_SOLID, 3, RGB(0, 0, 255));
        CPen* pOld = pDC->SelectObject(&pen);
        pDC->MoveTo(10, 10);
        pDC->LineTo(30, 10);
        pDC->LineTo(30, 30);
        pDC->SelectObject(pOld);
    });
    Paint();
    EXPECT_EQ(m_host.nViewKeep, nView);
    const std::vector<float> over(m_host.viewOps.begin() + static_cast<long>(nView),
                                  m_host.viewOps.end());
    EXPECT_EQ(Lines(CCanvasDC::Describe(over)),
              (std::vector<std::string>{"Line 10.5,10.5 29.5,10.5 w3 #0000FF",
                                        "Line 30.5,10.5 30.5,29.5 w3 #0000FF"}));
    m_platform.SetOverlay(nullptr);
    Paint();
    EXPECT_EQ(m_host.nViewKeep, 0u);
}

// Parts drawn over again: the rectangles in device pixels, edges on whole pixels as the
// canvas puts every edge; nothing while a whole paint is on its way or without an overlay.
TEST_F(WebProgramTest, PartsOverTheViewAreDrawnInTheirRectanglesOnly) {
    m_host.fRatio = 1.5;
    Start();
    // Each rectangle's part: a fill in it, 6 numbers.
    auto part = [](CDC* pDC, std::size_t i) {
        const int x = i == 0 ? 10 : 11;
        pDC->FillSolidRect(x, x, 10, 10, RGB(255, 0, 0));
    };
    const std::vector<CRect> rects = {CRect(10, 10, 20, 20), CRect(11, 11, 21, 21)};
    m_platform.SetOverlay([&](CDC* pDC) { part(pDC, 0), part(pDC, 1); });
    m_platform.DrawOverIn(rects, part);
    EXPECT_EQ(m_host.nOvers, 0) << "a whole paint was on its way";
    Paint();
    m_platform.DrawOverIn(rects, part);
    ASSERT_EQ(m_host.nOvers, 1);
    EXPECT_EQ(m_host.overRects, (std::vector<CRect>{CRect(15, 15, 30, 30), CRect(17, 17, 32, 32)}));
    EXPECT_EQ(m_host.overEnds, (std::vector<std::size_t>{6, 12}));
    EXPECT_EQ(
        Lines(CCanvasDC::Describe(m_host.overOps)),
        (std::vector<std::string>{"FillRect 15,15 15x15 #FF0000", "FillRect 17,17 15x15 #FF0000"}));
    m_platform.SetOverlay(nullptr);
    m_platform.DrawOverIn(rects, part);
    EXPECT_EQ(m_host.nOvers, 1);
}

TEST_F(WebProgramTest, TheViewportObserverHearsOfEveryChangeAfterTheFrame) {
    Start();
    int nHeard = 0;
    CRect viewHeard;
    m_platform.SetViewportObserver([&] {
        ++nHeard;
        viewHeard = m_host.viewRect;
    });
    m_host.viewport = CSize(640, 500);
    m_platform.OnViewportChanged();
    EXPECT_EQ(nHeard, 1);
    EXPECT_EQ(viewHeard, CRect(0, 26, 640, 500));
    m_host.fRatio = 2.0;
    m_platform.OnViewportChanged();
    EXPECT_EQ(nHeard, 2);
}

// ---- a game ---------------------------------------------------------------------------------

constexpr int E = CMazeWalker::DIR_EAST, N = CMazeWalker::DIR_NORTH, W = CMazeWalker::DIR_WEST,
              S = CMazeWalker::DIR_SOUTH;

// The hand-built 6x8 maze in the program's document, in a client area of 800 x 574: unit 9,
// cells of 90 pixels, the top-left one's corner at (40, 17).
class PlayGameTest : public WebProgramTest {
protected:
    void SetUp() override {
        WebProgramTest::SetUp();
        Start();
        ASSERT_TRUE(m_platform.Command(ID_SIZE_6X8, false));
        std::copy(&hand.doc.m_aCell[0][0], &hand.doc.m_aCell[0][0] + MAX_GRID * MAX_GRID,
                  &Doc()->m_aCell[0][0]);
        pGame = CPlayGame::Start(View());
        ASSERT_NE(pGame, nullptr);
    }
    CTressalineView* View() const {
        return dynamic_cast<CTressalineView*>(theApp.m_pMainWnd->GetActiveView());
    }
    static CPoint Cell(int c, int r) { return CPoint(c + 2, r + 2); }

    HandMaze hand;
    std::unique_ptr<CPlayGame> pGame;
    std::vector<CPoint> cells;
    int nBlocked = -2;
};

TEST_F(PlayGameTest, AnEmptyGridHasNoGame) {
    pGame.reset();
    ASSERT_TRUE(m_platform.Command(ID_FILE_NEW, false));
    EXPECT_EQ(CPlayGame::Start(View()), nullptr);
}

// A drag leads the marker cell by cell along the passages toward the pointer's cell, straight
// on beneath a crossing, and stops at a wall, telling the direction it tried.
TEST_F(PlayGameTest, ADragGoesAlongPassagesAndStopsAtAWall) {
    struct Step {
        CPoint target;
        CMazeWalker::EMove result;
        CMazePlace place;  // where the marker stands after it
        int nBlocked;
        std::size_t nChanged;  // cells drawn again
    };
    const Step kSteps[] = {
        // Along the top row to (3, 0), where the passage turns south.
        {Cell(3, 0), CMazeWalker::MOVE_STEPPED, HandMaze::At(3, 0), -1, 4},
        // Beneath the crossing at (3, 1) and on to (3, 2).
        {Cell(3, 2), CMazeWalker::MOVE_STEPPED, HandMaze::At(3, 2), -1, 3},
        // (2, 2) lies beyond a wall to the west.
        {Cell(2, 2), CMazeWalker::MOVE_BLOCKED, HandMaze::At(3, 2), W, 0},
        // Toward (5, 2): east to (4, 2), then a wall.
        {Cell(5, 2), CMazeWalker::MOVE_BLOCKED, HandMaze::At(4, 2), E, 2},
        // Back along the trail: a drag back is steps back.
        {Cell(3, 2), CMazeWalker::MOVE_BACK, HandMaze::At(3, 2), -1, 2},
        // North into the crossing, beneath it (a step back along the trail too).
        {Cell(3, 1), CMazeWalker::MOVE_BACK, HandMaze::At(3, 1, CMazeWalker::LAYER_UNDER), -1, 2},
        // No turn inside a crossing: east of it is a wall of the passage beneath.
        {Cell(4, 1), CMazeWalker::MOVE_BLOCKED, HandMaze::At(3, 1, CMazeWalker::LAYER_UNDER), E, 0},
        // The marker's own cell: no move.
        {Cell(3, 1), CMazeWalker::MOVE_BLOCKED, HandMaze::At(3, 1, CMazeWalker::LAYER_UNDER), -1,
         0},
    };
    int i = 0;
    for (const Step& step : kSteps) {
        EXPECT_EQ(pGame->MoveToward(step.target, cells, nBlocked), step.result) << "step " << i;
        EXPECT_EQ(pGame->GetWalk().GetPlace(), step.place) << "step " << i;
        EXPECT_EQ(nBlocked, step.nBlocked) << "step " << i;
        EXPECT_EQ(cells.size(), step.nChanged) << "step " << i;
        ++i;
    }
}

// A tap on the trail goes back to where the trail last passed through that cell; a tap on a
// cell off the trail, or on the marker's own, goes nowhere.
TEST_F(PlayGameTest, ATapOnTheTrailGoesBackToIt) {
    for (const int d : {E, E, E, S, S, E}) {
        ASSERT_NE(pGame->Move(d, cells), CMazeWalker::MOVE_BLOCKED);
    }
    EXPECT_FALSE(pGame->GoBackToCell(Cell(6, 5), cells));
    EXPECT_TRUE(cells.empty());
    EXPECT_FALSE(pGame->GoBackToCell(Cell(4, 2), cells));
    EXPECT_TRUE(pGame->GoBackToCell(Cell(1, 0), cells));
    EXPECT_EQ(pGame->GetWalk().GetPlace(), HandMaze::At(1, 0));
    EXPECT_EQ(pGame->GetWalk().GetMoves(), 6 + 5);
    EXPECT_EQ(cells.size(), 6u);
}

TEST_F(PlayGameTest, TheGameTellsWhereTheMarkerIsAndTheWayWhenShown) {
    EXPECT_EQ(pGame->Describe(),
              "{\"row\":1,\"col\":1,\"layer\":\"\",\"ways\":[\"east\",\"south\"],\"moves\":0,"
              "\"trail\":1,\"finished\":false,\"shortest\":12,\"wayShown\":false,"
              "\"wayWasShown\":false,\"way\":\"\",\"cell\":[40,17,90],\"marker\":[85,62,11]}");
    for (const int d : {E, E, E, S}) {
        ASSERT_NE(pGame->Move(d, cells), CMazeWalker::MOVE_BLOCKED);
    }
    pGame->ShowWay(TRUE);
    pGame->ShowWay(FALSE);
    pGame->ShowWay(TRUE);
    const std::string state = pGame->Describe();
    EXPECT_NE(state.find("\"row\":2,\"col\":4,\"layer\":\"under\",\"ways\":[\"north\",\"south\"]"),
              std::string::npos)
        << state;
    EXPECT_NE(state.find("\"wayShown\":true,\"wayWasShown\":true,\"way\":\"EEESSESSEESE\""),
              std::string::npos)
        << state;
    pGame->ShowWay(FALSE);
    EXPECT_NE(pGame->Describe().find("\"wayShown\":false,\"wayWasShown\":true,\"way\":\"\""),
              std::string::npos);
}

// The marker is hit in its cell, or near its centre from a neighbouring cell.
TEST_F(PlayGameTest, TheMarkerIsHitInItsCellOrNearItsCentre) {
    EXPECT_TRUE(pGame->IsOnMarker(CPoint(41, 18), 22));
    EXPECT_TRUE(pGame->IsOnMarker(CPoint(129, 106), 22));
    EXPECT_TRUE(pGame->IsOnMarker(CPoint(85 + 60, 62), 60));  // a cell to the east
    EXPECT_FALSE(pGame->IsOnMarker(CPoint(85 + 60, 62), 22));
    EXPECT_FALSE(pGame->IsOnMarker(CPoint(10, 10), 22));
}

// The game belongs to its maze: any change of the grid, a new maze or a new size, and it is
// no longer on it.
TEST_F(PlayGameTest, ANewMazeOrSizeLeavesTheGameOffItsMaze) {
    EXPECT_TRUE(pGame->IsOnItsMaze());
    ASSERT_TRUE(m_platform.Command(ID_MAZE_GENERATE, false));
    EXPECT_FALSE(pGame->IsOnItsMaze());
    pGame = CPlayGame::Start(View());
    ASSERT_NE(pGame, nullptr);
    EXPECT_TRUE(pGame->IsOnItsMaze());
    ASSERT_TRUE(m_platform.Command(ID_SIZE_9X12, false));
    EXPECT_FALSE(pGame->IsOnItsMaze());
}

}  // namespace
