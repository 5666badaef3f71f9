// The device context: logical drawing calls, a mapping mode and the selected pen and
// brush. Each kind of device derives from CDC and implements the protected Do* calls; the
// public calls keep the selection and the current position and then forward.
#pragma once

#include "GdiObject.h"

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

    // Each returns the tool that was selected before; a device context starts with a black
    // solid pen of width 1 and a white brush of its own.
    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    CPen* GetCurrentPen() const { return m_pPen; }
    CBrush* GetCurrentBrush() const { return m_pBrush; }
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

    // Print job control; a device that does not print accepts and ignores them.
    virtual int StartDoc(const char* pszDocName);
    virtual int StartPage();
    virtual int EndPage();
    virtual int EndDoc();
    virtual int AbortDoc();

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

    BOOL m_bPrinting = FALSE;

private:
    int m_nMapMode = MM_TEXT;
    CPen m_stockPen;
    CBrush m_stockBrush;
    CPen* m_pPen;
    CBrush* m_pBrush;
    CPoint m_ptCurrent;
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
