/*
 * Runs one game by joining a solver, a walker and a painter. Start solves the maze once and keeps
 * the way found; after that the walker holds the trail and decides which moves are allowed. The
 * methods that move the marker compare the trail before and after, and return the cells to draw
 * again. The document is held by reference while its cells are copied at the start, which is how a
 * changed maze is noticed.
 */
#include "site/PlayGame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "maze/MazeSolver.h"
#include "view/TressalineView.h"

namespace {

// Indexed by direction: 0 east, 1 north, 2 west, 3 south. Rows grow downward, so north is -1. The
// walker's DIR_ values and the name tables in Describe follow the same numbering.
constexpr int kDx[4] = {1, 0, -1, 0};
constexpr int kDy[4] = {0, -1, 0, 1};

// The direction from place a to its neighbour b; -1 when b is no neighbour.
int Toward(const CMazePlace& a, const CMazePlace& b) {
    for (int d = 0; d < 4; ++d) {
        if (b.nCol == a.nCol + kDx[d] && b.nRow == a.nRow + kDy[d]) {
            return d;
        }
    }
    return -1;
}

// Row by row, only the part of the array in use, so that what lies beyond the grid's size never
// counts in a comparison.
std::vector<std::int32_t> CellsOf(const CTressalineDoc& doc) {
    std::vector<std::int32_t> cells;
    cells.reserve(static_cast<std::size_t>(doc.m_nRows) * doc.m_nCols);
    for (int r = 0; r < doc.m_nRows; ++r) {
        cells.insert(cells.end(), doc.m_aCell[r], doc.m_aCell[r] + doc.m_nCols);
    }
    return cells;
}

}  // namespace

std::unique_ptr<CPlayGame> CPlayGame::Start(CTressalineView* pView) {
    const CTressalineDoc* pDoc = pView != nullptr ? pView->GetDocument() : nullptr;
    // The grid is four rows and four columns larger than the maze (6 by 8 is held as 10 by 12), so
    // below 5 there is no interior cell.
    if (pDoc == nullptr || pDoc->m_nRows < 5 || pDoc->m_nCols < 5 || pDoc->m_nRows > MAX_GRID ||
        pDoc->m_nCols > MAX_GRID) {
        return nullptr;
    }
    // The solver is large (fixed arrays for every place of the largest grid): on the heap.
    const auto pSolver = std::make_unique<CMazeSolver>();
    if (!pSolver->Solve(*pDoc)) {
        return nullptr;
    }
    std::vector<CMazePlace> way;
    // Copied out because the solver is gone when this function returns.
    for (int i = 0; i < pSolver->GetPathLength(); ++i) {
        way.push_back(pSolver->GetPlace(i));
    }
    return std::unique_ptr<CPlayGame>(new CPlayGame(pView, std::move(way)));
}

// Start has already checked the view and its document. Members are initialised in the order the
// class declares them, so m_doc must stay declared before the sizes and cells read from it.
CPlayGame::CPlayGame(CTressalineView* pView, std::vector<CMazePlace> way)
    : m_doc(*pView->GetDocument()),
      m_nRows(m_doc.m_nRows),
      m_nCols(m_doc.m_nCols),
      m_cells(CellsOf(m_doc)),
      m_walk(m_doc),
      m_painter(pView),
      m_way(std::move(way)) {}

BOOL CPlayGame::IsOnItsMaze() const {
    // The sizes must be compared too: grids of 10 by 12 and 12 by 10 both flatten to 120 cells.
    return m_doc.m_nRows == m_nRows && m_doc.m_nCols == m_nCols && CellsOf(m_doc) == m_cells;
}

CMazeWalker::EMove CPlayGame::Move(int d, std::vector<CPoint>& rCells) {
    // A copy, because the move changes the walker's own trail.
    const std::vector<CMazePlace> before = m_walk.GetTrail();
    const CMazeWalker::EMove result = m_walk.Move(d);
    rCells = CPlayPainter::ChangedCells(before, m_walk.GetTrail());
    return result;
}

