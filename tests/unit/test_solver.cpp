// The maze solver: the way from the entrance to the exit of generated mazes at every size,
// straight through crossings and beneath them on a hand-built grid, and the statistics.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <tuple>

#include "maze/MazeSolver.h"
#include "maze/TressalineDoc.h"
#include "tests/support/HandMaze.h"

namespace {

constexpr int kDx[4] = {1, 0, -1, 0};
constexpr int kDy[4] = {0, -1, 0, 1};
constexpr int E = 0, N = 1, W = 2, S = 3;
constexpr std::int32_t Bit(int d) {
    return 1 << d;
}
constexpr int Back(int d) {
    return (d + 2) & 3;
}

using Place = CMazeSolver::CPlace;

// Whether place p's passage opens in direction d, read straight from the cell code.
bool OpensToward(const CTressalineDoc& doc, const Place& p, int d) {
    const std::int32_t nCode = doc.m_aCell[p.nRow][p.nCol];
    if (nCode == CELL_CROSSING) {
        return (d % 2 == 0) == (p.nLayer == CMazeSolver::LAYER_OVER);
    }
    return p.nLayer == CMazeSolver::LAYER_OVER && nCode >= 1 && nCode <= 15 &&
           (nCode & Bit(d)) != 0;
}

// Checks the solver's path against the grid: entrance to exit, each step into the next
// cell through an opening answered from the other side, straight on through crossings, no
// place twice. Returns how many crossings it passed over and under.
std::pair<int, int> CheckPath(const CTressalineDoc& doc, const CMazeSolver& solver) {
    const int n = solver.GetPathLength();
    EXPECT_GE(n, 1);
    if (n < 1) {
        return {0, 0};
    }
    const Place& first = solver.GetPlace(0);
    const Place& last = solver.GetPlace(n - 1);
    EXPECT_EQ(first.nCol, 2);
    EXPECT_EQ(first.nRow, 2);
    EXPECT_TRUE(OpensToward(doc, first, N)) << "entrance";
    EXPECT_EQ(last.nCol, doc.m_nCols - 3);
    EXPECT_EQ(last.nRow, doc.m_nRows - 3);
    EXPECT_TRUE(OpensToward(doc, last, S)) << "exit";

    std::set<std::tuple<int, int, int>> seen;
    int nOver = 0, nUnder = 0;
    int nPrevDir = N ^ 2;  // coming in from the north, heading south
    for (int i = 0; i < n; ++i) {
        const Place& p = solver.GetPlace(i);
        EXPECT_TRUE(seen.insert({p.nCol, p.nRow, p.nLayer}).second) << "place " << i << " twice";
        EXPECT_GE(p.nCol, 2);
        EXPECT_LE(p.nCol, doc.m_nCols - 3);
        EXPECT_GE(p.nRow, 2);
        EXPECT_LE(p.nRow, doc.m_nRows - 3);
        const bool bCrossing = doc.m_aCell[p.nRow][p.nCol] == CELL_CROSSING;
        if (i + 1 == n) {
            break;
        }
        const Place& q = solver.GetPlace(i + 1);
        int d = -1;
        for (int k = 0; k < 4; ++k) {
            if (q.nCol == p.nCol + kDx[k] && q.nRow == p.nRow + kDy[k]) {
                d = k;
            }
        }
        EXPECT_NE(d, -1) << "step " << i << " is not to a neighbour";
        if (d < 0) {
            return {nOver, nUnder};
        }
        EXPECT_TRUE(OpensToward(doc, p, d)) << "step " << i;
        EXPECT_TRUE(OpensToward(doc, q, Back(d))) << "step " << i;
        if (bCrossing) {
            EXPECT_EQ(d, nPrevDir) << "turned inside the crossing at step " << i;
            (p.nLayer == CMazeSolver::LAYER_UNDER ? nUnder : nOver) += 1;
        }
        nPrevDir = d;
    }
    return {nOver, nUnder};
}

TEST(SolverTest, GeneratedMazesHaveAWayThroughAtEverySize) {
    using SizeCommand = void (CTressalineDoc::*)();
    constexpr SizeCommand kSizes[] = {&CTressalineDoc::OnSize6x8,   &CTressalineDoc::OnSize9x12,
                                      &CTressalineDoc::OnSize12x16, &CTressalineDoc::OnSize15x20,
                                      &CTressalineDoc::OnSize18x24, &CTressalineDoc::OnSize21x28,
                                      &CTressalineDoc::OnSize24x32};
    int nOver = 0, nUnder = 0;
    CTressalineDoc doc;
    CMazeSolver solver;
    for (int nSize = 0; nSize < 7; ++nSize) {
        for (unsigned nSeed = 1; nSeed <= 40; ++nSeed) {
            SCOPED_TRACE("size " + std::to_string(nSize) + " seed " + std::to_string(nSeed));
            (doc.*kSizes[nSize])();
            doc.m_random.Seed(nSeed);
            doc.OnMazeGenerate();
            ASSERT_TRUE(solver.Solve(doc));
            const auto [over, under] = CheckPath(doc, solver);
            nOver += over;
            nUnder += under;

            const CMazeSolver::CStats& st = solver.GetStats();
            int nCrossings = 0;
            const int nCells = (doc.m_nCols - 4) * (doc.m_nRows - 4);
            for (int r = 2; r < doc.m_nRows - 2; ++r) {
                for (int c = 2; c < doc.m_nCols - 2; ++c) {
                    nCrossings += doc.m_aCell[r][c] == CELL_CROSSING ? 1 : 0;
                }
            }
            EXPECT_EQ(st.nCrossings, nCrossings);
            EXPECT_EQ(st.nPlaces, nCells + nCrossings);
            EXPECT_EQ(st.nReached, st.nPlaces);
            EXPECT_EQ(st.nPassages, st.nPlaces - 1);
            EXPECT_TRUE(st.bTree);
            EXPECT_EQ(st.nSolutionLength, solver.GetPathLength());
        }
    }
    // The mazes put crossings on the way, both ways round.
    EXPECT_GT(nOver, 0);
    EXPECT_GT(nUnder, 0);
}

TEST(SolverTest, HandMazeWayGoesBeneathOneCrossingAndOverTheOther) {
    HandMaze m;
    CMazeSolver solver;
    ASSERT_TRUE(solver.Solve(m.doc));
    const Place kWay[] = {HandMaze::At(0, 0),
                          HandMaze::At(1, 0),
                          HandMaze::At(2, 0),
                          HandMaze::At(3, 0),
                          HandMaze::At(3, 1, CMazeSolver::LAYER_UNDER),
                          HandMaze::At(3, 2),
                          HandMaze::At(4, 2),
                          HandMaze::At(4, 3),
                          HandMaze::At(4, 4),
                          HandMaze::At(5, 4, CMazeSolver::LAYER_OVER),
                          HandMaze::At(6, 4),
                          HandMaze::At(6, 5),
                          HandMaze::At(7, 5)};
    ASSERT_EQ(solver.GetPathLength(), 13);
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(solver.GetPlace(i), kWay[i]) << "place " << i;
    }
    CheckPath(m.doc, solver);
}

