#include "view/TressalineView.h"

#include <algorithm>

#include "framework/DC.h"
#include "framework/PrintInfo.h"
#include "framework/WinApp.h"
#include "maze/TressalineDoc.h"
#include "res/resource.h"

namespace {
// The light green under the whole maze; the cell painter cuts the inner disc of a turn
// with the same colour.
constexpr COLORREF kBackground = RGB(128, 255, 128);

// Keeps a brush selected for as long as it lives, then selects back the one it replaced,
// so that the device context never holds a brush that is already destroyed.
class CBrushSelection {
public:
    CBrushSelection(CDC* pDC, CBrush* pBrush) : m_pDC(pDC), m_pOld(pDC->SelectObject(pBrush)) {}
    ~CBrushSelection() { m_pDC->SelectObject(m_pOld); }
    CBrushSelection(const CBrushSelection&) = delete;
    CBrushSelection& operator=(const CBrushSelection&) = delete;

private:
    CDC* m_pDC;
    CBrush* m_pOld;
};
}  // namespace

IMPLEMENT_DYNCREATE(CTressalineView, CView)

BEGIN_MESSAGE_MAP(CTressalineView, CView)
ON_COMMAND(ID_DIG_STEP, OnDigStep)
ON_COMMAND(ID_DIG_RESTART, OnDigRestart)
ON_COMMAND(ID_DIG_ALL, OnDigAll)
ON_WM_LBUTTONDOWN()
ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
END_MESSAGE_MAP()

CTressalineView::CTressalineView() = default;

CTressalineView::~CTressalineView() = default;

CTressalineDoc* CTressalineView::GetDocument() const {
    return static_cast<CTressalineDoc*>(m_pDocument);
}

BOOL CTressalineView::PreCreateWindow(CREATESTRUCT& cs) {
    return CView::PreCreateWindow(cs);
}

CTressalineView::CLayout CTressalineView::ComputeLayout(const CRect& client, int nCols, int nRows,
                                                        BOOL bPrinting) {
    CLayout layout;
    // Screen: pixels, y down. Printer: hundredths of an inch, y up, so every y is negated.
    layout.nSign = bPrinting ? -1 : 1;
    layout.nUnit = std::min(client.right / (10 * nCols), client.bottom / (10 * nRows));
    const int width = 10 * layout.nUnit * nCols;
    const int height = 10 * layout.nUnit * nRows;
    // An odd leftover leaves its spare pixel on the right or at the bottom.
    layout.nLeft = (client.right - width) / 2;
    layout.nTop = (client.bottom - height) / 2;
    return layout;
}

CTressalineView::CLayout CTressalineView::GetLayout(BOOL bPrinting) const {
    const CTressalineDoc* pDoc = GetDocument();
    // The layout always comes from the screen client size, also on paper: one pixel there
    // becomes one hundredth of an inch.
    CRect client;
    GetClientRect(&client);
    return ComputeLayout(client, pDoc->m_nCols - 4, pDoc->m_nRows - 4, bPrinting);
}

void CTressalineView::OnDraw(CDC* pDC) {
    const CTressalineDoc* pDoc = GetDocument();

    pDC->SetMapMode(pDC->IsPrinting() ? MM_LOENGLISH : MM_TEXT);
    const CLayout layout = GetLayout(pDC->IsPrinting());
    const int nCols = pDoc->m_nCols - 4;  // interior columns
    const int nRows = pDoc->m_nRows - 4;  // interior rows
    const int unit = layout.nUnit;
    const int sign = layout.nSign;
    const int left = layout.nLeft;
    const int top = layout.nTop;

    const CRect maze(left, sign * top, left + 10 * unit * nCols, sign * (top + 10 * unit * nRows));
    CBrush brush;
    brush.CreateSolidBrush(kBackground);
    {
        CBrushSelection selection(pDC, &brush);
        pDC->FillRect(&maze, &brush);
    }

    // Row by row, top to bottom; the two-cell border ring is never painted.
    for (int r = 0; r < nRows; ++r) {
        for (int c = 0; c < nCols; ++c) {
            DrawCell(pDC, left + 10 * unit * c, top + 10 * unit * r, pDoc->m_aCell[r + 2][c + 2],
                     unit, sign);
        }
    }
}

BOOL CTressalineView::OnPreparePrinting(CPrintInfo* pInfo) {
    return DoPreparePrinting(pInfo);
}

void CTressalineView::OnBeginPrinting(CDC*, CPrintInfo*) {}

void CTressalineView::OnEndPrinting(CDC*, CPrintInfo*) {}

void CTressalineView::OnDigStep() {
    if (!GetDocument()->Dig()) {
        AfxMessageBox("Cannot Dig", MB_OK, 0);
    }
    Invalidate(TRUE);
}

void CTressalineView::OnDigRestart() {
    GetDocument()->PickStart();  // no cell left to dig from is no error here
    Invalidate(TRUE);
}

void CTressalineView::OnDigAll() {
    CTressalineDoc* pDoc = GetDocument();
    while (pDoc->Dig()) {
    }
    Invalidate(TRUE);
}

void CTressalineView::OnLButtonDown(UINT, CPoint) {
    Default();
}
