// Finds the way through a maze from its entrance to its exit, and counts what the maze is
// made of. A crossing cell holds two places: the east-west passage that arches over and
// the north-south passage that runs beneath it. A walker goes straight on through a
// crossing: entering it from the west it leaves to the east, entering from the north it
// leaves to the south. Everything lives in fixed arrays; nothing recurses or allocates.
#pragma once

#include "maze/MazeWalker.h"
#include "maze/TressalineDoc.h"

class CMazeSolver {
public:
    // Layers of a place: an ordinary cell and the over passage of a crossing share layer 0.
    static constexpr int LAYER_OVER = CMazeWalker::LAYER_OVER;
    static constexpr int LAYER_UNDER = CMazeWalker::LAYER_UNDER;
    // Every cell of the array, twice.
    static constexpr int MAX_PLACES = MAX_GRID * MAX_GRID * 2;

    using CPlace = CMazePlace;

    struct CStats {
        int nCrossings = 0;       // crossing cells (each is two places)
        int nDeadEnds = 0;        // cells with a single opening
        int nJunctions = 0;       // cells with three or four openings
        int nPlaces = 0;          // ordinary cells plus two per crossing
        int nPassages = 0;        // open joins between two places, each counted once
        int nReached = 0;         // places reached from the entrance
        int nUnpaired = 0;        // openings that the cell beyond does not answer (entrance and
                                  // exit aside)
        int nBadCells = 0;        // interior cells that are neither a passage nor a crossing
        int nSolutionLength = 0;  // places on the way from entrance to exit; 0 if none
        // One tree that reaches every place: connected, nothing unpaired, no bad cell and
        // exactly one passage fewer than places.
        BOOL bTree = FALSE;
    };

    CMazeSolver() = default;
    CMazeSolver(const CMazeSolver&) = delete;
    CMazeSolver& operator=(const CMazeSolver&) = delete;

    // Walks the document's current grid from the entrance (north opening of the top-left
    // interior cell) to the exit (south opening of the bottom-right interior cell). TRUE
    // when a way exists; the path and the statistics then describe it. Either way the
    // statistics describe the grid.
    BOOL Solve(const CTressalineDoc& doc);

    // The way found by the last Solve, entrance first; empty when there was none.
    int GetPathLength() const { return m_nPath; }
    const CPlace& GetPlace(int i) const { return m_aPath[i]; }
    const CStats& GetStats() const { return m_stats; }

private:
    const CTressalineDoc* m_pDoc = nullptr;
    int m_aParent[MAX_PLACES] = {};  // place reached from, -1 at the entrance; kUnseen
    int m_aQueue[MAX_PLACES] = {};
    CPlace m_aPath[MAX_PLACES] = {};
    int m_nPath = 0;
    CStats m_stats;

    // The place beyond p in direction d (0 east, 1 north, 2 west, 3 south), or -1 when p
    // does not open that way or the cell beyond is not a place that opens back.
    int Next(int nPlace, int d) const;
    // Whether p's cell opens in direction d along p's own passage.
    BOOL Opens(int nPlace, int d) const;
    void Count();
};
