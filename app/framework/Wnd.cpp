/*
 * Forwards window operations to the platform by handle and delivers messages to handlers through
 * the message maps. SendMessage is the centre: WM_COMMAND goes through OnCommand to OnCmdMsg,
 * while other messages are looked up in the map and fall back to the platform's default handling
 * when no entry is found. A handler may delete its own window object, so the destructor reports
 * through m_pbDestroyed to the delivery still on the stack. A null m_hWnd means there is no
 * window.
 */
#include "Wnd.h"

#include "Platform.h"

namespace {
UINT g_nCurrentCommand = 0;
}

UINT AfxGetCurrentCommand() { return g_nCurrentCommand; }

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

const AFX_MSGMAP* CWnd::GetThisMessageMap() {
    static constexpr AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, nullptr}};
    static constexpr AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

CWnd::~CWnd() {
    if (m_pbDestroyed != nullptr) {
        *m_pbDestroyed = true;
    }
    if (m_hWnd != nullptr) {
        // The platform calls PostNcDestroy only of a CWnd that still names the window.
        HWND h = m_hWnd;
        // Cleared before the call, so that no PostNcDestroy reaches an object already in its
        // destructor.
        m_hWnd = nullptr;
        AfxGetPlatform().DestroyWindow(h);
    }
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }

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
    // The flag lives in this stack frame because no member may be read once a handler has deleted
    // the object.
    bool bDestroyed = false;
    bool* pbOuterDestroyed = m_pbDestroyed;
    const MSG* pOuterMsg = m_pCurrentMsg;
    m_pbDestroyed = &bDestroyed;
    m_pCurrentMsg = &msg;

    BOOL bHandled;
    if (msg.message == WM_COMMAND) {
        // Commands can nest: if the handler of command 5 sends 7, AfxGetCurrentCommand gives 7
        // inside and 5 again afterwards. The id is not a member, so restoring it works even when
        // the object is gone.
        const UINT nOuterCommand = g_nCurrentCommand;
        g_nCurrentCommand = msg.wParam;
        bHandled = OnCommand(msg.wParam);
        g_nCurrentCommand = nOuterCommand;
    } else {
        bHandled = OnWndMsg(msg);
        // bDestroyed is tested before m_hWnd, which cannot be read from a deleted object.
        if (!bHandled && !bDestroyed && m_hWnd != nullptr) {
            AfxGetPlatform().DefWindowProc(m_hWnd, msg);
        }
    }

    if (bDestroyed) {
        // The object is gone; only the outer delivery, if any, may still learn of it.
        if (pbOuterDestroyed != nullptr) {
            *pbOuterDestroyed = true;
        }
        return bHandled;
    }
    m_pbDestroyed = pbOuterDestroyed;
    m_pCurrentMsg = pOuterMsg;
    return bHandled;
}

// Lets a handler add the platform's standard handling for the message being delivered; with no
// current message or no window it does nothing.
void CWnd::Default() {
    if (m_pCurrentMsg != nullptr && m_hWnd != nullptr) {
        AfxGetPlatform().DefWindowProc(m_hWnd, *m_pCurrentMsg);
    }
}

BOOL CWnd::OnCommand(UINT nID) { return OnCmdMsg(nID, CN_COMMAND, nullptr); }

BOOL CWnd::OnWndMsg(const MSG& msg) {
    const AFX_MSGMAP_ENTRY* e = AfxFindMessageEntry(GetMessageMap(), msg.message, 0, 0);
    if (e == nullptr) {
        return FALSE;
    }
    // Finding an entry counts as handling the message, whatever the handler does, so SendMessage
    // then skips the default.
    e->pfn(this, &msg, nullptr);
    return TRUE;
}
