/*
 * Plays a window system in memory, so that frames, views and dialogs run without a screen. A
 * window handle is the address of a Window record held in m_windows; a destroyed record is marked,
 * not freed, and lasts as long as the platform. Messages are delivered within the call through
 * SendMessage, with no queue. Modal requests return at once with answers from public fields, so a
 * test sets those first and reads the log, counters and lists afterwards.
 */
#include "FakePlatform.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "framework/Dialog.h"
#include "framework/FrameWnd.h"
#include "framework/PrintInfo.h"
#include "framework/Resources.h"
#include "framework/View.h"

namespace {
HWND H(CFakePlatform::Window* w) {
    return reinterpret_cast<HWND>(w);
}

// A side of a window is never negative, however it was asked for.
int Side(int n) {
    return std::max(n, 0);
}

// The far edge of a window starting at nStart with a side of nSide (not negative), held at
// INT_MAX where the sum would not fit in an int.
int FarEdge(int nStart, int nSide) {
    // Added in 64 bits, since 2147483600 plus 100 would overflow an int; the result is then
    // 2147483647. The low end needs no limit, as a side that is not negative cannot take the sum
    // below nStart.
    const std::int64_t nEdge = std::int64_t{nStart} + nSide;
    return static_cast<int>(std::min<std::int64_t>(nEdge, std::numeric_limits<int>::max()));
}

// The outer rectangle of a window at (x, y) of the given size.
CRect OuterRect(int x, int y, int nWidth, int nHeight) {
    return CRect(x, y, FarEdge(x, Side(nWidth)), FarEdge(y, Side(nHeight)));
}

// A frame's client area: its outer size less the decorations, none when it is smaller
// than they are.
CSize FrameClient(const CRect& rect) {
    return CSize(std::max(rect.right - rect.left - CFakePlatform::kFrameExtraWidth, 0),
                 std::max(rect.bottom - rect.top - CFakePlatform::kFrameExtraHeight, 0));
}

// A printing device context that hands its call stream to the platform when it goes.
class CFakePrinterDC : public CRecordingDC {
public:
    explicit CFakePrinterDC(std::vector<std::string>& sink) : CRecordingDC(TRUE), m_sink(sink) {}
    // Text() is read while the base part still exists. A job therefore appears in the list only
    // once its device context is destroyed, and the list must outlive it.
    ~CFakePrinterDC() override { m_sink.push_back(Text()); }

private:
    std::vector<std::string>& m_sink;
};
}  // namespace

CFakePlatform::CFakePlatform() = default;
CFakePlatform::~CFakePlatform() = default;

HWND CFakePlatform::CreateFrameWindow(CFrameWnd* pWnd, const CREATESTRUCT& cs,
                                      const CMenuRes* pMenu, const CAccelTableRes* pAccel,
                                      const CIconRes* pIcon) {
    auto w = std::make_unique<Window>();
    w->pWnd = pWnd;
    // Each field is defaulted on its own, so a given x is kept beside a default y.
    const int x = cs.x == CW_USEDEFAULT ? kDefaultX : cs.x;
    const int y = cs.y == CW_USEDEFAULT ? kDefaultY : cs.y;
    const int cx = cs.cx == CW_USEDEFAULT ? 640 : cs.cx;
    const int cy = cs.cy == CW_USEDEFAULT ? 480 : cs.cy;
    w->rect = OuterRect(x, y, cx, cy);
    w->client = FrameClient(w->rect);
    w->title = cs.lpszName != nullptr ? cs.lpszName : "";
    w->pMenu = pMenu;
    w->pAccel = pAccel;
    w->pIcon = pIcon;
    log.push_back("CreateFrameWindow " + std::to_string(cx) + "x" + std::to_string(cy));
    // The vector owns the record through a unique_ptr, so handles and the raw parent and child
    // pointers stay valid when the vector grows.
    m_windows.push_back(std::move(w));
    return H(m_windows.back().get());
}

