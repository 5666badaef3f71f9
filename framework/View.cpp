/*
 * Links a view to its document and frame, paints it and runs print jobs. OnPaint and PrintPages
 * both prepare the device context through OnPrepareDC before drawing, and by default pages are
 * drawn by the same OnDraw as the screen. OnFilePrint wraps PrintPages in StartDoc and EndDoc,
 * while the preview hands the view to the platform. The result of a job goes to the application in
 * m_bPrintJobDone.
 */
#include "View.h"

#include <algorithm>
#include <memory>

#include "AfxRes.h"
#include "DC.h"
#include "Document.h"
#include "FrameWnd.h"
#include "Platform.h"
#include "PrintInfo.h"
#include "WinApp.h"

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

CView::~CView() {
    // Clears the frame's pointer only if it names this view; another active view keeps its place.
    if (m_pParentFrame != nullptr && m_pParentFrame->GetActiveView() == this) {
        m_pParentFrame->SetActiveView(nullptr);
    }
    if (m_pDocument != nullptr) {
        m_pDocument->RemoveView(this);
    }
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra) {
    if (CWnd::OnCmdMsg(nID, nCode, pExtra)) {
        return TRUE;
    }
    return m_pDocument != nullptr && m_pDocument->OnCmdMsg(nID, nCode, pExtra);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
    cs.style |= WS_CHILD | WS_VISIBLE;
    return CWnd::PreCreateWindow(cs);
}

// The view deletes itself, so it must be created with new and not be touched once its window is
// destroyed.
void CView::PostNcDestroy() {
    delete this;
}

void CView::OnInitialUpdate() {
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, CObject*) {
    Invalidate(TRUE);
}

void CView::OnPrepareDC(CDC*, CPrintInfo* pInfo) {
    if (pInfo != nullptr) {
        // Without a page count the job ends after its first page.
        pInfo->m_bContinuePrinting = pInfo->GetMaxPage() != 0xFFFF || pInfo->m_nCurPage == 1;
    }
}

void CView::OnPaint() {
    IPlatform& platform = AfxGetPlatform();
    CDC* pDC = platform.BeginPaint(m_hWnd);
    if (pDC == nullptr) {
        return;
    }
    // Pairs BeginPaint with EndPaint even when OnDraw throws.
    struct EndPaintGuard {
        IPlatform& platform;
        HWND hWnd;
        ~EndPaintGuard() { platform.EndPaint(hWnd); }
    } guard{platform, m_hWnd};
    OnPrepareDC(pDC, nullptr);
    OnDraw(pDC);
}

BOOL CView::OnPreparePrinting(CPrintInfo* pInfo) {
    return DoPreparePrinting(pInfo);
}

void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}

void CView::OnPrint(CDC* pDC, CPrintInfo*) {
    OnDraw(pDC);
}

void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

BOOL CView::DoPreparePrinting(CPrintInfo* pInfo) {
    HWND hOwner = m_pParentFrame != nullptr ? m_pParentFrame->m_hWnd : m_hWnd;
    return AfxGetPlatform().DoPrintDialog(hOwner, pInfo);
}

void CView::PrintPages(CDC* pDC, CPrintInfo* pInfo) {
    // The pages asked for, within the document's pages: a range that the print dialog
    // left unset runs to the last page, never beyond it.
    const UINT nFirst = std::max(pInfo->GetFromPage(), pInfo->GetMinPage());
    // With from 2, to 9, minimum 1 and maximum 3, pages 2 and 3 are printed. When the first page
    // exceeds the last, the loop runs no page, but OnBeginPrinting and OnEndPrinting are still
    // called.
    const UINT nLast = std::min(pInfo->GetToPage(), pInfo->GetMaxPage());
    OnBeginPrinting(pDC, pInfo);
    try {
        for (UINT nPage = nFirst; nPage <= nLast; ++nPage) {
            pInfo->m_nCurPage = nPage;
            // Runs before StartPage, so a page that OnPrepareDC declines is never begun.
            OnPrepareDC(pDC, pInfo);
            if (!pInfo->m_bContinuePrinting) {
                break;
            }
            pDC->StartPage();
            OnPrint(pDC, pInfo);
            pDC->EndPage();
            if (nPage == nLast) {
                break;  // the last page may be UINT_MAX, past which nPage would wrap
            }
        }
    } catch (...) {
        OnEndPrinting(pDC, pInfo);
        throw;
    }
    OnEndPrinting(pDC, pInfo);
}

void CView::OnFilePrint() {
    CWinApp* pApp = AfxGetApp();
    // Cleared before the first early return, so that a cancelled job does not keep the previous
    // result.
    if (pApp != nullptr) {
        pApp->m_bPrintJobDone = FALSE;
    }
    CPrintInfo info;
    // CWnd::SendMessage records the command during delivery, which is how this handler tells a
    // direct job from an ordinary one.
    info.m_bDirect = AfxGetCurrentCommand() == ID_FILE_PRINT_DIRECT;
    if (!OnPreparePrinting(&info)) {
        return;
    }
    std::unique_ptr<CDC> pDC = AfxGetPlatform().CreatePrinterDC(&info);
    if (pDC == nullptr) {
        return;  // the platform has told the user why
    }
    const std::string title =
        m_pDocument != nullptr ? m_pDocument->GetTitle() : std::string("Document");
    if (pDC->StartDoc(title.c_str()) <= 0) {
        return;
    }
    try {
        PrintPages(pDC.get(), &info);
    } catch (...) {
        pDC->AbortDoc();
        throw;
    }
    if (pDC->EndDoc() > 0 && pApp != nullptr) {
        pApp->m_bPrintJobDone = TRUE;
    }
}

void CView::OnFilePrintPreview() {
    CPrintInfo info;
    info.m_bPreview = TRUE;
    if (!OnPreparePrinting(&info)) {
        return;
    }
    AfxGetPlatform().PrintPreview(this, &info);
}
