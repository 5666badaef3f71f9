// A hand-built maze for the solver's and the walker's tests.
#pragma once

#include <cstdint>

#include "maze/MazeWalker.h"
#include "maze/TressalineDoc.h"

// A hand-built 6x8 maze, one tree over every cell, with two crossings. Interior
// coordinates (0..7, 0..5) are offset by the border ring. The way from the entrance runs
// east along the top, beneath the crossing at (3, 1), and later over the one at (5, 4):
// (0,0) (1,0) (2,0) (3,0) (3,1 under) (3,2) (4,2) (4,3) (4,4) (5,4 over) (6,4) (6,5) (7,5).
class HandMaze {
    static constexpr int E = 0, N = 1, W = 2, S = 3;

public:
    HandMaze() {
        doc.OnSize6x8();
        for (int r = 2; r < doc.m_nRows - 2; ++r) {
            for (int c = 2; c < doc.m_nCols - 2; ++c) {
                doc.m_aCell[r][c] = CELL_EMPTY;
            }
        }
        Cell(0, 0) |= CELL_NORTH;  // entrance
        Cell(7, 5) |= CELL_SOUTH;  // exit
        // The way through.
        Join(0, 0, E), Join(1, 0, E), Join(2, 0, E), Join(3, 0, S), Join(3, 1, S);
        Join(3, 2, E), Join(4, 2, S), Join(4, 3, S), Join(4, 4, E), Join(5, 4, E);
        Join(6, 4, S), Join(6, 5, E);
        // The side passages.
        Join(0, 0, S), Join(0, 1, E), Join(1, 1, E), Join(2, 1, E), Join(3, 1, E);
        Join(4, 1, E), Join(5, 1, N), Join(5, 0, W), Join(5, 0, E), Join(6, 0, E);
        Join(7, 0, S), Join(5, 1, E), Join(7, 1, S), Join(7, 2, W), Join(6, 2, W);
        Join(7, 2, S), Join(7, 3, S), Join(7, 3, W), Join(6, 3, W), Join(5, 3, S);
        Join(5, 4, S), Join(5, 5, W), Join(4, 5, W), Join(3, 5, W), Join(2, 5, W);
        Join(1, 5, W), Join(0, 5, N), Join(0, 4, N), Join(0, 3, N), Join(0, 2, E);
        Join(1, 2, E), Join(0, 3, E), Join(1, 3, E), Join(2, 3, E), Join(1, 5, N);
        Join(1, 4, E), Join(2, 4, E);
        Cell(3, 1) = CELL_CROSSING;
        Cell(5, 4) = CELL_CROSSING;
    }
    std::int32_t& Cell(int c, int r) { return doc.m_aCell[r + 2][c + 2]; }
    // Opens (c, r) toward direction d and its neighbour back.
    void Join(int c, int r, int d) {
        constexpr int kDx[4] = {1, 0, -1, 0};
        constexpr int kDy[4] = {0, -1, 0, 1};
        Cell(c, r) |= 1 << d;
        Cell(c + kDx[d], r + kDy[d]) |= 1 << ((d + 2) & 3);
    }
    static CMazePlace At(int c, int r, int nLayer = CMazeWalker::LAYER_OVER) {
        return CMazePlace{c + 2, r + 2, nLayer};
    }
    CTressalineDoc doc;
};
