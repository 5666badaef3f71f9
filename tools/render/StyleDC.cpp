/*
 * Drawing done on this device context goes on to a second one, the target, with colours mapped by
 * the style and pen widths by the stroke rule. Selecting a tool selects its styled counterpart in
 * the target, so the line, arc, pie and polygon calls ignore the pen and brush handed to them. The
 * styled tools are kept in m_pens and m_brushes for reuse, and the target's first tools are put
 * back on destruction.
 */
#include "tools/render/StyleDC.h"

CStyleDC::CStyleDC(CDC* pTarget, const CRenderStyle& style, const CStrokeRule& strokes)
    : m_pTarget(pTarget), m_style(style), m_strokes(strokes) {
    m_bPrinting = pTarget->IsPrinting();
    // The target draws with this device context's own starting tools, styled, until the
    // first selection.
    m_pTargetPen = m_pTarget->SelectObject(StyledPen(*GetCurrentPen()));
    m_pTargetBrush = m_pTarget->SelectObject(StyledBrush(*GetCurrentBrush()));
}

CStyleDC::~CStyleDC() {
    // Before the styled tools go.
    m_pTarget->SelectObject(m_pTargetPen);
    m_pTarget->SelectObject(m_pTargetBrush);
}

// Returns a pen that m_pens owns. Each is held by its own pointer, so one already selected in the
// target stays valid when the list grows.
CPen* CStyleDC::StyledPen(const CPen& pen) {
    // A PS_NULL pen draws no line, so its width skips the stroke rule.
    const int nWidth = pen.GetStyle() == PS_NULL ? pen.GetWidth() : m_strokes.Width(pen.GetWidth());
    const COLORREF clr = m_style.Map(pen.GetColor());
    for (const auto& p : m_pens) {
        // The styled values are compared, so two colours that map to the same one share a pen.
        if (p->GetStyle() == pen.GetStyle() && p->GetWidth() == nWidth && p->GetColor() == clr) {
            return p.get();
        }
    }
    auto p = std::make_unique<CPen>();
    if (!p->CreatePen(pen.GetStyle(), nWidth, clr)) {
        // The tool that could not be made is drawn with the one asked for, unstyled.
        return const_cast<CPen*>(&pen);
    }
    m_pens.push_back(std::move(p));
    return m_pens.back().get();
}

CBrush* CStyleDC::StyledBrush(const CBrush& brush) {
    const COLORREF clr = m_style.Map(brush.GetColor());
    for (const auto& b : m_brushes) {
        if (b->GetColor() == clr) {
            return b.get();
        }
    }
    auto b = std::make_unique<CBrush>();
    if (!b->CreateSolidBrush(clr)) {
        return const_cast<CBrush*>(&brush);
    }
    m_brushes.push_back(std::move(b));
    return m_brushes.back().get();
}

void CStyleDC::DoSetMapMode(int nMapMode) {
    m_pTarget->SetMapMode(nMapMode);
}

void CStyleDC::DoSelectPen(const CPen& pen) {
    m_pTarget->SelectObject(StyledPen(pen));
}

void CStyleDC::DoSelectBrush(const CBrush& brush) {
    m_pTarget->SelectObject(StyledBrush(brush));
}

void CStyleDC::DoFillRect(const CRect& rect, const CBrush& brush) {
    m_pTarget->FillRect(&rect, StyledBrush(brush));
}

void CStyleDC::DoFillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
    m_pTarget->FillSolidRect(x, y, cx, cy, m_style.Map(clr));
}

void CStyleDC::DoMoveTo(int x, int y) {
    m_pTarget->MoveTo(x, y);
}

void CStyleDC::DoLineTo(CPoint from, CPoint to, const CPen&) {
    // LineTo starts at the target's own position. With the target at (0, 0), a line from (5, 5)
    // needs the move first; one that starts where the target already stands does not.
    if (m_pTarget->GetCurrentPosition() != from) {
        m_pTarget->MoveTo(from.x, from.y);
    }
    m_pTarget->LineTo(to.x, to.y);
}

void CStyleDC::DoArc(const CRect& box, CPoint start, CPoint end, const CPen&) {
    m_pTarget->Arc(box.left, box.top, box.right, box.bottom, start.x, start.y, end.x, end.y);
}

void CStyleDC::DoPie(const CRect& box, CPoint start, CPoint end, const CPen&, const CBrush&) {
    m_pTarget->Pie(box.left, box.top, box.right, box.bottom, start.x, start.y, end.x, end.y);
}

void CStyleDC::DoPolygon(const CPoint* lpPoints, int nCount, const CPen&, const CBrush&) {
    m_pTarget->Polygon(lpPoints, nCount);
}
