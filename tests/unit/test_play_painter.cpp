// The painter of a game's walk on the recording device context: the trail's pieces along
// passages, in turns, over a crossing and beneath one, the marker, the cells painted again
// after a move, and the cells that a move, an undo and a step back along the trail change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "framework/RecordingDC.h"
#include "maze/MazeSolver.h"
#include "maze/MazeWalker.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/HandMaze.h"
#include "view/PlayPainter.h"
#include "view/TressalineView.h"

namespace {

using Lines = std::vector<std::string>;

constexpr int E = CMazeWalker::DIR_EAST, N = CMazeWalker::DIR_NORTH, W = CMazeWalker::DIR_WEST,
              S = CMazeWalker::DIR_SOUTH;
constexpr int UNDER = CMazeWalker::LAYER_UNDER;

// The hand-built maze's way from the entrance: east along the top, beneath the crossing at
// (3, 1), down to (4, 4), over the crossing at (5, 4), then to the exit.
constexpr int kWay[] = {E, E, E, S, S, E, S, S, E, E, S, E};

// The trail's pen and tools as the painter selects them, in the recording's words.
const std::string kTrailPen = "SelectObject pen solid 5 FF8C46";  // TRAIL, 2k + 1 = 5 wide
const std::string kStockPen = "SelectObject pen solid 1 000000";
const std::string kStockBrush = "SelectObject brush FFFFFF";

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

// Where in calls the run of lines want begins; -1 when it is not there.
int FindRun(const Lines& calls, const Lines& want) {
    const auto it = std::search(calls.begin(), calls.end(), want.begin(), want.end());
    return it == calls.end() ? -1 : static_cast<int>(it - calls.begin());
}

// The numbers of a "FillSolidRect x,y cx,cy colour" line, or false for another call.
bool ParseFill(const std::string& line, int& x, int& y, int& cx, int& cy) {
    unsigned clr = 0;
    return std::sscanf(line.c_str(), "FillSolidRect %d,%d %d,%d %x", &x, &y, &cx, &cy, &clr) == 5;
}

// The hand-built maze in a client area of 320 by 240: ten units of four pixels a cell, no
// spare room, so the interior cell (c, r) has its corner at (40c, 40r).
class PlayPainterTest : public ::testing::Test {
protected:
    void SetUp() override {
        AfxSetPlatform(&platform);
        CREATESTRUCT cs;
        hFrame = platform.CreateFrameWindow(nullptr, cs, nullptr, nullptr, nullptr);
        view.m_hWnd = platform.CreateChildWindow(&view, hFrame, cs);
        platform.SetClientSize(view.m_hWnd, 320, 240);
        view.m_pDocument = &hand.doc;
    }
    void TearDown() override {
        AfxFailGdiCreation(-1);
        view.m_pDocument = nullptr;
        view.m_hWnd = nullptr;
        AfxSetPlatform(nullptr);
    }
    // The first n moves of the way.
    void WalkWay(int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_NE(walk.Move(kWay[i]), CMazeWalker::MOVE_BLOCKED) << "move " << i;
        }
    }
    // What the cell painter records for interior cell (c, r) on a fresh device context.
    Lines CellFigure(int c, int r) {
        CRecordingDC dc;
        view.DrawCell(&dc, 40 * c, 40 * r, hand.Cell(c, r), 4, 1);
        return dc.Calls();
    }
    // The walk's calls in interior cell (c, r) alone, after the mapping mode.
    Lines WalkIn(int c, int r) {
        CRecordingDC dc;
        painter.DrawWalk(&dc, walk, {CPoint(c + 2, r + 2)});
        Lines calls = dc.Calls();
        EXPECT_EQ(calls.front(), "SetMapMode 1");
        calls.erase(calls.begin());
        return calls;
    }

    CFakePlatform platform;
    HWND hFrame = nullptr;
    HandMaze hand;
    CTressalineView view;
    CPlayPainter painter{&view};
    CMazeWalker walk{hand.doc};
};

