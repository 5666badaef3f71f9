#include "view/PlayPainter.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "framework/DC.h"
#include "maze/TressalineDoc.h"
#include "view/TressalineView.h"

namespace {

constexpr int kEast = CMazeWalker::DIR_EAST;
constexpr int kNorth = CMazeWalker::DIR_NORTH;
constexpr int kWest = CMazeWalker::DIR_WEST;
constexpr int kSouth = CMazeWalker::DIR_SOUTH;
// Per direction: column and row change.
constexpr int kDx[4] = {1, 0, -1, 0};
constexpr int kDy[4] = {0, -1, 0, 1};

// The middle of each side of a cell, in tenths of the cell from its top-left corner.
constexpr CPoint kSideMiddle[4] = {{10, 5}, {5, 0}, {0, 5}, {5, 10}};

// The view's maze background, under every cell.
constexpr COLORREF kBackground = RGB(128, 255, 128);

// The direction from place a to its neighbour b; -1 when b is no neighbour.
int Toward(const CMazePlace& a, const CMazePlace& b) {
    for (int d = 0; d < 4; ++d) {
        if (b.nCol == a.nCol + kDx[d] && b.nRow == a.nRow + kDy[d]) {
            return d;
        }
    }
    return -1;
}

// A cell whose passage turns a corner: two openings at right angles.
bool IsTurn(std::int32_t nCode) {
    return nCode == (CELL_EAST | CELL_NORTH) || nCode == (CELL_NORTH | CELL_WEST) ||
           nCode == (CELL_WEST | CELL_SOUTH) || nCode == (CELL_SOUTH | CELL_EAST);
}

// The sizes of the trail at nUnit logical units per tenth of a cell, all in logical units.
// Lines run through the centres of unit squares, so bands of an odd width 2 nHalf + 1 about the
// passage's middle cover whole squares, as wide as the lines of the same width.
struct CTrailSize {
    explicit CTrailSize(int u)
        : nHalf(std::max(1, u / 2)),
          nHalfUnder(std::max(0, nHalf - 1)),
          nStub(nHalf + 2),
          nMarker(std::max(2, 5 * u / 4)) {}
    int nHalf;       // half width of the trail along passages and over crossings
    int nHalfUnder;  // half width beneath crossings
    // Where a curve or a slope of the trail meets a side of its cell, a straight band this
    // long runs from the side to it, so that the round end of its line stays in the cell.
    int nStub;
    int nMarker;  // the marker's radius
};

// One cell's frame, as the cell painter has it: (a, b) is the point (x + a, sign * (y + b)),
// b growing southward from the cell's north edge.
class CFrame {
public:
    CFrame(CDC* pDC, int x, int y, int sign) : m_pDC(pDC), m_x(x), m_y(y), m_sign(sign) {}

    void Fill(int a, int b, int w, int h, COLORREF clr) const {
        m_pDC->FillSolidRect(X(a), Y(b), w, m_sign * h, clr);
    }
    void MoveTo(int a, int b) const { m_pDC->MoveTo(X(a), Y(b)); }
    void LineTo(int a, int b) const { m_pDC->LineTo(X(a), Y(b)); }
    // Box (a1, b1) to (a2, b2), counterclockwise from the ray through p3 to that through p4.
    void Arc(int a1, int b1, int a2, int b2, CPoint p3, CPoint p4) const {
        m_pDC->Arc(X(a1), Y(b1), X(a2), Y(b2), X(p3.x), Y(p3.y), X(p4.x), Y(p4.y));
    }
    void Pie(int a1, int b1, int a2, int b2, CPoint p3, CPoint p4) const {
        m_pDC->Pie(X(a1), Y(b1), X(a2), Y(b2), X(p3.x), Y(p3.y), X(p4.x), Y(p4.y));
    }

private:
    int X(int a) const { return m_x + a; }
    int Y(int b) const { return m_sign * (m_y + b); }

