#include "tools/render/MazeRenderer.h"

#include <algorithm>
#include <cstdlib>

#include <QFont>
#include <QPaintDevice>
#include <QPainter>

#include "framework/DC.h"
#include "framework/qt/PainterDC.h"
#include "maze/TressalineDoc.h"
#include "tools/render/StyleDC.h"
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

// The footer's type: a plain sans serif, the same wherever the picture is made.
QFont FooterFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    return font;
}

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
    if (style.IsProgramPicture() && strokes.IsIdentity()) {
        m_pView->OnDraw(pDC);
    } else {
        CStyleDC styled(pDC, style, strokes);
        m_pView->OnDraw(&styled);
    }
    if (bSolution && m_bSolved) {
        DrawSolution(pDC, nUnit, pDC->IsPrinting() ? -1 : 1, style);
    }
}

// Each place of the way gets a line along the middle of its passage, from where the way
// enters the cell to where it leaves it; the way enters the first cell through the
// entrance in its north edge and leaves the last through the exit in its south edge. In a
// turn the middle of the passage is a quarter circle of radius 5 tenths about the corner
// between its two openings, over a crossing it follows the arch, and elsewhere it runs
// straight to the centre and out again.
// The stretches beneath crossings go first, so that a way that later passes over the same
// crossing covers them.
void CMazeRenderer::DrawSolution(CDC* pDC, int nUnit, int nSign, const CRenderStyle& style) {
    const int u = nUnit;
    CPen over(PS_SOLID, style.WayWidth(u), style.WayColour());
    CPen under(PS_SOLID, style.WayUnderWidth(u), style.WayUnderColour());
    const int n = m_solver.GetPathLength();
    for (int nPass = 0; nPass < 2; ++nPass) {
        const bool bUnderPass = nPass == 0;
        CPenSelection selection(pDC, bUnderPass ? &under : &over);
        for (int i = 0; i < n; ++i) {
            const CMazeSolver::CPlace& p = m_solver.GetPlace(i);
            if ((p.nLayer == CMazeSolver::LAYER_UNDER) != bUnderPass) {
                continue;
            }
            const int nIn = i == 0 ? kNorth : Toward(p, m_solver.GetPlace(i - 1));
            const int nOut = i + 1 == n ? kSouth : Toward(p, m_solver.GetPlace(i + 1));
            const int x = 10 * u * (p.nCol - 2);
            const int y = 10 * u * (p.nRow - 2);
            auto at = [&](CPoint t) { return CPoint(x + t.x * u, nSign * (y + t.y * u)); };
            if (bUnderPass) {
                // Straight across the cell from north to south, in three dashes with two
                // gaps: from 0 to 2, 4 to 6 and 8 to 10 tenths of the cell.
                for (int nDash = 0; nDash < 3; ++nDash) {
                    const CPoint a = at({5, 4 * nDash});
                    const CPoint b = at({5, 4 * nDash + 2});
                    pDC->MoveTo(a.x, a.y);
                    pDC->LineTo(b.x, b.y);
                }
            } else if (IsTurn(m_pDoc->m_aCell[p.nRow][p.nCol])) {
                // The arc sweeps counterclockwise from the opening that comes first going
                // round clockwise: north then east about the north-east corner, and so on.
                const int nStart = (nIn + 3) % 4 == nOut ? nIn : nOut;
                const int nEnd = nStart == nIn ? nOut : nIn;
                const CPoint corner(kEdge[nStart].x + kEdge[nEnd].x - 5,
                                    kEdge[nStart].y + kEdge[nEnd].y - 5);
                // The box of the circle, right and bottom edges just outside it.
                const CPoint tl = at({corner.x - 5, corner.y - 5});
                const CPoint br(x + (corner.x + 5) * u + 1, nSign * (y + (corner.y + 5) * u + 1));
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
        }
    }
}

int CMazeRenderer::FooterHeight(int nUnit) const {
    return std::max(16, 5 * nUnit);
}

QSize CMazeRenderer::PictureSize(int nUnit, BOOL bFooter) const {
    return QSize(10 * nUnit * GetColumns(),
                 10 * nUnit * GetRows() + (bFooter ? FooterHeight(nUnit) : 0));
}

void CMazeRenderer::PaintPicture(QPainter* pPainter, int nUnit, BOOL bSolution,
                                 const QString& strFooter) {
    const QSize size = PictureSize(nUnit, !strFooter.isEmpty());
    pPainter->fillRect(QRect(QPoint(0, 0), size), Qt::white);
    {
        CPainterDC dc(pPainter, FALSE);
        Draw(&dc, nUnit, bSolution);
    }
    if (!strFooter.isEmpty()) {
        const int nMazeHeight = 10 * nUnit * GetRows();
        const int nStrip = FooterHeight(nUnit);
        QFont font = FooterFont();
        font.setPixelSize(std::max(9, nStrip * 6 / 10));
        pPainter->setFont(font);
        pPainter->setPen(Qt::black);
        pPainter->drawText(QRect(0, nMazeHeight, size.width(), nStrip), Qt::AlignCenter, strFooter);
    }
}

void CMazeRenderer::PaintPage(QPainter* pPainter, const QRectF& area, BOOL bSolution,
                              const QString& strFooter) {
    const QPaintDevice* pDevice = pPainter->device();
    const double fDpiX = pDevice->logicalDpiX();
    const double fDpiY = pDevice->logicalDpiY();
    // The footer line takes a third of an inch under the maze.
    const double fFooter = strFooter.isEmpty() ? 0.0 : fDpiY / 3.0;
    // The unscaled maze: PAGE_UNIT hundredths of an inch per tenth of a cell.
    const double fWidth = 10.0 * PAGE_UNIT * GetColumns() / 100.0 * fDpiX;
    const double fHeight = 10.0 * PAGE_UNIT * GetRows() / 100.0 * fDpiY;
    const double fScale =
        std::min(area.width() / fWidth, std::max(1.0, area.height() - fFooter) / fHeight);
    const double fLeft = area.left() + (area.width() - fScale * fWidth) / 2.0;

    pPainter->save();
    pPainter->translate(fLeft, area.top());
    pPainter->scale(fScale, fScale);
    {
        CPainterDC dc(pPainter, TRUE);
        Draw(&dc, PAGE_UNIT, bSolution);
    }
    pPainter->restore();

    if (!strFooter.isEmpty()) {
        QFont font = FooterFont();
        font.setPointSizeF(11.0);
        pPainter->save();
        pPainter->setFont(font);
        pPainter->setPen(Qt::black);
        pPainter->drawText(
            QRectF(area.left(), area.top() + fScale * fHeight, area.width(), fFooter),
            Qt::AlignCenter, strFooter);
        pPainter->restore();
    }
}
