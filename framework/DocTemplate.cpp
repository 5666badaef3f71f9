/*
 * Builds a document, its frame and its view from three runtime classes and one resource id, and
 * keeps the single document of CSingleDocTemplate. OpenDocumentFile drives the work: it reuses or
 * creates the document, has the frame load its window and view, lets the document empty or load
 * itself, then runs the first update. Template and document point at each other, so whichever goes
 * first has to cut the other's link.
 */
#include "DocTemplate.h"

#include "Document.h"
#include "FrameWnd.h"
#include "Resources.h"
#include "View.h"
#include "WinApp.h"

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass,
                           const CRuntimeClass* pFrameClass, const CRuntimeClass* pViewClass)
    : m_pDocClass(pDocClass),
      m_pFrameClass(pFrameClass),
      m_pViewClass(pViewClass),
      m_nIDResource(nIDResource) {
    AfxLoadString(nIDResource, m_strDocStrings);
}

// Walks past nIndex newlines, then takes the text up to the next one or the end. With "App\nSheet"
// and index 1 the newline is at 3, start becomes 4 and the result is "Sheet". A missing field and
// an empty one both give FALSE and an empty rString.
BOOL CDocTemplate::GetDocString(std::string& rString, DocStringIndex nIndex) const {
    std::size_t start = 0;
    for (int i = 0; i < nIndex; ++i) {
        start = m_strDocStrings.find('\n', start);
        if (start == std::string::npos) {
            rString.clear();
            return FALSE;
        }
        ++start;
    }
    const std::size_t end = m_strDocStrings.find('\n', start);
    rString = m_strDocStrings.substr(start, end == std::string::npos ? end : end - start);
    return !rString.empty();
}

void CDocTemplate::SetDefaultTitle(CDocument* pDocument) {
    std::string title;
    if (!GetDocString(title, docName)) {
        title = "Untitled";
    }
    pDocument->SetTitle(title);
}

CDocument* CDocTemplate::CreateNewDocument() {
    CObject* pObject = m_pDocClass != nullptr ? m_pDocClass->CreateObject() : nullptr;
    auto* pDoc = dynamic_cast<CDocument*>(pObject);
    if (pDoc == nullptr) {
        // An object of the wrong class still has to be freed; when nothing was created this
        // deletes null, which does nothing.
        delete pObject;
        return nullptr;
    }
    // ~CDocument finds its template through this link and has it forget the document.
    pDoc->m_pDocTemplate = this;
    return pDoc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc) {
    CCreateContext context;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewDocTemplate = this;

    CObject* pObject = m_pFrameClass != nullptr ? m_pFrameClass->CreateObject() : nullptr;
    auto* pFrame = dynamic_cast<CFrameWnd*>(pObject);
    if (pFrame == nullptr) {
        delete pObject;
        return nullptr;
    }
    if (!pFrame->LoadFrame(m_nIDResource, &context)) {
        // LoadFrame can fail before or after the window exists. With a window the frame must go
        // through DestroyWindow; a plain delete is right only without one.
        if (pFrame->m_hWnd != nullptr) {
            pFrame->DestroyWindow();  // deletes the frame
        } else {
            delete pFrame;
        }
        return nullptr;
    }
    return pFrame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
    pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass,
                                       const CRuntimeClass* pFrameClass,
                                       const CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass) {}

CSingleDocTemplate::~CSingleDocTemplate() {
    if (m_pOnlyDoc != nullptr) {
        CDocument* pDoc = m_pOnlyDoc;
        // Both links are cut first, so that ~CDocument does not call RemoveDocument on a template
        // that is being destroyed.
        m_pOnlyDoc = nullptr;
        pDoc->m_pDocTemplate = nullptr;
        delete pDoc;
    }
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc) {
    if (m_pOnlyDoc == pDoc) {
        m_pOnlyDoc = nullptr;
    }
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible) {
    CDocument* pDoc = m_pOnlyDoc;
    CFrameWnd* pFrame = nullptr;
    bool bCreated = false;

    if (pDoc != nullptr) {
        // The one document is reused.
        if (!pDoc->SaveModified()) {
            return nullptr;
        }
        // The frame is that of the first view that has one; if none has, pFrame stays null and the
        // final update is skipped.
        for (CView* pView : pDoc->GetViews()) {
            if (pView->GetParentFrame() != nullptr) {
                pFrame = pView->GetParentFrame();
                break;
            }
        }
    } else {
        pDoc = CreateNewDocument();
        if (pDoc == nullptr) {
            AfxMessageBox("Failed to create empty document.");
            return nullptr;
        }
        // Stored before the frame is made, so that after a failure a null here tells that the
        // document is already gone: its destructor resets this member through RemoveDocument.
        m_pOnlyDoc = pDoc;
        bCreated = true;
        pFrame = CreateNewFrame(pDoc);
        if (pFrame == nullptr) {
            AfxMessageBox("Failed to create the main window.");
            if (m_pOnlyDoc != nullptr) {  // not yet deleted with a view
                delete m_pOnlyDoc;
            }
            return nullptr;
        }
    }

    if (lpszPathName == nullptr) {
        SetDefaultTitle(pDoc);
        if (!pDoc->OnNewDocument()) {
            if (bCreated) {
                pFrame->DestroyWindow();
            }
            return nullptr;
        }
    } else {
        if (!pDoc->OnOpenDocument(lpszPathName)) {
            // The user has been told; a new frame goes away, a reused one stays as it was.
            if (bCreated) {
                pFrame->DestroyWindow();
            }
            return nullptr;
        }
        pDoc->SetPathName(lpszPathName);
    }

    CWinApp* pApp = AfxGetApp();
    // Set only once the document has opened, so that destroying a new frame after a failed open
    // does not end the message loop in PostNcDestroy.
    if (bCreated && pApp != nullptr && pApp->m_pMainWnd == nullptr) {
        pApp->m_pMainWnd = pFrame;
    }
    if (pFrame != nullptr) {
        InitialUpdateFrame(pFrame, pDoc, bMakeVisible);
    }
    return pDoc;
}
