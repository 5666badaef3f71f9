/*
 * Applies the header's one-step rule to list the ways out of a place and to keep a walk as a
 * trail. The trail always holds at least the entrance, so the current place is its last element.
 * Reaching the exit freezes the walk until Reset.
 */
#include "maze/MazeWalker.h"

int CMazeWalker::Ways(const CTressalineDoc& doc, const CMazePlace& p) {
    int nWays = 0;
    CMazePlace next;
    for (int d = 0; d < 4; ++d) {
        if (Step(doc, p, d, next)) {
            nWays |= 1 << d;
        }
    }
    return nWays;
}

CMazePlace CMazeWalker::Entrance(const CTressalineDoc& doc) {
    return CMazePlace{2, 2, doc.m_aCell[2][2] == CELL_CROSSING ? LAYER_UNDER : LAYER_OVER};
}

CMazePlace CMazeWalker::Exit(const CTressalineDoc& doc) {
    const int nCol = doc.m_nCols - 3;
    const int nRow = doc.m_nRows - 3;
    return CMazePlace{nCol, nRow,
                      doc.m_aCell[nRow][nCol] == CELL_CROSSING ? LAYER_UNDER : LAYER_OVER};
}

CMazeWalker::CMazeWalker(const CTressalineDoc& doc) : m_doc(doc) {
    Reset();
}

void CMazeWalker::Reset() {
    m_trail.assign(1, Entrance(m_doc));
    m_nMoves = 0;
    // In a 5 by 5 grid the entrance and exit are both cell (2, 2), so the walk is over at once.
    m_bFinished = GetPlace() == Exit(m_doc);
}

CMazeWalker::EMove CMazeWalker::Move(int d) {
    CMazePlace next;
    if (m_bFinished || d < 0 || d > 3 || !Step(m_doc, GetPlace(), d, next)) {
        return MOVE_BLOCKED;
    }
    ++m_nMoves;
    // The layer is compared too; closing a loop onto any earlier place appends it again.
    if (m_trail.size() >= 2 && m_trail[m_trail.size() - 2] == next) {
        m_trail.pop_back();
        return MOVE_BACK;
    }
    m_trail.push_back(next);
    if (next == Exit(m_doc)) {
        m_bFinished = TRUE;
        return MOVE_FINISHED;
    }
    return MOVE_STEPPED;
}

BOOL CMazeWalker::Undo() {
    // At the entrance this passes -1, which GoBackTo refuses.
    return GoBackTo(static_cast<int>(m_trail.size()) - 2);
}

BOOL CMazeWalker::GoBackTo(int nIndex) {
    const int nLast = static_cast<int>(m_trail.size()) - 1;
    if (m_bFinished || nIndex < 0 || nIndex >= nLast) {
        return FALSE;
    }
    // Each place dropped counts as a move: from index 5 to 2 adds 3.
    m_nMoves += nLast - nIndex;
    m_trail.resize(static_cast<std::size_t>(nIndex) + 1);
    return TRUE;
}

int CMazeWalker::FindInTrail(const CMazePlace& p) const {
    // Searched from the end, so a place walked twice gives its latest index.
    for (std::size_t i = m_trail.size(); i-- > 0;) {
        if (m_trail[i] == p) {
            return static_cast<int>(i);
        }
    }
    return -1;
}
