#include "PainterDC.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

QColor ToColor(COLORREF clr) {
    return QColor(GetRValue(clr), GetGValue(clr), GetBValue(clr));
}

QPointF ToPoint(CDevicePoint p) {
    return QPointF(p.x, p.y);
}

QRectF ToRect(const CDeviceRect& r) {
    return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom));
}

Qt::PenStyle ToPenStyle(int nStyle) {
    switch (nStyle) {
        case PS_NULL:
            return Qt::NoPen;
        case PS_DASH:
            return Qt::DashLine;
        case PS_DOT:
            return Qt::DotLine;
        default:
            return Qt::SolidLine;  // PS_SOLID, and PS_INSIDEFRAME drawn as solid
    }
}

// The elliptic arc of rect from fStart counterclockwise over fSweep degrees; a pie when
// bPie, closed through the centre.
QPainterPath ArcPath(const CDeviceRect& rect, double fStart, double fSweep, bool bPie) {
    QPainterPath path;
    if (bPie) {
        path.moveTo(ToPoint(rect.Centre()));
    } else {
        path.arcMoveTo(ToRect(rect), fStart);
    }
    path.arcTo(ToRect(rect), fStart, fSweep);
    if (bPie) {
        path.closeSubpath();
    }
    return path;
}

}  // namespace

CPainterDC::CPainterDC(QPainter* pPainter, BOOL bPrinting)
    : m_pPainter(pPainter != nullptr ? pPainter : &m_inactive) {
    m_bPrinting = bPrinting;
    const QPaintDevice* pDevice = m_pPainter->device();
    if (pDevice != nullptr) {
        m_mapping.SetResolution(pDevice->logicalDpiX(), pDevice->logicalDpiY());
    }
    m_pPainter->setRenderHint(QPainter::Antialiasing, kAntialias);
    DoSelectPen(*GetCurrentPen());
    DoSelectBrush(*GetCurrentBrush());
}

void CPainterDC::DoSetMapMode(int nMapMode) {
    m_mapping.SetMapMode(nMapMode);
    UpdatePen();
}

// A tool that holds no drawing object cannot be selected: the one before stays in use.
void CPainterDC::DoSelectPen(const CPen& pen) {
    if (pen.IsCreated()) {
        m_nPenStyle = pen.GetStyle();
        m_nPenWidth = pen.GetWidth();
        m_crPen = pen.GetColor();
        UpdatePen();
    }
}

void CPainterDC::DoSelectBrush(const CBrush& brush) {
    if (brush.IsCreated()) {
        m_brush = QBrush(ToColor(brush.GetColor()));
    }
}

// Wide pens have round caps and joins. A pen of one pixel has no visible cap; a square one
// makes it cover exactly the pixels from its start up to the one before its end.
void CPainterDC::UpdatePen() {
    const double fWidth = m_mapping.PenWidth(m_nPenWidth);
    m_pen = QPen(QBrush(ToColor(m_crPen)), fWidth, ToPenStyle(m_nPenStyle),
                 fWidth > 1.0 ? Qt::RoundCap : Qt::SquareCap, Qt::RoundJoin);
}

// A brush that holds no drawing object fills nothing.
void CPainterDC::DoFillRect(const CRect& rect, const CBrush& brush) {
    if (!brush.IsCreated()) {
        return;
    }
    const CDeviceRect area = m_mapping.Area({rect.left, rect.top}, {rect.right, rect.bottom});
    m_pPainter->fillRect(ToRect(area), ToColor(brush.GetColor()));
}

void CPainterDC::DoFillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
    m_pPainter->fillRect(ToRect(m_mapping.Area({x, y}, {x + cx, y + cy})), ToColor(clr));
}

void CPainterDC::DoLineTo(CPoint from, CPoint to, const CPen&) {
    if (from == to || m_pen.style() == Qt::NoPen) {
        return;
    }
    // A line of one step is its start point alone: a dot of the pen's width.
    const QPointF a = ToPoint(m_mapping.Centre(from));
    const QPointF b = ToPoint(m_mapping.LineEnd(from, to));
    m_pPainter->setPen(m_pen);
    if (a == b) {
        m_pPainter->drawPoint(a);
    } else {
        m_pPainter->drawLine(a, b);
    }
}

void CPainterDC::DoArc(const CRect& box, CPoint start, CPoint end, const CPen&) {
    if (m_pen.style() == Qt::NoPen) {
        return;
    }
    const CDeviceRect outline = m_mapping.Outline(box);
    const double fStart = CMapping::RayAngle(outline, m_mapping.Centre(start));
    const double fEnd = CMapping::RayAngle(outline, m_mapping.Centre(end));
    Stroke(ArcPath(outline, fStart, CMapping::Sweep(fStart, fEnd), false));
}

// The inside is filled between corners and the outline stroked through centres, so that a
// pie with no pen fills exactly the squares inside its box.
void CPainterDC::DoPie(const CRect& box, CPoint start, CPoint end, const CPen&, const CBrush&) {
    const CDeviceRect outline = m_mapping.Outline(box);
    const double fStart = CMapping::RayAngle(outline, m_mapping.Centre(start));
    const double fSweep =
        CMapping::Sweep(fStart, CMapping::RayAngle(outline, m_mapping.Centre(end)));
    Fill(ArcPath(m_mapping.Interior(box), fStart, fSweep, true));
    if (m_pen.style() != Qt::NoPen) {
        Stroke(ArcPath(outline, fStart, fSweep, true));
    }
}

void CPainterDC::DoPolygon(const CPoint* lpPoints, int nCount, const CPen&, const CBrush&) {
    QPolygonF inside(nCount);
    QPolygonF outline(nCount);
    for (int i = 0; i < nCount; ++i) {
        inside[i] = ToPoint(m_mapping.Corner(lpPoints[i]));
        outline[i] = ToPoint(m_mapping.Centre(lpPoints[i]));
    }
    QPainterPath fill;
    fill.addPolygon(inside);
    fill.closeSubpath();
    fill.setFillRule(Qt::OddEvenFill);
    Fill(fill);
    if (m_pen.style() != Qt::NoPen) {
        QPainterPath stroke;
        stroke.addPolygon(outline);
        stroke.closeSubpath();
        Stroke(stroke);
    }
}

// Painter state is set only where it differs (QPainter ignores a pen or brush equal to the
// current one), so runs of figures with the same tools change no state.
void CPainterDC::Fill(const QPainterPath& path) {
    m_pPainter->setPen(Qt::NoPen);
    m_pPainter->setBrush(m_brush);
    m_pPainter->drawPath(path);
}

void CPainterDC::Stroke(const QPainterPath& path) {
    m_pPainter->setPen(m_pen);
    m_pPainter->setBrush(Qt::NoBrush);
    m_pPainter->drawPath(path);
}