BOOL CPlayGame::Undo(std::vector<CPoint>& rCells) {
    const std::vector<CMazePlace> before = m_walk.GetTrail();
    const BOOL bDone = m_walk.Undo();
    rCells = CPlayPainter::ChangedCells(before, m_walk.GetTrail());
    return bDone;
}

BOOL CPlayGame::GoBackToCell(CPoint cell, std::vector<CPoint>& rCells) {
    rCells.clear();
    const std::vector<CMazePlace>& trail = m_walk.GetTrail();
    // The latest place in the cell before the current one: a crossing walked beneath and
    // later over is one cell, gone back to where the trail last passed it.
    for (std::size_t i = trail.size() - 1; i-- > 0;) {
        if (trail[i].nCol == cell.x && trail[i].nRow == cell.y) {
            const std::vector<CMazePlace> before = trail;
            if (!m_walk.GoBackTo(static_cast<int>(i))) {
                return FALSE;
            }
            rCells = CPlayPainter::ChangedCells(before, m_walk.GetTrail());
            return TRUE;
        }
    }
    return FALSE;
}

CMazeWalker::EMove CPlayGame::MoveToward(CPoint cell, std::vector<CPoint>& rCells, int& rBlocked) {
    const std::vector<CMazePlace> before = m_walk.GetTrail();
    // This result stands if no step is taken, whether the marker is already in cell or the game is
    // finished; rBlocked staying -1 tells both from a wall.
    CMazeWalker::EMove result = CMazeWalker::MOVE_BLOCKED;
    rBlocked = -1;
    // Each move brings the marker one cell nearer: the loop ends.
    while (!m_walk.IsFinished()) {
        const CMazePlace& at = m_walk.GetPlace();
        const int dx = cell.x - at.nCol;
        const int dy = cell.y - at.nRow;
        if (dx == 0 && dy == 0) {
            break;
        }
        const int nAcross = dx > 0 ? CMazeWalker::DIR_EAST : CMazeWalker::DIR_WEST;
        const int nDown = dy > 0 ? CMazeWalker::DIR_SOUTH : CMazeWalker::DIR_NORTH;
        int aTry[2] = {-1, -1};
        // With cell 3 east and 1 south, east is tried first and south second; a tie goes across
        // first. An axis with no distance left is never tried, so the marker cannot be led away
        // from cell.
        if (std::abs(dx) >= std::abs(dy)) {
            aTry[0] = nAcross;
            aTry[1] = dy != 0 ? nDown : -1;
        } else {
            aTry[0] = nDown;
            aTry[1] = dx != 0 ? nAcross : -1;
        }
        CMazeWalker::EMove step = CMazeWalker::MOVE_BLOCKED;
        for (const int d : aTry) {
            // Any result but blocked ends the tries, a step back along the trail included, so a
            // drag can also retrace the walk.
            if (d >= 0 && (step = m_walk.Move(d)) != CMazeWalker::MOVE_BLOCKED) {
                break;
            }
        }
        // Earlier steps of the same drag stand, so a blocked result can come with changed cells.
        // aTry[0] is a real direction here, since at least one distance is not zero.
        if (step == CMazeWalker::MOVE_BLOCKED) {
            rBlocked = aTry[0];
            result = CMazeWalker::MOVE_BLOCKED;
            break;
        }
        result = step;
    }
    rCells = CPlayPainter::ChangedCells(before, m_walk.GetTrail());
    return result;
}

void CPlayGame::Draw(CDC* pDC) const {
    m_painter.DrawAll(pDC, m_walk, m_bWayShown ? &m_way : nullptr);
}

void CPlayGame::DrawCells(CDC* pDC, const std::vector<CPoint>& cells) const {
    m_painter.DrawWalk(pDC, m_walk, cells, m_bWayShown ? &m_way : nullptr);
}

