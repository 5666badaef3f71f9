/*
 * Runs a modal dialog from a template: DoModal resolves the template and a parent window, then
 * hands control to the platform until the dialog is over. EndDialog closes nothing itself; it
 * records the result and raises a flag that can be read through IsEnded. UpdateData tells
 * DoDataExchange which way to move the data.
 */
#include "Dialog.h"

#include "FrameWnd.h"
#include "Platform.h"
#include "Resources.h"
#include "WinApp.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

const AFX_MSGMAP* CDialog::GetThisMessageMap() {
    static constexpr AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, nullptr}};
    static constexpr AFX_MSGMAP map = {&CWnd::GetThisMessageMap, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CDialog::GetMessageMap() const {
    return GetThisMessageMap();
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

INT_PTR CDialog::DoModal() {
    const CDialogRes* pTemplate = AfxFindDialog(m_nIDTemplate);
    if (pTemplate == nullptr) {
        return -1;
    }
    // Without a parent window the application's main window is used; the handle stays null if
    // there is none.
    HWND hParent = m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr;
    if (hParent == nullptr) {
        if (CWinApp* pApp = AfxGetApp(); pApp != nullptr && pApp->m_pMainWnd != nullptr) {
            hParent = pApp->m_pMainWnd->m_hWnd;
        }
    }
    // Clearing the previous outcome lets the same object be run again.
    m_bEnded = false;
    m_nResult = IDCANCEL;
    const INT_PTR nResult = AfxGetPlatform().DoModal(this, *pTemplate, hParent);
    m_hWnd = nullptr;
    return nResult;
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) {
        return;
    }
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::EndDialog(int nResult) {
    m_nResult = nResult;
    m_bEnded = true;
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx;
    dx.m_bSaveAndValidate = bSaveAndValidate;
    DoDataExchange(&dx);
    return TRUE;
}
