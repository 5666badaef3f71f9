// The generator's start scan takes shortcuts: it looks only at cells near an empty cell, and
// generation keeps a record of the empty cells as it digs. Here the document is compared
// with a plain generator that looks at every cell on every scan: the same mazes, cursors
// and numbers of draws over many seeds at every level, and the same single steps on
// grids left by any sequence of the document's operations or written by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "maze/TressalineDoc.h"
#include "res/resource.h"
#include "tests/support/PlainGenerator.h"
#include "tests/support/RandDraws.h"

namespace {

constexpr UINT kSizeIds[] = {ID_SIZE_6X8,   ID_SIZE_9X12,  ID_SIZE_12X16, ID_SIZE_15X20,
                             ID_SIZE_18X24, ID_SIZE_21X28, ID_SIZE_24X32};
constexpr int kDx[4] = {1, 0, -1, 0};
constexpr int kDy[4] = {0, -1, 0, 1};

// The document's whole cell array, counts and cursor against the plain generator's.
::testing::AssertionResult SameState(const CTressalineDoc& doc, const CPlainGenerator& plain) {
    if (doc.m_nRows != plain.nRows || doc.m_nCols != plain.nCols) {
        return ::testing::AssertionFailure() << "grid sizes differ";
    }
    if (doc.m_nX != plain.nX || doc.m_nY != plain.nY) {
        return ::testing::AssertionFailure()
               << "cursor (" << doc.m_nX << ", " << doc.m_nY << "), plainly (" << plain.nX << ", "
               << plain.nY << ")";
    }
    for (int y = 0; y < MAX_GRID; ++y) {
        for (int x = 0; x < MAX_GRID; ++x) {
            if (doc.m_aCell[y][x] != plain.aCell[y][x]) {
                return ::testing::AssertionFailure()
                       << "cell (" << x << ", " << y << ") holds " << doc.m_aCell[y][x]
                       << ", plainly " << plain.aCell[y][x];
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Generation at one level, 20,000 seeds. The document first makes a maze at the largest
// level, so that cells beyond the smaller grids hold passages that nothing may read.
class GenerateLikeThePlainScan : public ::testing::TestWithParam<int> {};

TEST_P(GenerateLikeThePlainScan, SameMazesCursorsAndDraws) {
    constexpr unsigned kSeeds = 20000;
    const int nLevel = GetParam();
    CTressalineDoc doc;
    doc.OnCmdMsg(ID_SIZE_24X32, CN_COMMAND, nullptr);
    doc.m_random.Seed(12345);
    doc.OnMazeGenerate();
    doc.OnCmdMsg(kSizeIds[nLevel - 2], CN_COMMAND, nullptr);
    CPlainGenerator plain = CPlainGenerator::Of(doc);
    long nScannedDraws = 0;
    for (unsigned seed = 1; seed <= kSeeds; ++seed) {
        plain.random.Seed(seed);
        plain.nDraws = 0;
        plain.Generate();
        doc.m_random.Seed(seed);
        doc.OnMazeGenerate();
        const long nDraws = DrawsSince(doc.m_random, seed, plain.nDraws + 100);
        ASSERT_TRUE(SameState(doc, plain)) << "level " << nLevel << ", seed " << seed;
        ASSERT_EQ(nDraws, plain.nDraws) << "level " << nLevel << ", seed " << seed;
        nScannedDraws += nDraws;
    }
    // Every maze draws at least one dig, one failing PickStart and its 22 values.
    EXPECT_GT(nScannedDraws, 24L * kSeeds);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, GenerateLikeThePlainScan, ::testing::Range(2, 9),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

// One PickStart and one Dig on the document's present state, each beside the plain
// generator on a copy of the same state and the same random sequence.
struct CStepCounts {
    int nPicked = 0, nFailed = 0, nDug = 0;
    int xPicked = 0, yPicked = 0;  // where the last successful PickStart put the cursor
};
::testing::AssertionResult SameSteps(CTressalineDoc& doc, unsigned seed, CStepCounts& counts) {
    CPlainGenerator plain = CPlainGenerator::Of(doc);
    plain.random.Seed(seed);
    const bool bPlain = plain.PickStart();
    doc.m_random.Seed(seed);
    const bool bPicked = doc.PickStart() != FALSE;
    const long nDraws = DrawsSince(doc.m_random, seed, 100);
    if (bPicked != bPlain || nDraws != plain.nDraws) {
        return ::testing::AssertionFailure()
               << "PickStart: " << bPicked << " after " << nDraws << " draws, plainly " << bPlain
               << " after " << plain.nDraws;
    }
    if (auto ok = SameState(doc, plain); !ok) {
        return ok << " after PickStart";
    }
    ++(bPicked ? counts.nPicked : counts.nFailed);
    if (bPicked) {
        counts.xPicked = doc.m_nX;
        counts.yPicked = doc.m_nY;
    }

    // The cursor may stand outside the current grid after a size change; a dig from there
    // reads only cells of the array, and both sides must agree on it.
    plain.random.Seed(seed + 1);
    const bool bPlainDug = plain.Dig();
    doc.m_random.Seed(seed + 1);
    const bool bDug = doc.Dig() != FALSE;
    if (bDug != bPlainDug || DrawsSince(doc.m_random, seed + 1, 100) != 1) {
        return ::testing::AssertionFailure() << "Dig: " << bDug << ", plainly " << bPlainDug;
    }
    if (auto ok = SameState(doc, plain); !ok) {
        return ok << " after Dig";
    }
    counts.nDug += bDug;
    return ::testing::AssertionSuccess();
}

// A long random sequence of what the program and a person can do to the grid: sizes,
// File > New, Maze > Generate, the stepping commands, and cells written by hand (emptied
// passages, straight passages, crossings, borders). After each operation PickStart and Dig
// must do what the plain generator does.
TEST(PickStartLikeThePlainScan, AfterAnySequenceOfOperations) {
    constexpr int kOperations = 6000;
    std::mt19937 pick(20240607);
    CTressalineDoc doc;
    CStepCounts counts;
    const std::int32_t kHandValues[] = {CELL_EMPTY,    CELL_EMPTY,  5,        10, 5, 10, 15, 11, 14,
                                        CELL_CROSSING, CELL_BORDER, CELL_EAST};
    for (int nOp = 0; nOp < kOperations; ++nOp) {
        const unsigned nWhat = pick() % 16;
        std::string strWhat;
        if (nWhat == 0) {
            const int nLevel = 2 + static_cast<int>(pick() % 7);
            strWhat = "size level " + std::to_string(nLevel);
            doc.OnCmdMsg(kSizeIds[nLevel - 2], CN_COMMAND, nullptr);
        } else if (nWhat == 1) {
            strWhat = "File > New";
            doc.OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr);
        } else if (nWhat <= 3) {
            strWhat = "Maze > Generate";
            doc.m_random.Seed(pick());
            doc.OnCmdMsg(ID_MAZE_GENERATE, CN_COMMAND, nullptr);
        } else if (nWhat <= 6) {
            strWhat = "dig all";  // a run from the cursor to a dead end
            doc.m_random.Seed(pick());
            for (int n = 0; n < 2000 && doc.Dig(); ++n) {
            }
        } else if (nWhat <= 9) {
            strWhat = "a few restarts and steps";
            doc.m_random.Seed(pick());
            for (int n = 0; n < 20; ++n) {
                if (n % 4 == 0) {
                    doc.PickStart();
                } else {
                    doc.Dig();
                }
            }
        } else {
            // Up to a dozen interior cells written by hand.
            strWhat = "cells written by hand";
            const int nCells = 1 + static_cast<int>(pick() % 12);
            for (int n = 0; n < nCells; ++n) {
                const int x = 2 + static_cast<int>(pick() % (doc.m_nCols - 4));
                const int y = 2 + static_cast<int>(pick() % (doc.m_nRows - 4));
                doc.m_aCell[y][x] = kHandValues[pick() % std::size(kHandValues)];
            }
        }
        const unsigned seed = pick();
        ASSERT_TRUE(SameSteps(doc, seed, counts))
            << "operation " << nOp << " (" << strWhat << "), level " << doc.m_nLevel << ", seed "
            << seed;
    }
    // The sequence went through every outcome.
    EXPECT_GT(counts.nPicked, kOperations / 4);
    EXPECT_GT(counts.nFailed, kOperations / 20);
    EXPECT_GT(counts.nDug, kOperations / 4);
}

// A finished maze with one cell emptied by hand: the cell next to it, or one two away
// across a straight passage, is the only kind of start, and the scan must not pass it by.
// Each row opens one way to the empty cell; the four crossing rows put the start two cells
// away along a row or a column.
TEST(PickStartLikeThePlainScan, FindsTheStartsNearALoneEmptyCell) {
    struct Row {
        const char* pszName;
        int d;        // from the start toward the empty cell
        bool bCross;  // across a straight passage between them
    };
    const Row kRows[] = {
        {"step east", 0, false},  {"step north", 1, false}, {"step west", 2, false},
        {"step south", 3, false}, {"cross east", 0, true},  {"cross north", 1, true},
        {"cross west", 2, true},  {"cross south", 3, true},
    };
    // Where the empty cell lies: columns and rows counted from the top-left interior cell,
    // or, where negative, back from the bottom-right one (-1 is the last).
    const int kSpots[][2] = {{0, 0}, {-1, -1}, {2, 2}, {-3, -3}, {0, 7}, {9, 0}, {13, 11}, {-1, 0}};
    CTressalineDoc doc;
    doc.OnCmdMsg(ID_SIZE_24X32, CN_COMMAND, nullptr);
    doc.m_random.Seed(7);
    doc.OnMazeGenerate();
    std::int32_t aFinished[MAX_GRID][MAX_GRID];
    std::memcpy(aFinished, doc.m_aCell, sizeof aFinished);
    const int xLast = doc.m_nCols - 3, yLast = doc.m_nRows - 3;
    std::int32_t aCase[MAX_GRID][MAX_GRID];
    int nCases = 0;
    for (const Row& row : kRows) {
        for (const auto& spot : kSpots) {
            const int xEmpty = spot[0] < 0 ? xLast + 1 + spot[0] : 2 + spot[0];
            const int yEmpty = spot[1] < 0 ? yLast + 1 + spot[1] : 2 + spot[1];
            const int nAway = row.bCross ? 2 : 1;
            const int xStart = xEmpty - nAway * kDx[row.d];
            const int yStart = yEmpty - nAway * kDy[row.d];
            if (xStart < 2 || yStart < 2 || xStart > xLast || yStart > yLast) {
                continue;  // the start would lie in the border ring
            }
            SCOPED_TRACE(std::string(row.pszName) + ", empty cell (" + std::to_string(xEmpty) +
                         ", " + std::to_string(yEmpty) + ")");
            std::memcpy(aCase, aFinished, sizeof aCase);
            aCase[yEmpty][xEmpty] = CELL_EMPTY;
            if (row.bCross) {
                aCase[yStart + kDy[row.d]][xStart + kDx[row.d]] =
                    row.d % 2 == 0 ? CELL_NORTH | CELL_SOUTH : CELL_EAST | CELL_WEST;
            }
            CStepCounts counts;
            int nTaken = 0;
            for (unsigned seed = 1; seed <= 300; ++seed) {
                std::memcpy(doc.m_aCell, aCase, sizeof aCase);
                doc.m_nX = 3;
                doc.m_nY = 3;
                ASSERT_TRUE(SameSteps(doc, seed, counts)) << "seed " << seed;
                nTaken += counts.xPicked == xStart && counts.yPicked == yStart;
            }
            EXPECT_EQ(counts.nPicked, 300);
            EXPECT_GT(nTaken, 0) << "no seed made PickStart take (" << xStart << ", " << yStart
                                 << ")";
            ++nCases;
        }
    }
    EXPECT_EQ(nCases, 48);  // 64 less the 16 whose start would lie in the border ring
}

}  // namespace