HWND CFakePlatform::CreateChildWindow(CWnd* pWnd, HWND hParent, const CREATESTRUCT&) {
    auto w = std::make_unique<Window>();
    w->pWnd = pWnd;
    w->pParent = W(hParent);
    // hParent must be a window's handle. The size in the CREATESTRUCT is ignored and the child
    // fills the parent's client area.
    w->client = w->pParent->client;
    w->rect = CRect(0, 0, w->client.cx, w->client.cy);
    w->bVisible = true;
    w->pParent->children.push_back(w.get());
    log.emplace_back("CreateChildWindow");
    m_windows.push_back(std::move(w));
    return H(m_windows.back().get());
}

void CFakePlatform::DestroyTree(Window* w) {
    if (w->bDestroyed) {
        return;
    }
    // Set before any callback, so a DestroyWindow made from PostNcDestroy on the same window ends
    // at the check above.
    w->bDestroyed = true;
    for (Window* c : w->children) {
        DestroyTree(c);
    }
    // The object is told only while it still holds this handle; one that was detached by clearing
    // m_hWnd gets no call.
    if (w->pWnd != nullptr && w->pWnd->m_hWnd == H(w)) {
        CWnd* pWnd = w->pWnd;
        // Both links are cut before PostNcDestroy, because a window object may delete itself
        // there.
        pWnd->m_hWnd = nullptr;
        w->pWnd = nullptr;
        pWnd->PostNcDestroy();
    }
    w->pWnd = nullptr;
}

void CFakePlatform::DestroyWindow(HWND hWnd) {
    log.emplace_back("DestroyWindow");
    DestroyTree(W(hWnd));
}

void CFakePlatform::ShowWindow(HWND hWnd, int nCmdShow) {
    W(hWnd)->bVisible = nCmdShow != SW_HIDE;
    log.push_back("ShowWindow " + std::to_string(nCmdShow));
}

void CFakePlatform::SetWindowText(HWND hWnd, const std::string& text) {
    W(hWnd)->title = text;
}

std::string CFakePlatform::GetWindowText(HWND hWnd) {
    return W(hWnd)->title;
}

CRect CFakePlatform::GetWindowRect(HWND hWnd) {
    return W(hWnd)->rect;
}

CRect CFakePlatform::GetClientRect(HWND hWnd) {
    const Window* w = W(hWnd);
    return CRect(0, 0, w->client.cx, w->client.cy);
}

void CFakePlatform::MoveWindow(HWND hWnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    Window* w = W(hWnd);
    log.push_back("MoveWindow " + std::to_string(x) + "," + std::to_string(y) + " " +
                  std::to_string(nWidth) + "x" + std::to_string(nHeight));
    // Both rectangles are built by OuterRect, so their sides are differences that fit.
    const CRect rect = OuterRect(x, y, nWidth, nHeight);
    // Compares sides after negative ones became 0, so a move alone, or a change from 0 to -5,
    // sends no WM_SIZE and keeps a client size set by SetClientSize.
    const bool bSizeChanged = w->rect.Width() != rect.Width() || w->rect.Height() != rect.Height();
    w->rect = rect;
    if (bRepaint) {
        ++w->nInvalidations;
    }
    if (bSizeChanged) {
        if (w->pParent == nullptr) {
            w->client = FrameClient(rect);
        } else {
            w->client = CSize(rect.Width(), rect.Height());
        }
        // Sent last, so the handler already finds the new rectangle and client size.
        if (w->pWnd != nullptr) {
            MSG msg;
            msg.message = WM_SIZE;
            msg.wParam = SIZE_RESTORED;
            msg.x = w->client.cx;
            msg.y = w->client.cy;
            w->pWnd->SendMessage(msg);
        }
    }
}

void CFakePlatform::Invalidate(HWND hWnd, BOOL bErase) {
    Window* w = W(hWnd);
    ++w->nInvalidations;
    if (bErase) {
        ++w->nErasingInvalidations;
    }
}

void CFakePlatform::RecalcLayout(HWND hFrame) {
    Window* f = W(hFrame);
    // Children get the frame's whole client area without a WM_SIZE, so their objects are not told
    // of it.
    for (Window* c : f->children) {
        c->client = f->client;
        c->rect = CRect(0, 0, f->client.cx, f->client.cy);
    }
}

