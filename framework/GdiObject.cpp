/*
 * Creates and deletes pens, brushes and fonts as counted objects. Each Create function checks its
 * arguments, then calls Attach, and stores its attributes only after that, so a refused call
 * leaves the tool as it was. The live count, the failure countdown and the last id are shared by
 * all tools.
 */
#include "GdiObject.h"

#include <atomic>
#include <cmath>
#include <limits>

#include "Exception.h"

namespace {
int g_nAlive = 0;
int g_nFailAfter = -1;
std::atomic<std::uint64_t> g_nLastId{0};
}  // namespace

std::uint64_t CGdiObject::NextId() {
    return ++g_nLastId;
}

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
    // A tool must be deleted before it can be created again. The check comes before the countdown,
    // so such a call does not use up a step of it.
    if (m_bCreated) {
        return FALSE;
    }
    // After AfxFailGdiCreation(2) two creations take the counter from 2 to 0; the third finds 0,
    // fails and sets -1, so just one creation fails.
    if (g_nFailAfter == 0) {
        g_nFailAfter = -1;
        return FALSE;
    }
    if (g_nFailAfter > 0) {
        --g_nFailAfter;
    }
    m_bCreated = true;
    m_nId = NextId();
    ++g_nAlive;
    return TRUE;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_bCreated) {
        return FALSE;
    }
    m_bCreated = false;
    // Stock tools were never added to the count. Their flag is cleared below, so that a later
    // Attach on the same tool is counted down again when deleted.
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

CPen::CPen(int nPenStyle, double fWidth, COLORREF crColor) {
    if (!CreatePen(nPenStyle, fWidth, crColor)) {
        AfxThrowResourceException();
    }
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
    if (nWidth < 0) {
        return FALSE;
    }
    return CreatePen(nPenStyle, static_cast<double>(nWidth), crColor);
}

BOOL CPen::CreatePen(int nPenStyle, double fWidth, COLORREF crColor) {
    const int nLine = nPenStyle & PS_STYLE_MASK;
    const int nCap = nPenStyle & PS_ENDCAP_MASK;
    const int nJoin = nPenStyle & PS_JOIN_MASK;
    if (nPenStyle < 0 || (nPenStyle & ~(PS_STYLE_MASK | PS_ENDCAP_MASK | PS_JOIN_MASK)) != 0 ||
        nLine > PS_INSIDEFRAME || nCap > PS_ENDCAP_FLAT || nJoin > PS_JOIN_MITER) {
        return FALSE;
    }
    // The widest pen that a whole number of units can still hold.
    if (!(fWidth >= 0 && fWidth <= std::numeric_limits<int>::max())) {
        return FALSE;
    }
    if (!Attach()) {
        return FALSE;
    }
    m_nStyle = nPenStyle;
    m_fWidth = fWidth;
    // A width of 1.5 gives 2. The range check above has refused NaN and keeps this conversion
    // within int.
    m_nWidth = static_cast<int>(std::ceil(fWidth));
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

BOOL CFont::CreateFont(double fHeight, const char* pszFaceName, int nFamily, int nWeight) {
    // Written as a negated test so that NaN, which fails every comparison, is refused too.
    if (!(fHeight > 0 && std::isfinite(fHeight))) {
        return FALSE;
    }
    return Create(fHeight, 0, pszFaceName, nFamily, nWeight);
}

BOOL CFont::CreatePointFont(double fPointSize, const char* pszFaceName, int nFamily, int nWeight) {
    if (!(fPointSize > 0 && std::isfinite(fPointSize))) {
        return FALSE;
    }
    return Create(0, fPointSize, pszFaceName, nFamily, nWeight);
}

// The callers pass one size above 0 and the other as 0; IsPointFont tells the two kinds apart by
// the point size.
BOOL CFont::Create(double fHeight, double fPointSize, const char* pszFaceName, int nFamily,
                   int nWeight) {
    if (nFamily < FF_DONTCARE || nFamily > FF_DECORATIVE || nFamily % 0x10 != 0 || nWeight < 0 ||
        nWeight > 1000) {
        return FALSE;
    }
    if (!Attach()) {
        return FALSE;
    }
    m_fHeight = fHeight;
    m_fPointSize = fPointSize;
    m_strFace = pszFaceName != nullptr ? pszFaceName : "";
    m_nFamily = nFamily;
    m_nWeight = nWeight;
    return TRUE;
}
