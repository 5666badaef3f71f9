#include "GdiObject.h"

#include "Exception.h"

namespace {
int g_nAlive = 0;
int g_nFailAfter = -1;
}  // namespace

void AfxThrowResourceException() {
    throw CResourceException();
}

int AfxGdiObjectsAlive() {
    return g_nAlive;
}

void AfxFailGdiCreation(int nSuccesses) {
    g_nFailAfter = nSuccesses;
}

CGdiObject::~CGdiObject() {
    DeleteObject();
}

BOOL CGdiObject::Attach() {
    if (m_bCreated) {
        return FALSE;
    }
    if (g_nFailAfter == 0) {
        g_nFailAfter = -1;
        return FALSE;
    }
    if (g_nFailAfter > 0) {
        --g_nFailAfter;
    }
    m_bCreated = true;
    ++g_nAlive;
    return TRUE;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_bCreated) {
        return FALSE;
    }
    m_bCreated = false;
    if (!m_bStock) {
        --g_nAlive;
    }
    m_bStock = false;
    return TRUE;
}

CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor) {
    if (!CreatePen(nPenStyle, nWidth, crColor)) {
        AfxThrowResourceException();
    }
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
    if (nPenStyle < PS_SOLID || nPenStyle > PS_INSIDEFRAME || nWidth < 0) {
        return FALSE;
    }
    if (!Attach()) {
        return FALSE;
    }
    m_nStyle = nPenStyle;
    m_nWidth = nWidth;
    m_crColor = crColor;
    return TRUE;
}

CBrush::CBrush(COLORREF crColor) {
    if (!CreateSolidBrush(crColor)) {
        AfxThrowResourceException();
    }
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor) {
    if (!Attach()) {
        return FALSE;
    }
    m_crColor = crColor;
    return TRUE;
}