void CFakePlatform::DefWindowProc(HWND, const MSG& msg) {
    defaultProcessed.push_back(msg);
}

CDC* CFakePlatform::BeginPaint(HWND) {
    return m_pPaintDC;
}

void CFakePlatform::EndPaint(HWND) {}

int CFakePlatform::MessageBox(HWND hOwner, const std::string& text, const std::string& caption,
                              UINT nType) {
    boxes.push_back({hOwner, text, caption, nType});
    log.push_back("MessageBox " + caption);
    return messageBoxAnswer;
}

INT_PTR CFakePlatform::DoModal(CDialog* pDialog, const CDialogRes& dialog, HWND) {
    dialogs.emplace_back(dialog.pszCaption != nullptr ? dialog.pszCaption : "");
    log.push_back("DoModal " + dialogs.back());
    pDialog->OnInitDialog();
    // Any answer but IDOK takes the cancel path. The caller gets the result the dialog holds after
    // its handler, not dialogAnswer itself.
    if (dialogAnswer == IDOK) {
        pDialog->OnOK();
    } else {
        pDialog->OnCancel();
    }
    return pDialog->GetResult();
}

BOOL CFakePlatform::GetOpenFileName(HWND, const char* pszFilter, std::string& rPath) {
    log.push_back(std::string("GetOpenFileName ") + (pszFilter != nullptr ? pszFilter : "*"));
    if (!openFileAnswer) {
        return FALSE;
    }
    rPath = openFilePath;
    return TRUE;
}

BOOL CFakePlatform::DoPrintDialog(HWND, CPrintInfo* pInfo) {
    // A direct print or a preview passes here too but counts as no dialog shown.
    if (!pInfo->m_bDirect && !pInfo->m_bPreview) {
        ++nPrintDialogs;
    }
    log.push_back(pInfo->m_bPreview
                      ? "DoPrintDialog preview"
                      : (pInfo->m_bDirect ? "DoPrintDialog direct" : "DoPrintDialog"));
    return printDialogAnswer;
}

std::unique_ptr<CDC> CFakePlatform::CreatePrinterDC(CPrintInfo*) {
    if (failPrinterDC) {
        return nullptr;
    }
    return std::make_unique<CFakePrinterDC>(printedPages);
}

void CFakePlatform::PrintPreview(CView* pView, CPrintInfo* pInfo) {
    // The local device context ends with this call, so the preview's stream is in previewPages on
    // return.
    CFakePrinterDC dc(previewPages);
    pView->PrintPages(&dc, pInfo);
}

void CFakePlatform::DoPrinterSetup(HWND) {
    ++nPrinterSetups;
}

int CFakePlatform::Run() {
    return nExitCode;
}

void CFakePlatform::PostQuitMessage(int nCode) {
    bQuitPosted = true;
    nExitCode = nCode;
}

void CFakePlatform::LoadProfileSettings(const std::string& appName) {
    profileApp = appName;
}

void CFakePlatform::Paint(HWND hWnd, CDC* pDC) {
    m_pPaintDC = pDC;
    MSG msg;
    msg.message = WM_PAINT;
    W(hWnd)->pWnd->SendMessage(msg);
    // Cleared so that a later BeginPaint cannot return a device context that may be gone.
    m_pPaintDC = nullptr;
}

void CFakePlatform::UserResize(HWND hWnd, int nWidth, int nHeight) {
    const CRect r = W(hWnd)->rect;
    MoveWindow(hWnd, r.left, r.top, nWidth, nHeight, FALSE);
}

void CFakePlatform::SetClientSize(HWND hWnd, int cx, int cy) {
    // The outer rectangle stays as it was and no WM_SIZE is sent; a later RecalcLayout of the
    // parent frame overwrites this size.
    W(hWnd)->client = CSize(cx, cy);
}

BOOL CFakePlatform::Command(HWND hFrame, UINT nID) {
    MSG msg;
    msg.message = WM_COMMAND;
    msg.wParam = nID;
    return W(hFrame)->pWnd->SendMessage(msg);
}
