/*
 * Forwards window operations to the platform by window handle and delivers messages to handlers.
 * SendMessage routes WM_COMMAND through OnCommand to OnCmdMsg, and other messages through OnWndMsg
 * to the message map, with the platform's default processing for those left unhandled. Deliveries
 * may nest, and a handler may delete the window, so the state of the current delivery is saved and
 * restored around each one.
 */
#include "Wnd.h"

#include "Platform.h"

namespace {
UINT g_nCurrentCommand = 0;
}

UINT AfxGetCurrentCommand() {
    return g_nCurrentCommand;
}

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

const AFX_MSGMAP* CWnd::GetThisMessageMap() {
    // The null entry is the only one: CWnd adds no handlers, and the map leads on to that of
    // CCmdTarget.
    static constexpr AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, nullptr}};
    static constexpr AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const {
    return GetThisMessageMap();
}

CWnd::~CWnd() {
    // Tells the innermost SendMessage running on this object that its members are gone.
    if (m_pbDestroyed != nullptr) {
        *m_pbDestroyed = true;
    }
    if (m_hWnd != nullptr) {
        // The platform calls PostNcDestroy only of a CWnd that still names the window.
        HWND h = m_hWnd;
        m_hWnd = nullptr;
        AfxGetPlatform().DestroyWindow(h);
    }
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) {
    return TRUE;
}

BOOL CWnd::DestroyWindow() {
    if (m_hWnd == nullptr) {
        return FALSE;
    }
    AfxGetPlatform().DestroyWindow(m_hWnd);  // may delete this object
    return TRUE;
}

void CWnd::PostNcDestroy() {}

void CWnd::GetClientRect(LPRECT lpRect) const {
    *lpRect = m_hWnd != nullptr ? AfxGetPlatform().GetClientRect(m_hWnd) : CRect();
}

void CWnd::GetWindowRect(LPRECT lpRect) const {
    *lpRect = m_hWnd != nullptr ? AfxGetPlatform().GetWindowRect(m_hWnd) : CRect();
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    if (m_hWnd != nullptr) {
        AfxGetPlatform().MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
    }
}

void CWnd::MoveWindow(const CRect* lpRect, BOOL bRepaint) {
    MoveWindow(lpRect->left, lpRect->top, lpRect->Width(), lpRect->Height(), bRepaint);
}

void CWnd::Invalidate(BOOL bErase) {
    if (m_hWnd != nullptr) {
        AfxGetPlatform().Invalidate(m_hWnd, bErase);
    }
}

void CWnd::ShowWindow(int nCmdShow) {
    if (m_hWnd != nullptr) {
        AfxGetPlatform().ShowWindow(m_hWnd, nCmdShow);
    }
}

void CWnd::SetWindowText(const std::string& text) {
    if (m_hWnd != nullptr) {
        AfxGetPlatform().SetWindowText(m_hWnd, text);
    }
}

std::string CWnd::GetWindowText() const {
    return m_hWnd != nullptr ? AfxGetPlatform().GetWindowText(m_hWnd) : std::string();
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) {
    return AfxGetPlatform().MessageBox(m_hWnd, lpszText != nullptr ? lpszText : "",
                                       lpszCaption != nullptr ? lpszCaption : "", nType);
}

BOOL CWnd::SendMessage(const MSG& msg) {
    // Restores the outer delivery's state on every way out, an exception included, unless
    // the handler deleted this object; then only the outer delivery learns of it.
    struct DeliveryScope {
        CWnd* pWnd;
        bool bDestroyed = false;
        bool* pbOuterDestroyed;
        const MSG* pOuterMsg;
        // Read when scope is initialised, before the new command id is stored below.
        UINT nOuterCommand = g_nCurrentCommand;
        ~DeliveryScope() {
            g_nCurrentCommand = nOuterCommand;
            if (bDestroyed) {
                if (pbOuterDestroyed != nullptr) {
                    *pbOuterDestroyed = true;
                }
                return;
            }
            pWnd->m_pbDestroyed = pbOuterDestroyed;
            pWnd->m_pCurrentMsg = pOuterMsg;
        }
    } scope{this, false, m_pbDestroyed, m_pCurrentMsg};
    // Points to a flag on the stack, which outlives the object. If a nested delivery deletes the
    // window, the inner flag is set, its scope passes that on to the outer flag, and neither scope
    // writes to the dead object.
    m_pbDestroyed = &scope.bDestroyed;
    m_pCurrentMsg = &msg;

    if (msg.message == WM_COMMAND) {
        g_nCurrentCommand = msg.wParam;
        return OnCommand(msg.wParam);
    }
    const BOOL bHandled = OnWndMsg(msg);
    // bDestroyed is tested first, as m_hWnd of a deleted object must not be read.
    if (!bHandled && !scope.bDestroyed && m_hWnd != nullptr) {
        AfxGetPlatform().DefWindowProc(m_hWnd, msg);
    }
    return bHandled;
}

void CWnd::Default() {
    if (m_pCurrentMsg != nullptr && m_hWnd != nullptr) {
        AfxGetPlatform().DefWindowProc(m_hWnd, *m_pCurrentMsg);
    }
}

BOOL CWnd::OnCommand(UINT nID) {
    return OnCmdMsg(nID, CN_COMMAND, nullptr);
}

BOOL CWnd::OnWndMsg(const MSG& msg) {
    const AFX_MSGMAP_ENTRY* e = AfxFindMessageEntry(GetMessageMap(), msg.message, 0, 0);
    if (e == nullptr) {
        return FALSE;
    }
    // The handler may delete this object, so no member is used after the call. TRUE means that an
    // entry was found; a handler that also wants the platform's processing calls Default.
    e->pfn(this, &msg, nullptr);
    return TRUE;
}
