/*
 * Keeps the state of a device context and forwards the work to Do* hooks that a device overrides.
 * State is recorded before its hook runs, and drawing calls pass the selected tools to the hook as
 * arguments. SaveDC pushes a copy of the state, and RestoreDC replays only what differs through
 * the same public setters, so the device follows along. Text measures that a device does not
 * supply come from a plain estimate based on font height and resolution.
 */
#include "DC.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kDefaultDpi = 96;
constexpr double kPointsPerInch = 72.0;
constexpr double kLoEnglishPerInch = 100.0;

// Code points of UTF-8 text: every byte but the continuation bytes.
int CodePoints(const std::string& str) {
    // The top two bits tell the bytes apart: in the pair C3 A9, C3 masks to C0 and counts, while
    // A9 masks to 80 and is skipped, giving one character.
    return static_cast<int>(std::count_if(str.begin(), str.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}
}  // namespace

// The selection starts at this object's own stock tools, and SelectObject ignores null, so the
// drawing calls can dereference these pointers without a check.
CDC::CDC() : m_pPen(&m_stockPen), m_pBrush(&m_stockBrush), m_pFont(&m_stockFont) {
    m_stockPen.AttachStock();
    m_stockBrush.AttachStock();
    m_stockFont.AttachStock();
}

CDC::~CDC() = default;

int CDC::SetMapMode(int nMapMode) {
    const int nOld = m_nMapMode;
    m_nMapMode = nMapMode;
    DoSetMapMode(nMapMode);
    return nOld;
}

int CDC::GetDeviceCaps(int nIndex) const {
    return DoGetDeviceCaps(nIndex);
}

CPen* CDC::SelectObject(CPen* pPen) {
    CPen* pOld = m_pPen;
    // Null leaves the selection alone and just returns the current pen. Only the pointer is kept,
    // so the caller's pen must outlive its selection.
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

CFont* CDC::SelectObject(CFont* pFont) {
    CFont* pOld = m_pFont;
    if (pFont != nullptr) {
        m_pFont = pFont;
        DoSelectFont(*pFont);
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
    // The start is copied first because the current position has already moved to the end point
    // when the hook runs.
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
    // Two points are enough here, whereas the fractional overload below asks for three.
    if (lpPoints == nullptr || nCount < 2) {
        return FALSE;
    }
    DoPolygon(lpPoints, nCount, *m_pPen, *m_pBrush);
    return TRUE;
}

BOOL CDC::Polygon(const CPointF* lpPoints, int nCount) {
    if (lpPoints == nullptr || nCount < 3) {
        return FALSE;
    }
    DoPolygonF(lpPoints, nCount, *m_pPen, *m_pBrush);
    return TRUE;
}

BOOL CDC::Polyline(const CPointF* lpPoints, int nCount) {
    if (lpPoints == nullptr || nCount < 2) {
        return FALSE;
    }
    DoPolylineF(lpPoints, nCount, *m_pPen);
    return TRUE;
}

// ---- text ---------------------------------------------------------------------------------

COLORREF CDC::SetTextColor(COLORREF clr) {
    const COLORREF old = m_crText;
    m_crText = clr;
    DoSetTextColor(clr);
    return old;
}

UINT CDC::SetTextAlign(UINT nFlags) {
    const UINT nOld = m_nTextAlign;
    m_nTextAlign = nFlags;
    DoSetTextAlign(nFlags);
    return nOld;
}

BOOL CDC::TextOut(double x, double y, const std::string& str) {
    DoTextOut(x, y, str, *m_pFont, m_crText, m_nTextAlign);
    return TRUE;
}

int CDC::DrawText(const std::string& str, const CRectF& rect, UINT nFormat) {
    if ((nFormat & DT_CALCRECT) != 0) {
        // Measuring writes to a copy, so the caller's rectangle stays as it was. The pointer
        // overload handles this flag itself and does not call back here.
        CRectF measured = rect;
        return DrawText(str, &measured, nFormat);
    }
    if (str.empty()) {
        return 0;
    }
    DoDrawText(str, rect, nFormat, *m_pFont, m_crText);
    // With word breaks the number of rows depends on the width, so the laid-out box has to be
    // measured. Otherwise the line breaks alone decide it: "a\nb" is two lines, and at a line
    // height of 12.3 the result is 24.6 rounded up to 25.
    if ((nFormat & DT_WORDBREAK) != 0) {
        return static_cast<int>(std::ceil(DoGetTextBox(str, rect, nFormat, *m_pFont).cy));
    }
    const int nLines = (nFormat & DT_SINGLELINE) != 0
                           ? 1
                           : 1 + static_cast<int>(std::count(str.begin(), str.end(), '\n'));
    return static_cast<int>(std::ceil(nLines * DoGetTextMetrics(*m_pFont).fHeight));
}

int CDC::DrawText(const std::string& str, CRectF* pRect, UINT nFormat) {
    if (pRect == nullptr) {
        return 0;
    }
    if ((nFormat & DT_CALCRECT) == 0) {
        return DrawText(str, *pRect, nFormat);
    }
    // The flag is masked off so that the hook sees only the flags that affect layout.
    const CSizeF size =
        str.empty() ? CSizeF() : DoGetTextBox(str, *pRect, nFormat & ~DT_CALCRECT, *m_pFont);
    pRect->cx = size.cx;
    pRect->cy = size.cy;
    return static_cast<int>(std::ceil(size.cy));
}

CSizeF CDC::GetTextExtent(const std::string& str) const {
    return DoGetTextExtent(str, *m_pFont);
}

CTextMetrics CDC::GetTextMetrics() const {
    return DoGetTextMetrics(*m_pFont);
}

double CDC::PlainFontHeight(const CFont& font, int nMapMode, int nDpiY) {
    // A font not sized in points already has its height in logical units, so mode and resolution
    // do not matter. A 12 point font at 96 dots per inch gives 12 * 96 / 72 = 16 in MM_TEXT, and
    // 12 * 100 / 72, about 16.67, in MM_LOENGLISH.
    if (!font.IsPointFont()) {
        return font.GetHeight();
    }
    const double fPerInch = nMapMode == MM_LOENGLISH ? kLoEnglishPerInch : nDpiY;
    return font.GetPointSize() * fPerInch / kPointsPerInch;
}

CSizeF CDC::PlainTextExtent(const std::string& str, double fFontHeight) {
    // Ten characters at height 16 measure 80 by 16. A line break would count as a character too,
    // so text must be split into lines beforehand.
    return CSizeF(CodePoints(str) * fFontHeight / 2, fFontHeight);
}

CTextMetrics CDC::PlainTextMetrics(double fFontHeight) {
    return CTextMetrics{0.75 * fFontHeight, 0.25 * fFontHeight, fFontHeight};
}

// ---- placement ----------------------------------------------------------------------------

BOOL CDC::SetWorldTransform(const XFORM& xform) {
    m_xform = xform;
    DoSetWorldTransform(xform);
    return TRUE;
}

BOOL CDC::ModifyWorldTransform(const XFORM& xform, DWORD nMode) {
    // The two multiply modes differ only in the order of the operands. The hook receives the
    // finished transform, not the step that led to it.
    switch (nMode) {
        case MWT_IDENTITY:
            return SetWorldTransform(XFORM::Identity());
        case MWT_LEFTMULTIPLY:
            return SetWorldTransform(XFORM::Combine(xform, m_xform));
        case MWT_RIGHTMULTIPLY:
            return SetWorldTransform(XFORM::Combine(m_xform, xform));
        default:
            return FALSE;
    }
}

BOOL CDC::IntersectClipRect(const CRectF& rect) {
    // The mode and transform are stored with the rectangle because later changes to them must not
    // move a clip that is already set.
    m_clip.push_back(CClipRect{rect, m_nMapMode, m_xform});
    DoIntersectClipRect(rect);
    return TRUE;
}

int CDC::SaveDC() {
    // The tools are saved as pointers, but the clip list is copied, so narrowing the clip later
    // leaves the saved one intact.
    m_saved.push_back(CSavedState{m_nMapMode, m_xform, m_clip, m_pPen, m_pBrush, m_pFont, m_crText,
                                  m_nTextAlign, m_ptCurrent});
    DoSaveDC();
    return static_cast<int>(m_saved.size());
}

BOOL CDC::RestoreDC(int nSavedDC) {
    const int nLevels = static_cast<int>(m_saved.size());
    // A negative argument counts back from the newest state: with three saved, -1 gives level 3
    // and -3 gives level 1, while -4 gives 0 and is refused.
    const int nLevel = nSavedDC < 0 ? nLevels + 1 + nSavedDC : nSavedDC;
    if (nSavedDC == 0 || nLevel < 1 || nLevel > nLevels) {
        return FALSE;
    }
    // This must be a copy, since the resize below destroys the entry. The restored level goes too:
    // restoring level 2 of 3 leaves one saved state.
    const CSavedState s = m_saved[static_cast<std::size_t>(nLevel - 1)];
    m_saved.resize(static_cast<std::size_t>(nLevel - 1));
    // The hook gets the argument as the caller gave it, possibly negative, while the members still
    // hold the state from before the restore.
    DoRestoreDC(nSavedDC);
    // The mapping and the placement first, so that the tools meet the device as they will
    // be used.
    if (s.nMapMode != m_nMapMode) {
        SetMapMode(s.nMapMode);
    }
    if (s.xform != m_xform) {
        SetWorldTransform(s.xform);
    }
    // IntersectClipRect can only add rectangles, so going back to a wider clip means replacing the
    // list and handing the whole of it to the device.
    if (s.clip != m_clip) {
        m_clip = s.clip;
        DoSetClip(m_clip);
    }
    if (s.pPen != m_pPen) {
        SelectObject(s.pPen);
    }
    if (s.pBrush != m_pBrush) {
        SelectObject(s.pBrush);
    }
    if (s.pFont != m_pFont) {
        SelectObject(s.pFont);
    }
    if (s.crText != m_crText) {
        SetTextColor(s.crText);
    }
    if (s.nTextAlign != m_nTextAlign) {
        SetTextAlign(s.nTextAlign);
    }
    if (s.ptCurrent != m_ptCurrent) {
        // Going through MoveTo rather than setting the member lets the device learn the position
        // as well.
        MoveTo(s.ptCurrent.x, s.ptCurrent.y);
    }
    return TRUE;
}

// ---- print jobs ---------------------------------------------------------------------------

int CDC::StartDoc(const char*) {
    // A positive result means success, so printing code can run unchanged on a device that does
    // not print.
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

// ---- defaults -----------------------------------------------------------------------------

void CDC::DoSetMapMode(int) {}
void CDC::DoSelectPen(const CPen&) {}
void CDC::DoSelectBrush(const CBrush&) {}
void CDC::DoMoveTo(int, int) {}

int CDC::DoGetDeviceCaps(int nIndex) const {
    // The default text measures read this value for point-sized fonts in MM_TEXT, so overriding
    // the resolution rescales that text as well.
    return nIndex == LOGPIXELSX || nIndex == LOGPIXELSY ? kDefaultDpi : 0;
}

void CDC::DoPolygonF(const CPointF*, int, const CPen&, const CBrush&) {}
void CDC::DoPolylineF(const CPointF*, int, const CPen&) {}
void CDC::DoSelectFont(const CFont&) {}
void CDC::DoSetTextColor(COLORREF) {}
void CDC::DoSetTextAlign(UINT) {}
void CDC::DoTextOut(double, double, const std::string&, const CFont&, COLORREF, UINT) {}
void CDC::DoDrawText(const std::string&, const CRectF&, UINT, const CFont&, COLORREF) {}

CSizeF CDC::DoGetTextExtent(const std::string& str, const CFont& font) const {
    return PlainTextExtent(str, PlainFontHeight(font, m_nMapMode, DoGetDeviceCaps(LOGPIXELSY)));
}

CSizeF CDC::DoGetTextBox(const std::string& str, const CRectF& rect, UINT nFormat,
                         const CFont& font) const {
    std::vector<std::string> lines;
    if ((nFormat & DT_SINGLELINE) != 0) {
        lines.push_back(str);
    } else {
        std::size_t nFrom = 0;
        // A trailing break yields a final empty line: "a\n" becomes "a" and "", two lines, which
        // matches the count in DrawText.
        for (std::size_t nBreak; (nBreak = str.find('\n', nFrom)) != std::string::npos;
             nFrom = nBreak + 1) {
            lines.push_back(str.substr(nFrom, nBreak - nFrom));
        }
        lines.push_back(str.substr(nFrom));
    }
    double fWidest = 0;
    int nLines = 0;
    for (const std::string& strLine : lines) {
        if ((nFormat & DT_WORDBREAK) == 0) {
            fWidest = std::max(fWidest, DoGetTextExtent(strLine, font).cx);
            ++nLines;
            continue;
        }
        // Words while they fit; a word wider than the rectangle on its own takes a line.
        std::string strRow;
        std::size_t nFrom = 0;
        // The comparison includes the end so that an empty line still runs once and takes up a
        // row. After the last word nFrom is one past the size, which stops the loop.
        while (nFrom <= strLine.size()) {
            std::size_t nSpace = strLine.find(' ', nFrom);
            if (nSpace == std::string::npos) {
                nSpace = strLine.size();
            }
            const std::string strWord = strLine.substr(nFrom, nSpace - nFrom);
            const std::string strLonger = strRow.empty() ? strWord : strRow + " " + strWord;
            // At 8 units a character and a width of 40, "one two" needs 56, so "one" is closed as
            // a row and "two" starts the next. The space at the break belongs to neither row.
            if (!strRow.empty() && DoGetTextExtent(strLonger, font).cx > rect.cx) {
                fWidest = std::max(fWidest, DoGetTextExtent(strRow, font).cx);
                ++nLines;
                strRow = strWord;
            } else {
                strRow = strLonger;
            }
            nFrom = nSpace + 1;
        }
        // The last row is still open when the words run out, so it is counted here.
        fWidest = std::max(fWidest, DoGetTextExtent(strRow, font).cx);
        ++nLines;
    }
    // The width may exceed rect.cx when a single word is wider than the rectangle.
    return CSizeF(fWidest, nLines * DoGetTextMetrics(font).fHeight);
}

CTextMetrics CDC::DoGetTextMetrics(const CFont& font) const {
    return PlainTextMetrics(PlainFontHeight(font, m_nMapMode, DoGetDeviceCaps(LOGPIXELSY)));
}

void CDC::DoSetWorldTransform(const XFORM&) {}
void CDC::DoIntersectClipRect(const CRectF&) {}
void CDC::DoSetClip(const std::vector<CClipRect>&) {}
void CDC::DoSaveDC() {}
void CDC::DoRestoreDC(int) {}
