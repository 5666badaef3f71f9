#include "DC.h"

CDC::CDC() : m_pPen(&m_stockPen), m_pBrush(&m_stockBrush) {
    m_stockPen.AttachStock();
    m_stockBrush.AttachStock();
}

CDC::~CDC() = default;

int CDC::SetMapMode(int nMapMode) {
    const int nOld = m_nMapMode;
    m_nMapMode = nMapMode;
    DoSetMapMode(nMapMode);
    return nOld;
}

CPen* CDC::SelectObject(CPen* pPen) {
    CPen* pOld = m_pPen;
    if (pPen != nullptr) {
        m_pPen = pPen;
        DoSelectPen(*pPen);
    }
    return pOld;
}

CBrush* CDC::SelectObject(CBrush* pBrush) {
    CBrush* pOld = m_pBrush;
    if (pBrush != nullptr) {
        m_pBrush = pBrush;
        DoSelectBrush(*pBrush);
    }
    return pOld;
}

void CDC::FillRect(const CRect* lpRect, CBrush* pBrush) {
    if (lpRect != nullptr && pBrush != nullptr) {
        DoFillRect(*lpRect, *pBrush);
    }
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
    DoFillSolidRect(x, y, cx, cy, clr);
}

CPoint CDC::MoveTo(int x, int y) {
    const CPoint old = m_ptCurrent;
    m_ptCurrent = CPoint(x, y);
    DoMoveTo(x, y);
    return old;
}

BOOL CDC::LineTo(int x, int y) {
    const CPoint from = m_ptCurrent;
    m_ptCurrent = CPoint(x, y);
    DoLineTo(from, m_ptCurrent, *m_pPen);
    return TRUE;
}

BOOL CDC::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    DoArc(CRect(x1, y1, x2, y2), CPoint(x3, y3), CPoint(x4, y4), *m_pPen);
    return TRUE;
}

BOOL CDC::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    DoPie(CRect(x1, y1, x2, y2), CPoint(x3, y3), CPoint(x4, y4), *m_pPen, *m_pBrush);
    return TRUE;
}

BOOL CDC::Polygon(const CPoint* lpPoints, int nCount) {
    if (lpPoints == nullptr || nCount < 2) {
        return FALSE;
    }
    DoPolygon(lpPoints, nCount, *m_pPen, *m_pBrush);
    return TRUE;
}

int CDC::StartDoc(const char*) {
    return 1;
}
int CDC::StartPage() {
    return 1;
}
int CDC::EndPage() {
    return 1;
}
int CDC::EndDoc() {
    return 1;
}
int CDC::AbortDoc() {
    return 1;
}

void CDC::DoSetMapMode(int) {}
void CDC::DoSelectPen(const CPen&) {}
void CDC::DoSelectBrush(const CBrush&) {}
void CDC::DoMoveTo(int, int) {}
