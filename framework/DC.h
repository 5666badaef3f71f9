// The device context: logical drawing calls, a mapping mode, a world transform, a clip and
// the selected pen, brush and font. Each kind of device derives from CDC and implements the
// protected Do* calls; the public calls keep the selection, the current position and the
// rest of the state, and then forward.
//
// A logical point goes to the device in two steps: the mapping mode takes it to device
// units, and the world transform then places that picture on the device (moves, turns and
// scales it). A drawing made in MM_TEXT under a transform is thus the same drawing on a
// device that the transform maps to, and a picture drawn in MM_LOENGLISH under a
// transform is placed in device units whatever its own units.
#pragma once

#include <string>
#include <vector>

#include "GdiObject.h"

// What the text of a font measures, in logical units: its ascent above the baseline, its
// descent below it, and their sum, the height of a line.
struct CTextMetrics {
    double fAscent = 0;
    double fDescent = 0;
    double fHeight = 0;
};

// A rectangle that the clip was narrowed to, with the mapping mode and the world transform
// it was given under.
struct CClipRect {
    CRectF rect;
    int nMapMode = MM_TEXT;
    XFORM xform;
    friend bool operator==(const CClipRect&, const CClipRect&) = default;
};

class CDC : public CObject {
public:
    CDC();
    ~CDC() override;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    BOOL IsPrinting() const { return m_bPrinting; }

    // Returns the previous mapping mode.
    int SetMapMode(int nMapMode);
    int GetMapMode() const { return m_nMapMode; }
    // LOGPIXELSX and LOGPIXELSY: the device's dots per inch; 0 for anything else.
    int GetDeviceCaps(int nIndex) const;

    // Each returns the tool that was selected before; a device context starts with a black
    // solid pen of width 1, a white brush and a font (see CFont) of its own.
    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    CFont* SelectObject(CFont* pFont);
    CPen* GetCurrentPen() const { return m_pPen; }
    CBrush* GetCurrentBrush() const { return m_pBrush; }
    CFont* GetCurrentFont() const { return m_pFont; }
    CPoint GetCurrentPosition() const { return m_ptCurrent; }

    // Fills lpRect with pBrush, left and top edges included, right and bottom excluded.
    void FillRect(const CRect* lpRect, CBrush* pBrush);
    // Fills from (x, y) to (x + cx, y + cy), whichever way the signs make it run, ignoring
    // the selected pen and brush.
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
    CPoint MoveTo(int x, int y);
    BOOL LineTo(int x, int y);
    BOOL Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    BOOL Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    BOOL Polygon(const CPoint* lpPoints, int nCount);

    // ---- figures at fractional positions ----
    // These run exactly through their points (a CPointF is a point, not a unit square):
    // the inside of a polygon lies between its points, filled with the selected brush by
    // the alternate rule (a point is inside when a ray from it crosses the outline an odd
    // number of times), its outline and a polyline are drawn through the points with the
    // selected pen, and the current position is left alone. FALSE for fewer than 3 points
    // of a polygon or 2 of a polyline.
    BOOL Polygon(const CPointF* lpPoints, int nCount);
    BOOL Polyline(const CPointF* lpPoints, int nCount);

    // ---- text ----
    // Text is UTF-8, drawn in the selected font and the text colour, with nothing behind it.
    // Returns the previous colour; a device context starts with black.
    COLORREF SetTextColor(COLORREF clr);
    COLORREF GetTextColor() const { return m_crText; }
    // Where TextOut's point lies on the text: TA_LEFT, TA_CENTER or TA_RIGHT with TA_TOP,
    // TA_BASELINE or TA_BOTTOM. Returns the previous flags; a device context starts with
    // TA_LEFT | TA_TOP.
    UINT SetTextAlign(UINT nFlags);
    UINT GetTextAlign() const { return m_nTextAlign; }
    // One line of text at (x, y), as the text alignment says.
    BOOL TextOut(double x, double y, const std::string& str);
    // Text in rect, as nFormat says (DT_...): lines broken where the text breaks them,
    // unless DT_SINGLELINE, and with DT_WORDBREAK also between words where a line would be
    // wider than the rectangle; cut to the rectangle, unless DT_NOCLIP. Returns the height
    // of the text in logical units, rounded up; 0 when there is nothing to draw.
    int DrawText(const std::string& str, const CRectF& rect, UINT nFormat);
    // The same in *pRect; with DT_CALCRECT nothing is drawn, and pRect keeps its corner and
    // takes the size of the text's lines as they would be laid out in its width: the
    // widest line across, all of them down, fractional.
    int DrawText(const std::string& str, CRectF* pRect, UINT nFormat);
    // The advance of one line of text (cx) and the height of a line (cy) in the selected
    // font, in logical units, fractional so that a layout can be worked out exactly.
    CSizeF GetTextExtent(const std::string& str) const;
    CTextMetrics GetTextMetrics() const;

    // ---- placement ----
    // The world transform, which places the mapped picture on the device (see above); a
    // device context starts with the identity.
    BOOL SetWorldTransform(const XFORM& xform);
    // Combines xform with the world transform as nMode says (MWT_...); FALSE, and nothing
    // changed, for an unknown mode.
    BOOL ModifyWorldTransform(const XFORM& xform, DWORD nMode);
    XFORM GetWorldTransform() const { return m_xform; }
    // Narrows the clip to rect, taken under the mapping mode and world transform in force
    // now: nothing is drawn outside it from here on. A device context starts unclipped;
    // only RestoreDC widens the clip again.
    BOOL IntersectClipRect(const CRectF& rect);
    // The rectangles that the clip is the intersection of; none: unclipped.
    const std::vector<CClipRect>& GetClipRects() const { return m_clip; }
    // Saves the state: the mapping mode, the world transform, the clip, the selected pen,
    // brush and font (which must live until the state is restored or dropped), the text
    // colour and alignment, and the current position. Returns the level of the saved
    // state, from 1 up.
    int SaveDC();
    // Restores the state saved at level nSavedDC, or, when nSavedDC is negative, the one
    // saved that many levels ago (-1: the last one), and drops the states saved after it.
    // FALSE, and nothing changed, when there is no such state.
    BOOL RestoreDC(int nSavedDC);

