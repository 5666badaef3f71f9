// A device context that draws nothing and writes each call as one line of text with its
// logical arguments, e.g. "Pie 52,72 69,89 61,72 61,88" or "SelectObject pen solid 3 000000".
// Colours are COLORREF values in six hex digits (0xBBGGRR); fractional numbers are written
// in the fewest digits that read back as the same double ("120.5", "0.1"); text is quoted,
// with backslashes, quotes and line breaks escaped. The calls at fractional positions are
// PolygonF and PolylineF; a rectangle of them is its corner and its size, as given.
//
// Text is measured with CDC's plain measure (every character half the font's height wide)
// at the resolution set here, 96 dots per inch unless told, so that a layout that measures
// text comes out the same on every machine.
#pragma once

#include <string>
#include <vector>

#include "DC.h"

class CRecordingDC : public CDC {
public:
    explicit CRecordingDC(BOOL bPrinting = FALSE) { m_bPrinting = bPrinting; }

    const std::vector<std::string>& Calls() const { return m_calls; }
    // All calls, one per line, each line ending in '\n'.
    std::string Text() const;
    void Clear() { m_calls.clear(); }

    // The resolution that GetDeviceCaps reports and fonts sized in points are measured at.
    void SetLogPixels(int nDpiX, int nDpiY);

    static std::string Describe(const CPen& pen);
    static std::string Describe(const CBrush& brush);
    static std::string Describe(const CFont& font);
    static std::string Describe(const XFORM& xform);
    // A number as the calls write it.
    static std::string Number(double f);

    int StartDoc(const char* pszDocName) override;
    int StartPage() override;
    int EndPage() override;
    int EndDoc() override;
    int AbortDoc() override;

protected:
    void DoSetMapMode(int nMapMode) override;
    void DoSelectPen(const CPen& pen) override;
    void DoSelectBrush(const CBrush& brush) override;
    void DoFillRect(const CRect& rect, const CBrush& brush) override;
    void DoFillSolidRect(int x, int y, int cx, int cy, COLORREF clr) override;
    void DoMoveTo(int x, int y) override;
    void DoLineTo(CPoint from, CPoint to, const CPen& pen) override;
    void DoArc(const CRect& box, CPoint start, CPoint end, const CPen& pen) override;
    void DoPie(const CRect& box, CPoint start, CPoint end, const CPen& pen,
               const CBrush& brush) override;
    void DoPolygon(const CPoint* lpPoints, int nCount, const CPen& pen,
                   const CBrush& brush) override;
    int DoGetDeviceCaps(int nIndex) const override;
    void DoPolygonF(const CPointF* lpPoints, int nCount, const CPen& pen,
                    const CBrush& brush) override;
    void DoPolylineF(const CPointF* lpPoints, int nCount, const CPen& pen) override;
    void DoSelectFont(const CFont& font) override;
    void DoSetTextColor(COLORREF clr) override;
    void DoSetTextAlign(UINT nFlags) override;
    void DoTextOut(double x, double y, const std::string& str, const CFont& font, COLORREF clr,
                   UINT nAlign) override;
    void DoDrawText(const std::string& str, const CRectF& rect, UINT nFormat, const CFont& font,
                    COLORREF clr) override;
    void DoSetWorldTransform(const XFORM& xform) override;
    void DoIntersectClipRect(const CRectF& rect) override;
    void DoSetClip(const std::vector<CClipRect>& clip) override;
    void DoSaveDC() override;
    void DoRestoreDC(int nSavedDC) override;

private:
    std::vector<std::string> m_calls;
    int m_nDpiX = 96;
    int m_nDpiY = 96;
};