    CDC* m_pDC;
    int m_x;
    int m_y;
    int m_sign;
};

// Selects a pen and a brush for as long as it lives, then the ones they replaced.
class CToolSelection {
public:
    CToolSelection(CDC* pDC, CPen* pPen, CBrush* pBrush)
        : m_pDC(pDC),
          m_pOldPen(pDC->SelectObject(pPen)),
          m_pOldBrush(pBrush != nullptr ? pDC->SelectObject(pBrush) : nullptr) {}
    ~CToolSelection() {
        if (m_pOldBrush != nullptr) {
            m_pDC->SelectObject(m_pOldBrush);
        }
        m_pDC->SelectObject(m_pOldPen);
    }
    CToolSelection(const CToolSelection&) = delete;
    CToolSelection& operator=(const CToolSelection&) = delete;

private:
    CDC* m_pDC;
    CPen* m_pOldPen;
    CBrush* m_pOldBrush;
};

// The walk's tools at nUnit logical units per tenth of a cell, all made before anything is
// drawn: the trail's pen, the way's pen of the same width, the marker's null pen and its
// brush, and the brush of the disc inside a marker that stands beneath a crossing.
class CWalkTools {
public:
    CWalkTools(int u, const CMazePlace& place)
        : m_trail(PS_SOLID, 2 * CTrailSize(u).nHalf + 1, CPlayPainter::TRAIL),
          m_way(PS_SOLID, 2 * CTrailSize(u).nHalf + 1, CPlayPainter::WAY),
          m_marker(PS_NULL, 0, CPlayPainter::MARKER),
          m_markerBrush(CPlayPainter::MARKER),
          m_innerBrush(place.nLayer == CMazeWalker::LAYER_UNDER ? CPlayPainter::TRAIL_UNDER
                                                                : CPlayPainter::MARKER) {}

    CPen* Trail() { return &m_trail; }
    CPen* Way() { return &m_way; }
    CPen* Marker() { return &m_marker; }
    CBrush* MarkerBrush() { return &m_markerBrush; }
    CBrush* InnerBrush() { return &m_innerBrush; }

private:
    CPen m_trail;
    CPen m_way;
    CPen m_marker;
    CBrush m_markerBrush;
    CBrush m_innerBrush;
};

// The top-left corner of the cell (nCol, nRow) of the document's grid, before the sign.
CPoint CellCorner(const CTressalineView::CLayout& layout, int nCol, int nRow) {
    return CPoint(layout.nLeft + 10 * layout.nUnit * (nCol - 2),
                  layout.nTop + 10 * layout.nUnit * (nRow - 2));
}

}  // namespace

CPlayPainter::CPiece CPlayPainter::PieceAt(const std::vector<CMazePlace>& trail, std::size_t i,
                                           BOOL bToExit) {
    CPiece piece;
    piece.place = trail[i];
    // The trail comes in through the entrance, in the first cell's north side, and a way
    // leaves through the exit, in the last cell's south side.
    piece.nIn = i == 0 ? kNorth : Toward(trail[i], trail[i - 1]);
    piece.nOut = i + 1 < trail.size() ? Toward(trail[i], trail[i + 1]) : bToExit ? kSouth : -1;
    return piece;
}

CPoint CPlayPainter::MarkerOffset(const CMazePlace& place, int u) const {
    const std::int32_t nCode = m_pView->GetDocument()->m_aCell[place.nRow][place.nCol];
    if (nCode == CELL_CROSSING && place.nLayer == CMazeWalker::LAYER_OVER) {
        return CPoint(5 * u, 3 * u);  // on the top of the arch
    }
    if (IsTurn(nCode)) {
        // Halfway round the turn: on the quarter circle of radius 5u about the corner
        // between its openings, where it meets the cell's diagonal.
        const int m = static_cast<int>(std::lround(5 * u / std::sqrt(2.0)));
        return CPoint((nCode & CELL_WEST) != 0 ? m : 10 * u - m,
                      (nCode & CELL_NORTH) != 0 ? m : 10 * u - m);
    }
    return CPoint(5 * u, 5 * u);
}