    // Print job control; a device that does not print accepts and ignores them.
    virtual int StartDoc(const char* pszDocName);
    virtual int StartPage();
    virtual int EndPage();
    virtual int EndDoc();
    virtual int AbortDoc();

    // The measure of text that the device contexts without a device of their own answer:
    // every character (every code point) is half the font's height wide, its ascent three
    // quarters of it and its descent a quarter. The height of a font sized in points is
    // its size in inches at nDpiY dots per inch in MM_TEXT, or in hundredths of an inch in
    // MM_LOENGLISH.
    static double PlainFontHeight(const CFont& font, int nMapMode, int nDpiY);
    static CSizeF PlainTextExtent(const std::string& str, double fFontHeight);
    static CTextMetrics PlainTextMetrics(double fFontHeight);

protected:
    virtual void DoSetMapMode(int nMapMode);
    virtual void DoSelectPen(const CPen& pen);
    virtual void DoSelectBrush(const CBrush& brush);
    virtual void DoFillRect(const CRect& rect, const CBrush& brush) = 0;
    virtual void DoFillSolidRect(int x, int y, int cx, int cy, COLORREF clr) = 0;
    virtual void DoMoveTo(int x, int y);
    virtual void DoLineTo(CPoint from, CPoint to, const CPen& pen) = 0;
    virtual void DoArc(const CRect& box, CPoint start, CPoint end, const CPen& pen) = 0;
    virtual void DoPie(const CRect& box, CPoint start, CPoint end, const CPen& pen,
                       const CBrush& brush) = 0;
    virtual void DoPolygon(const CPoint* lpPoints, int nCount, const CPen& pen,
                           const CBrush& brush) = 0;

    // The calls below draw or note nothing unless a device implements them; the text
    // measures default to the plain measure above, at GetDeviceCaps' resolution.
    virtual int DoGetDeviceCaps(int nIndex) const;
    virtual void DoPolygonF(const CPointF* lpPoints, int nCount, const CPen& pen,
                            const CBrush& brush);
    virtual void DoPolylineF(const CPointF* lpPoints, int nCount, const CPen& pen);
    virtual void DoSelectFont(const CFont& font);
    virtual void DoSetTextColor(COLORREF clr);
    virtual void DoSetTextAlign(UINT nFlags);
    virtual void DoTextOut(double x, double y, const std::string& str, const CFont& font,
                           COLORREF clr, UINT nAlign);
    virtual void DoDrawText(const std::string& str, const CRectF& rect, UINT nFormat,
                            const CFont& font, COLORREF clr);
    virtual CSizeF DoGetTextExtent(const std::string& str, const CFont& font) const;
    // The size of str's lines laid out as DrawText lays them out in rect (only its width
    // matters): by default each line's plain extent, lines broken as nFormat says, the words
    // of a line with DT_WORDBREAK taken while they fit.
    virtual CSizeF DoGetTextBox(const std::string& str, const CRectF& rect, UINT nFormat,
                                const CFont& font) const;
    virtual CTextMetrics DoGetTextMetrics(const CFont& font) const;
    virtual void DoSetWorldTransform(const XFORM& xform);
    virtual void DoIntersectClipRect(const CRectF& rect);
    // The whole clip, as RestoreDC brings it back: the intersection of clip's rectangles,
    // each under its own mapping mode and transform; none: unclipped.
    virtual void DoSetClip(const std::vector<CClipRect>& clip);
    // Notes of SaveDC and RestoreDC as called; RestoreDC then brings back each part of the
    // state that differs through the calls above (DoSetMapMode, DoSelectPen, ...).
    virtual void DoSaveDC();
    virtual void DoRestoreDC(int nSavedDC);

    BOOL m_bPrinting = FALSE;

private:
    struct CSavedState {
        int nMapMode;
        XFORM xform;
        std::vector<CClipRect> clip;
        CPen* pPen;
        CBrush* pBrush;
        CFont* pFont;
        COLORREF crText;
        UINT nTextAlign;
        CPoint ptCurrent;
    };

    int m_nMapMode = MM_TEXT;
    CPen m_stockPen;
    CBrush m_stockBrush;
    CFont m_stockFont;
    CPen* m_pPen;
    CBrush* m_pBrush;
    CFont* m_pFont;
    CPoint m_ptCurrent;
    COLORREF m_crText = RGB(0, 0, 0);
    UINT m_nTextAlign = TA_LEFT | TA_TOP;
    XFORM m_xform;
    std::vector<CClipRect> m_clip;
    std::vector<CSavedState> m_saved;
};

// A device context that draws nothing: it measures what the framework itself costs.
class CNullDC : public CDC {
protected:
    void DoFillRect(const CRect&, const CBrush&) override {}
    void DoFillSolidRect(int, int, int, int, COLORREF) override {}
    void DoLineTo(CPoint, CPoint, const CPen&) override {}
    void DoArc(const CRect&, CPoint, CPoint, const CPen&) override {}
    void DoPie(const CRect&, CPoint, CPoint, const CPen&, const CBrush&) override {}
    void DoPolygon(const CPoint*, int, const CPen&, const CBrush&) override {}
};