// ---- the pieces of the trail -------------------------------------------------------------

struct PieceCase {
    const char* name;
    int nMoves;  // moves along the way
    int c, r;    // the interior cell looked at
    Lines calls;
};

void PrintTo(const PieceCase& c, std::ostream* os) {
    *os << c.name;
}

// Bands are 5 wide about the passage's middle (pixels 18 to 22 of a cell); where a curve or
// a slope meets a side, a band 4 long runs from the side to it. The marker is a disc of
// radius 5, beneath a crossing with a disc of radius 3 of the lighter blue inside.
const PieceCase kPieces[] = {
    {"EntranceJunctionToTheEast",
     2,
     0,
     0,
     {kTrailPen, "FillSolidRect 18,0 5,23 FF8C46", "FillSolidRect 18,18 22,5 FF8C46", kStockPen}},
    {"StraightWestToEast",
     2,
     1,
     0,
     {kTrailPen, "FillSolidRect 40,18 23,5 FF8C46", "FillSolidRect 58,18 22,5 FF8C46", kStockPen}},
    {"TurnWestToSouth",  // about the south-west corner, from the south side's ray round
     4,
     3,
     0,
     {kTrailPen, "FillSolidRect 120,18 4,5 FF8C46", "Arc 100,20 141,61 140,35 124,20",
      "FillSolidRect 138,36 5,4 FF8C46", kStockPen}},
    {"BeneathCrossingNorthToSouth",  // north and south of the arch and its walls only
     5,
     3,
     1,
     {kTrailPen, "FillSolidRect 139,40 3,3 FAAF82", "FillSolidRect 139,62 3,18 FAAF82", kStockPen}},
    {"OverCrossingWestToEast",  // up the arch's middle to 3 tenths and down again
     10,
     5,
     4,
     {kTrailPen, "FillSolidRect 200,178 4,5 FF8C46", "MoveTo 204,180", "LineTo 216,172",
      "LineTo 224,172", "LineTo 235,180", "FillSolidRect 236,178 4,5 FF8C46", kStockPen}},
    {"MarkerHalfwayRoundTurn",  // the arc stops at the ray through the cell's centre
     10,
     6,
     4,
     {kTrailPen, "FillSolidRect 240,178 4,5 FF8C46", "Arc 220,180 261,221 260,180 244,180",
      kStockPen, "SelectObject pen null 0 C8320A", "SelectObject brush C8320A",
      "Pie 249,181 260,192 259,186 259,186", kStockBrush, kStockPen}},
    {"MarkerOnTopOfArch",
     9,
     5,
     4,
     {kTrailPen, "FillSolidRect 200,178 4,5 FF8C46", "MoveTo 204,180", "LineTo 216,172",
      "LineTo 220,172", kStockPen, "SelectObject pen null 0 C8320A", "SelectObject brush C8320A",
      "Pie 215,167 226,178 225,172 225,172", kStockBrush, kStockPen}},
    {"MarkerBeneathCrossingIsRing",  // drawn over the arch, so that it never hides
     4,
     3,
     1,
     {kTrailPen, "FillSolidRect 139,40 3,3 FAAF82", kStockPen, "SelectObject pen null 0 C8320A",
      "SelectObject brush C8320A", "Pie 135,55 146,66 145,60 145,60", "SelectObject brush FAAF82",
      "Pie 137,57 144,64 143,60 143,60", kStockBrush, kStockPen}},
    {"EntranceAtStart",  // in through the entrance to the middle
     0,
     0,
     0,
     {kTrailPen, "FillSolidRect 18,0 5,23 FF8C46", kStockPen, "SelectObject pen null 0 C8320A",
      "SelectObject brush C8320A", "Pie 15,15 26,26 25,20 25,20", kStockBrush, kStockPen}},
};

