#include "sheets/MazeRenderer.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "framework/DC.h"
#include "maze/TressalineDoc.h"
#include "sheets/StyleDC.h"
#include "view/TressalineView.h"

namespace {

// Per direction (0 east, 1 north, 2 west, 3 south): column and row change.
constexpr int kDx[4] = {1, 0, -1, 0};
constexpr int kDy[4] = {0, -1, 0, 1};
constexpr int kNorth = 1;
constexpr int kSouth = 3;

// Where a passage meets the edge of its cell in direction d, in tenths of the cell from
// its top-left corner: the middle of that edge.
constexpr CPoint kEdge[4] = {{10, 5}, {5, 0}, {0, 5}, {5, 10}};

// A cell whose passage turns a corner: two openings at right angles.
constexpr bool IsTurn(std::int32_t nCode) {
    return nCode == (CELL_EAST | CELL_NORTH) || nCode == (CELL_NORTH | CELL_WEST) ||
           nCode == (CELL_WEST | CELL_SOUTH) || nCode == (CELL_SOUTH | CELL_EAST);
}

// The direction from place a to its neighbour b.
int Toward(const CMazeSolver::CPlace& a, const CMazeSolver::CPlace& b) {
    for (int d = 0; d < 4; ++d) {
        if (b.nCol == a.nCol + kDx[d] && b.nRow == a.nRow + kDy[d]) {
            return d;
        }
    }
    return kSouth;
}

// Keeps a pen selected for as long as it lives.
class CPenSelection {
public:
    CPenSelection(CDC* pDC, CPen* pPen) : m_pDC(pDC), m_pOld(pDC->SelectObject(pPen)) {}
    ~CPenSelection() { m_pDC->SelectObject(m_pOld); }
    CPenSelection(const CPenSelection&) = delete;
    CPenSelection& operator=(const CPenSelection&) = delete;

private:
    CDC* m_pDC;
    CPen* m_pOld;
};

// Passes on to another device context only the last part of a crossing's figure, from its
// first polygon on: the arch and the walls along its edges, without the passage beneath it.
// Every selection of a tool passes, so that the figure's tools are the target's while it
// draws; the target's own come back when this device context goes.
class CArchDC : public CDC {
public:
    explicit CArchDC(CDC* pTarget)
        : m_pTarget(pTarget),
          m_pTargetPen(pTarget->SelectObject(GetCurrentPen())),
          m_pTargetBrush(pTarget->SelectObject(GetCurrentBrush())) {
        m_bPrinting = pTarget->IsPrinting();
    }
    ~CArchDC() override {
        m_pTarget->SelectObject(m_pTargetPen);
        m_pTarget->SelectObject(m_pTargetBrush);
    }
    CArchDC(const CArchDC&) = delete;
    CArchDC& operator=(const CArchDC&) = delete;

protected:
    void DoSetMapMode(int nMapMode) override { m_pTarget->SetMapMode(nMapMode); }
    void DoSelectPen(const CPen& pen) override { m_pTarget->SelectObject(const_cast<CPen*>(&pen)); }
    void DoSelectBrush(const CBrush& brush) override {
        m_pTarget->SelectObject(const_cast<CBrush*>(&brush));
    }
    void DoFillRect(const CRect& rect, const CBrush& brush) override {
        if (m_bArch) {
            m_pTarget->FillRect(&rect, const_cast<CBrush*>(&brush));
        }
    }
    void DoFillSolidRect(int x, int y, int cx, int cy, COLORREF clr) override {
        if (m_bArch) {
            m_pTarget->FillSolidRect(x, y, cx, cy, clr);
        }
    }
    void DoMoveTo(int x, int y) override {
        if (m_bArch) {
            m_pTarget->MoveTo(x, y);
        }
    }
    void DoLineTo(CPoint from, CPoint to, const CPen&) override {
        if (m_bArch) {
            if (m_pTarget->GetCurrentPosition() != from) {
                m_pTarget->MoveTo(from.x, from.y);
            }
            m_pTarget->LineTo(to.x, to.y);
        }
    }
    void DoArc(const CRect& box, CPoint start, CPoint end, const CPen&) override {
        if (m_bArch) {
            m_pTarget->Arc(box.left, box.top, box.right, box.bottom, start.x, start.y, end.x,
                           end.y);
        }
    }
    void DoPie(const CRect& box, CPoint start, CPoint end, const CPen&, const CBrush&) override {
        if (m_bArch) {
            m_pTarget->Pie(box.left, box.top, box.right, box.bottom, start.x, start.y, end.x,
                           end.y);
        }
    }
    void DoPolygon(const CPoint* lpPoints, int nCount, const CPen&, const CBrush&) override {
        m_bArch = TRUE;
        m_pTarget->Polygon(lpPoints, nCount);
    }

private:
    CDC* m_pTarget;
    CPen* m_pTargetPen;
    CBrush* m_pTargetBrush;
    BOOL m_bArch = FALSE;  // the figure's first polygon has come
};

// The footer's type: a plain sans serif, the same wherever the picture is made.
constexpr const char* kFooterFace = "DejaVu Sans";

}  // namespace