TEST(SolverTest, HandMazeStatistics) {
    HandMaze m;
    CMazeSolver solver;
    ASSERT_TRUE(solver.Solve(m.doc));
    const CMazeSolver::CStats& st = solver.GetStats();
    EXPECT_EQ(st.nCrossings, 2);
    EXPECT_EQ(st.nDeadEnds, 7);   // (4,0) (6,1) (2,2) (5,2) (3,3) (3,4) (7,4)
    EXPECT_EQ(st.nJunctions, 7);  // (0,0) with the entrance, (5,0) (5,1) (7,2) (0,3) (7,3) (1,5)
    EXPECT_EQ(st.nPlaces, 50);    // 46 cells and two crossings of two places each
    EXPECT_EQ(st.nPassages, 49);
    EXPECT_EQ(st.nReached, 50);
    EXPECT_EQ(st.nUnpaired, 0);
    EXPECT_EQ(st.nBadCells, 0);
    EXPECT_EQ(st.nSolutionLength, 13);
    EXPECT_TRUE(st.bTree);
}

// Faults put into the hand-built maze, and what the solver makes of each.
struct FaultCase {
    const char* name;
    void (*apply)(HandMaze&);
    bool bSolved;
    int nPassages;
    int nReached;
    int nUnpaired;
    int nBadCells;
};

const FaultCase kFaults[] = {
    // A join from (6,1) to (7,1) closes a loop: everything is reached, one passage too many.
    {"Loop", [](HandMaze& m) { m.Join(6, 1, E); }, true, 50, 50, 0, 0},
    // An empty cell cuts (3,3) off and leaves (2,3)'s opening unanswered.
    {"EmptyCell", [](HandMaze& m) { m.Cell(3, 3) = CELL_EMPTY; }, true, 48, 49, 1, 1},
    // An opening that the cell beyond does not answer joins nothing.
    {"OneSidedOpening", [](HandMaze& m) { m.Cell(6, 1) |= CELL_SOUTH; }, true, 49, 50, 1, 0},
    {"NoEntrance", [](HandMaze& m) { m.Cell(0, 0) &= ~CELL_NORTH; }, false, 49, 50, 0, 0},
    {"NoExit", [](HandMaze& m) { m.Cell(7, 5) &= ~CELL_SOUTH; }, false, 49, 50, 0, 0},
    // Cut beneath (3,1) and west of it, and join (4,1) down to (4,2): the exit now lies
    // only beyond a turn inside the crossing, from its under passage onto its over one,
    // which is no way.
    {"WayOnlyByTurningInACrossing",
     [](HandMaze& m) {
         m.Cell(3, 2) &= ~CELL_NORTH;
         m.Cell(2, 1) &= ~CELL_EAST;
         m.Join(4, 1, S);
     },
     false, 48, 8, 2, 0},
};

void PrintTo(const FaultCase& f, std::ostream* os) {
    *os << f.name;
}

class SolverFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(SolverFaultTest, IsNoTree) {
    const FaultCase& f = GetParam();
    HandMaze m;
    f.apply(m);
    CMazeSolver solver;
    EXPECT_EQ(solver.Solve(m.doc), f.bSolved ? TRUE : FALSE);
    const CMazeSolver::CStats& st = solver.GetStats();
    EXPECT_FALSE(st.bTree);
    EXPECT_EQ(st.nPassages, f.nPassages);
    EXPECT_EQ(st.nReached, f.nReached);
    EXPECT_EQ(st.nUnpaired, f.nUnpaired);
    EXPECT_EQ(st.nBadCells, f.nBadCells);
    if (f.bSolved) {
        CheckPath(m.doc, solver);
    } else {
        EXPECT_EQ(solver.GetPathLength(), 0);
        EXPECT_EQ(st.nSolutionLength, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, SolverFaultTest, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