void CPlayPainter::DrawPiece(CDC* pDC, const CTressalineView::CLayout& layout, const CPiece& piece,
                             COLORREF clrOver, COLORREF clrUnder) const {
    const int u = layout.nUnit;
    const CTrailSize size(u);
    const int k = size.nHalf;
    const int w = 2 * k + 1;
    const int nStub = size.nStub;
    const CPoint corner = CellCorner(layout, piece.place.nCol, piece.place.nRow);
    const CFrame f(pDC, corner.x, corner.y, layout.nSign);
    const std::int32_t nCode = m_pView->GetDocument()->m_aCell[piece.place.nRow][piece.place.nCol];
    auto has = [&](int d) { return piece.nIn == d || piece.nOut == d; };
    if (piece.nIn < 0) {
        return;  // not a neighbour of the place before it: no trail between them
    }

    if (nCode == CELL_CROSSING && piece.place.nLayer == CMazeWalker::LAYER_UNDER) {
        // The arch and its walls cover the passage beneath from row u - 1 to row 5u + 1;
        // the trail shows north and south of them.
        const int ku = size.nHalfUnder;
        if (has(kNorth)) {
            f.Fill(5 * u - ku, 0, 2 * ku + 1, u - 1, clrUnder);
        }
        if (has(kSouth)) {
            f.Fill(5 * u - ku, 5 * u + 2, 2 * ku + 1, 5 * u - 2, clrUnder);
        }
        return;
    }

    // A straight band from side d to the place's middle, or only its first nLength units.
    auto band = [&](int d, int nLength) {
        switch (d) {
            case kNorth:
                f.Fill(5 * u - k, 0, w, nLength, clrOver);
                break;
            case kSouth:
                f.Fill(5 * u - k, 10 * u - nLength, w, nLength, clrOver);
                break;
            case kWest:
                f.Fill(0, 5 * u - k, nLength, w, clrOver);
                break;
            case kEast:
                f.Fill(10 * u - nLength, 5 * u - k, nLength, w, clrOver);
                break;
            default:
                break;
        }
    };
    // The point on the passage's middle just past the end of the band of length nStub from
    // side d, as far from that side as from the north or west side.
    auto stubEnd = [&](int d) {
        switch (d) {
            case kNorth:
                return CPoint(5 * u, nStub);
            case kSouth:
                return CPoint(5 * u, 10 * u - 1 - nStub);
            case kWest:
                return CPoint(nStub, 5 * u);
            default:
                return CPoint(10 * u - 1 - nStub, 5 * u);
        }
    };

    if (nCode == CELL_CROSSING) {
        // Over the arch along its middle: from the band's middle at the west and east sides
        // up to 3 tenths between 4 and 6 tenths across; a place that ends the trail ends on
        // the arch's top, where the marker stands.
        const bool bFromWest = piece.nIn == kWest;
        const CPoint start = stubEnd(piece.nIn);
        band(piece.nIn, nStub);
        f.MoveTo(start.x, start.y);
        f.LineTo(bFromWest ? 4 * u : 6 * u, 3 * u);
        if (piece.nOut < 0) {
            f.LineTo(5 * u, 3 * u);
            return;
        }
        const CPoint end = stubEnd(piece.nOut);
        f.LineTo(bFromWest ? 6 * u : 4 * u, 3 * u);
        f.LineTo(end.x, end.y);
        band(piece.nOut, nStub);
        return;
    }

    if (IsTurn(nCode) && (nCode & (1 << piece.nIn)) != 0 &&
        (piece.nOut < 0 || (nCode & (1 << piece.nOut)) != 0)) {
        // The quarter circle of radius 5u about the corner between the two openings,
        // counterclockwise from the opening that comes first going round clockwise.
        int nOther = 0;
        while (nOther == piece.nIn || (nCode & (1 << nOther)) == 0) {
            ++nOther;
        }
        const int nFirst = (piece.nIn + 3) % 4 == nOther ? piece.nIn : nOther;
        // The corner between the two openings, in tenths of the cell.
        const CPoint c(kSideMiddle[piece.nIn].x + kSideMiddle[nOther].x - 5,
                       kSideMiddle[piece.nIn].y + kSideMiddle[nOther].y - 5);
        // Its rays: through the bands' ends, and through the cell's centre (halfway round,
        // where the marker stands) when the trail stops here.
        const CPoint in = stubEnd(piece.nIn);
        const CPoint out = piece.nOut < 0 ? CPoint(5 * u, 5 * u) : stubEnd(piece.nOut);
        const bool bInFirst = nFirst == piece.nIn;
        band(piece.nIn, nStub);
        f.Arc((c.x - 5) * u, (c.y - 5) * u, (c.x + 5) * u + 1, (c.y + 5) * u + 1,
              bInFirst ? in : out, bInFirst ? out : in);
        if (piece.nOut >= 0) {
            band(piece.nOut, nStub);
        }
        return;
    }

    // Straight to the middle and out again; each band reaches over the middle square (5u)
    // by k, so that two of them at right angles meet in a square corner.
    auto toMiddle = [&](int d) { band(d, d == kNorth || d == kWest ? 5 * u + k + 1 : 5 * u + k); };
    toMiddle(piece.nIn);
    if (piece.nOut >= 0) {
        toMiddle(piece.nOut);
    }
}

