// The walk of a game drawn over the maze view's picture: the trail of the way walked and
// the marker at its end, through CDC at the view's own layout.
//
// Everything the painter draws for a place stays inside that place's cell, so that a cell
// can be painted again on its own: its background, the cell painter's figure, the pieces
// of the trail that run through it and the marker if it stands there. After a move only
// the cells whose pieces changed need that; ChangedCells names them.
//
// The cell painter's walls reach up to three pixels over a cell's sides (their round ends,
// the arch's ends), so a cell painted again on a device that cannot clip differs from a
// whole repaint at those rims: a neighbour's wall ends that reached into it are not drawn
// again, and its own are drawn once more over the neighbour. Where the maze's picture
// without the walk is kept aside, copying the cells' squares back from it and drawing only
// the walk in them (DrawWalk) gives the whole repaint's picture exactly.
//
// Beneath a crossing the trail is drawn only where the passage beneath shows: north of the
// arch and south of it, thinner and lighter than along the other passages; over the arch
// it follows the arch's middle.
//
// The solver's way, when a game shows it, is drawn by the same pieces in the answer key's
// reds, beneath the trail: where the walk has kept to the way the trail covers it.
#pragma once

#include <vector>

#include "framework/Afx.h"
#include "maze/MazeWalker.h"
#include "view/TressalineView.h"

class CBrush;
class CDC;
class CPen;

class CPlayPainter {
public:
    // Blues, apart from the maze's greens, white, black and greys (and the ink style's
    // greys) and from the answer key's red: the trail along passages and over crossings,
    // the trail beneath crossings, and the marker (a disc; beneath a crossing a ring of the
    // marker's colour around the lighter blue).
    static constexpr COLORREF TRAIL = RGB(70, 140, 255);
    static constexpr COLORREF TRAIL_UNDER = RGB(130, 175, 250);
    static constexpr COLORREF MARKER = RGB(10, 50, 200);
    // The way through, as the answer key draws it: along passages and over crossings, and
    // beneath crossings.
    static constexpr COLORREF WAY = RGB(220, 20, 20);
    static constexpr COLORREF WAY_UNDER = RGB(245, 140, 140);

    // pView must outlive the painter; its document holds the maze being walked.
    explicit CPlayPainter(CTressalineView* pView) : m_pView(pView) {}

    // The trail and the marker of walk, over the picture that the view's OnDraw has just
    // painted on pDC; beneath them pWay, unless null: the way from the entrance to the exit
    // (the solver's), which goes out through the exit.
    void DrawAll(CDC* pDC, const CMazeWalker& walk,
                 const std::vector<CMazePlace>* pWay = nullptr) const;
    // Paints each of the cells (column, row of the document's grid) completely again: the
    // maze's background, the cell painter's figure, then walk's trail pieces and marker in
    // it. Beyond the cells only the rims of their walls' ends change. Cells outside the
    // interior are left out. pWay as for DrawAll.
    void DrawCells(CDC* pDC, const CMazeWalker& walk, const std::vector<CPoint>& cells,
                   const std::vector<CMazePlace>* pWay = nullptr) const;
    // Only walk's trail pieces and marker in each of the cells (and pWay's pieces beneath
    // them), over cells whose picture without the walk has just been put back (copied from
    // a picture of OnDraw kept aside): on any device, the picture of DrawAll in those cells.
    void DrawWalk(CDC* pDC, const CMazeWalker& walk, const std::vector<CPoint>& cells,
                  const std::vector<CMazePlace>* pWay = nullptr) const;

    // The cells whose picture differs between a walk whose trail was before and the same
    // walk now at after: the cells of the places past their common beginning, and the one
    // where that beginning ends, whose trail now goes on elsewhere or stops. For a step or
    // an undo, the cell left and the cell entered. Each cell once, in the order first met.
    static std::vector<CPoint> ChangedCells(const std::vector<CMazePlace>& before,
                                            const std::vector<CMazePlace>& after);

    // ---- where things are on the screen, at the view's layout for its client area ----

    // The cell's square in client pixels, right and bottom edges excluded; empty when the
    // view leaves no room for the maze.
    CRect GetCellRect(int nCol, int nRow) const;
    // The interior cell under a client point; FALSE, rCell untouched, outside the maze.
    BOOL CellFromPoint(CPoint point, CPoint& rCell) const;
    // The marker's centre in client pixels for a walk standing at place, and its radius.
    CPoint GetMarkerCentre(const CMazePlace& place) const;
    int GetMarkerRadius() const;

private:
    // One place of the trail as drawn: where it is, and the sides of its cell through which
    // the trail comes in and goes out (-1: it stops at the place's middle).
    struct CPiece {
        CMazePlace place;
        int nIn = 0;
        int nOut = -1;
    };
    // The trail's i-th piece; bToExit: its last place goes on out through the exit.
    static CPiece PieceAt(const std::vector<CMazePlace>& trail, std::size_t i, BOOL bToExit);

    // A piece with the trail's pen selected; clrOver and clrUnder fill its bands along
    // passages and over crossings, and beneath crossings.
    void DrawPiece(CDC* pDC, const CTressalineView::CLayout& layout, const CPiece& piece,
                   COLORREF clrOver, COLORREF clrUnder) const;
    // Every piece of trail (with its pen selected) in cell, or in every cell when cell.x < 0.
    void DrawTrail(CDC* pDC, const CTressalineView::CLayout& layout,
                   const std::vector<CMazePlace>& trail, BOOL bToExit, CPoint cell, CPen* pPen,
                   COLORREF clrOver, COLORREF clrUnder) const;
    // The marker with pPen and pBrush; beneath a crossing a ring, pInner inside it.
    void DrawMarker(CDC* pDC, const CTressalineView::CLayout& layout, const CMazePlace& place,
                    CPen* pPen, CBrush* pBrush, CBrush* pInner) const;
    // Each interior cell of cells: painted again first when bMaze, then the way's pieces in
    // it, the trail's and the marker if it stands there.
    void DrawEach(CDC* pDC, const CMazeWalker& walk, const std::vector<CPoint>& cells,
                  const std::vector<CMazePlace>* pWay, BOOL bMaze) const;
    // The marker's centre in its cell, from the cell's top-left corner, y growing south.
    CPoint MarkerOffset(const CMazePlace& place, int nUnit) const;

    CTressalineView* m_pView;
};