std::vector<CRect> CPlayGame::CellRects(const std::vector<CPoint>& cells) const {
    std::vector<CRect> rects;
    rects.reserve(cells.size());
    for (const CPoint& cell : cells) {
        // Kept in the order of cells: the caller draws cells[i] into rectangle i.
        rects.push_back(m_painter.GetCellRect(cell.x, cell.y));
    }
    return rects;
}

BOOL CPlayGame::IsOnMarker(CPoint point, int nReach) const {
    const CMazePlace& at = m_walk.GetPlace();
    CPoint cell;
    // The whole cell counts, even where it is larger than nReach; the distance matters only
    // outside it. With a reach of 22, a point 15 right of and 15 below the centre is about 21.2
    // away and still counts.
    if (m_painter.CellFromPoint(point, cell) && cell.x == at.nCol && cell.y == at.nRow) {
        return TRUE;
    }
    const CPoint centre = m_painter.GetMarkerCentre(at);
    const double fDistance = std::hypot(point.x - centre.x, point.y - centre.y);
    return fDistance <= nReach;
}

std::string CPlayGame::Describe() const {
    static const char* const kNames[4] = {"east", "north", "west", "south"};
    static const char kLetters[4] = {'E', 'N', 'W', 'S'};
    auto flag = [](BOOL b) { return b ? std::string("true") : std::string("false"); };
    const CMazePlace& at = m_walk.GetPlace();
    const bool bCrossing = m_doc.m_aCell[at.nRow][at.nCol] == CELL_CROSSING;
    // Grid row 2 is the maze's first row, so taking 1 off counts from 1; columns likewise.
    std::string s = "{\"row\":" + std::to_string(at.nRow - 1) +
                    ",\"col\":" + std::to_string(at.nCol - 1) + ",\"layer\":\"" +
                    (!bCrossing                              ? ""
                     : at.nLayer == CMazeWalker::LAYER_UNDER ? "under"
                                                             : "over") +
                    "\",\"ways\":[";
    // Told as a compass is read: north, east, south, west.
    const int nWays = CMazeWalker::Ways(m_doc, at);
    bool bFirst = true;
    for (const int d : {CMazeWalker::DIR_NORTH, CMazeWalker::DIR_EAST, CMazeWalker::DIR_SOUTH,
                        CMazeWalker::DIR_WEST}) {
        // Bit d of nWays stands for direction d: a value of 5 has bits 0 and 2 set and gives
        // "east","west".
        if ((nWays & (1 << d)) != 0) {
            s += std::string(bFirst ? "" : ",") + "\"" + kNames[d] + "\"";
            bFirst = false;
        }
    }
    // A way of 40 places is 39 moves. An empty way is told as 0, as its unsigned size less 1 would
    // wrap round.
    s += "],\"moves\":" + std::to_string(m_walk.GetMoves()) +
         ",\"trail\":" + std::to_string(m_walk.GetTrail().size()) +
         ",\"finished\":" + flag(m_walk.IsFinished()) +
         ",\"shortest\":" + std::to_string(m_way.empty() ? 0 : m_way.size() - 1) +
         ",\"wayShown\":" + flag(m_bWayShown) + ",\"wayWasShown\":" + flag(m_bWayWasShown) +
         ",\"way\":\"";
    if (m_bWayShown) {
        // One letter for each step between two places, so it starts at the second; while the way
        // is hidden the string stays empty.
        for (std::size_t i = 1; i < m_way.size(); ++i) {
            const int d = Toward(m_way[i - 1], m_way[i]);
            s += d >= 0 ? kLetters[d] : '?';
        }
    }
    const CRect cell = m_painter.GetCellRect(at.nCol, at.nRow);
    const CPoint marker = m_painter.GetMarkerCentre(at);
    s += "\",\"cell\":[" + std::to_string(cell.left) + "," + std::to_string(cell.top) + "," +
         std::to_string(cell.Width()) + "],\"marker\":[" + std::to_string(marker.x) + "," +
         std::to_string(marker.y) + "," + std::to_string(m_painter.GetMarkerRadius()) + "]}";
    return s;
}
