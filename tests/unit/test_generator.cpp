// The maze generator: single digs and crossings on hand-built grids, picking a start, and
// the properties every generated maze has, over many seeds at every level.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/View.h"
#include "maze/RandomSequence.h"
#include "maze/TressalineDoc.h"
#include "res/resource.h"
#include "tests/support/MazeInvariants.h"
#include "tests/support/RandDraws.h"
#include "tests/support/TestSettings.h"

// Every allocation of this test program passes through here, so a test can tell whether
// the generator allocated. None of them is inlined: the compiler would otherwise see
// malloc() paired with operator delete, or operator new with free(), and warn.
namespace {
long g_nAllocations = 0;
}

[[gnu::noinline]] void* operator new(std::size_t n) {
    ++g_nAllocations;
    if (void* p = std::malloc(n != 0 ? n : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t n) {
    return ::operator new(n);
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using maze_invariants::Back;
using maze_invariants::Bit;
using maze_invariants::IsFinishedMaze;
using maze_invariants::kDirName;
using maze_invariants::kDx;
using maze_invariants::kDy;
using maze_invariants::Places;

constexpr UINT kSizeIds[] = {ID_SIZE_6X8,   ID_SIZE_9X12,  ID_SIZE_12X16, ID_SIZE_15X20,
                             ID_SIZE_18X24, ID_SIZE_21X28, ID_SIZE_24X32};

class CCountingView : public CView {
public:
    void OnDraw(CDC*) override {}
    void OnUpdate(CView*, LPARAM, CObject*) override { ++m_nUpdates; }
    int m_nUpdates = 0;
};

struct Snapshot {
    int nX, nY;
    std::int32_t aCell[MAX_GRID][MAX_GRID];
    explicit Snapshot(const CTressalineDoc& d) : nX(d.m_nX), nY(d.m_nY) {
        std::memcpy(aCell, d.m_aCell, sizeof aCell);
    }
    bool operator==(const Snapshot&) const = default;
};

// A seed whose first value & 7, the first option a dig tries, is nOption.
unsigned SeedForFirstOption(int nOption) {
    for (unsigned s = 1;; ++s) {
        if ((CRandomSequence(s).Next() & 7) == nOption) {
            return s;
        }
    }
}

// A 12x16 level, emptied, with the cursor on (8, 7) and, by default, its four neighbours
// holding a passage that turns and branches (15), which neither a step nor a crossing can
// enter.
class DigTest : public ::testing::Test {
protected:
    static constexpr int kX = 8;
    static constexpr int kY = 7;
    DigTest() {
        doc.OnCmdMsg(ID_SIZE_12X16, CN_COMMAND, nullptr);
        doc.m_nX = kX;
        doc.m_nY = kY;
        for (int d = 0; d < 4; ++d) {
            At(d, 1) = 15;
        }
    }
    // The cell n steps from the starting cursor in direction d.
    std::int32_t& At(int d, int n) { return doc.m_aCell[kY + n * kDy[d]][kX + n * kDx[d]]; }
    std::int32_t& Cell(int x, int y) { return doc.m_aCell[y][x]; }

    CTressalineDoc doc;
};

TEST(Dig, FirstDigOnAnEmptyGridIsOnePlainStep) {
    for (int nOption = 0; nOption < 8; ++nOption) {
        SCOPED_TRACE("first option " + std::to_string(nOption));
        CTressalineDoc doc;
        Snapshot want(doc);
        const int d = nOption < 4 ? nOption : 0;  // crossings fail, then east comes next
        want.aCell[5][6] = Bit(d);
        want.nX = 6 + kDx[d];
        want.nY = 5 + kDy[d];
        want.aCell[want.nY][want.nX] = Bit(Back(d));

        const unsigned seed = SeedForFirstOption(nOption);
        doc.m_random.Seed(seed);
        EXPECT_TRUE(doc.Dig());
        EXPECT_TRUE(Snapshot(doc) == want) << "went to (" << doc.m_nX << ", " << doc.m_nY << ")";
        EXPECT_EQ(DrawsSince(doc.m_random, seed, 100), 1);
    }
}

// Each neighbour is filled but lies along the way or turns, so nothing is possible.
TEST_F(DigTest, BlockedCellChangesNothing) {
    At(0, 1) = CELL_EAST | CELL_WEST;    // straight, but along the way east
    At(1, 1) = CELL_NORTH | CELL_SOUTH;  // straight, but along the way north
    At(2, 1) = 11;
    At(3, 1) = CELL_CROSSING;
    const Snapshot before(doc);
    for (int nOption = 0; nOption < 8; ++nOption) {
        SCOPED_TRACE("first option " + std::to_string(nOption));
        const unsigned seed = SeedForFirstOption(nOption);
        doc.m_random.Seed(seed);
        EXPECT_FALSE(doc.Dig());
        EXPECT_TRUE(Snapshot(doc) == before);
        EXPECT_EQ(DrawsSince(doc.m_random, seed, 100), 1);
    }
}

// One neighbour holds the value under test with an empty cell beyond it. An empty
// neighbour takes a plain step, a straight passage across the way is crossed, anything
// else blocks; CanDig agrees with Dig.
TEST_F(DigTest, StepsIntoEmptyCellsAndCrossesOnlyAStraightPassageAcrossTheWay) {
    enum Kind { kEmpty, kAcross, kAlong, kValue };
    struct Row {
        const char* pszName;
        Kind kind;
        std::int32_t value;  // for kValue
    };
    const Row kRows[] = {
        {"empty", kEmpty, 0},
        {"straight across", kAcross, 0},
        {"straight along", kAlong, 0},
        {"turn and branch 11", kValue, 11},
        {"turn and branch 14", kValue, 14},
        {"crossing", kValue, CELL_CROSSING},
        {"border", kValue, CELL_BORDER},
    };
    const Snapshot fresh(doc);
    for (int d = 0; d < 4; ++d) {
        const std::int32_t across = d % 2 == 0 ? 10 : 5;
        for (const Row& row : kRows) {
            const std::int32_t value = row.kind == kEmpty    ? CELL_EMPTY
                                       : row.kind == kAcross ? across
                                       : row.kind == kAlong  ? 15 - across
                                                             : row.value;
            const int nSteps = row.kind == kEmpty ? 1 : row.kind == kAcross ? 2 : 0;
            for (int nOption = 0; nOption < 8; ++nOption) {
                SCOPED_TRACE(std::string(kDirName[d]) + ", " + row.pszName + ", first option " +
                             std::to_string(nOption));
                std::memcpy(doc.m_aCell, fresh.aCell, sizeof fresh.aCell);
                doc.m_nX = kX;
                doc.m_nY = kY;
                At(d, 1) = value;
                Snapshot want(doc);
                if (nSteps > 0) {
                    want.aCell[kY][kX] |= Bit(d);
                    if (nSteps == 2) {
                        want.aCell[kY + kDy[d]][kX + kDx[d]] = CELL_CROSSING;
                    }
                    want.nX = kX + nSteps * kDx[d];
                    want.nY = kY + nSteps * kDy[d];
                    want.aCell[want.nY][want.nX] = Bit(Back(d));
                }
                EXPECT_EQ(doc.CanDig(kX, kY), nSteps > 0 ? TRUE : FALSE);
                doc.m_random.Seed(SeedForFirstOption(nOption));
                EXPECT_EQ(doc.Dig(), nSteps > 0 ? TRUE : FALSE);
                EXPECT_TRUE(Snapshot(doc) == want)
                    << "cursor at (" << doc.m_nX << ", " << doc.m_nY << ")";
            }
        }
    }
}

TEST_F(DigTest, CrossesEastThenNorthInOneDig) {
    const int x = kX, y = kY;
    Cell(x + 1, y) = 10;
    Cell(x + 2, y - 1) = 5;
    Cell(x + 1, y - 2) = 15;  // keeps the west crossing from the landing cell shut
    Snapshot want(doc);
    want.aCell[y][x] |= CELL_EAST;
    want.aCell[y][x + 1] = CELL_CROSSING;
    want.aCell[y][x + 2] = CELL_WEST | CELL_NORTH;
    want.aCell[y - 1][x + 2] = CELL_CROSSING;
    want.aCell[y - 2][x + 2] = CELL_SOUTH;
    want.nX = x + 2;
    want.nY = y - 2;
    const Snapshot fresh(doc);
    for (int nOption = 0; nOption < 8; ++nOption) {
        SCOPED_TRACE("first option " + std::to_string(nOption));
        std::memcpy(doc.m_aCell, fresh.aCell, sizeof fresh.aCell);
        doc.m_nX = x;
        doc.m_nY = y;
        doc.m_random.Seed(SeedForFirstOption(nOption));
        EXPECT_TRUE(doc.Dig());
        EXPECT_TRUE(Snapshot(doc) == want) << "cursor at (" << doc.m_nX << ", " << doc.m_nY << ")";
    }
}

// Each of the eight conditions of CanDig on its own: the whole interior, the cursor cell
// included, holds a passage that turns and branches (15), except the cell next to (x, y)
// and the cell beyond it in one direction, which hold the values under test. So every cell
// that a condition could wrongly look at is filled, and only the two in line decide. Dig
// agrees, from every first option, and makes exactly the step or the crossing.
TEST_F(DigTest, CanDigTestsEachOfItsEightConditionsOnTheCellsInLine) {
    enum Value { kEmpty, kFilled, kAcross, kAlong, kCrossing, kBranch };
    struct Row {
        const char* pszName;
        Value next, beyond;
        int nSteps;  // 0: no dig; 1: a plain step; 2: a crossing
    };
    const Row kRows[] = {
        {"plain step, beyond filled", kEmpty, kFilled, 1},
        {"plain step, beyond empty", kEmpty, kEmpty, 1},
        {"next filled, beyond empty", kFilled, kEmpty, 0},
        {"crossing", kAcross, kEmpty, 2},
        {"straight across, beyond filled", kAcross, kFilled, 0},
        {"straight across, beyond a crossing", kAcross, kCrossing, 0},
        {"straight along, beyond empty", kAlong, kEmpty, 0},
        {"across with a branch, beyond empty", kBranch, kEmpty, 0},
        {"crossing next, beyond empty", kCrossing, kEmpty, 0},
        {"both filled", kFilled, kFilled, 0},
    };
    for (int y = 2; y < doc.m_nRows - 2; ++y) {
        for (int x = 2; x < doc.m_nCols - 2; ++x) {
            Cell(x, y) = 15;
        }
    }
    const Snapshot filled(doc);
    for (int d = 0; d < 4; ++d) {
        const std::int32_t across = d % 2 == 0 ? 10 : 5;
        auto value = [&](Value v) -> std::int32_t {
            switch (v) {
                case kEmpty:
                    return CELL_EMPTY;
                case kFilled:
                    return 15;
                case kAcross:
                    return across;
                case kAlong:
                    return 15 - across;
                case kCrossing:
                    return CELL_CROSSING;
                case kBranch:
                    return across | Bit(d);  // across, and open toward the far side too
            }
            return -1;
        };
        for (const Row& row : kRows) {
            const std::string name = std::string(kDirName[d]) + ", " + row.pszName;
            std::memcpy(doc.m_aCell, filled.aCell, sizeof filled.aCell);
            At(d, 1) = value(row.next);
            At(d, 2) = value(row.beyond);
            // The cursor stands elsewhere: CanDig looks at the cell it is given.
            doc.m_nX = 3;
            doc.m_nY = 3;
            EXPECT_EQ(doc.CanDig(kX, kY), row.nSteps > 0 ? TRUE : FALSE) << name;
            EXPECT_EQ(doc.m_nX, 3);
            EXPECT_EQ(doc.m_nY, 3);

            doc.m_nX = kX;
            doc.m_nY = kY;
            const Snapshot before(doc);
            Snapshot want = before;
            if (row.nSteps > 0) {
                want.aCell[kY][kX] |= Bit(d);
                if (row.nSteps == 2) {
                    want.aCell[kY + kDy[d]][kX + kDx[d]] = CELL_CROSSING;
                }
                want.nX = kX + row.nSteps * kDx[d];
                want.nY = kY + row.nSteps * kDy[d];
                want.aCell[want.nY][want.nX] |= Bit(Back(d));
            }
            for (int nOption = 0; nOption < 8; ++nOption) {
                SCOPED_TRACE(name + ", first option " + std::to_string(nOption));
                std::memcpy(doc.m_aCell, before.aCell, sizeof before.aCell);
                doc.m_nX = kX;
                doc.m_nY = kY;
                doc.m_random.Seed(SeedForFirstOption(nOption));
                EXPECT_EQ(doc.Dig(), row.nSteps > 0 ? TRUE : FALSE);
                EXPECT_TRUE(Snapshot(doc) == want)
                    << "cursor at (" << doc.m_nX << ", " << doc.m_nY << ")";
            }
        }
    }
}

// East is open; from the cell east a north crossing would be possible, but a dig that made
// a plain step ends there.
TEST_F(DigTest, PlainStepNeverAlsoCrosses) {
    const int x = kX, y = kY;
    Cell(x + 1, y) = CELL_EMPTY;
    Cell(x + 1, y - 1) = 5;
    Snapshot want(doc);
    want.aCell[y][x] |= CELL_EAST;
    want.aCell[y][x + 1] = CELL_WEST;
    want.nX = x + 1;
    want.nY = y;
    const Snapshot fresh(doc);
    for (int nOption = 0; nOption < 8; ++nOption) {
        SCOPED_TRACE("first option " + std::to_string(nOption));
        std::memcpy(doc.m_aCell, fresh.aCell, sizeof fresh.aCell);
        doc.m_nX = x;
        doc.m_nY = y;
        doc.m_random.Seed(SeedForFirstOption(nOption));
        EXPECT_TRUE(doc.Dig());
        EXPECT_TRUE(Snapshot(doc) == want) << "cursor at (" << doc.m_nX << ", " << doc.m_nY << ")";
    }
}

TEST(PickStart, FindsNothingOnAnEmptyGrid) {
    CTressalineDoc doc;
    doc.OnCmdMsg(ID_SIZE_24X32, CN_COMMAND, nullptr);
    doc.m_nX = 9;
    doc.m_nY = 4;
    const Snapshot before(doc);
    for (unsigned seed = 1; seed <= 20; ++seed) {
        doc.m_random.Seed(seed);
        EXPECT_FALSE(doc.PickStart());
        EXPECT_TRUE(Snapshot(doc) == before);
        EXPECT_EQ(DrawsSince(doc.m_random, seed, 100), 22)
            << "ten tries and a scan start, two draws each";
    }
}

TEST(PickStart, FindsNothingOnAFinishedMaze) {
    CTressalineDoc doc;
    for (const UINT nID : kSizeIds) {
        doc.OnCmdMsg(nID, CN_COMMAND, nullptr);
        for (unsigned seed = 1; seed <= 5; ++seed) {
            SCOPED_TRACE("size " + std::to_string(nID) + ", seed " + std::to_string(seed));
            doc.m_random.Seed(seed);
            doc.OnMazeGenerate();
            const Snapshot before(doc);
            doc.m_random.Seed(seed);
            EXPECT_FALSE(doc.PickStart());
            EXPECT_TRUE(Snapshot(doc) == before);
            EXPECT_EQ(DrawsSince(doc.m_random, seed, 100), 22);
        }
    }
}

// The interior of the largest grid in a checkerboard of maze cells and empty cells, so
// that every maze cell qualifies as a start and none of the empty ones does.
void FillCheckerboard(CTressalineDoc& doc) {
    doc.OnCmdMsg(ID_SIZE_24X32, CN_COMMAND, nullptr);
    for (int y = 2; y < doc.m_nRows - 2; ++y) {
        for (int x = 2; x < doc.m_nCols - 2; ++x) {
            doc.m_aCell[y][x] = (x + y) % 2 == 0 ? CELL_EAST : CELL_EMPTY;
        }
    }
}

// Each try draws the column, then the row; the first try that lands on a maze cell wins.
TEST(PickStart, TakesTheFirstRandomTryOnAMazeCell) {
    CTressalineDoc doc;
    FillCheckerboard(doc);
    const int nInnerCols = doc.m_nCols - 4, nInnerRows = doc.m_nRows - 4;
    int nChecked = 0;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        CRandomSequence random(seed);
        int nTries = 0, x = 0, y = 0;
        for (; nTries < 10; ++nTries) {
            x = random.Next() % nInnerCols + 2;
            y = random.Next() % nInnerRows + 2;
            if (doc.m_aCell[y][x] != CELL_EMPTY) {
                break;
            }
        }
        if (nTries == 10) {
            continue;  // ten misses: left to the scan
        }
        doc.m_random.Seed(seed);
        ASSERT_TRUE(doc.PickStart());
        EXPECT_EQ(std::pair(doc.m_nX, doc.m_nY), std::pair(x, y));
        EXPECT_EQ(DrawsSince(doc.m_random, seed, 100), 2 * (nTries + 1));
        ++nChecked;
    }
    EXPECT_GT(nChecked, 150);
}

// Two starts far apart, missed by every random try: the scan from the random scan start
// takes the one that comes first in reading order, wrapping after the last interior cell.
TEST(PickStart, ScansInReadingOrderFromARandomCell) {
    CTressalineDoc doc;
    doc.OnCmdMsg(ID_SIZE_24X32, CN_COMMAND, nullptr);
    const int nInnerCols = doc.m_nCols - 4, nInnerRows = doc.m_nRows - 4;
    const int kA[2] = {5, 6}, kB[2] = {30, 20};
    auto index = [&](int x, int y) { return (y - 2) * nInnerCols + (x - 2); };
    const int nCells = nInnerCols * nInnerRows;
    int nChecked = 0, nWrapped = 0;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        CRandomSequence random(seed);
        bool bHit = false;
        for (int nTry = 0; nTry < 10; ++nTry) {
            const int x = random.Next() % nInnerCols + 2;
            const int y = random.Next() % nInnerRows + 2;
            bHit = bHit || (x == kA[0] && y == kA[1]) || (x == kB[0] && y == kB[1]);
        }
        if (bHit) {
            continue;
        }
        const int x0 = random.Next() % nInnerCols + 2;
        const int y0 = random.Next() % nInnerRows + 2;
        const int s = index(x0, y0);
        const int nToA = (index(kA[0], kA[1]) - s + nCells) % nCells;
        const int nToB = (index(kB[0], kB[1]) - s + nCells) % nCells;
        const int* want = nToA < nToB ? kA : kB;
        nWrapped += s > index(want[0], want[1]);

        doc.ClearMaze();
        doc.m_aCell[kA[1]][kA[0]] = CELL_WEST;
        doc.m_aCell[kB[1]][kB[0]] = CELL_WEST;
        doc.m_random.Seed(seed);
        ASSERT_TRUE(doc.PickStart());
        EXPECT_EQ(std::pair(doc.m_nX, doc.m_nY), std::pair(want[0], want[1]));
        EXPECT_EQ(DrawsSince(doc.m_random, seed, 100), 22);
        ++nChecked;
    }
    EXPECT_GT(nChecked, 150);
    EXPECT_GT(nWrapped, 0) << "no seed made the scan wrap";
}

// One cell of the maze, wherever it lies, is found by the tries or else by the scan from
// any scan start, across the wrap from the last interior cell to the first.
TEST(PickStart, FindsTheOnlyStartWhereverItLies) {
    CTressalineDoc doc;
    doc.OnCmdMsg(ID_SIZE_24X32, CN_COMMAND, nullptr);
    const int kSpots[][2] = {{2, 2}, {33, 2}, {2, 25}, {33, 25}, {17, 13}, {3, 2}, {32, 25}};
    for (const auto& spot : kSpots) {
        for (unsigned seed = 1; seed <= 60; ++seed) {
            SCOPED_TRACE("(" + std::to_string(spot[0]) + ", " + std::to_string(spot[1]) +
                         "), seed " + std::to_string(seed));
            doc.ClearMaze();
            doc.m_aCell[spot[1]][spot[0]] = CELL_SOUTH;
            doc.m_nX = 10;
            doc.m_nY = 10;
            doc.m_random.Seed(seed);
            ASSERT_TRUE(doc.PickStart());
            EXPECT_EQ(doc.m_nX, spot[0]);
            EXPECT_EQ(doc.m_nY, spot[1]);
        }
    }
}

// Every cell reached, border intact, openings paired but for the entrance and the exit,
// one tree with each crossing counted as two places, crossings exactly CELL_CROSSING;
// views told once; no cell outside the current grid touched. 1,000 seeds at each level;
// TRESSALINE_SOAK=N makes it N mazes spread over the seven levels, and the rate is shown.
TEST(Generate, EveryMazeIsOneTreeOverTheWholeInterior) {
    std::string error;
    const std::optional<long> nMazes = CountSetting("TRESSALINE_SOAK", 7 * 1000, 1000000000, error);
    ASSERT_TRUE(nMazes.has_value()) << error;
    const long nSeeds = (*nMazes + 6) / 7;  // per level
    auto pPlaces = std::make_unique<Places>();
    CCountingView view;
    CTressalineDoc doc;
    doc.AddView(&view);
    auto pBefore = std::make_unique<Snapshot>(doc);  // the array before each generation
    long nGenerated = 0, nCrossings = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 7; ++i) {
        doc.OnCmdMsg(kSizeIds[i], CN_COMMAND, nullptr);
        const int nLevel = doc.m_nLevel, nRows = doc.m_nRows, nCols = doc.m_nCols;
        for (long seed = 1; seed <= nSeeds; ++seed) {
            doc.m_random.Seed(static_cast<unsigned>(seed));
            view.m_nUpdates = 0;
            *pBefore = Snapshot(doc);
            doc.OnMazeGenerate();
            ++nGenerated;
            const ::testing::AssertionResult ok = IsFinishedMaze(doc, *pPlaces);
            ASSERT_TRUE(ok) << "level " << nLevel << ", seed " << seed;
            ASSERT_EQ(view.m_nUpdates, 1) << "level " << nLevel << ", seed " << seed;
            ASSERT_EQ(doc.m_nLevel, nLevel);
            ASSERT_EQ(doc.m_nRows, nRows);
            ASSERT_EQ(doc.m_nCols, nCols);
            for (int y = 0; y < MAX_GRID; ++y) {
                for (int x = 0; x < MAX_GRID; ++x) {
                    if (y < nRows && x < nCols) {
                        nCrossings += doc.m_aCell[y][x] == CELL_CROSSING;
                    } else {
                        ASSERT_EQ(doc.m_aCell[y][x], pBefore->aCell[y][x])
                            << "outside the grid at (" << x << ", " << y << "), level " << nLevel
                            << ", seed " << seed;
                    }
                }
            }
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GT(nCrossings, 0) << "the seeds never made a crossing";
    std::printf("%ld mazes, every invariant held, %ld crossings, %.1f s, %.0f mazes per second\n",
                nGenerated, nCrossings, seconds, seconds > 0 ? nGenerated / seconds : 0.0);
    ::testing::Test::RecordProperty("mazes", std::to_string(nGenerated));
    ::testing::Test::RecordProperty("mazes_per_second",
                                    std::to_string(seconds > 0 ? nGenerated / seconds : 0.0));
}

// The whole generation is one dig from the centre, then runs of digs from picked starts,
// each successful dig of a run followed by one break-off draw: replaying that sequence
// through the public steps gives the same maze and leaves the sequence at the same place.
TEST(Generate, DrawsFromItsSequenceInTheDocumentedOrder) {
    CTressalineDoc doc;
    for (const UINT nID : kSizeIds) {
        doc.OnCmdMsg(nID, CN_COMMAND, nullptr);
        for (unsigned seed = 1; seed <= 30; ++seed) {
            SCOPED_TRACE("level " + std::to_string(doc.m_nLevel) + ", seed " +
                         std::to_string(seed));
            doc.m_random.Seed(seed);
            doc.OnMazeGenerate();
            const Snapshot generated(doc);
            const int nNext = doc.m_random.Next();

            doc.m_random.Seed(seed);
            doc.m_nX = (doc.m_nCols - 4) / 2 + 2;
            doc.m_nY = (doc.m_nRows - 4) / 2 + 2;
            doc.ClearMaze();
            doc.Dig();
            int nBreakOffs = 0;
            while (doc.PickStart()) {
                while (doc.Dig()) {
                    if (doc.m_random.Next() % 97 == 0) {
                        ++nBreakOffs;
                        break;
                    }
                }
            }
            doc.m_aCell[2][2] |= CELL_NORTH;
            doc.m_aCell[doc.m_nRows - 3][doc.m_nCols - 3] |= CELL_SOUTH;
            EXPECT_TRUE(Snapshot(doc) == generated);
            EXPECT_EQ(doc.m_random.Next(), nNext);
        }
    }
}

TEST(Generate, AllocatesNothing) {
    CCountingView view;
    CTressalineDoc doc;
    doc.AddView(&view);
    const long nBefore = g_nAllocations;
    auto pProbe = std::make_unique<int>(1);
    ASSERT_EQ(g_nAllocations, nBefore + 1) << "allocations are not being counted";

    const long nStart = g_nAllocations;
    for (const UINT nID : kSizeIds) {
        doc.OnCmdMsg(nID, CN_COMMAND, nullptr);
        for (unsigned seed = 1; seed <= 20; ++seed) {
            doc.m_random.Seed(seed);
            doc.OnCmdMsg(ID_MAZE_GENERATE, CN_COMMAND, nullptr);
            doc.PickStart();
            doc.OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr);
            doc.Dig();
            doc.PickStart();
            doc.Dig();
        }
    }
    EXPECT_EQ(g_nAllocations, nStart);
    EXPECT_EQ(view.m_nUpdates, 7 * (1 + 20 * 2));
}

}  // namespace
