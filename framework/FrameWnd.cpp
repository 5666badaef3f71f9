/*
 * Builds the main window around a view, ties the view to a document, and handles command routing,
 * the title, sizing and closing. LoadFrame creates the window before the view, which needs its
 * handle as parent, and lays out last; InitialUpdateFrame follows once the document has its
 * contents. A frame must be made with new, because it deletes itself when its window is destroyed.
 */
#include "FrameWnd.h"

#include "DocTemplate.h"
#include "Document.h"
#include "Platform.h"
#include "Resources.h"
#include "View.h"
#include "WinApp.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_SIZE()
ON_WM_CLOSE()
END_MESSAGE_MAP()

CFrameWnd::~CFrameWnd() {
    // Covers a frame deleted without PostNcDestroy, so that the application is not left pointing
    // at it.
    if (CWinApp* pApp = AfxGetApp(); pApp != nullptr && pApp->m_pMainWnd == this) {
        pApp->m_pMainWnd = nullptr;
    }
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
    cs.style |= WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE;
    return CWnd::PreCreateWindow(cs);
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, CCreateContext* pContext) {
    m_nIDHelp = nIDResource;
    std::string strings;
    AfxLoadString(nIDResource, strings);
    const std::string title = strings.substr(0, strings.find('\n'));

    CREATESTRUCT cs;
    cs.lpszName = title.c_str();
    if (!PreCreateWindow(cs)) {
        return FALSE;
    }
    m_hWnd = AfxGetPlatform().CreateFrameWindow(this, cs, AfxFindMenu(nIDResource),
                                                AfxFindAccelerators(nIDResource),
                                                AfxFindIcon(nIDResource));
    if (m_hWnd == nullptr) {
        return FALSE;
    }
    // On failure here the window stays and m_hWnd is set, so the caller has to destroy it, as
    // CreateNewFrame does.
    if (pContext != nullptr && !OnCreateClient(pContext)) {
        return FALSE;
    }
    AfxGetPlatform().RecalcLayout(m_hWnd);
    return TRUE;
}

BOOL CFrameWnd::OnCreateClient(CCreateContext* pContext) {
    if (pContext->m_pNewViewClass == nullptr) {
        return TRUE;
    }
    CObject* pObject = pContext->m_pNewViewClass->CreateObject();
    auto* pView = dynamic_cast<CView*>(pObject);
    if (pView == nullptr) {
        delete pObject;
        return FALSE;
    }
    CREATESTRUCT cs;
    cs.hwndParent = m_hWnd;
    if (!pView->PreCreateWindow(cs)) {
        delete pView;
        return FALSE;
    }
    // The frame and document links are in place before the child window is created, so code that
    // runs during creation can use them.
    pView->m_pParentFrame = this;
    if (pContext->m_pCurrentDoc != nullptr) {
        pContext->m_pCurrentDoc->AddView(pView);
    }
    pView->m_hWnd = AfxGetPlatform().CreateChildWindow(pView, m_hWnd, cs);
    if (pView->m_hWnd == nullptr) {
        delete pView;
        return FALSE;
    }
    SetActiveView(pView);
    return TRUE;
}

void CFrameWnd::PostNcDestroy() {
    CWinApp* pApp = AfxGetApp();
    // Only the main frame ends the message loop. The delete comes last, as no member may be used
    // after it.
    if (pApp != nullptr && pApp->m_pMainWnd == this) {
        pApp->m_pMainWnd = nullptr;
        AfxGetPlatform().PostQuitMessage(0);
    }
    delete this;
}

CDocument* CFrameWnd::GetActiveDocument() const {
    return m_pViewActive != nullptr ? m_pViewActive->GetDocument() : nullptr;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra) {
    // The first TRUE ends the search, so a view that handles a command hides it from the frame and
    // the application.
    if (m_pViewActive != nullptr && m_pViewActive->OnCmdMsg(nID, nCode, pExtra)) {
        return TRUE;
    }
    if (CWnd::OnCmdMsg(nID, nCode, pExtra)) {
        return TRUE;
    }
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr && pApp->OnCmdMsg(nID, nCode, pExtra);
}

BOOL CFrameWnd::UpdateCommandUI(CCmdUI* pCmdUI) {
    return pCmdUI->DoUpdate(this);
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) {
    if (pDoc != nullptr) {
        for (CView* pView : pDoc->GetViews()) {
            pView->OnInitialUpdate();
        }
    }
    OnUpdateFrameTitle();
    if (bMakeVisible) {
        ShowWindow(SW_SHOW);
    }
}

void CFrameWnd::OnUpdateFrameTitle() {
    std::string strings;
    AfxLoadString(m_nIDHelp, strings);
    std::string title = strings.substr(0, strings.find('\n'));
    // Title "plan.txt" and window title "App" give "plan.txt - App"; without an active document or
    // a document title it is just "App".
    if (CDocument* pDoc = GetActiveDocument(); pDoc != nullptr && !pDoc->GetTitle().empty()) {
        title = pDoc->GetTitle() + " - " + title;
    }
    SetWindowText(title);
}

void CFrameWnd::OnSize(UINT, int, int) {
    // LoadFrame assigns m_hWnd only when CreateFrameWindow returns; a size reported before that is
    // ignored, and LoadFrame does its own layout at the end.
    if (m_hWnd != nullptr) {
        AfxGetPlatform().RecalcLayout(m_hWnd);
    }
}

void CFrameWnd::OnClose() {
    if (CDocument* pDoc = GetActiveDocument(); pDoc != nullptr && !pDoc->SaveModified()) {
        return;
    }
    DestroyWindow();
}
