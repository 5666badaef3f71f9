// The cell painter: one figure per cell code, drawn with passage bands 4 tenths of the cell
// wide between 3 and 7 tenths, so that neighbouring cells that open toward each other join.
#include <initializer_list>

#include "framework/DC.h"
#include "maze/TressalineDoc.h"
#include "view/TressalineView.h"

namespace {
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBackground = RGB(128, 255, 128);  // the view's maze background
constexpr COLORREF kDarkGreen = RGB(0, 128, 0);
constexpr COLORREF kLightGrey = RGB(192, 192, 192);
constexpr COLORREF kGrey = RGB(128, 128, 128);

// One cell's frame: (a, b) is the point (x + a, sign * (y + b)), b growing southward from
// the cell's north edge. Every y and every height goes through the sign, so that the same
// figure comes out whether y grows downward (screen) or upward (paper).
class CCellFrame {
public:
    CCellFrame(CDC* pDC, int x, int y, int sign) : m_pDC(pDC), m_x(x), m_y(y), m_sign(sign) {}

    void Fill(int a, int b, int w, int h, COLORREF clr) const {
        m_pDC->FillSolidRect(X(a), Y(b), w, m_sign * h, clr);
    }
    // Box (a1, b1) to (a2, b2), swept counterclockwise from the ray through (a3, b3) to the
    // ray through (a4, b4).
    void Pie(int a1, int b1, int a2, int b2, int a3, int b3, int a4, int b4) const {
        m_pDC->Pie(X(a1), Y(b1), X(a2), Y(b2), X(a3), Y(b3), X(a4), Y(b4));
    }
    void Arc(int a1, int b1, int a2, int b2, int a3, int b3, int a4, int b4) const {
        m_pDC->Arc(X(a1), Y(b1), X(a2), Y(b2), X(a3), Y(b3), X(a4), Y(b4));
    }
    // A line path through the points in turn, in (a, b) form.
    void Path(std::initializer_list<CPoint> points) const {
        bool bFirst = true;
        for (const CPoint& p : points) {
            if (bFirst) {
                m_pDC->MoveTo(X(p.x), Y(p.y));
                bFirst = false;
            } else {
                m_pDC->LineTo(X(p.x), Y(p.y));
            }
        }
    }
    // A filled polygon through eight points, in (a, b) form.
    void Polygon8(std::initializer_list<CPoint> points) const {
        CPoint pts[8];
        int n = 0;
        for (const CPoint& p : points) {
            if (n == 8) {
                break;
            }
            pts[n++] = CPoint(X(p.x), Y(p.y));
        }
        m_pDC->Polygon(pts, n);
    }

private:
    int X(int a) const { return m_x + a; }
    int Y(int b) const { return m_sign * (m_y + b); }

    CDC* m_pDC;
    int m_x;
    int m_y;
    int m_sign;
};

// Selects the passage brush and the null pen for as long as it lives, then selects back the
// pen and the brush they replaced, in that order, so that no tool of the painter is still
// selected when it is destroyed, whichever way the painter is left.
class CToolSelection {
public:
    CToolSelection(CDC* pDC, CBrush* pBrush, CPen* pPen)
        : m_pDC(pDC), m_pOldBrush(pDC->SelectObject(pBrush)), m_pOldPen(pDC->SelectObject(pPen)) {}
    ~CToolSelection() {
        m_pDC->SelectObject(m_pOldPen);
        m_pDC->SelectObject(m_pOldBrush);
    }
    CToolSelection(const CToolSelection&) = delete;
    CToolSelection& operator=(const CToolSelection&) = delete;

private:
    CDC* m_pDC;
    CBrush* m_pOldBrush;
    CPen* m_pOldPen;
};
}  // namespace