void CPlayPainter::DrawMarker(CDC* pDC, const CTressalineView::CLayout& layout,
                              const CMazePlace& place, CPen* pPen, CBrush* pBrush,
                              CBrush* pInner) const {
    const int u = layout.nUnit;
    const int r = CTrailSize(u).nMarker;
    const CPoint corner = CellCorner(layout, place.nCol, place.nRow);
    const CFrame f(pDC, corner.x, corner.y, layout.nSign);
    const CPoint m = MarkerOffset(place, u);
    const CToolSelection selection(pDC, pPen, pBrush);
    // Whole discs: both rays the same.
    const CPoint ray(m.x + r, m.y);
    f.Pie(m.x - r, m.y - r, m.x + r + 1, m.y + r + 1, ray, ray);
    if (place.nLayer == CMazeWalker::LAYER_UNDER) {
        // Beneath a crossing: a ring, the lighter blue of the trail there inside it, drawn
        // over the arch so that the marker never hides.
        const int ri = r - std::max(2, u / 2);
        pDC->SelectObject(pInner);
        f.Pie(m.x - ri, m.y - ri, m.x + ri + 1, m.y + ri + 1, CPoint(m.x + ri, m.y),
              CPoint(m.x + ri, m.y));
    }
}

void CPlayPainter::DrawTrail(CDC* pDC, const CTressalineView::CLayout& layout,
                             const std::vector<CMazePlace>& trail, BOOL bToExit, CPoint cell,
                             CPen* pPen, COLORREF clrOver, COLORREF clrUnder) const {
    // The pen is selected only for a cell that has pieces of the trail.
    std::optional<CToolSelection> selection;
    for (std::size_t i = 0; i < trail.size(); ++i) {
        if (cell.x < 0 || (trail[i].nCol == cell.x && trail[i].nRow == cell.y)) {
            if (!selection) {
                selection.emplace(pDC, pPen, nullptr);
            }
            DrawPiece(pDC, layout, PieceAt(trail, i, bToExit), clrOver, clrUnder);
        }
    }
}

void CPlayPainter::DrawAll(CDC* pDC, const CMazeWalker& walk,
                           const std::vector<CMazePlace>* pWay) const {
    const std::vector<CMazePlace>& trail = walk.GetTrail();
    const CTressalineView::CLayout layout = m_pView->GetLayout(pDC->IsPrinting());
    if (layout.nUnit < 1 || trail.empty()) {
        return;
    }
    CWalkTools tools(layout.nUnit, walk.GetPlace());
    const CPoint all(-1, -1);
    if (pWay != nullptr) {
        DrawTrail(pDC, layout, *pWay, TRUE, all, tools.Way(), WAY, WAY_UNDER);
    }
    DrawTrail(pDC, layout, trail, FALSE, all, tools.Trail(), TRAIL, TRAIL_UNDER);
    DrawMarker(pDC, layout, walk.GetPlace(), tools.Marker(), tools.MarkerBrush(),
               tools.InnerBrush());
}

void CPlayPainter::DrawCells(CDC* pDC, const CMazeWalker& walk, const std::vector<CPoint>& cells,
                             const std::vector<CMazePlace>* pWay) const {
    DrawEach(pDC, walk, cells, pWay, TRUE);
}

void CPlayPainter::DrawWalk(CDC* pDC, const CMazeWalker& walk, const std::vector<CPoint>& cells,
                            const std::vector<CMazePlace>* pWay) const {
    DrawEach(pDC, walk, cells, pWay, FALSE);
}