class Pieces : public PlayPainterTest, public ::testing::WithParamInterface<PieceCase> {};

TEST_P(Pieces, CellHoldsItsPiecesOfTrail) {
    const PieceCase& c = GetParam();
    WalkWay(c.nMoves);
    EXPECT_EQ(WalkIn(c.c, c.r), c.calls);
    // The whole trail holds the same figures, under one selection of its pen.
    CRecordingDC dc;
    painter.DrawAll(&dc, walk);
    Lines figures(c.calls.begin() + 1, std::find(c.calls.begin() + 1, c.calls.end(), kStockPen));
    EXPECT_GE(FindRun(dc.Calls(), figures), 1) << dc.Text();
    EXPECT_EQ(dc.Calls().front(), kTrailPen);
}

INSTANTIATE_TEST_SUITE_P(Walks, Pieces, ::testing::ValuesIn(kPieces),
                         [](const auto& info) { return std::string(info.param.name); });

// Beneath the crossing at (3, 1) the arch and its walls cover rows 43 to 61: the trail
// leaves them to the arch, however far the walk has gone on, and it is still there when
// the walk goes on over the arch of the other crossing.
TEST_F(PlayPainterTest, TrailBeneathCrossingStaysOffTheArch) {
    for (int n = 4; n <= 12; ++n) {
        walk.Reset();
        WalkWay(n);
        int nFills = 0;
        for (const std::string& line : WalkIn(3, 1)) {
            int x, y, cx, cy;
            if (!ParseFill(line, x, y, cx, cy)) {
                continue;
            }
            ++nFills;
            EXPECT_TRUE(y + cy <= 43 || y >= 62) << line << " after " << n << " moves";
            EXPECT_TRUE(x >= 120 && x + cx <= 160) << line;
        }
        EXPECT_EQ(nFills, n == 4 ? 1 : 2) << n << " moves";
    }
}

// ---- the way shown -----------------------------------------------------------------------

// The solver's way in the answer key's reds, by the same pieces as the trail, out through
// the exit, and beneath the trail: all of it before the trail in a whole drawing, and in a
// cell its pieces before the trail's.
TEST_F(PlayPainterTest, WayIsDrawnBeneathTheTrailInTheKeysReds) {
    CMazeSolver solver;
    ASSERT_TRUE(solver.Solve(hand.doc));
    std::vector<CMazePlace> way;
    for (int i = 0; i < solver.GetPathLength(); ++i) {
        way.push_back(solver.GetPlace(i));
    }
    WalkWay(5);
    const std::string kWayPen = "SelectObject pen solid 5 1414DC";
    auto walkIn = [&](int c, int r) {
        CRecordingDC dc;
        painter.DrawWalk(&dc, walk, {CPoint(c + 2, r + 2)}, &way);
        return dc.Calls();
    };
    // The exit's turn from the west out through the south side, which the trail has not
    // reached.
    EXPECT_EQ(walkIn(7, 5), (Lines{"SetMapMode 1", kWayPen, "FillSolidRect 280,218 4,5 1414DC",
                                   "Arc 260,220 301,261 300,235 284,220",
                                   "FillSolidRect 298,236 5,4 1414DC", kStockPen}));
    // Beneath the crossing: the lighter red north and south of the arch, then the trail's
    // lighter blue over it.
    EXPECT_EQ(walkIn(3, 1), (Lines{"SetMapMode 1", kWayPen, "FillSolidRect 139,40 3,3 8C8CF5",
                                   "FillSolidRect 139,62 3,18 8C8CF5", kStockPen, kTrailPen,
                                   "FillSolidRect 139,40 3,3 FAAF82",
                                   "FillSolidRect 139,62 3,18 FAAF82", kStockPen}));
    CRecordingDC dc;
    painter.DrawAll(&dc, walk, &way);
    const Lines calls = dc.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), kWayPen);
    const auto trail = std::find(calls.begin(), calls.end(), kTrailPen);
    ASSERT_NE(trail, calls.end());
    EXPECT_EQ(std::count(calls.begin(), trail, kStockPen), 1) << dc.Text();
    EXPECT_EQ(std::count_if(trail, calls.end(),
                            [](const std::string& line) {
                                return line.find("1414DC") != std::string::npos ||
                                       line.find("8C8CF5") != std::string::npos;
                            }),
              0)
        << dc.Text();
    // Without the way, the same trail and marker.
    CRecordingDC plain;
    painter.DrawAll(&plain, walk);
    EXPECT_EQ(Lines(trail, calls.end()), plain.Calls());
}

