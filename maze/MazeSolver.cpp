#include "maze/MazeSolver.h"

#include <bit>

namespace {
constexpr int kNorth = 1;
constexpr int kSouth = 3;
constexpr int kUnseen = -2;  // a parent value: the walk has not reached the place

constexpr bool IsPassage(std::int32_t nCode) {
    return nCode >= 1 && nCode <= 15;
}

// A place's number: the cell's position in the array, twice, then the layer.
constexpr int Index(int nCol, int nRow, int nLayer) {
    return (nRow * MAX_GRID + nCol) * 2 + nLayer;
}
constexpr int ColOf(int nPlace) {
    return nPlace / 2 % MAX_GRID;
}
constexpr int RowOf(int nPlace) {
    return nPlace / 2 / MAX_GRID;
}
constexpr int LayerOf(int nPlace) {
    return nPlace % 2;
}
}  // namespace

BOOL CMazeSolver::Opens(int nPlace, int d) const {
    return CMazeWalker::Opens(*m_pDoc, CPlace{ColOf(nPlace), RowOf(nPlace), LayerOf(nPlace)}, d);
}

int CMazeSolver::Next(int nPlace, int d) const {
    CPlace next;
    if (!CMazeWalker::Step(*m_pDoc, CPlace{ColOf(nPlace), RowOf(nPlace), LayerOf(nPlace)}, d,
                           next)) {
        return -1;
    }
    return Index(next.nCol, next.nRow, next.nLayer);
}

void CMazeSolver::Count() {
    const int nLastCol = m_pDoc->m_nCols - 3;
    const int nLastRow = m_pDoc->m_nRows - 3;
    for (int r = 2; r <= nLastRow; ++r) {
        for (int c = 2; c <= nLastCol; ++c) {
            const std::int32_t nCode = m_pDoc->m_aCell[r][c];
            int nLayers = 1;
            if (nCode == CELL_CROSSING) {
                ++m_stats.nCrossings;
                nLayers = 2;
            } else if (IsPassage(nCode)) {
                const int nOpenings = std::popcount(static_cast<unsigned>(nCode));
                m_stats.nDeadEnds += nOpenings == 1 ? 1 : 0;
                m_stats.nJunctions += nOpenings >= 3 ? 1 : 0;
            } else {
                ++m_stats.nBadCells;
                continue;
            }
            m_stats.nPlaces += nLayers;
            for (int nLayer = 0; nLayer < nLayers; ++nLayer) {
                const int nPlace = Index(c, r, nLayer);
                for (int d = 0; d < 4; ++d) {
                    if (!Opens(nPlace, d)) {
                        continue;
                    }
                    if (Next(nPlace, d) >= 0) {
                        // A join is seen from both of its places; count it from the west
                        // or north one only.
                        m_stats.nPassages += (d == 0 || d == kSouth) ? 1 : 0;
                    } else {
                        const bool bEntrance = c == 2 && r == 2 && d == kNorth;
                        const bool bExit = c == nLastCol && r == nLastRow && d == kSouth;
                        m_stats.nUnpaired += (bEntrance || bExit) ? 0 : 1;
                    }
                }
            }
        }
    }
}

BOOL CMazeSolver::Solve(const CTressalineDoc& doc) {
    m_pDoc = &doc;
    m_nPath = 0;
    m_stats = CStats{};
    // A grid must have an interior and fit the array.
    if (doc.m_nCols < 5 || doc.m_nCols > MAX_GRID || doc.m_nRows < 5 || doc.m_nRows > MAX_GRID) {
        return FALSE;
    }
    Count();

    // Entering through the north opening, or leaving through the south one, of a crossing
    // would use its under passage.
    const CPlace entrance = CMazeWalker::Entrance(doc);
    const CPlace exit = CMazeWalker::Exit(doc);
    const int nStart = Index(entrance.nCol, entrance.nRow, entrance.nLayer);
    const int nGoal = Index(exit.nCol, exit.nRow, exit.nLayer);
    const BOOL bEntrance = Opens(nStart, kNorth);
    const BOOL bExit = Opens(nGoal, kSouth);

    for (int& nParent : m_aParent) {
        nParent = kUnseen;
    }
    // Breadth first from the entrance; in a tree every place is reached along its one way.
    const std::int32_t nStartCode = doc.m_aCell[2][2];
    if (IsPassage(nStartCode) || nStartCode == CELL_CROSSING) {
        int nHead = 0;
        int nTail = 0;
        m_aParent[nStart] = -1;
        m_aQueue[nTail++] = nStart;
        while (nHead < nTail) {
            const int nPlace = m_aQueue[nHead++];
            for (int d = 0; d < 4; ++d) {
                const int nNext = Next(nPlace, d);
                if (nNext >= 0 && m_aParent[nNext] == kUnseen) {
                    m_aParent[nNext] = nPlace;
                    m_aQueue[nTail++] = nNext;  // each place is queued once: nTail <= MAX_PLACES
                }
            }
        }
        m_stats.nReached = nTail;
    }

    m_stats.bTree = bEntrance && bExit && m_stats.nBadCells == 0 && m_stats.nUnpaired == 0 &&
                    m_stats.nReached == m_stats.nPlaces && m_stats.nPassages == m_stats.nPlaces - 1;
    if (!bEntrance || !bExit || m_aParent[nGoal] == kUnseen) {
        return FALSE;
    }

    // Back from the exit along the parents, then turned round so that the entrance is first.
    for (int nPlace = nGoal; nPlace != -1; nPlace = m_aParent[nPlace]) {
        m_aPath[m_nPath++] = CPlace{ColOf(nPlace), RowOf(nPlace), LayerOf(nPlace)};
    }
    for (int i = 0, j = m_nPath - 1; i < j; ++i, --j) {
        const CPlace t = m_aPath[i];
        m_aPath[i] = m_aPath[j];
        m_aPath[j] = t;
    }
    m_stats.nSolutionLength = m_nPath;
    return TRUE;
}
