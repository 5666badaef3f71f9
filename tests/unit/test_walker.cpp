// The walker: where a move from a place leads for each kind of cell and side, a walk with
// its trail, steps back and the finish, and agreement with the solver on generated mazes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <string>

#include "maze/MazeSolver.h"
#include "maze/MazeWalker.h"
#include "maze/TressalineDoc.h"
#include "tests/support/HandMaze.h"

namespace {

constexpr int E = CMazeWalker::DIR_EAST, N = CMazeWalker::DIR_NORTH, W = CMazeWalker::DIR_WEST,
              S = CMazeWalker::DIR_SOUTH;
constexpr int OVER = CMazeWalker::LAYER_OVER, UNDER = CMazeWalker::LAYER_UNDER;
constexpr int kDx[4] = {1, 0, -1, 0};
constexpr int kDy[4] = {0, -1, 0, 1};

// One move from a place in the middle of an empty 9x12 grid toward a neighbour.
struct StepCase {
    const char* name;
    std::int32_t nFrom;  // the code of the cell moved from
    int nLayer;          // its layer
    int d;               // the direction
    std::int32_t nTo;    // the code of the cell beyond
    bool bMoves;
    int nToLayer;  // the layer arrived in, when it moves
};

const StepCase kSteps[] = {
    {"PassageIntoPassage", CELL_EAST, OVER, E, CELL_WEST, true, OVER},
    {"EveryOpeningNorth", 15, OVER, N, 15, true, OVER},
    {"ClosedSide", CELL_NORTH | CELL_SOUTH, OVER, E, CELL_WEST, false, 0},
    {"NeighbourClosedBack", CELL_EAST, OVER, E, CELL_EAST, false, 0},
    {"IntoEmptyCell", CELL_WEST, OVER, W, CELL_EMPTY, false, 0},
    {"IntoBorderCode", CELL_SOUTH, OVER, S, CELL_BORDER, false, 0},
    {"IntoCellOfNoKind", CELL_EAST, OVER, E, 20, false, 0},
    {"FromCellOfNoKind", 20, OVER, E, 15, false, 0},
    {"OrdinaryCellHasNoUnderPassage", 15, UNDER, E, 15, false, 0},
    {"IntoCrossingFromWestGoesOver", CELL_EAST, OVER, E, CELL_CROSSING, true, OVER},
    {"IntoCrossingFromEastGoesOver", CELL_WEST, OVER, W, CELL_CROSSING, true, OVER},
    {"IntoCrossingFromNorthGoesUnder", CELL_SOUTH, OVER, S, CELL_CROSSING, true, UNDER},
    {"IntoCrossingFromSouthGoesUnder", CELL_NORTH, OVER, N, CELL_CROSSING, true, UNDER},
    {"OverGoesOnEast", CELL_CROSSING, OVER, E, CELL_WEST, true, OVER},
    {"OverGoesOnWest", CELL_CROSSING, OVER, W, CELL_EAST, true, OVER},
    {"OverCannotTurnSouth", CELL_CROSSING, OVER, S, CELL_NORTH, false, 0},
    {"OverCannotTurnNorth", CELL_CROSSING, OVER, N, CELL_SOUTH, false, 0},
    {"UnderGoesOnSouth", CELL_CROSSING, UNDER, S, CELL_NORTH, true, OVER},
    {"UnderGoesOnNorth", CELL_CROSSING, UNDER, N, CELL_SOUTH, true, OVER},
    {"UnderCannotTurnEast", CELL_CROSSING, UNDER, E, CELL_WEST, false, 0},
    {"UnderCannotTurnWest", CELL_CROSSING, UNDER, W, CELL_EAST, false, 0},
    {"OverIntoNextCrossingStaysOver", CELL_CROSSING, OVER, E, CELL_CROSSING, true, OVER},
    {"UnderIntoNextCrossingStaysUnder", CELL_CROSSING, UNDER, S, CELL_CROSSING, true, UNDER},
};

class WalkerStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(WalkerStepTest, MovesWhereTheCellsOpen) {
    const StepCase& c = GetParam();
    CTressalineDoc doc;
    doc.OnSize9x12();
    const CMazePlace from{6, 6, c.nLayer};
    doc.m_aCell[6][6] = c.nFrom;
    doc.m_aCell[6 + kDy[c.d]][6 + kDx[c.d]] = c.nTo;
    CMazePlace to{-1, -1, -1};
    EXPECT_EQ(CMazeWalker::Step(doc, from, c.d, to) != FALSE, c.bMoves);
    if (c.bMoves) {
        EXPECT_EQ(to, (CMazePlace{6 + kDx[c.d], 6 + kDy[c.d], c.nToLayer}));
        EXPECT_NE(CMazeWalker::Ways(doc, from) & (1 << c.d), 0);
    } else {
        EXPECT_EQ(to, (CMazePlace{-1, -1, -1})) << "untouched";
        EXPECT_EQ(CMazeWalker::Ways(doc, from) & (1 << c.d), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, WalkerStepTest, ::testing::ValuesIn(kSteps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WalkerTest, NoMoveLeavesTheInterior) {
    // Every interior cell of a 6x8 grid open all round, and crossings in two corners: the
    // border ring stops every move out, the entrance and the exit included.
    CTressalineDoc doc;
    doc.OnSize6x8();
    const int nLastCol = doc.m_nCols - 3, nLastRow = doc.m_nRows - 3;
    for (int r = 2; r <= nLastRow; ++r) {
        for (int c = 2; c <= nLastCol; ++c) {
            doc.m_aCell[r][c] = 15;
        }
    }
    doc.m_aCell[2][2] = CELL_CROSSING;
    doc.m_aCell[nLastRow][nLastCol] = CELL_CROSSING;
    for (int r = 2; r <= nLastRow; ++r) {
        for (int c = 2; c <= nLastCol; ++c) {
            for (int nLayer : {OVER, UNDER}) {
                const CMazePlace p{c, r, nLayer};
                for (int d = 0; d < 4; ++d) {
                    CMazePlace to;
                    if (CMazeWalker::Step(doc, p, d, to)) {
                        EXPECT_TRUE(CMazeWalker::IsInterior(doc, to.nCol, to.nRow))
                            << c << "," << r << " layer " << nLayer << " dir " << d;
                    }
                }
            }
        }
    }
    // The entrance and the exit of crossings are their passages beneath.
    EXPECT_EQ(CMazeWalker::Entrance(doc), (CMazePlace{2, 2, UNDER}));
    EXPECT_EQ(CMazeWalker::Exit(doc), (CMazePlace{nLastCol, nLastRow, UNDER}));
    doc.m_aCell[2][2] = 15;
    EXPECT_EQ(CMazeWalker::Entrance(doc), (CMazePlace{2, 2, OVER}));
}

// The hand maze's way: east along the top, beneath (3, 1), over (5, 4), to the exit.
constexpr int kHandWay[] = {E, E, E, S, S, E, S, S, E, E, S, E};

TEST(WalkerTest, WalkingTheWayFinishesWithItsTrail) {
    HandMaze m;
    CMazeWalker walker(m.doc);
    EXPECT_EQ(walker.GetPlace(), HandMaze::At(0, 0));
    EXPECT_FALSE(walker.IsFinished());
    const int nSteps = static_cast<int>(std::size(kHandWay));
    for (int i = 0; i < nSteps; ++i) {
        const CMazeWalker::EMove e = walker.Move(kHandWay[i]);
        EXPECT_EQ(e, i + 1 < nSteps ? CMazeWalker::MOVE_STEPPED : CMazeWalker::MOVE_FINISHED)
            << "step " << i;
    }
    EXPECT_TRUE(walker.IsFinished());
    EXPECT_EQ(walker.GetPlace(), HandMaze::At(7, 5));
    EXPECT_EQ(walker.GetMoves(), nSteps);
    ASSERT_EQ(walker.GetTrail().size(), 13u);
    EXPECT_EQ(walker.GetTrail()[4], HandMaze::At(3, 1, UNDER));
    EXPECT_EQ(walker.GetTrail()[9], HandMaze::At(5, 4, OVER));
    // The walk is over: nothing moves, nothing goes back.
    EXPECT_EQ(walker.Move(W), CMazeWalker::MOVE_BLOCKED);
    EXPECT_FALSE(walker.Undo());
    EXPECT_FALSE(walker.GoBackTo(0));
    EXPECT_EQ(walker.GetTrail().size(), 13u);
    walker.Reset();
    EXPECT_EQ(walker.GetPlace(), HandMaze::At(0, 0));
    EXPECT_EQ(walker.GetMoves(), 0);
    EXPECT_FALSE(walker.IsFinished());
}

TEST(WalkerTest, WallsAndTurnsInsideCrossingsDoNotMove) {
    HandMaze m;
    CMazeWalker walker(m.doc);
    // At the entrance: north is the way out of the maze, not a move; south and east are open.
    EXPECT_EQ(walker.Move(N), CMazeWalker::MOVE_BLOCKED);
    EXPECT_EQ(walker.Move(W), CMazeWalker::MOVE_BLOCKED);
    EXPECT_EQ(walker.Move(-1), CMazeWalker::MOVE_BLOCKED);
    EXPECT_EQ(walker.Move(4), CMazeWalker::MOVE_BLOCKED);
    EXPECT_EQ(walker.GetMoves(), 0);
    for (int d : {E, E, E, S}) {
        ASSERT_EQ(walker.Move(d), CMazeWalker::MOVE_STEPPED);
    }
    // Beneath the crossing at (3, 1): its passage over opens east and west, but from
    // beneath there is no turning into it.
    EXPECT_EQ(walker.GetPlace(), HandMaze::At(3, 1, UNDER));
    EXPECT_EQ(CMazeWalker::Ways(m.doc, walker.GetPlace()), (1 << N) | (1 << S));
    EXPECT_EQ(walker.Move(E), CMazeWalker::MOVE_BLOCKED);
    EXPECT_EQ(walker.Move(W), CMazeWalker::MOVE_BLOCKED);
    EXPECT_EQ(walker.GetPlace(), HandMaze::At(3, 1, UNDER));
    // The same crossing from the side passage along row 1 is crossed over, east to west.
    CMazeWalker side(m.doc);
    for (int d : {S, E, E, E}) {
        ASSERT_EQ(side.Move(d), CMazeWalker::MOVE_STEPPED);
    }
    EXPECT_EQ(side.GetPlace(), HandMaze::At(3, 1, OVER));
    EXPECT_EQ(CMazeWalker::Ways(m.doc, side.GetPlace()), (1 << E) | (1 << W));
    EXPECT_EQ(side.Move(S), CMazeWalker::MOVE_BLOCKED);
    EXPECT_EQ(side.Move(E), CMazeWalker::MOVE_STEPPED);
    EXPECT_EQ(side.GetPlace(), HandMaze::At(4, 1));
}

TEST(WalkerTest, StepsBackAlongTheTrail) {
    HandMaze m;
    CMazeWalker walker(m.doc);
    EXPECT_FALSE(walker.Undo());  // nothing to take back at the entrance
    for (int d : {E, E, E, S, S}) {
        ASSERT_EQ(walker.Move(d), CMazeWalker::MOVE_STEPPED);
    }
    // Walking back the way one came takes the step back: the trail gets shorter.
    EXPECT_EQ(walker.Move(N), CMazeWalker::MOVE_BACK);
    EXPECT_EQ(walker.GetPlace(), HandMaze::At(3, 1, UNDER));
    EXPECT_EQ(walker.GetTrail().size(), 5u);
    EXPECT_TRUE(walker.Undo());
    EXPECT_EQ(walker.GetPlace(), HandMaze::At(3, 0));
    EXPECT_EQ(walker.GetTrail().size(), 4u);
    EXPECT_EQ(walker.GetMoves(), 7);
    // Back to a place of the trail: every step to it counts.
    EXPECT_EQ(walker.FindInTrail(HandMaze::At(1, 0)), 1);
    EXPECT_EQ(walker.FindInTrail(HandMaze::At(3, 1, UNDER)), -1);
    EXPECT_FALSE(walker.GoBackTo(3));  // the current place
    EXPECT_FALSE(walker.GoBackTo(4));
    EXPECT_FALSE(walker.GoBackTo(-1));
    EXPECT_TRUE(walker.GoBackTo(1));
    EXPECT_EQ(walker.GetPlace(), HandMaze::At(1, 0));
    EXPECT_EQ(walker.GetTrail().size(), 2u);
    EXPECT_EQ(walker.GetMoves(), 9);
}

TEST(WalkerTest, WalkingTheSolversWayReachesTheExitAtEverySize) {
    using SizeCommand = void (CTressalineDoc::*)();
    constexpr SizeCommand kSizes[] = {&CTressalineDoc::OnSize6x8,   &CTressalineDoc::OnSize9x12,
                                      &CTressalineDoc::OnSize12x16, &CTressalineDoc::OnSize15x20,
                                      &CTressalineDoc::OnSize18x24, &CTressalineDoc::OnSize21x28,
                                      &CTressalineDoc::OnSize24x32};
    CTressalineDoc doc;
    CMazeSolver solver;
    int nUnder = 0;
    for (int nSize = 0; nSize < 7; ++nSize) {
        for (unsigned nSeed = 1; nSeed <= 50; ++nSeed) {
            SCOPED_TRACE("size " + std::to_string(nSize) + " seed " + std::to_string(nSeed));
            (doc.*kSizes[nSize])();
            doc.m_random.Seed(nSeed);
            doc.OnMazeGenerate();
            ASSERT_TRUE(solver.Solve(doc));
            CMazeWalker walker(doc);
            ASSERT_EQ(walker.GetPlace(), solver.GetPlace(0));
            const int n = solver.GetPathLength();
            for (int i = 1; i < n; ++i) {
                const CMazePlace& a = solver.GetPlace(i - 1);
                const CMazePlace& b = solver.GetPlace(i);
                int d = 0;
                while (d < 4 && (a.nCol + kDx[d] != b.nCol || a.nRow + kDy[d] != b.nRow)) {
                    ++d;
                }
                ASSERT_LT(d, 4) << "the solver's places " << i - 1 << " and " << i << " touch";
                ASSERT_EQ(walker.Move(d),
                          i + 1 < n ? CMazeWalker::MOVE_STEPPED : CMazeWalker::MOVE_FINISHED)
                    << "step " << i;
                ASSERT_EQ(walker.GetPlace(), b);
                nUnder += b.nLayer == UNDER ? 1 : 0;
            }
            EXPECT_TRUE(walker.IsFinished());
        }
    }
    EXPECT_GT(nUnder, 0);  // the ways went beneath crossings
}

}  // namespace