// ---- cells painted again ------------------------------------------------------------------

// Each listed cell: the maze's background over its square, the cell painter's figure, then
// the walk in it; nothing for a cell outside the interior, nothing else at all.
TEST_F(PlayPainterTest, DrawCellsPaintsEachListedCellWholeAndNothingElse) {
    WalkWay(5);  // standing at (3, 2), below the crossing
    CRecordingDC dc;
    painter.DrawCells(&dc, walk, {CPoint(5, 3), CPoint(0, 0), CPoint(4, 2), CPoint(5, 4)});
    Lines want = {"SetMapMode 1"};
    for (const CPoint& cell : {CPoint(3, 1), CPoint(2, 0), CPoint(3, 2)}) {
        want.push_back("FillSolidRect " + std::to_string(40 * cell.x) + "," +
                       std::to_string(40 * cell.y) + " 40,40 80FF80");
        const Lines figure = CellFigure(cell.x, cell.y);
        const Lines pieces = WalkIn(cell.x, cell.y);
        want.insert(want.end(), figure.begin(), figure.end());
        want.insert(want.end(), pieces.begin(), pieces.end());
    }
    EXPECT_EQ(dc.Calls(), want);
    // The background is the one under the view's whole maze.
    CRecordingDC paint;
    view.OnDraw(&paint);
    EXPECT_EQ(paint.Calls()[2], "FillRect 0,0 320,240 brush 80FF80");
}

// A cell that the walk does not reach gets its figure alone; with no cells nothing is
// drawn.
TEST_F(PlayPainterTest, DrawCellsOfCellOffTheTrailIsItsFigure) {
    WalkWay(3);
    CRecordingDC dc;
    painter.DrawCells(&dc, walk, {CPoint(9, 7)});
    Lines want = {"SetMapMode 1", "FillSolidRect 280,200 40,40 80FF80"};
    const Lines figure = CellFigure(7, 5);
    want.insert(want.end(), figure.begin(), figure.end());
    EXPECT_EQ(dc.Calls(), want);
    dc.Clear();
    painter.DrawCells(&dc, walk, {});
    EXPECT_EQ(dc.Calls(), Lines{"SetMapMode 1"});
}

// On paper every y and every height is negated, as the view paints it.
TEST_F(PlayPainterTest, PaperNegatesEveryY) {
    WalkWay(2);
    CRecordingDC dc(TRUE);
    painter.DrawWalk(&dc, walk, {CPoint(3, 2)});
    EXPECT_EQ(dc.Calls(), (Lines{"SetMapMode 4", kTrailPen, "FillSolidRect 40,-18 23,-5 FF8C46",
                                 "FillSolidRect 58,-18 22,-5 FF8C46", kStockPen}));
}

// Without room for a unit nothing is drawn.
TEST_F(PlayPainterTest, NoRoomDrawsNothing) {
    WalkWay(3);
    platform.SetClientSize(view.m_hWnd, 79, 500);
    CRecordingDC dc;
    painter.DrawAll(&dc, walk);
    EXPECT_TRUE(dc.Calls().empty());
    painter.DrawCells(&dc, walk, {CPoint(2, 2)});
    EXPECT_EQ(dc.Calls(), Lines{"SetMapMode 1"});
    EXPECT_EQ(painter.GetCellRect(2, 2).Width(), 0);
    CPoint cell;
    EXPECT_FALSE(painter.CellFromPoint(CPoint(0, 0), cell));
}