CMazeRenderer::CMazeRenderer() {
    AfxSetPlatform(&m_platform);
    m_pDoc = new CTressalineDoc;
    m_pView = std::make_unique<CTressalineView>();
    m_pDoc->AddView(m_pView.get());
    CREATESTRUCT cs;
    cs.cx = 0;
    cs.cy = 0;
    m_pView->m_hWnd = m_platform.CreateChildWindow(m_pView.get(), nullptr, cs);
}

CMazeRenderer::~CMazeRenderer() {
    m_pView.reset();  // takes the document with it, and lets go of its window
    AfxSetPlatform(nullptr);
}

int CMazeRenderer::GetColumns() const {
    return m_pDoc->m_nCols - 4;
}

int CMazeRenderer::GetRows() const {
    return m_pDoc->m_nRows - 4;
}

void CMazeRenderer::Generate(int nLevel, unsigned nSeed) {
    Generate(CMazeSize::OfLevel(nLevel), nSeed);
}

void CMazeRenderer::Generate(const CMazeSize& size, unsigned nSeed) {
    MakeMaze(*m_pDoc, size, nSeed);
    m_bSolved = m_solver.Solve(*m_pDoc);
}

void CMazeRenderer::Draw(CDC* pDC, int nUnit, BOOL bSolution) {
    Draw(pDC, nUnit, bSolution, CRenderStyle(), CStrokeRule());
}

void CMazeRenderer::Draw(CDC* pDC, int nUnit, BOOL bSolution, const CRenderStyle& style,
                         const CStrokeRule& strokes) {
    // A client of exactly 10 * unit per cell leaves the view's layout no spare room: the
    // maze starts at the origin and the view's unit is nUnit.
    m_platform.SetClientSize(m_pView->m_hWnd, 10 * nUnit * GetColumns(), 10 * nUnit * GetRows());
    // One styled device context for the maze and the arches drawn again over the way: its
    // tools stay the same ones from the first cell to the last arch.
    std::unique_ptr<CStyleDC> pStyled;
    if (!style.IsProgramPicture() || !strokes.IsIdentity()) {
        pStyled = std::make_unique<CStyleDC>(pDC, style, strokes);
    }
    CDC* pCells = pStyled ? pStyled.get() : pDC;
    m_pView->OnDraw(pCells);
    if (bSolution && m_bSolved) {
        DrawSolution(pDC, pCells, nUnit, pDC->IsPrinting() ? -1 : 1, style);
    }
}