void CTressalineView::DrawCell(CDC* pDC, int x, int y, int nCode, int unit, int sign) {
    // Created in this order and destroyed in the reverse one: background brush, passage
    // brush, wall pen, null pen. A pen that cannot be created throws before anything is
    // selected or drawn.
    CPen penNull(PS_NULL, 0, kBlack);
    CPen penWall(PS_SOLID, 3, kBlack);  // 3 logical units whatever the unit
    CBrush brushPassage;
    brushPassage.CreateSolidBrush(kWhite);
    CBrush brushBackground;
    brushBackground.CreateSolidBrush(kBackground);

    const CToolSelection selection(pDC, &brushPassage, &penNull);
    const CCellFrame f(pDC, x, y, sign);
    const int u = unit;

    // Boxes and lines leave out their right and bottom edges and their end points; the
    // +1 steps stand exactly where each figure needs them and differ between figures that
    // look alike, so they are written out per code.
    switch (nCode) {
        case CELL_EMPTY:
            break;

        case CELL_EAST:  // dead end open to the east, cap on the west
            f.Pie(3 * u, 3 * u, 7 * u + 1, 7 * u + 1, 5 * u + 1, 3 * u, 5 * u + 1, 7 * u);
            f.Fill(5 * u, 3 * u, 5 * u, 4 * u, kWhite);
            pDC->SelectObject(&penWall);
            f.Arc(3 * u, 3 * u, 7 * u + 1, 7 * u + 1, 5 * u, 3 * u, 5 * u, 7 * u);
            f.Path({{5 * u, 3 * u}, {10 * u, 3 * u}, {5 * u, 3 * u}});
            f.Path({{5 * u, 7 * u}, {10 * u, 7 * u}, {5 * u, 7 * u}});
            break;

        case CELL_NORTH:  // dead end open to the north, cap on the south
            f.Pie(3 * u, 3 * u, 7 * u, 7 * u, 3 * u, 5 * u, 7 * u, 5 * u);
            f.Fill(3 * u, 0, 4 * u, 5 * u, kWhite);
            pDC->SelectObject(&penWall);
            f.Arc(3 * u, 3 * u, 7 * u + 1, 7 * u + 1, 3 * u, 5 * u, 7 * u, 5 * u);
            f.Path({{3 * u, 0}, {3 * u, 5 * u}, {3 * u, 0}});
            f.Path({{7 * u, 0}, {7 * u, 5 * u}, {7 * u, 0}});
            break;

        case CELL_WEST:  // dead end open to the west, cap on the east
            f.Pie(3 * u, 3 * u, 7 * u + 1, 7 * u + 1, 5 * u, 7 * u, 5 * u, 3 * u);
            f.Fill(0, 3 * u, 5 * u, 4 * u, kWhite);
            pDC->SelectObject(&penWall);
            f.Arc(3 * u, 3 * u, 7 * u + 1, 7 * u + 1, 5 * u, 7 * u, 5 * u, 3 * u);
            f.Path({{0, 3 * u}, {5 * u, 3 * u}, {0, 3 * u}});
            f.Path({{0, 7 * u}, {5 * u, 7 * u}, {0, 7 * u}});
            break;

        case CELL_SOUTH:  // dead end open to the south, cap on the north
            f.Pie(3 * u, 3 * u, 7 * u + 1, 7 * u + 1, 7 * u, 5 * u + 1, 3 * u, 5 * u + 1);
            f.Fill(3 * u, 5 * u, 4 * u, 5 * u, kWhite);
            pDC->SelectObject(&penWall);
            f.Arc(3 * u, 3 * u, 7 * u + 1, 7 * u + 1, 7 * u, 5 * u, 3 * u, 5 * u);
            f.Path({{3 * u, 5 * u}, {3 * u, 10 * u}, {3 * u, 5 * u}});
            f.Path({{7 * u, 5 * u}, {7 * u, 10 * u}, {7 * u, 5 * u}});
            break;

        case CELL_EAST + CELL_WEST:  // straight, west to east; its walls reach 10u+1
            f.Fill(0, 3 * u, 10 * u, 4 * u, kWhite);
            pDC->SelectObject(&penWall);
            f.Path({{0, 3 * u}, {10 * u + 1, 3 * u}, {0, 3 * u}});
            f.Path({{0, 7 * u}, {10 * u + 1, 7 * u}, {0, 7 * u}});
            break;

        case CELL_NORTH + CELL_SOUTH:  // straight, north to south; its walls stop at 10u
            f.Fill(3 * u, 0, 4 * u, 10 * u, kWhite);
            pDC->SelectObject(&penWall);
            f.Path({{3 * u, 0}, {3 * u, 10 * u}, {3 * u, 0}});
            f.Path({{7 * u, 0}, {7 * u, 10 * u}, {7 * u, 0}});
            break;

        // The turns: a white quarter disc of radius 7u about the corner where the two open
        // edges meet, the quarter disc of radius 3u cut back to the background, then the
        // inner and outer arcs.
        case CELL_EAST + CELL_NORTH:  // about the north-east corner (10u, 0)
            f.Pie(3 * u, -7 * u, 17 * u + 1, 7 * u + 1, 3 * u, 0, 10 * u, 7 * u + 1);
            pDC->SelectObject(&brushBackground);
            f.Pie(7 * u, -3 * u, 13 * u + 1, 3 * u + 1, 7 * u, 0, 10 * u, 3 * u + 1);
            pDC->SelectObject(&penWall);
            f.Arc(7 * u, -3 * u, 13 * u + 1, 3 * u + 1, 0, 0, 10 * u, 10 * u);
            f.Arc(3 * u, -7 * u, 17 * u + 1, 7 * u + 1, 0, 0, 10 * u, 10 * u);
            break;

        case CELL_NORTH + CELL_WEST:  // about the north-west corner (0, 0)
            f.Pie(-7 * u, -7 * u, 7 * u + 1, 7 * u + 1, 0, 7 * u + 1, 7 * u + 1, 0);
            pDC->SelectObject(&brushBackground);
            f.Pie(-3 * u, -3 * u, 3 * u + 1, 3 * u + 1, 0, 3 * u + 1, 3 * u + 1, 0);
            pDC->SelectObject(&penWall);
            f.Arc(-3 * u, -3 * u, 3 * u + 1, 3 * u + 1, 0, 10 * u, 3 * u, 0);
            f.Arc(-7 * u, -7 * u, 7 * u + 1, 7 * u + 1, 0, 10 * u, 10 * u, 0);
            break;

        case CELL_EAST + CELL_SOUTH:  // about the south-east corner (10u, 10u)
            f.Pie(3 * u, 3 * u, 17 * u + 1, 17 * u + 1, 10 * u, 0, 0, 10 * u);
            pDC->SelectObject(&brushBackground);
            f.Pie(7 * u, 7 * u, 13 * u + 1, 13 * u + 1, 10 * u, 0, 0, 10 * u);
            pDC->SelectObject(&penWall);
            f.Arc(7 * u, 7 * u, 13 * u + 1, 13 * u + 1, 10 * u, 0, 1, 10 * u);
            f.Arc(3 * u, 3 * u, 17 * u + 1, 17 * u + 1, 10 * u, 0, 1, 10 * u);
            break;

        case CELL_WEST + CELL_SOUTH:  // about the south-west corner (0, 10u)
            f.Pie(-7 * u, 3 * u, 7 * u + 1, 17 * u + 1, 10 * u, 10 * u, 0, 0);
            pDC->SelectObject(&brushBackground);
            f.Pie(-3 * u, 7 * u, 3 * u + 1, 13 * u + 1, 3 * u, 10 * u, 0, 7 * u);
            pDC->SelectObject(&penWall);
            f.Arc(-3 * u, 7 * u, 3 * u + 1, 13 * u + 1, 10 * u, 10 * u, 0, 0);
            f.Arc(-7 * u, 3 * u, 7 * u + 1, 17 * u + 1, 10 * u, 10 * u, 0, 0);
            break;

        // The junctions: two bands meeting in the middle, L-shaped walls at each corner
        // between two open edges, a straight wall along each closed edge.
        case CELL_EAST + CELL_NORTH + CELL_WEST:  // closed to the south
            f.Fill(0, 3 * u, 10 * u, 4 * u, kWhite);
            f.Fill(3 * u, 0, 4 * u, 7 * u, kWhite);
            pDC->SelectObject(&penWall);
            f.Path({{3 * u, 0}, {3 * u, 3 * u}, {0, 3 * u}, {3 * u, 3 * u}, {3 * u, 0}});
            f.Path({{7 * u, 0}, {7 * u, 3 * u}, {10 * u, 3 * u}, {7 * u, 3 * u}, {7 * u, 0}});
            f.Path({{0, 7 * u}, {10 * u, 7 * u}, {0, 7 * u}});
            break;

        case CELL_EAST + CELL_NORTH + CELL_SOUTH:  // closed to the west
            f.Fill(3 * u, 3 * u, 7 * u, 4 * u, kWhite);
            f.Fill(3 * u, 0, 4 * u, 10 * u, kWhite);
            pDC->SelectObject(&penWall);
            f.Path({{3 * u, 0}, {3 * u, 10 * u}, {3 * u, 0}});
            f.Path({{7 * u, 0}, {7 * u, 3 * u}, {10 * u, 3 * u}, {7 * u, 3 * u}, {7 * u, 0}});
            f.Path({{10 * u, 7 * u},
                    {7 * u, 7 * u},
                    {7 * u, 10 * u},
                    {7 * u, 7 * u},
                    {10 * u, 7 * u}});
            break;

        case CELL_EAST + CELL_WEST + CELL_SOUTH:  // closed to the north
            f.Fill(0, 3 * u, 10 * u, 4 * u, kWhite);
            f.Fill(3 * u, 3 * u, 4 * u, 7 * u, kWhite);
            pDC->SelectObject(&penWall);
            f.Path({{0, 3 * u}, {10 * u, 3 * u}, {0, 3 * u}});
            f.Path({{0, 7 * u}, {3 * u, 7 * u}, {3 * u, 10 * u}, {3 * u, 7 * u}, {0, 7 * u}});
            f.Path({{7 * u, 10 * u},
                    {7 * u, 7 * u},
                    {10 * u, 7 * u},
                    {7 * u, 7 * u},
                    {7 * u, 10 * u}});
            break;

        case CELL_NORTH + CELL_WEST + CELL_SOUTH:  // closed to the east
            f.Fill(0, 3 * u, 7 * u, 4 * u, kWhite);
            f.Fill(3 * u, 0, 4 * u, 10 * u, kWhite);
            pDC->SelectObject(&penWall);
            f.Path({{3 * u, 0}, {3 * u, 3 * u}, {0, 3 * u}, {3 * u, 3 * u}, {3 * u, 0}});
            f.Path({{0, 7 * u}, {3 * u, 7 * u}, {3 * u, 10 * u}, {3 * u, 7 * u}, {0, 7 * u}});
            f.Path({{7 * u, 0}, {7 * u, 10 * u}, {7 * u, 0}});
            break;

        case CELL_EAST + CELL_NORTH + CELL_WEST + CELL_SOUTH:  // four-way, corner walls only
            f.Fill(0, 3 * u, 10 * u, 4 * u, kWhite);
            f.Fill(3 * u, 0, 4 * u, 10 * u, kWhite);
            pDC->SelectObject(&penWall);
            f.Path({{10 * u, 3 * u}, {7 * u, 3 * u}, {7 * u, 0}, {7 * u, 3 * u}, {10 * u, 3 * u}});
            f.Path({{3 * u, 0}, {3 * u, 3 * u}, {0, 3 * u}, {3 * u, 3 * u}, {3 * u, 0}});
            f.Path({{0, 7 * u}, {3 * u, 7 * u}, {3 * u, 10 * u}, {3 * u, 7 * u}, {0, 7 * u}});
            f.Path({{7 * u, 10 * u},
                    {7 * u, 7 * u},
                    {10 * u, 7 * u},
                    {7 * u, 7 * u},
                    {7 * u, 10 * u}});
            break;

        case CELL_CROSSING:
            // The north-south passage runs underneath across the whole cell; the east-west
            // one arches over it, lifted by 2u in its middle, with walls on its upper and
            // lower edges only.
            f.Fill(0, 3 * u, 10 * u, 4 * u, kDarkGreen);
            f.Fill(3 * u, 0, 4 * u, 10 * u, kWhite);
            f.Fill(3 * u, 3 * u, 4 * u, 4 * u, kLightGrey);
            pDC->SelectObject(&penWall);
            f.Path({{3 * u, 0}, {3 * u, 10 * u}, {3 * u, 0}});
            f.Path({{7 * u, 0}, {7 * u, 10 * u}, {7 * u, 0}});
            pDC->SelectObject(&penNull);
            pDC->SelectObject(&brushPassage);
            f.Polygon8({{0, 7 * u},
                        {4 * u, 5 * u},
                        {6 * u, 5 * u},
                        {10 * u, 7 * u},
                        {10 * u, 3 * u},
                        {6 * u, u},
                        {4 * u, u},
                        {0, 3 * u}});
            pDC->SelectObject(&penWall);
            f.Path({{0, 7 * u},
                    {4 * u, 5 * u},
                    {6 * u, 5 * u},
                    {10 * u, 7 * u},
                    {6 * u, 5 * u},
                    {4 * u, 5 * u},
                    {0, 7 * u}});
            f.Path({{10 * u, 3 * u},
                    {6 * u, u},
                    {4 * u, u},
                    {0, 3 * u},
                    {4 * u, u},
                    {6 * u, u},
                    {10 * u, 3 * u}});
            break;

        default:  // any other code, the border included: a grey square inset by u, no walls
            f.Fill(u, u, 8 * u, 8 * u, kGrey);
            break;
    }
}