// Every drawing leaves the device context's pen and brush as it found them and destroys
// its own tools, with the marker on a passage and beneath a crossing.
TEST_F(PlayPainterTest, ToolsArePutBack) {
    for (const int n : {4, 5, 12}) {
        walk.Reset();
        WalkWay(n);
        CPreparedDC p;
        const int nAlive = AfxGdiObjectsAlive();
        painter.DrawAll(&p.dc, walk);
        painter.DrawCells(&p.dc, walk, CPlayPainter::ChangedCells({}, walk.GetTrail()));
        painter.DrawWalk(&p.dc, walk, {CPoint(5, 3)});
        EXPECT_EQ(p.dc.GetCurrentPen(), &p.pen) << n;
        EXPECT_EQ(p.dc.GetCurrentBrush(), &p.brush) << n;
        EXPECT_EQ(AfxGdiObjectsAlive(), nAlive) << n;
        EXPECT_EQ(p.dc.Calls().back(), "SelectObject pen dot 1 FF0000") << n;
    }
}

// A tool that cannot be made (the trail's pen, the way's, the marker's pen or its brushes)
// throws before anything is drawn, and leaves the device context's tools selected.
TEST_F(PlayPainterTest, ToolThatCannotBeMadeDrawsNothing) {
    WalkWay(4);
    for (int nSuccesses = 0; nSuccesses < 5; ++nSuccesses) {
        for (const bool bCells : {false, true}) {
            CPreparedDC p;
            const int nAlive = AfxGdiObjectsAlive();
            AfxFailGdiCreation(nSuccesses);
            if (bCells) {
                EXPECT_ANY_THROW(painter.DrawCells(&p.dc, walk, {CPoint(5, 3)})) << nSuccesses;
            } else {
                EXPECT_ANY_THROW(painter.DrawAll(&p.dc, walk)) << nSuccesses;
            }
            AfxFailGdiCreation(-1);
            EXPECT_TRUE(p.dc.Calls().empty()) << p.dc.Text();
            EXPECT_EQ(p.dc.GetCurrentPen(), &p.pen);
            EXPECT_EQ(p.dc.GetCurrentBrush(), &p.brush);
            EXPECT_EQ(AfxGdiObjectsAlive(), nAlive);
        }
    }
}

// ---- the cells a change of the trail makes stale ------------------------------------------

TEST_F(PlayPainterTest, MoveAndUndoChangeTheCellLeftAndTheCellEntered) {
    for (int i = 0; i < static_cast<int>(std::size(kWay)); ++i) {
        const CMazePlace left = walk.GetPlace();
        std::vector<CMazePlace> before = walk.GetTrail();
        ASSERT_NE(walk.Move(kWay[i]), CMazeWalker::MOVE_BLOCKED);
        const CMazePlace entered = walk.GetPlace();
        const std::vector<CPoint> want = {CPoint(left.nCol, left.nRow),
                                          CPoint(entered.nCol, entered.nRow)};
        EXPECT_EQ(CPlayPainter::ChangedCells(before, walk.GetTrail()), want) << "move " << i;
        if (walk.IsFinished()) {
            break;
        }
        before = walk.GetTrail();
        ASSERT_TRUE(walk.Undo());
        EXPECT_EQ(CPlayPainter::ChangedCells(before, walk.GetTrail()), want) << "undo " << i;
        ASSERT_NE(walk.Move(kWay[i]), CMazeWalker::MOVE_BLOCKED);
    }
}

TEST_F(PlayPainterTest, BlockedMoveChangesNothing) {
    WalkWay(3);
    const std::vector<CMazePlace> before = walk.GetTrail();
    ASSERT_EQ(walk.Move(N), CMazeWalker::MOVE_BLOCKED);
    EXPECT_TRUE(CPlayPainter::ChangedCells(before, walk.GetTrail()).empty());
}

