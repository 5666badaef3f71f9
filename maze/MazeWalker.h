// Where one can go in a maze, and a walk through it for play.
//
// A place is a cell and, for a crossing, one of its two passages: the east-west passage
// that arches over (layer 0, which ordinary cells share) and the north-south passage that
// runs beneath it (layer 1). From a place one moves to the next cell in a direction when
// the place's passage opens that way and the cell beyond opens back: straight on through a
// crossing, never turning inside one, and never out of the interior. The solver finds its
// way by the same rules, so walking the solver's way always reaches the exit.
#pragma once

#include <vector>

#include "maze/TressalineDoc.h"

struct CMazePlace {
    int nCol = 0;
    int nRow = 0;
    int nLayer = 0;  // CMazeWalker::LAYER_UNDER: the passage beneath a crossing
    friend constexpr bool operator==(const CMazePlace&, const CMazePlace&) = default;
};

class CMazeWalker {
public:
    static constexpr int LAYER_OVER = 0;
    static constexpr int LAYER_UNDER = 1;
    // Directions, as the document's Move takes them.
    static constexpr int DIR_EAST = 0;
    static constexpr int DIR_NORTH = 1;
    static constexpr int DIR_WEST = 2;
    static constexpr int DIR_SOUTH = 3;

    // ---- the rules ----

    static BOOL IsInterior(const CTressalineDoc& doc, int nCol, int nRow) {
        return nCol >= 2 && nCol <= doc.m_nCols - 3 && nRow >= 2 && nRow <= doc.m_nRows - 3;
    }
    // Whether p's own passage opens in direction d (whatever lies beyond).
    static BOOL Opens(const CTressalineDoc& doc, const CMazePlace& p, int d) {
        const std::int32_t nCode = doc.m_aCell[p.nRow][p.nCol];
        if (nCode == CELL_CROSSING) {
            // The over passage runs east-west (even directions), the under one north-south.
            return (d % 2 == 0) == (p.nLayer == LAYER_OVER);
        }
        return nCode >= 1 && nCode <= 15 && p.nLayer == LAYER_OVER && (nCode & (1 << d)) != 0;
    }
    // The place one reaches from p in direction d; FALSE, rTo untouched, when p does not open
    // that way, the cell beyond lies outside the interior or does not open back.
    static BOOL Step(const CTressalineDoc& doc, const CMazePlace& p, int d, CMazePlace& rTo) {
        if (!Opens(doc, p, d)) {
            return FALSE;
        }
        const int nCol = p.nCol + (d == DIR_EAST ? 1 : d == DIR_WEST ? -1 : 0);
        const int nRow = p.nRow + (d == DIR_SOUTH ? 1 : d == DIR_NORTH ? -1 : 0);
        if (!IsInterior(doc, nCol, nRow)) {
            return FALSE;
        }
        const std::int32_t nCode = doc.m_aCell[nRow][nCol];
        if (nCode == CELL_CROSSING) {
            // Straight on: arriving along the east-west axis is the passage over.
            rTo = CMazePlace{nCol, nRow, d % 2 == 0 ? LAYER_OVER : LAYER_UNDER};
            return TRUE;
        }
        if (nCode >= 1 && nCode <= 15 && (nCode & (1 << ((d + 2) & 3))) != 0) {
            rTo = CMazePlace{nCol, nRow, LAYER_OVER};
            return TRUE;
        }
        return FALSE;
    }
    // The directions one can move in from p, as bits 1 << d.
    static int Ways(const CTressalineDoc& doc, const CMazePlace& p);
    // The entrance, the north opening of the top-left interior cell, and the exit, the south
    // opening of the bottom-right one: on a crossing, its passage beneath.
    static CMazePlace Entrance(const CTressalineDoc& doc);
    static CMazePlace Exit(const CTressalineDoc& doc);

    // ---- a walk ----

    enum EMove {
        MOVE_STEPPED,   // on to a new place
        MOVE_BACK,      // back along the trail: the last step taken back
        MOVE_BLOCKED,   // a wall, the border, a turn inside a crossing, or the walk is over
        MOVE_FINISHED,  // a step that reached the exit
    };

    // A walk that starts at doc's entrance. doc must outlive it and keep its maze; a new
    // maze needs a new walk (or Reset).
    explicit CMazeWalker(const CTressalineDoc& doc);

    // Back to the entrance, with no trail and no moves.
    void Reset();
    // One move in direction d. A move onto the place before the current one on the trail
    // takes the last step back.
    EMove Move(int d);
    // Takes the last step back; FALSE at the entrance or when the walk is over.
    BOOL Undo();
    // Goes back along the trail to its nIndex-th place (0 is the entrance); FALSE, nothing
    // changed, when there is no such place or the walk is over.
    BOOL GoBackTo(int nIndex);

    const CMazePlace& GetPlace() const { return m_trail.back(); }
    // The way walked, entrance first, the current place last.
    const std::vector<CMazePlace>& GetTrail() const { return m_trail; }
    // Where in the trail p is, or -1.
    int FindInTrail(const CMazePlace& p) const;
    // Steps taken, forward and back.
    int GetMoves() const { return m_nMoves; }
    BOOL IsFinished() const { return m_bFinished; }

private:
    const CTressalineDoc& m_doc;
    std::vector<CMazePlace> m_trail;
    int m_nMoves = 0;
    BOOL m_bFinished = FALSE;
};
