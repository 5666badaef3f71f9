// The maze generator written plainly, as a yardstick for the document's: every start scan
// tests every interior cell in turn until one qualifies. It works on its own copy of a
// document's grid, cursor and random sequence, draws from that sequence in the same order
// and counts its draws.
#pragma once

#include <cstdint>
#include <cstring>

#include "maze/RandomSequence.h"
#include "maze/TressalineDoc.h"

// Generates a maze by growing passages from cells already reached. Of copies a document's state;
// Generate then clears the grid, digs at the centre, and alternates PickStart with runs of Dig
// until no reached cell has room left. Both share the cursor and the random sequence, so changing
// the number or order of draws can change the maze that a seed gives.
struct CPlainGenerator {
    static constexpr int kDx[4] = {1, 0, -1, 0};  // per direction: east, north, west, south
    static constexpr int kDy[4] = {0, -1, 0, 1};

    int nRows = 0, nCols = 0, nX = 0, nY = 0;
    std::int32_t aCell[MAX_GRID][MAX_GRID] = {};
    CRandomSequence random;
    long nDraws = 0;

    static CPlainGenerator Of(const CTressalineDoc& doc) {
        CPlainGenerator g;
        g.nRows = doc.m_nRows;
        g.nCols = doc.m_nCols;
        g.nX = doc.m_nX;
        g.nY = doc.m_nY;
        std::memcpy(g.aCell, doc.m_aCell, sizeof g.aCell);
        g.random = doc.m_random;
        return g;
    }
    int Rand() {
        ++nDraws;
        return random.Next();
    }
    std::int32_t& At(int x, int y) { return aCell[y][x]; }
    void Move(int d) {
        d &= 3;
        At(nX, nY) |= 1 << d;
        nX += kDx[d];
        nY += kDy[d];
        At(nX, nY) |= 1 << ((d + 2) & 3);
    }
    bool Crossable(int x, int y, int d) {
        // Going east or west, the next cell must be exactly a straight north-south passage; a bend
        // or junction does not match. The border ring is two cells thick, so looking two cells
        // ahead from an interior cell stays in the grid.
        const std::int32_t across = d % 2 == 0 ? CELL_NORTH | CELL_SOUTH : CELL_EAST | CELL_WEST;
        return At(x + kDx[d], y + kDy[d]) == across &&
               At(x + 2 * kDx[d], y + 2 * kDy[d]) == CELL_EMPTY;
    }
    bool Dig() {
        int a = Rand() & 7;
        for (int nAttempt = 0; nAttempt < 8; ++nAttempt) {
            bool bDug = false;
            if (a < 4) {
                if (At(nX + kDx[a], nY + kDy[a]) == CELL_EMPTY) {
                    Move(a);
                    bDug = true;
                }
            } else {
                // With a at 4 all four directions are tried, with 6 only west and south. The loop
                // goes on from the new cell after a crossing, so one Dig can cross several
                // passages.
                for (int d = a - 4; d < 4; ++d) {
                    if (Crossable(nX, nY, d)) {
                        Move(d);
                        At(nX, nY) = CELL_CROSSING;
                        Move(d);
                        bDug = true;
                    }
                }
            }
            if (bDug) {
                return true;
            }
            a = (a + 1) & 7;
        }
        return false;
    }
    bool CanDig(int x, int y) {
        for (int d = 0; d < 4; ++d) {
            if (At(x + kDx[d], y + kDy[d]) == CELL_EMPTY) {
                return true;
            }
        }
        for (int d = 0; d < 4; ++d) {
            if (Crossable(x, y, d)) {
                return true;
            }
        }
        return false;
    }
    bool IsStart(int x, int y) { return At(x, y) != CELL_EMPTY && CanDig(x, y); }
    bool PickStart() {
        for (int nTry = 0; nTry < 10; ++nTry) {
            const int x = Rand() % (nCols - 4) + 2;
            const int y = Rand() % (nRows - 4) + 2;
            if (IsStart(x, y)) {
                nX = x;
                nY = y;
                return true;
            }
        }
        // After ten failed tries a scan begins at a random cell and wraps row by row back to it,
        // testing each interior cell once.
        const int x0 = Rand() % (nCols - 4) + 2;
        const int y0 = Rand() % (nRows - 4) + 2;
        int x = x0, y = y0;
        do {
            if (IsStart(x, y)) {
                nX = x;
                nY = y;
                return true;
            }
            if (++x == nCols - 2) {
                x = 2;
                if (++y == nRows - 2) {
                    y = 2;
                }
            }
        } while (x != x0 || y != y0);
        // During Generate this means no empty cell is left: one would have a reached neighbour
        // able to dig into it.
        return false;
    }
    void Generate() {
        nX = (nCols - 4) / 2 + 2;
        nY = (nRows - 4) / 2 + 2;
        for (int y = 0; y < nRows; ++y) {
            for (int x = 0; x < nCols; ++x) {
                const bool bRing = x < 2 || y < 2 || x >= nCols - 2 || y >= nRows - 2;
                At(x, y) = bRing ? CELL_BORDER : CELL_EMPTY;
            }
        }
        // Needed before PickStart, which accepts only cells already reached and would find none in
        // a cleared grid.
        Dig();
        while (PickStart()) {
            // A run ends when Dig is blocked, or after a dig when the draw is a multiple of 97; a
            // blocked Dig skips that draw.
            while (Dig() && Rand() % 97 != 0) {
            }
        }
        At(2, 2) |= CELL_NORTH;
        At(nCols - 3, nRows - 3) |= CELL_SOUTH;
    }
};
