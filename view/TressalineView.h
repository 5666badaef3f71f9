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
