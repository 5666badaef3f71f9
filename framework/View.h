// A view: the child window that shows a document, draws it through OnDraw on the
// screen, the printed page and the preview page, and takes part in command routing.
#pragma once

#include "Wnd.h"

class CDC;
class CDocument;
class CFrameWnd;
class CPrintInfo;
struct CCreateContext;

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    CFrameWnd* GetParentFrame() const { return m_pParentFrame; }

    // Own map, then the document's.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PostNcDestroy() override;

    virtual void OnDraw(CDC* pDC) = 0;
    virtual void OnInitialUpdate();
    // Default: invalidates the whole client area.
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);

    // Runs one print job or preview on pDC: OnBeginPrinting, then for each page from the
    // from-page to the to-page, within the minimum and maximum pages, OnPrepareDC and
    // OnPrint, then OnEndPrinting. Without a page count, one page.
    void PrintPages(CDC* pDC, CPrintInfo* pInfo);

    // Paints through OnPrepareDC and OnDraw on the platform's paint device context.
    void OnPaint();
    // The framework's print commands.
    void OnFilePrint();
    void OnFilePrintPreview();

    CDocument* m_pDocument = nullptr;
    CFrameWnd* m_pParentFrame = nullptr;

protected:
    CView() = default;

    virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
    // Asks the platform's print dialog (none for a direct job or a preview); FALSE cancels.
    BOOL DoPreparePrinting(CPrintInfo* pInfo);

    DECLARE_MESSAGE_MAP()

    friend class CFrameWnd;
    friend class CDocument;
};