// Each place of the way gets a line along the middle of its passage, from where the way
// enters the cell to where it leaves it; the way enters the first cell through the
// entrance in its north edge and leaves the last through the exit in its south edge. In a
// turn the middle of the passage is a quarter circle of radius 5 tenths about the corner
// between its two openings, over a crossing it follows the arch, and elsewhere it runs
// straight to the centre and out again.
// Beneath a crossing the way runs in dashes, and the arch is drawn again over them, so that
// the way shows only where the passage beneath it shows, and the arch's walls stay whole
// across it. The order: the stretches beneath, the way along passages, the arches over the
// stretches beneath (which also cover where the way's round ends reach onto an arch), and
// last the way over arches, which then lies on top of everything.
void CMazeRenderer::DrawSolution(CDC* pDC, CDC* pCells, int nUnit, int nSign,
                                 const CRenderStyle& style) {
    const int u = nUnit;
    CPen over(PS_SOLID, style.WayWidth(u), style.WayColour());
    const int nUnderWidth = style.WayUnderWidth(u);
    CPen under(PS_SOLID, nUnderWidth, style.WayUnderColour());
    const int n = m_solver.GetPathLength();
    auto isUnder = [&](int i) { return m_solver.GetPlace(i).nLayer == CMazeSolver::LAYER_UNDER; };
    auto isArch = [&](int i) {
        const CMazeSolver::CPlace& p = m_solver.GetPlace(i);
        return !isUnder(i) && m_pDoc->m_aCell[p.nRow][p.nCol] == CELL_CROSSING;
    };
    auto origin = [&](int i) {
        const CMazeSolver::CPlace& p = m_solver.GetPlace(i);
        return CPoint(10 * u * (p.nCol - 2), 10 * u * (p.nRow - 2));
    };
    {
        CPenSelection selection(pDC, &under);
        for (int i = 0; i < n; ++i) {
            if (!isUnder(i)) {
                continue;
            }
            const CPoint o = origin(i);
            auto at = [&](int a, int b) { return CPoint(o.x + a, nSign * (o.y + b)); };
            // Straight across the cell from north to south in three dashes, whose round ends
            // leave gaps of a tenth of the cell between the second and the third at any
            // width: the first runs from the north edge under the arch, the second from
            // under the arch into the shadow beneath it, the third to the south edge.
            const int nEnd = nUnderWidth / 2;
            const int aDashes[3][2] = {
                {0, 2 * u - nEnd}, {4 * u, 7 * u - nEnd}, {8 * u + nEnd, 10 * u}};
            for (const auto& dash : aDashes) {
                const CPoint a = at(5 * u, dash[0]);
                const CPoint b = at(5 * u, dash[1]);
                pDC->MoveTo(a.x, a.y);
                pDC->LineTo(b.x, b.y);
            }
        }
    }
    auto drawOver = [&](int i) {
        const CMazeSolver::CPlace& p = m_solver.GetPlace(i);
        const int nIn = i == 0 ? kNorth : Toward(p, m_solver.GetPlace(i - 1));
        const int nOut = i + 1 == n ? kSouth : Toward(p, m_solver.GetPlace(i + 1));
        const CPoint o = origin(i);
        auto at = [&](CPoint t) { return CPoint(o.x + t.x * u, nSign * (o.y + t.y * u)); };
        if (IsTurn(m_pDoc->m_aCell[p.nRow][p.nCol])) {
            // The arc sweeps counterclockwise from the opening that comes first going
            // round clockwise: north then east about the north-east corner, and so on.
            const int nStart = (nIn + 3) % 4 == nOut ? nIn : nOut;
            const int nEnd = nStart == nIn ? nOut : nIn;
            const CPoint corner(kEdge[nStart].x + kEdge[nEnd].x - 5,
                                kEdge[nStart].y + kEdge[nEnd].y - 5);
            // The box of the circle, right and bottom edges just outside it.
            const CPoint tl = at({corner.x - 5, corner.y - 5});
            const CPoint br(o.x + (corner.x + 5) * u + 1, nSign * (o.y + (corner.y + 5) * u + 1));
            const CPoint a = at(kEdge[nStart]);
            const CPoint b = at(kEdge[nEnd]);
            pDC->Arc(tl.x, tl.y, br.x, br.y, a.x, a.y, b.x, b.y);
        } else if (m_pDoc->m_aCell[p.nRow][p.nCol] == CELL_CROSSING) {
            // Over the arch, along its middle: it climbs from the band's middle at the
            // cell's west and east edges to 3 tenths between 4 and 6 tenths across.
            const CPoint a = at(kEdge[nIn]);
            const CPoint b = at({nIn == 2 ? 4 : 6, 3});
            const CPoint c = at({nIn == 2 ? 6 : 4, 3});
            const CPoint d = at(kEdge[nOut]);
            pDC->MoveTo(a.x, a.y);
            pDC->LineTo(b.x, b.y);
            pDC->LineTo(c.x, c.y);
            pDC->LineTo(d.x, d.y);
        } else {
            const CPoint a = at(kEdge[nIn]);
            const CPoint c = at({5, 5});
            const CPoint b = at(kEdge[nOut]);
            pDC->MoveTo(a.x, a.y);
            pDC->LineTo(c.x, c.y);
            pDC->LineTo(b.x, b.y);
        }
    };
    {
        CPenSelection selection(pDC, &over);
        for (int i = 0; i < n; ++i) {
            if (!isUnder(i) && !isArch(i)) {
                drawOver(i);
            }
        }
    }
    // The cell painter's own arch, through the device context that drew the cells, and
    // through one that passes on only that part of the crossing's figure: a device context
    // of its own for each crossing, which passes on only from that crossing's first polygon.
    for (int i = 0; i < n; ++i) {
        if (isUnder(i)) {
            CArchDC arch(pCells);
            const CPoint o = origin(i);
            m_pView->DrawCell(&arch, o.x, o.y, CELL_CROSSING, u, nSign);
        }
    }
    CPenSelection selection(pDC, &over);
    for (int i = 0; i < n; ++i) {
        if (isArch(i)) {
            drawOver(i);
        }
    }
}

