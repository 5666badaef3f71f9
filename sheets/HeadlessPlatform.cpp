/*
 * Keeps windows as heap records in m_windows and uses each record's address as its handle. Add
 * makes a record, and Find leads from a handle back to it for the calls that read or change a
 * window. A null, unknown or destroyed handle finds no record: setters then do nothing and getters
 * return an empty value. Calls that need a user or a printer return a fixed answer at once.
 */
#include "sheets/HeadlessPlatform.h"

#include "framework/DC.h"
#include "framework/FrameWnd.h"

CHeadlessPlatform::CHeadlessPlatform() = default;
CHeadlessPlatform::~CHeadlessPlatform() = default;

// Compares addresses without dereferencing hWnd, so a stale handle gives nullptr.
CHeadlessPlatform::CWindow* CHeadlessPlatform::Find(HWND hWnd) const {
    for (const auto& w : m_windows) {
        if (reinterpret_cast<HWND>(w.get()) == hWnd && !w->bDestroyed) {
            return w.get();
        }
    }
    return nullptr;
}

HWND CHeadlessPlatform::Add(CWnd* pWnd, const CREATESTRUCT& cs) {
    auto w = std::make_unique<CWindow>();
    w->pWnd = pWnd;
    // The position in cs is not used: a new window starts at (0, 0), and a default size becomes 0.
    const int cx = cs.cx == CW_USEDEFAULT ? 0 : cs.cx;
    const int cy = cs.cy == CW_USEDEFAULT ? 0 : cs.cy;
    w->rect = CRect(0, 0, cx, cy);
    w->strTitle = cs.lpszName != nullptr ? cs.lpszName : "";
    // The vector may move its pointers as it grows, but the records stay put, so handles given out
    // earlier still match.
    m_windows.push_back(std::move(w));
    return reinterpret_cast<HWND>(m_windows.back().get());
}

void CHeadlessPlatform::SetClientSize(HWND hWnd, int cx, int cy) {
    if (CWindow* w = Find(hWnd)) {
        // The top left corner stays: a window at (30, 20) set to 240 by 320 becomes (30, 20, 270,
        // 340).
        w->rect = CRect(w->rect.left, w->rect.top, w->rect.left + cx, w->rect.top + cy);
    }
}

HWND CHeadlessPlatform::CreateFrameWindow(CFrameWnd* pWnd, const CREATESTRUCT& cs, const CMenuRes*,
                                          const CAccelTableRes*, const CIconRes*) {
    return Add(pWnd, cs);
}

// The parent is not recorded, so destroying it leaves its children's records alive.
HWND CHeadlessPlatform::CreateChildWindow(CWnd* pWnd, HWND, const CREATESTRUCT& cs) {
    return Add(pWnd, cs);
}

// The record stays (its handle must never be reused while a CWnd might still hold it) but
// no longer answers. The CWnd is told, as a platform must, unless it already let go.
void CHeadlessPlatform::DestroyWindow(HWND hWnd) {
    CWindow* w = Find(hWnd);
    if (w == nullptr) {
        return;
    }
    // Marked before the CWnd is called, so a nested DestroyWindow on this handle returns early.
    w->bDestroyed = true;
    CWnd* pWnd = w->pWnd;
    w->pWnd = nullptr;
    if (pWnd != nullptr && pWnd->m_hWnd == hWnd) {
        pWnd->m_hWnd = nullptr;
        // Comes last, with m_hWnd already null; nothing here touches pWnd afterwards, so an
        // override may delete the object.
        pWnd->PostNcDestroy();
    }
}

void CHeadlessPlatform::ShowWindow(HWND, int) {}

void CHeadlessPlatform::SetWindowText(HWND hWnd, const std::string& text) {
    if (CWindow* w = Find(hWnd)) {
        w->strTitle = text;
    }
}

std::string CHeadlessPlatform::GetWindowText(HWND hWnd) {
    const CWindow* w = Find(hWnd);
    return w != nullptr ? w->strTitle : std::string();
}

CRect CHeadlessPlatform::GetWindowRect(HWND hWnd) {
    const CWindow* w = Find(hWnd);
    return w != nullptr ? w->rect : CRect();
}

CRect CHeadlessPlatform::GetClientRect(HWND hWnd) {
    const CWindow* w = Find(hWnd);
    return w != nullptr ? CRect(0, 0, w->rect.Width(), w->rect.Height()) : CRect();
}

void CHeadlessPlatform::MoveWindow(HWND hWnd, int x, int y, int nWidth, int nHeight, BOOL) {
    if (CWindow* w = Find(hWnd)) {
        w->rect = CRect(x, y, x + nWidth, y + nHeight);
    }
}

// Nothing is on a screen, so there is nothing to repaint: pictures are drawn on request.
void CHeadlessPlatform::Invalidate(HWND, BOOL) {}
void CHeadlessPlatform::RecalcLayout(HWND) {}
void CHeadlessPlatform::DefWindowProc(HWND, const MSG&) {}
CDC* CHeadlessPlatform::BeginPaint(HWND) {
    return nullptr;
}
void CHeadlessPlatform::EndPaint(HWND) {}

int CHeadlessPlatform::MessageBox(HWND, const std::string&, const std::string&, UINT) {
    // The answer is IDOK whatever buttons nType asks for.
    return IDOK;
}
INT_PTR CHeadlessPlatform::DoModal(CDialog*, const CDialogRes&, HWND) {
    return IDCANCEL;
}
BOOL CHeadlessPlatform::GetOpenFileName(HWND, const char*, std::string&) {
    // rPath keeps what the caller put in it.
    return FALSE;
}
BOOL CHeadlessPlatform::DoPrintDialog(HWND, CPrintInfo*) {
    return FALSE;
}
std::unique_ptr<CDC> CHeadlessPlatform::CreatePrinterDC(CPrintInfo*) {
    return nullptr;
}
void CHeadlessPlatform::PrintPreview(CView*, CPrintInfo*) {}
void CHeadlessPlatform::DoPrinterSetup(HWND) {}
int CHeadlessPlatform::Run() {
    return 0;
}
void CHeadlessPlatform::PostQuitMessage(int) {}
void CHeadlessPlatform::LoadProfileSettings(const std::string&) {}