// Back along the trail: every cell from the one gone back to on.
TEST_F(PlayPainterTest, GoBackToChangesEveryCellWhoseTrailChanged) {
    WalkWay(9);  // on the arch at (5, 4)
    const std::vector<CMazePlace> before = walk.GetTrail();
    ASSERT_TRUE(walk.GoBackTo(3));  // at (3, 0)
    const std::vector<CPoint> want = {CPoint(5, 2), CPoint(5, 3), CPoint(5, 4), CPoint(6, 4),
                                      CPoint(6, 5), CPoint(6, 6), CPoint(7, 6)};
    EXPECT_EQ(CPlayPainter::ChangedCells(before, walk.GetTrail()), want);
    const std::vector<CMazePlace> atStart = walk.GetTrail();
    walk.Reset();
    EXPECT_EQ(CPlayPainter::ChangedCells(atStart, walk.GetTrail()),
              (std::vector<CPoint>{CPoint(2, 2), CPoint(3, 2), CPoint(4, 2), CPoint(5, 2)}));
}

// A crossing walked beneath and later over is one cell, listed once.
TEST_F(PlayPainterTest, CrossingOnTrailTwiceIsListedOnce) {
    const CMazePlace a{4, 4, 0}, under{4, 5, UNDER}, b{4, 6, 0}, c{3, 6, 0}, over{4, 5, 0},
        d{5, 5, 0};
    EXPECT_EQ(CPlayPainter::ChangedCells({a, under, b, c, over, d}, {a, under, b}),
              (std::vector<CPoint>{CPoint(4, 6), CPoint(3, 6), CPoint(4, 5), CPoint(5, 5)}));
    EXPECT_EQ(CPlayPainter::ChangedCells({a, under, b}, {a, under, b}), std::vector<CPoint>{});
}

// ---- where things are on the screen -------------------------------------------------------

TEST_F(PlayPainterTest, CellsAndMarkerAtTheViewsLayout) {
    platform.SetClientSize(view.m_hWnd, 331, 250);  // unit 4, spare 11 by 10
    EXPECT_EQ(painter.GetCellRect(2, 2), CRect(5, 5, 45, 45));
    EXPECT_EQ(painter.GetCellRect(9, 7), CRect(285, 205, 325, 245));
    struct {
        CPoint point;
        BOOL bInside;
        CPoint cell;
    } const kPoints[] = {
        {{5, 5}, TRUE, {2, 2}},     {{44, 44}, TRUE, {2, 2}}, {{45, 44}, TRUE, {3, 2}},
        {{324, 244}, TRUE, {9, 7}}, {{4, 5}, FALSE, {}},      {{5, 4}, FALSE, {}},
        {{325, 100}, FALSE, {}},    {{100, 245}, FALSE, {}},  {{-40, -40}, FALSE, {}},
    };
    for (const auto& p : kPoints) {
        CPoint cell(-1, -1);
        EXPECT_EQ(painter.CellFromPoint(p.point, cell), p.bInside) << p.point.x << "," << p.point.y;
        EXPECT_EQ(cell, p.bInside ? p.cell : CPoint(-1, -1)) << p.point.x << "," << p.point.y;
    }
    EXPECT_EQ(painter.GetMarkerCentre(HandMaze::At(0, 0)), CPoint(25, 25));
    EXPECT_EQ(painter.GetMarkerCentre(HandMaze::At(5, 4)), CPoint(225, 177));  // on the arch
    EXPECT_EQ(painter.GetMarkerCentre(HandMaze::At(3, 1, UNDER)), CPoint(145, 65));
    EXPECT_EQ(painter.GetMarkerCentre(HandMaze::At(6, 4)), CPoint(259, 191));  // turn W, S
    EXPECT_EQ(painter.GetMarkerRadius(), 5);
}

}  // namespace