void CMazeRenderer::DrawCrossing(CDC* pDC, int nUnit, const CRenderStyle& style,
                                 const CStrokeRule& strokes) {
    const int nSign = pDC->IsPrinting() ? -1 : 1;
    const int nCell = 10 * nUnit;
    pDC->SetMapMode(pDC->IsPrinting() ? MM_LOENGLISH : MM_TEXT);
    std::unique_ptr<CStyleDC> pStyled;
    if (!style.IsProgramPicture() || !strokes.IsIdentity()) {
        pStyled = std::make_unique<CStyleDC>(pDC, style, strokes);
    }
    CDC* pInto = pStyled ? pStyled.get() : pDC;
    pInto->FillSolidRect(-nCell, nSign * -nCell, 3 * nCell, nSign * 3 * nCell,
                         CRenderStyle::PROGRAM_FIELD);
    m_pView->DrawCell(pInto, -nCell, 0, CELL_EAST + CELL_WEST, nUnit, nSign);
    m_pView->DrawCell(pInto, nCell, 0, CELL_EAST + CELL_WEST, nUnit, nSign);
    m_pView->DrawCell(pInto, 0, -nCell, CELL_NORTH + CELL_SOUTH, nUnit, nSign);
    m_pView->DrawCell(pInto, 0, nCell, CELL_NORTH + CELL_SOUTH, nUnit, nSign);
    m_pView->DrawCell(pInto, 0, 0, CELL_CROSSING, nUnit, nSign);
}

int CMazeRenderer::FooterHeight(int nUnit) const {
    return std::max(16, 5 * nUnit);
}

CSize CMazeRenderer::PictureSize(int nUnit, BOOL bFooter) const {
    return CSize(10 * nUnit * GetColumns(),
                 10 * nUnit * GetRows() + (bFooter ? FooterHeight(nUnit) : 0));
}

void CMazeRenderer::PaintPicture(CDC* pDC, int nUnit, BOOL bSolution,
                                 const std::string& strFooter) {
    const CSize size = PictureSize(nUnit, !strFooter.empty());
    pDC->FillSolidRect(0, 0, size.cx, size.cy, RGB(255, 255, 255));
    pDC->SaveDC();
    Draw(pDC, nUnit, bSolution);
    pDC->RestoreDC(-1);
    if (!strFooter.empty()) {
        const int nMazeHeight = 10 * nUnit * GetRows();
        const int nStrip = FooterHeight(nUnit);
        CFont font;
        font.CreateFont(std::max(9, nStrip * 6 / 10), kFooterFace, FF_SWISS);
        pDC->SaveDC();
        pDC->SelectObject(&font);
        pDC->SetTextColor(RGB(0, 0, 0));
        pDC->DrawText(strFooter, CRectF(0, nMazeHeight, size.cx, nStrip),
                      DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        pDC->RestoreDC(-1);
    }
}

void CMazeRenderer::PaintPage(CDC* pDC, const CRectF& area, BOOL bSolution,
                              const std::string& strFooter) {
    const double fDpiX = pDC->GetDeviceCaps(LOGPIXELSX);
    const double fDpiY = pDC->GetDeviceCaps(LOGPIXELSY);
    // The footer line takes a third of an inch under the maze.
    const double fFooter = strFooter.empty() ? 0.0 : fDpiY / 3.0;
    // The unscaled maze: PAGE_UNIT hundredths of an inch per tenth of a cell.
    const double fWidth = 10.0 * PAGE_UNIT * GetColumns() / 100.0 * fDpiX;
    const double fHeight = 10.0 * PAGE_UNIT * GetRows() / 100.0 * fDpiY;
    const double fScale = std::min(area.cx / fWidth, std::max(1.0, area.cy - fFooter) / fHeight);
    const double fLeft = area.x + (area.cx - fScale * fWidth) / 2.0;

    pDC->SaveDC();
    pDC->ModifyWorldTransform(XFORM::Translation(fLeft, area.y), MWT_LEFTMULTIPLY);
    pDC->ModifyWorldTransform(XFORM::Scaling(fScale, fScale), MWT_LEFTMULTIPLY);
    Draw(pDC, PAGE_UNIT, bSolution);
    pDC->RestoreDC(-1);

    if (!strFooter.empty()) {
        CFont font;
        font.CreatePointFont(11.0, kFooterFace, FF_SWISS);
        pDC->SaveDC();
        pDC->SelectObject(&font);
        pDC->SetTextColor(RGB(0, 0, 0));
        pDC->DrawText(strFooter, CRectF(area.x, area.y + fScale * fHeight, area.cx, fFooter),
                      DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        pDC->RestoreDC(-1);
    }
}
