// The maze view: fits the document's maze to the client area (or the printed page) and
// paints every interior cell; carries three commands that drive the generator step by step.
#pragma once

#include "framework/View.h"

class CTressalineDoc;
class CDC;
class CPrintInfo;

class CTressalineView : public CView {
    DECLARE_DYNCREATE(CTressalineView)
public:
    CTressalineView();
    ~CTressalineView() override;

    CTressalineDoc* GetDocument() const;

    // Where the maze lies in the client area: one tenth of a cell is nUnit logical units,
    // and the top-left interior cell's corner is at (nLeft, nTop) before y takes the sign
    // (1 on the screen, -1 on paper, where y grows upward).
    struct CLayout {
        int nUnit = 0;
        int nLeft = 0;
        int nTop = 0;
        int nSign = 1;
    };
    // The layout of a maze of nCols by nRows interior cells in a client area of client's
    // size.
    static CLayout ComputeLayout(const CRect& client, int nCols, int nRows, BOOL bPrinting);
    // The layout OnDraw uses on the screen, or on paper when bPrinting: the document's maze
    // in this view's client area.
    CLayout GetLayout(BOOL bPrinting = FALSE) const;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnDraw(CDC* pDC) override;

    // Paints one cell of code nCode with its top-left corner at (x, y) (y before the sign
    // is applied), one tenth of a cell being unit logical units, every y and height
    // multiplied by sign.
    void DrawCell(CDC* pDC, int x, int y, int nCode, int unit, int sign);

    void OnDigStep();
    void OnDigRestart();
    void OnDigAll();
    void OnLButtonDown(UINT nFlags, CPoint point);

protected:
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

    DECLARE_MESSAGE_MAP()
};
