#include "sheets/StyleDC.h"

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

// Tools are kept by what they were asked as, not by what the style makes of them: two tools
// of the program's that the style makes alike (a thin and a thick pen at the least width,
// two colours that print the same) stay two tools for the target, which then sees every
// change of tool that the program makes. (A device context that gathers the calls of one
// figure, from a change of tools until they are back, would otherwise end a figure part way.)
CPen* CStyleDC::StyledPen(const CPen& pen) {
    for (const CStyledPen& p : m_pens) {
        if (p.nStyle == pen.GetStyle() && p.nWidth == pen.GetWidth() && p.clr == pen.GetColor()) {
            return p.pStyled.get();
        }
    }
    const int nWidth = pen.GetStyle() == PS_NULL ? pen.GetWidth() : m_strokes.Width(pen.GetWidth());
    auto p = std::make_unique<CPen>();
    if (!p->CreatePen(pen.GetStyle(), nWidth, m_style.Map(pen.GetColor()))) {
        // The tool that could not be made is drawn with the one asked for, unstyled.
        return const_cast<CPen*>(&pen);
    }
    m_pens.push_back({pen.GetStyle(), pen.GetWidth(), pen.GetColor(), std::move(p)});
    return m_pens.back().pStyled.get();
}

CBrush* CStyleDC::StyledBrush(const CBrush& brush) {
    for (const CStyledBrush& b : m_brushes) {
        if (b.clr == brush.GetColor()) {
            return b.pStyled.get();
        }
    }
    auto b = std::make_unique<CBrush>();
    if (!b->CreateSolidBrush(m_style.Map(brush.GetColor()))) {
        return const_cast<CBrush*>(&brush);
    }
    m_brushes.push_back({brush.GetColor(), std::move(b)});
    return m_brushes.back().pStyled.get();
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
