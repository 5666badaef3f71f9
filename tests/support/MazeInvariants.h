// What every maze of the document must be: the border ring intact, interior cells holding
// passage codes or exact crossings, openings in pairs, and the passages forming one tree.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "maze/TressalineDoc.h"

namespace maze_invariants {

constexpr int kDx[4] = {1, 0, -1, 0};
constexpr int kDy[4] = {0, -1, 0, 1};
constexpr const char* kDirName[4] = {"east", "north", "west", "south"};
constexpr std::int32_t Bit(int d) {
    return 1 << (d & 3);
}
constexpr int Back(int d) {
    return (d + 2) & 3;
}

// A passage place: a cell, or one of the two passages of a crossing cell. Too large for
// the stack of a test thread many times over; make one and keep it.
class Places {
public:
    // Joins two places; false when they were already joined (the passages close a loop).
    bool Join(int a, int b) {
        a = Root(a);
        b = Root(b);
        if (a == b) {
            return false;
        }
        m_aParent[a] = b;
        return true;
    }
    void Reset() {
        for (int i = 0; i < kCount; ++i) {
            m_aParent[i] = i;
        }
    }
    static int Across(int x, int y) { return y * MAX_GRID + x; }  // east-west passage
    static int Down(int x, int y, bool bCrossing) {               // north-south passage
        return Across(x, y) + (bCrossing ? MAX_GRID * MAX_GRID : 0);
    }

private:
    static constexpr int kCount = 2 * MAX_GRID * MAX_GRID;
    int Root(int i) {
        while (m_aParent[i] != i) {
            i = m_aParent[i] = m_aParent[m_aParent[i]];
        }
        return i;
    }
    int m_aParent[kCount];
};

enum class Stage {
    kGrowing,   // part dug: empty interior cells allowed, no opening into the border
    kFinished,  // generated: every interior cell reached, entrance and exit open
};

// The maze of the current grid at the given stage. While growing, the cells reached so far
// form the one tree (a cleared grid has none).
inline ::testing::AssertionResult IsMaze(const CTressalineDoc& d, Stage stage, Places& places) {
    auto fail = [](int x, int y) {
        return ::testing::AssertionFailure() << "at (" << x << ", " << y << "): ";
    };
    const bool bFinished = stage == Stage::kFinished;
    const int nCols = d.m_nCols, nRows = d.m_nRows;
    const int xExit = nCols - 3, yExit = nRows - 3;
    auto interior = [&](int x, int y) {
        return x >= 2 && y >= 2 && x < nCols - 2 && y < nRows - 2;
    };
    places.Reset();
    int nPlaces = 0, nPassages = 0;
    for (int y = 0; y < nRows; ++y) {
        for (int x = 0; x < nCols; ++x) {
            const std::int32_t v = d.m_aCell[y][x];
            if (!interior(x, y)) {
                if (v != CELL_BORDER) {
                    return fail(x, y) << "border cell holds " << v;
                }
                continue;
            }
            if (v == CELL_EMPTY && !bFinished) {
                continue;
            }
            const bool bCrossing = v == CELL_CROSSING;
            if (!bCrossing && (v < 1 || v > 15)) {
                return fail(x, y) << "interior cell holds " << v;
            }
            nPlaces += bCrossing ? 2 : 1;
            for (int dir = 0; dir < 4; ++dir) {
                if ((v & Bit(dir)) == 0) {
                    continue;
                }
                const int nx = x + kDx[dir], ny = y + kDy[dir];
                if (!interior(nx, ny)) {
                    const bool bOpening = bFinished && ((x == 2 && y == 2 && dir == 1) ||
                                                        (x == xExit && y == yExit && dir == 3));
                    if (!bOpening) {
                        return fail(x, y) << "opens " << kDirName[dir] << " into the border";
                    }
                    continue;
                }
                const std::int32_t n = d.m_aCell[ny][nx];
                if ((n & Bit(Back(dir))) == 0) {
                    return fail(x, y) << "opens " << kDirName[dir] << " to a cell holding " << n;
                }
                if (dir == 0 || dir == 3) {  // count each passage once, from its west or north end
                    const bool bOk = dir == 0
                                         ? places.Join(Places::Across(x, y), Places::Across(nx, ny))
                                         : places.Join(Places::Down(x, y, bCrossing),
                                                       Places::Down(nx, ny, n == CELL_CROSSING));
                    if (!bOk) {
                        return fail(x, y) << "the passage " << kDirName[dir] << " closes a loop";
                    }
                    ++nPassages;
                }
            }
        }
    }
    // Without loops, one piece has one passage fewer than places.
    if (nPlaces > 0 && nPassages != nPlaces - 1) {
        return ::testing::AssertionFailure()
               << nPlaces << " places joined by " << nPassages << " passages: not one tree";
    }
    if (bFinished) {
        if ((d.m_aCell[2][2] & CELL_NORTH) == 0 || d.m_aCell[2][2] == CELL_CROSSING) {
            return fail(2, 2) << "no entrance";
        }
        if ((d.m_aCell[yExit][xExit] & CELL_SOUTH) == 0 ||
            d.m_aCell[yExit][xExit] == CELL_CROSSING) {
            return fail(xExit, yExit) << "no exit";
        }
    }
    return ::testing::AssertionSuccess();
}

// A generated maze, with the cursor left in the interior.
inline ::testing::AssertionResult IsFinishedMaze(const CTressalineDoc& d, Places& places) {
    ::testing::AssertionResult ok = IsMaze(d, Stage::kFinished, places);
    if (ok && (d.m_nX < 2 || d.m_nY < 2 || d.m_nX >= d.m_nCols - 2 || d.m_nY >= d.m_nRows - 2)) {
        return ::testing::AssertionFailure()
               << "cursor (" << d.m_nX << ", " << d.m_nY << ") outside the interior";
    }
    return ok;
}

}  // namespace maze_invariants
