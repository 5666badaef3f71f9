// The worksheets' composition on a recording device context, no toolkit: where the mazes of
// a page of one, four and six go and where each is drawn, the quarter turn that brings the
// entrance to the bottom left, the start and finish marks at the entrance and the exit with
// their words upright, the legend in each of its places, the captions, and a picture with
// its marks, footer and margin. Text is measured plainly (every character half the font's
// height wide), so the layout is the same on every machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/RecordingDC.h"
#include "sheets/MazeRenderer.h"
#include "sheets/PageComposer.h"

namespace {

constexpr int kDpi = 200;  // the PDF pages'
// A4 and its side inside 15 mm margins, in pixels at 200 dots per inch.
const CRectF kPortrait(0, 0, 1417, 2102);
const CRectF kLandscape(0, 0, 2102, 1417);

CPointF OnPage(const XFORM& x, double fx, double fy) {
    return x.Apply(CPointF(fx, fy));
}

// The box that a rectangle under x covers on the page.
CRectF OnPage(const XFORM& x, const CRectF& r) {
    const CPointF a = OnPage(x, r.x, r.y);
    const CPointF b = OnPage(x, r.Right(), r.Bottom());
    return CRectF(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

bool Near(double a, double b) {
    return std::abs(a - b) < 1e-6;
}

bool Inside(const CRectF& inner, const CRectF& outer) {
    const double e = 1e-6;
    return inner.x >= outer.x - e && inner.y >= outer.y - e && inner.Right() <= outer.Right() + e &&
           inner.Bottom() <= outer.Bottom() + e;
}

bool Overlap(const CRectF& a, const CRectF& b) {
    return a.x < b.Right() && b.x < a.Right() && a.y < b.Bottom() && b.y < a.Bottom();
}

bool Upright(const XFORM& x) {
    return x.eM12 == 0 && x.eM21 == 0 && x.eM11 > 0 && x.eM22 > 0;
}

// The recording device context, which also keeps where each text, filled figure and maze
// lands: a maze (or the legend's crossing) starts where the view sets its printing mapping.
class CPageDC : public CRecordingDC {
public:
    struct CText {
        std::string str;
        CRectF box;  // as given
        UINT nFormat;
        COLORREF clr;
        XFORM xform;
    };
    struct CFigure {
        std::vector<CPointF> page;  // the points on the page
        COLORREF clr;               // the brush's
    };
    std::vector<CText> texts;
    std::vector<CFigure> polygons;
    // The transform of each maze and crossing on a page (printing), of each maze in a
    // picture.
    std::vector<XFORM> drawings;

    explicit CPageDC(BOOL bPrinting) : CRecordingDC(bPrinting) { SetLogPixels(kDpi, kDpi); }

    const CText* Find(const std::string& str) const {
        for (const CText& t : texts) {
            if (t.str == str) {
                return &t;
            }
        }
        return nullptr;
    }

protected:
    void DoSetMapMode(int nMapMode) override {
        if (nMapMode == (IsPrinting() ? MM_LOENGLISH : MM_TEXT)) {
            drawings.push_back(GetWorldTransform());
        }
        CRecordingDC::DoSetMapMode(nMapMode);
    }
    void DoDrawText(const std::string& str, const CRectF& rect, UINT nFormat, const CFont& font,
                    COLORREF clr) override {
        texts.push_back({str, rect, nFormat, clr, GetWorldTransform()});
        CRecordingDC::DoDrawText(str, rect, nFormat, font, clr);
    }
    void DoTextOut(double x, double y, const std::string& str, const CFont& font, COLORREF clr,
                   UINT nAlign) override {
        texts.push_back({str, CRectF(x, y, 0, 0), nAlign, clr, GetWorldTransform()});
        CRecordingDC::DoTextOut(x, y, str, font, clr, nAlign);
    }
    void DoPolygonF(const CPointF* lpPoints, int nCount, const CPen& pen,
                    const CBrush& brush) override {
        CFigure f{{}, brush.GetColor()};
        for (int i = 0; i < nCount; ++i) {
            f.page.push_back(GetWorldTransform().Apply(lpPoints[i]));
        }
        polygons.push_back(f);
        CRecordingDC::DoPolygonF(lpPoints, nCount, pen, brush);
    }
};

// The tip of an arrow: the point furthest along its shaft, the fourth of its seven.
CPointF Tip(const CPageDC::CFigure& arrow) {
    return arrow.page.at(3);
}

CSheetContent Content(const CMazeSize& size, int nPerPage) {
    CSheetContent c;
    c.size = size;
    c.bMarks = TRUE;
    c.nPerPage = nPerPage;
    return c;
}

// One page, laid out and drawn: the furniture, then each slot with its caption.
struct CPage {
    CMazeRenderer renderer;
    CPageComposer composer;
    CPageDC dc{TRUE};
    CPage(const CSheetContent& content, const CRectF& area, BOOL bAnswers = FALSE)
        : composer(renderer, content) {
        renderer.Generate(content.size, 7);
        composer.LayOutPage(&dc, area, TRUE);
        dc.texts.clear();
        composer.PaintFurniture(&dc, bAnswers);
        for (int i = 0; i < composer.GetSlots(); ++i) {
            composer.PaintSlot(&dc, i, bAnswers, "Maze " + std::to_string(i + 1));
        }
    }
    // The maze drawings, without the legend's crossing (drawn first, with the furniture).
    std::vector<XFORM> Mazes() const {
        std::vector<XFORM> mazes = dc.drawings;
        const CRectF legend = composer.LegendBox();
        if (legend.cx > 0 && !mazes.empty()) {
            mazes.erase(mazes.begin());
        }
        return mazes;
    }
};

// A maze of rows x cols drawn under x at SHEET_UNIT, in the printing mapping (hundredths of
// an inch, y up): the page box that its field covers.
CRectF MazeOnPage(const XFORM& x, const CMazeSize& size) {
    const double fPerLogical = kDpi / 100.0;
    const double fW = 10.0 * CPageComposer::SHEET_UNIT * size.GetCols() * fPerLogical;
    const double fH = 10.0 * CPageComposer::SHEET_UNIT * size.GetRows() * fPerLogical;
    return OnPage(x, CRectF(0, 0, fW, fH));
}

void ExpectSameRect(const CRectF& a, const CRectF& b, const char* what) {
    EXPECT_TRUE(Near(a.x, b.x) && Near(a.y, b.y) && Near(a.cx, b.cx) && Near(a.cy, b.cy))
        << what << ": " << a.x << "," << a.y << " " << a.cx << "x" << a.cy << " against " << b.x
        << "," << b.y << " " << b.cx << "x" << b.cy;
}

}  // namespace

// One, four and six mazes a page: each slot's maze lies inside the page, apart from every
// other, in a grid of the expected rows and columns, and is drawn exactly on its place at the
// page's cell size, upright or turned; its caption is centred in a line beneath it.
TEST(SheetPage, MazesGoInTheirPlacesWithTheirCaptions) {
    struct CCase {
        const char* name;
        CMazeSize size;
        int nPerPage;
        int nRows;
        int nCols;
        bool bTurned;
    };
    const CCase kCases[] = {
        {"one", CMazeSize(16, 12), 1, 1, 1, false},
        {"four", CMazeSize(16, 12), 4, 2, 2, false},
        {"four_turned", CMazeSize(12, 16), 4, 2, 2, true},
        {"six", CMazeSize(12, 16), 6, 3, 2, false},
        {"six_small", CMazeSize(6, 8), 6, 3, 2, false},
    };
    for (const CCase& c : kCases) {
        SCOPED_TRACE(c.name);
        CPage page(Content(c.size, c.nPerPage), kPortrait);
        const CPageComposer& composer = page.composer;
        ASSERT_EQ(composer.GetSlots(), c.nPerPage);
        EXPECT_EQ(composer.IsTurned() != FALSE, c.bTurned);
        const int nAcross = c.bTurned ? c.size.GetRows() : c.size.GetCols();
        const int nDown = c.bTurned ? c.size.GetCols() : c.size.GetRows();
        std::vector<double> xs;
        std::vector<double> ys;
        for (int i = 0; i < c.nPerPage; ++i) {
            const CRectF field = composer.SlotMaze(i);
            EXPECT_TRUE(Inside(field, kPortrait)) << i;
            EXPECT_TRUE(Near(field.cx, composer.CellSize() * nAcross));
            EXPECT_TRUE(Near(field.cy, composer.CellSize() * nDown));
            for (int k = 0; k < i; ++k) {
                EXPECT_FALSE(Overlap(field, composer.SlotMaze(k))) << i << " and " << k;
            }
            xs.push_back(field.x);
            ys.push_back(field.y);
        }
        std::sort(xs.begin(), xs.end());
        std::sort(ys.begin(), ys.end());
        EXPECT_EQ(std::unique(xs.begin(), xs.end()) - xs.begin(), c.nCols);
        EXPECT_EQ(std::unique(ys.begin(), ys.end()) - ys.begin(), c.nRows);
        // Slots fill the grid row by row.
        if (c.nPerPage > 1) {
            EXPECT_LT(composer.SlotMaze(0).x, composer.SlotMaze(1).x);
            EXPECT_TRUE(Near(composer.SlotMaze(0).y, composer.SlotMaze(1).y));
        }

        const std::vector<XFORM> mazes = page.Mazes();
        ASSERT_EQ(static_cast<int>(mazes.size()), c.nPerPage);
        for (int i = 0; i < c.nPerPage; ++i) {
            SCOPED_TRACE("slot " + std::to_string(i));
            const CRectF field = composer.SlotMaze(i);
            // The maze's top-left corner at the field's (at its bottom left when turned),
            // the maze scaled to its cells.
            const XFORM& x = mazes[static_cast<std::size_t>(i)];
            EXPECT_EQ(Upright(x), !c.bTurned);
            const CPointF corner = OnPage(x, 0, 0);
            EXPECT_TRUE(Near(corner.x, field.x));
            EXPECT_TRUE(Near(corner.y, c.bTurned ? field.Bottom() : field.y));
            ExpectSameRect(MazeOnPage(x, c.size), field, "maze");
            const CPageDC::CText* pCaption = page.dc.Find("Maze " + std::to_string(i + 1));
            ASSERT_NE(pCaption, nullptr);
            EXPECT_TRUE(Upright(pCaption->xform));
            const CRectF box = OnPage(pCaption->xform, pCaption->box);
            EXPECT_GE(box.y, field.Bottom());
            EXPECT_TRUE(Near(box.x + box.cx / 2, field.x + field.cx / 2));
            EXPECT_EQ(pCaption->nFormat, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
    }
}

// The marks of an upright maze: the start arrow points down into the entrance, in the middle
// of the first cell's north edge, from the strip above; the finish arrow points down out of
// the exit, in the middle of the last cell's south edge, into the strip below; each word
// lies in its arrow's strip toward the maze's middle, in its arrow's colour.
TEST(SheetMarks, ArrowsAtTheEntranceAndTheExitWithTheirWords) {
    const CMazeSize size(16, 12);
    CSheetContent content = Content(size, 1);
    for (const BOOL bInk : {FALSE, TRUE}) {
        SCOPED_TRACE(bInk ? "ink" : "colour");
        content.style = CRenderStyle(bInk);
        CPage page(content, kPortrait);
        const CRectF field = page.composer.SlotMaze(0);
        const double fCell = page.composer.CellSize();
        ASSERT_EQ(page.dc.polygons.size(), 2u);
        const CPageDC::CFigure& start = page.dc.polygons[0];
        const CPageDC::CFigure& finish = page.dc.polygons[1];
        EXPECT_EQ(start.clr, content.style.StartColour());
        EXPECT_EQ(finish.clr, content.style.FinishColour());
        EXPECT_TRUE(Near(Tip(start).x, field.x + fCell / 2));
        EXPECT_LT(Tip(start).y, field.y);
        EXPECT_GT(Tip(start).y, field.y - fCell);
        EXPECT_LT(start.page[0].y, Tip(start).y);  // pointing down
        EXPECT_TRUE(Near(Tip(finish).x, field.Right() - fCell / 2));
        EXPECT_GT(Tip(finish).y, field.Bottom());
        EXPECT_LT(finish.page[0].y, Tip(finish).y);
        for (const CPageDC::CFigure* pArrow : {&start, &finish}) {
            for (const CPointF& p : pArrow->page) {
                EXPECT_FALSE(p.y > field.y && p.y < field.Bottom()) << "an arrow over the maze";
            }
        }
        const CPageDC::CText* pStart = page.dc.Find("Start");
        const CPageDC::CText* pFinish = page.dc.Find("Finish");
        ASSERT_NE(pStart, nullptr);
        ASSERT_NE(pFinish, nullptr);
        EXPECT_EQ(pStart->clr, content.style.StartColour());
        EXPECT_EQ(pFinish->clr, content.style.FinishColour());
        const CRectF a = OnPage(pStart->xform, pStart->box);
        const CRectF b = OnPage(pFinish->xform, pFinish->box);
        EXPECT_TRUE(Near(a.Bottom(), field.y));
        EXPECT_GT(a.x, Tip(start).x);
        EXPECT_TRUE(Near(b.y, field.Bottom()));
        EXPECT_LT(b.Right(), Tip(finish).x);
        EXPECT_EQ(pStart->nFormat, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        EXPECT_EQ(pFinish->nFormat, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
    // Without marks, neither arrows nor words.
    CSheetContent plain = Content(size, 1);
    plain.bMarks = FALSE;
    CPage page(plain, kPortrait);
    EXPECT_TRUE(page.dc.polygons.empty());
    EXPECT_EQ(page.dc.Find("Start"), nullptr);
}

// A maze that lies against its page (wider than high on a portrait page) is turned a quarter
// turn anticlockwise when that makes it larger: its entrance comes to the bottom left, its
// exit to the top right, the arrows pointing in and out across the turned strips, and the
// words stay upright beside them, the start's above its arrow and the finish's below its.
// The legend's crossing turns with the mazes.
TEST(SheetTurn, AMazeAgainstThePageIsTurnedWithItsWordsUpright) {
    const CMazeSize wide(24, 32);
    CSheetContent content = Content(wide, 1);
    content.bLegend = TRUE;
    CPage page(content, kPortrait);
    ASSERT_TRUE(page.composer.IsTurned());
    const CRectF field = page.composer.SlotMaze(0);
    const double fCell = page.composer.CellSize();
    EXPECT_TRUE(Near(field.cx, fCell * wide.GetRows()));
    EXPECT_TRUE(Near(field.cy, fCell * wide.GetCols()));
    const std::vector<XFORM> mazes = page.Mazes();
    ASSERT_EQ(mazes.size(), 1u);
    const XFORM& x = mazes[0];
    // The maze's x axis runs up the page, its y axis to the right.
    EXPECT_EQ(x.eM11, 0);
    EXPECT_LT(x.eM12, 0);
    EXPECT_GT(x.eM21, 0);
    EXPECT_EQ(x.eM22, 0);
    const CPointF corner = OnPage(x, 0, 0);
    EXPECT_TRUE(Near(corner.x, field.x) && Near(corner.y, field.Bottom()));
    ExpectSameRect(MazeOnPage(x, wide), field, "turned maze");
    // The legend's crossing, drawn first, is turned the same way.
    ASSERT_EQ(page.dc.drawings.size(), 2u);
    EXPECT_EQ(page.dc.drawings[0].eM11, 0);
    EXPECT_LT(page.dc.drawings[0].eM12, 0);

    ASSERT_EQ(page.dc.polygons.size(), 2u);
    const CPageDC::CFigure& start = page.dc.polygons[0];
    const CPageDC::CFigure& finish = page.dc.polygons[1];
    EXPECT_LT(Tip(start).x, field.x);
    EXPECT_TRUE(Near(Tip(start).y, field.Bottom() - fCell / 2));
    EXPECT_LT(start.page[0].x, Tip(start).x);  // pointing right, into the maze
    EXPECT_GT(Tip(finish).x, field.Right());
    EXPECT_TRUE(Near(Tip(finish).y, field.y + fCell / 2));
    EXPECT_LT(finish.page[0].x, Tip(finish).x);  // pointing right, out of it
    const CPageDC::CText* pStart = page.dc.Find("Start");
    const CPageDC::CText* pFinish = page.dc.Find("Finish");
    ASSERT_NE(pStart, nullptr);
    ASSERT_NE(pFinish, nullptr);
    EXPECT_TRUE(Upright(pStart->xform));
    EXPECT_TRUE(Upright(pFinish->xform));
    const CRectF a = OnPage(pStart->xform, pStart->box);
    const CRectF b = OnPage(pFinish->xform, pFinish->box);
    EXPECT_LE(a.Right(), field.x + 1e-6);
    EXPECT_LE(a.Bottom(), Tip(start).y);
    EXPECT_GE(b.x, field.Right() - 1e-6);
    EXPECT_GE(b.y, Tip(finish).y);
}

// A maze that lies the page's way, or a square one, stays upright.
TEST(SheetTurn, AMazeThatLiesThePagesWayStaysUpright) {
    // One renderer at a time: each makes its platform current while it lives.
    auto turned = [](const CMazeSize& size, const CRectF& area) {
        CPage page(Content(size, 1), area);
        return page.composer.IsTurned() != FALSE;
    };
    EXPECT_TRUE(turned(CMazeSize(24, 32), kPortrait));
    EXPECT_FALSE(turned(CMazeSize(32, 24), kPortrait));
    EXPECT_FALSE(turned(CMazeSize(24, 32), kLandscape));
    EXPECT_TRUE(turned(CMazeSize(32, 24), kLandscape));
    EXPECT_FALSE(turned(CMazeSize(20, 20), kLandscape));
    EXPECT_FALSE(turned(CMazeSize(20, 20), kPortrait));
}

// The legend goes beneath the mazes where they leave room, beside them where that keeps them
// larger, or into the empty part of a maze's bottom strip; wherever it is, it lies inside
// the page apart from every maze, its crossing is drawn in its square (and clipped to it),
// and its words are written in their box. --no-legend leaves all of it out.
TEST(SheetLegend, TheLegendInEachOfItsPlaces) {
    enum EPlace { BENEATH, BESIDE, IN_MARKS };
    struct CCase {
        const char* name;
        CMazeSize size;
        int nPerPage;
        bool bLandscape;
        bool bFurniture;
        EPlace nPlace;
    };
    const CCase kCases[] = {
        {"beneath", CMazeSize(16, 12), 1, false, false, BENEATH},
        {"beneath_six", CMazeSize(12, 16), 6, false, false, BENEATH},
        {"beside", CMazeSize(12, 16), 1, true, false, BESIDE},
        {"beside_furnished", CMazeSize(16, 12), 1, false, true, BESIDE},
        {"in_marks", CMazeSize(14, 10), 1, false, false, IN_MARKS},
    };
    const std::string strWords = "Where two passages cross, one runs under the other.";
    for (const CCase& c : kCases) {
        SCOPED_TRACE(c.name);
        CSheetContent content = Content(c.size, c.nPerPage);
        content.bLegend = TRUE;
        if (c.bFurniture) {
            content.strTitle = "Mazes";
            content.bNameLine = TRUE;
        }
        const CRectF area = c.bLandscape ? kLandscape : kPortrait;
        CPage page(content, area);
        const CPageComposer& composer = page.composer;
        const CRectF legend = composer.LegendBox();
        ASSERT_GT(legend.cx, 0);
        ASSERT_GT(legend.cy, 0);
        EXPECT_TRUE(Inside(legend, area));
        double fBottom = 0;
        double fRight = 0;
        for (int i = 0; i < composer.GetSlots(); ++i) {
            const CRectF field = composer.SlotMaze(i);
            EXPECT_FALSE(Overlap(field, legend)) << i;
            fBottom = std::max(fBottom, field.Bottom());
            fRight = std::max(fRight, field.Right());
        }
        switch (c.nPlace) {
            case BENEATH:
                EXPECT_GT(legend.y, fBottom);
                break;
            case BESIDE:
                EXPECT_GT(legend.x, fRight);
                break;
            case IN_MARKS: {
                const CRectF field = composer.SlotMaze(0);
                EXPECT_TRUE(Near(legend.y, field.Bottom()));
                EXPECT_TRUE(Near(legend.x, field.x));
                // Left of the finish's arrow, in the maze's bottom strip.
                ASSERT_EQ(page.dc.polygons.size(), 2u);
                EXPECT_LT(composer.LegendWords().Right(), Tip(page.dc.polygons[1]).x);
                break;
            }
        }
        const CRectF cell = composer.LegendCell();
        const CRectF words = composer.LegendWords();
        EXPECT_TRUE(Inside(cell, legend));
        EXPECT_TRUE(Inside(words, legend));
        EXPECT_FALSE(Overlap(cell, words));
        // The crossing: the first drawing, in the middle of its square, a cell of half the
        // square across, its neighbours cut at the square's edges.
        ASSERT_FALSE(page.dc.drawings.empty());
        const CPointF crossing = OnPage(page.dc.drawings[0], 0, 0);
        EXPECT_TRUE(Near(crossing.x, cell.x + cell.cx / 4));
        EXPECT_TRUE(Near(crossing.y, cell.y + cell.cy / 4));
        const std::string strClip = "IntersectClipRect " + CRecordingDC::Number(cell.x) + "," +
                                    CRecordingDC::Number(cell.y) + " " +
                                    CRecordingDC::Number(cell.cx) + "," +
                                    CRecordingDC::Number(cell.cy);
        EXPECT_NE(std::find(page.dc.Calls().begin(), page.dc.Calls().end(), strClip),
                  page.dc.Calls().end());
        const CPageDC::CText* pWords = page.dc.Find(strWords);
        ASSERT_NE(pWords, nullptr);
        ExpectSameRect(pWords->box, words, "words");
        EXPECT_EQ((pWords->nFormat & DT_WORDBREAK) != 0, c.nPlace == BESIDE);
    }
    CPage none(Content(CMazeSize(12, 16), 1), kPortrait);
    EXPECT_EQ(none.composer.LegendBox().cx, 0);
    EXPECT_EQ(none.dc.Find(strWords), nullptr);
    EXPECT_EQ(none.dc.drawings.size(), 1u);  // the maze alone
}

// The title in its line across the top, cut short to fit; the name and date lines beneath it
// on the maze pages, not on the answer keys.
TEST(SheetFurniture, TitleAndNameLinesOnTheMazePagesOnly) {
    CSheetContent content = Content(CMazeSize(12, 16), 1);
    content.strTitle = "Weave mazes";
    content.bNameLine = TRUE;
    for (const BOOL bAnswers : {FALSE, TRUE}) {
        SCOPED_TRACE(bAnswers ? "answers" : "mazes");
        CPage page(content, kPortrait, bAnswers);
        const CPageDC::CText* pTitle = page.dc.Find("Weave mazes");
        ASSERT_NE(pTitle, nullptr);
        EXPECT_TRUE(Near(pTitle->box.x, 0) && Near(pTitle->box.y, 0));
        EXPECT_TRUE(Near(pTitle->box.cx, kPortrait.cx));
        EXPECT_NE(pTitle->nFormat & DT_END_ELLIPSIS, 0u);
        const CPageDC::CText* pName = page.dc.Find("Name");
        const CPageDC::CText* pDate = page.dc.Find("Date");
        EXPECT_EQ(pName != nullptr, !bAnswers);
        EXPECT_EQ(pDate != nullptr, !bAnswers);
        if (pName != nullptr && pDate != nullptr) {
            EXPECT_GT(pName->box.y, pTitle->box.Bottom());
            EXPECT_EQ(pName->box.y, pDate->box.y);  // on one baseline
            EXPECT_LT(pName->box.x, pDate->box.x);
            EXPECT_LT(pName->box.y, page.composer.SlotMaze(0).y);
        }
    }
}

// A picture: white all over, the maze moved to its place inside the margin and the mark
// strips, the picture widened evenly on both sides where the words of the marks or the
// footer need it, both words inside it and the footer in its strip under the lower marks.
TEST(SheetPicture, MarginMarksAndFooterAroundTheMaze) {
    struct CCase {
        const char* name;
        CMazeSize size;
        int nUnit;
        int nMargin;
        bool bWidened;
    };
    const CCase kCases[] = {
        {"narrow_widened", CMazeSize(2, 2), 1, 7, true},
        {"wide_enough", CMazeSize(12, 16), 4, 0, false},
    };
    const std::string strFooter = "12x16   seed 7";
    for (const CCase& c : kCases) {
        SCOPED_TRACE(c.name);
        CMazeRenderer renderer;
        renderer.Generate(c.size, 7);
        CSheetContent content = Content(c.size, 1);
        CPageComposer composer(renderer, content);
        CPageDC dc(FALSE);
        const CSize size = composer.PictureSize(&dc, c.nUnit, c.nMargin, strFooter);
        const CRect maze = composer.PictureMaze(&dc, c.nUnit, c.nMargin, strFooter);
        const int nBand = composer.MarkBand(c.nUnit);
        EXPECT_EQ(maze.Width(), 10 * c.nUnit * c.size.GetCols());
        EXPECT_EQ(maze.Height(), 10 * c.nUnit * c.size.GetRows());
        EXPECT_EQ(maze.top, c.nMargin + nBand);
        EXPECT_EQ(maze.left - c.nMargin, size.cx - c.nMargin - maze.right);
        EXPECT_EQ(maze.left > c.nMargin, c.bWidened);
        EXPECT_EQ(size.cy, maze.bottom + nBand + renderer.FooterHeight(c.nUnit) + c.nMargin);
        dc.Clear();
        composer.PaintPicture(&dc, c.nUnit, 0, c.nMargin, FALSE, strFooter);
        // White first, under everything else.
        const auto first =
            std::find_if(dc.Calls().begin(), dc.Calls().end(),
                         [](const std::string& s) { return s.rfind("SelectObject", 0) != 0; });
        ASSERT_NE(first, dc.Calls().end());
        EXPECT_EQ(*first, "FillSolidRect 0,0 " + std::to_string(size.cx) + "," +
                              std::to_string(size.cy) + " FFFFFF");
        ASSERT_EQ(dc.drawings.size(), 1u);
        EXPECT_EQ(dc.drawings[0].eDx, maze.left);
        EXPECT_EQ(dc.drawings[0].eDy, maze.top);
        const CRectF inside(c.nMargin, c.nMargin, size.cx - 2 * c.nMargin, size.cy - 2 * c.nMargin);
        for (const char* pszWord : {"Start", "Finish"}) {
            const CPageDC::CText* pWord = dc.Find(pszWord);
            ASSERT_NE(pWord, nullptr) << pszWord;
            EXPECT_TRUE(Inside(OnPage(pWord->xform, pWord->box), inside)) << pszWord;
        }
        const CPageDC::CText* pFooter = dc.Find(strFooter);
        ASSERT_NE(pFooter, nullptr);
        ExpectSameRect(pFooter->box,
                       CRectF(c.nMargin, maze.bottom + nBand, size.cx - 2 * c.nMargin,
                              renderer.FooterHeight(c.nUnit)),
                       "footer");
    }
}
