/*
 * Keeps a document's title, path, modified flag and list of views, and passes changes on to those
 * views. A new or opened document is emptied first, filled by Serialize when there is a file, and
 * left unmodified. Its life hangs on its views: removing the last one deletes it, and its
 * destructor unhooks the remaining views and the template.
 */
#include "Document.h"

#include <algorithm>
#include <filesystem>

#include "Archive.h"
#include "DocTemplate.h"
#include "File.h"
#include "FrameWnd.h"
#include "View.h"
#include "WinApp.h"

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

const AFX_MSGMAP* CDocument::GetThisMessageMap() {
    static constexpr AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, nullptr}};
    static constexpr AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CDocument::GetMessageMap() const {
    return GetThisMessageMap();
}

CDocument::~CDocument() {
    for (CView* pView : m_viewList) {
        // The link is cleared directly, because RemoveView would change the list during the loop
        // and delete the document a second time.
        pView->m_pDocument = nullptr;
    }
    if (auto* pTemplate = dynamic_cast<CSingleDocTemplate*>(m_pDocTemplate)) {
        pTemplate->RemoveDocument(this);
    }
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
    for (CView* pView : m_viewList) {
        if (pView != pSender) {
            pView->OnUpdate(pSender, lHint, pHint);
        }
    }
}

void CDocument::AddView(CView* pView) {
    // A view already listed is left alone, so UpdateAllViews reaches it once and one RemoveView
    // takes it out.
    if (std::find(m_viewList.begin(), m_viewList.end(), pView) == m_viewList.end()) {
        m_viewList.push_back(pView);
        pView->m_pDocument = this;
    }
}

// The document may be deleted in here, so a caller must not use it afterwards without knowing that
// another view remains.
void CDocument::RemoveView(CView* pView) {
    const auto it = std::find(m_viewList.begin(), m_viewList.end(), pView);
    if (it == m_viewList.end()) {
        return;
    }
    m_viewList.erase(it);
    pView->m_pDocument = nullptr;
    if (m_viewList.empty()) {
        // The last view is gone: so is the document.
        delete this;
    }
}

BOOL CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCTSTR lpszPathName) {
    CFile file;
    std::string error;
    if (!file.Open(lpszPathName, CFile::modeRead, error)) {
        const std::string text =
            "Cannot open \"" + std::string(lpszPathName) + "\": " + error + ".";
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // Only a file that opened replaces the contents.
    DeleteContents();
    CArchive ar(&file, CArchive::load);
    Serialize(ar);
    // Cleared after Serialize, so that a flag set while loading does not count as a change.
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::Serialize(CArchive&) {}

BOOL CDocument::SaveModified() {
    return TRUE;
}

void CDocument::SetTitle(const std::string& title) {
    m_strTitle = title;
    for (CView* pView : m_viewList) {
        if (CFrameWnd* pFrame = pView->GetParentFrame()) {
            pFrame->OnUpdateFrameTitle();
        }
    }
}

void CDocument::SetPathName(const std::string& path) {
    m_strPathName = path;
    // The title is the last path component with its extension: "docs/plan.txt" gives "plan.txt".
    SetTitle(std::filesystem::path(path).filename().string());
}
