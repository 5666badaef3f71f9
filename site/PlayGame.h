// A game on the page: the player walks the document's maze from its entrance to its exit by
// the maze's own rules of movement (CMazeWalker), and the walk is drawn over the view's
// picture (CPlayPainter). The game belongs to the maze it started on: once the document
// holds another maze (or none), IsOnItsMaze says so and the game must end.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/Afx.h"
#include "maze/MazeWalker.h"
#include "maze/TressalineDoc.h"
#include "view/PlayPainter.h"

class CDC;
class CTressalineView;

class CPlayGame {
public:
    // A game on the maze that pView's document holds, the marker at its entrance; null when
    // the document holds no maze with a way through (an empty grid). pView must outlive it.
    static std::unique_ptr<CPlayGame> Start(CTressalineView* pView);

    CPlayGame(const CPlayGame&) = delete;
    CPlayGame& operator=(const CPlayGame&) = delete;

    // Whether the document still holds the maze the game started on, cell for cell.
    BOOL IsOnItsMaze() const;

    // The moves of the game. Each puts into rCells the cells whose picture the move changed
    // (none when nothing moved).
    // One move in direction d (CMazeWalker::DIR_...).
    CMazeWalker::EMove Move(int d, std::vector<CPoint>& rCells);
    // Takes the last step back; FALSE at the entrance or when the game is finished.
    BOOL Undo(std::vector<CPoint>& rCells);
    // Back along the trail to where it last passed through cell (a place before the
    // current one); FALSE when the trail does not pass through it before the current place.
    BOOL GoBackToCell(CPoint cell, std::vector<CPoint>& rCells);
    // Moves cell by cell toward cell, as a drag leads the marker: each step along the
    // direction in which cell lies farther off, or else the other, as long as the passages
    // connect; it stops at a wall, a turn inside a crossing, or the exit. Returns the last
    // move's result: MOVE_BLOCKED when a wall stopped it short of cell (rBlocked is then
    // the direction tried first), or the marker already stood in cell.
    CMazeWalker::EMove MoveToward(CPoint cell, std::vector<CPoint>& rCells, int& rBlocked);
    // The solver's way shown (or hidden again). Once shown, the game's result does not count
    // as a best.
    void ShowWay(BOOL bShow) {
        m_bWayShown = bShow;
        m_bWayWasShown = m_bWayWasShown || bShow;
    }

    // Everything the game draws over the view's picture: the way if shown, the trail, the
    // marker.
    void Draw(CDC* pDC) const;
    // Only what the game draws in cells, over cells whose picture without the game has just
    // been put back.
    void DrawCells(CDC* pDC, const std::vector<CPoint>& cells) const;
    // The cells' squares in client pixels.
    std::vector<CRect> CellRects(const std::vector<CPoint>& cells) const;

    // The interior cell under a client point; FALSE outside the maze.
    BOOL CellFromPoint(CPoint point, CPoint& rCell) const {
        return m_painter.CellFromPoint(point, rCell);
    }
    // Whether a client point lies on the marker: in its cell, or within nReach pixels of its
    // centre (a finger is wider than a small cell).
    BOOL IsOnMarker(CPoint point, int nReach) const;

    const CMazeWalker& GetWalk() const { return m_walk; }
    // The solver's way from the entrance to the exit.
    const std::vector<CMazePlace>& GetWay() const { return m_way; }
    BOOL IsWayShown() const { return m_bWayShown; }
    BOOL WasWayShown() const { return m_bWayWasShown; }

    // The game as the page shows and tells it, as JSON: {"row": 3, "col": 5 (from 1, the
    // top-left cell), "layer": "over" | "under" | "" (a crossing's passage, or none),
    // "ways": ["north", "east", ...] (where the marker can go), "moves", "trail" (places
    // on the trail), "finished", "shortest" (the moves of the solver's way), "wayShown",
    // "wayWasShown", "way" (the solver's way as letters N, E, S, W, while it is shown),
    // "cell": [left, top, side] and "marker": [x, y, radius] in client pixels}.
    std::string Describe() const;

private:
    explicit CPlayGame(CTressalineView* pView, std::vector<CMazePlace> way);

    const CTressalineDoc& m_doc;
    // The maze the game started on: its grid's size and cells.
    int m_nRows;
    int m_nCols;
    std::vector<std::int32_t> m_cells;
    CMazeWalker m_walk;
    CPlayPainter m_painter;
    std::vector<CMazePlace> m_way;
    BOOL m_bWayShown = FALSE;
    BOOL m_bWayWasShown = FALSE;
};