void CPlayPainter::DrawEach(CDC* pDC, const CMazeWalker& walk, const std::vector<CPoint>& cells,
                            const std::vector<CMazePlace>* pWay, BOOL bMaze) const {
    const CTressalineDoc* pDoc = m_pView->GetDocument();
    const CTressalineView::CLayout layout = m_pView->GetLayout(pDC->IsPrinting());
    const int u = layout.nUnit;
    CWalkTools tools(std::max(1, u), walk.GetPlace());
    pDC->SetMapMode(pDC->IsPrinting() ? MM_LOENGLISH : MM_TEXT);
    if (u < 1) {
        return;
    }
    const std::vector<CMazePlace>& trail = walk.GetTrail();
    for (const CPoint& cell : cells) {
        if (!CMazeWalker::IsInterior(*pDoc, cell.x, cell.y)) {
            continue;
        }
        if (bMaze) {
            const CPoint corner = CellCorner(layout, cell.x, cell.y);
            pDC->FillSolidRect(corner.x, layout.nSign * corner.y, 10 * u, layout.nSign * 10 * u,
                               kBackground);
            m_pView->DrawCell(pDC, corner.x, corner.y, pDoc->m_aCell[cell.y][cell.x], u,
                              layout.nSign);
        }
        if (pWay != nullptr) {
            DrawTrail(pDC, layout, *pWay, TRUE, cell, tools.Way(), WAY, WAY_UNDER);
        }
        DrawTrail(pDC, layout, trail, FALSE, cell, tools.Trail(), TRAIL, TRAIL_UNDER);
        if (!trail.empty() && walk.GetPlace().nCol == cell.x && walk.GetPlace().nRow == cell.y) {
            DrawMarker(pDC, layout, walk.GetPlace(), tools.Marker(), tools.MarkerBrush(),
                       tools.InnerBrush());
        }
    }
}

std::vector<CPoint> CPlayPainter::ChangedCells(const std::vector<CMazePlace>& before,
                                               const std::vector<CMazePlace>& after) {
    std::size_t nSame = 0;
    while (nSame < before.size() && nSame < after.size() && before[nSame] == after[nSame]) {
        ++nSame;
    }
    std::vector<CPoint> cells;
    if (nSame == before.size() && nSame == after.size()) {
        return cells;
    }
    // The last common place's piece goes out toward the next place, or no longer does.
    const std::size_t nFrom = nSame > 0 ? nSame - 1 : 0;
    auto add = [&](const std::vector<CMazePlace>& trail) {
        for (std::size_t i = nFrom; i < trail.size(); ++i) {
            const CPoint cell(trail[i].nCol, trail[i].nRow);
            if (std::find(cells.begin(), cells.end(), cell) == cells.end()) {
                cells.push_back(cell);
            }
        }
    };
    add(before);
    add(after);
    return cells;
}

CRect CPlayPainter::GetCellRect(int nCol, int nRow) const {
    const CTressalineView::CLayout layout = m_pView->GetLayout();
    const CPoint corner = CellCorner(layout, nCol, nRow);
    return CRect(corner.x, corner.y, corner.x + 10 * layout.nUnit, corner.y + 10 * layout.nUnit);
}

BOOL CPlayPainter::CellFromPoint(CPoint point, CPoint& rCell) const {
    const CTressalineView::CLayout layout = m_pView->GetLayout();
    const CTressalineDoc* pDoc = m_pView->GetDocument();
    const int nSide = 10 * layout.nUnit;
    if (nSide < 1 || point.x < layout.nLeft || point.y < layout.nTop) {
        return FALSE;
    }
    const int nCol = (point.x - layout.nLeft) / nSide + 2;
    const int nRow = (point.y - layout.nTop) / nSide + 2;
    if (!CMazeWalker::IsInterior(*pDoc, nCol, nRow)) {
        return FALSE;
    }
    rCell = CPoint(nCol, nRow);
    return TRUE;
}

CPoint CPlayPainter::GetMarkerCentre(const CMazePlace& place) const {
    const CTressalineView::CLayout layout = m_pView->GetLayout();
    const CPoint corner = CellCorner(layout, place.nCol, place.nRow);
    const CPoint m = MarkerOffset(place, layout.nUnit);
    return CPoint(corner.x + m.x, corner.y + m.y);
}

int CPlayPainter::GetMarkerRadius() const {
    return CTrailSize(m_pView->GetLayout().nUnit).nMarker;
}
