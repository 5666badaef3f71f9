#include "WebPlatform.h"

#include <cmath>

#include "CanvasDC.h"
#include "Json.h"
#include "framework/AfxRes.h"
#include "framework/Dialog.h"
#include "framework/FrameWnd.h"
#include "framework/PrintInfo.h"
#include "framework/Resources.h"
#include "framework/View.h"

namespace {
// An icon resource as RGBA pixels; transparent where its mask says so.
std::vector<std::uint8_t> IconPixels(const CIconRes& icon) {
    const std::size_t nPixels = icon.nWidth > 0 && icon.nHeight > 0
                                    ? static_cast<std::size_t>(icon.nWidth) * icon.nHeight
                                    : 0;
    std::vector<std::uint8_t> rgba(4 * nPixels, 0);
    for (std::size_t i = 0; i < nPixels && i < icon.pixels.size(); ++i) {
        if (i < icon.mask.size() && icon.mask[i] != 0) {
            continue;
        }
        const BYTE index = icon.pixels[i];
        if (index >= icon.palette.size()) {
            continue;
        }
        const COLORREF c = icon.palette[index];
        rgba[4 * i] = static_cast<std::uint8_t>(GetRValue(c));
        rgba[4 * i + 1] = static_cast<std::uint8_t>(GetGValue(c));
        rgba[4 * i + 2] = static_cast<std::uint8_t>(GetBValue(c));
        rgba[4 * i + 3] = 255;
    }
    return rgba;
}

void SendIcon(IWebHost& host, const CIconRes& icon, bool bPageIcon) {
    const std::vector<std::uint8_t> rgba = IconPixels(icon);
    host.SetIcon(icon.nID, icon.nWidth, icon.nHeight, rgba.data(), bPageIcon);
}

const char* ControlKind(CDialogControlKind kind) {
    switch (kind) {
        case CDialogControlKind::Icon:
            return "icon";
        case CDialogControlKind::Text:
            return "text";
        case CDialogControlKind::DefPushButton:
            return "default";
        case CDialogControlKind::PushButton:
            return "button";
    }
    return "text";
}

// The printed page: what the view draws goes to the browser's print when the job ends.
class CWebPrintDC : public CCanvasDC {
public:
    CWebPrintDC(IWebHost& host, bool bPreview)
        : CCanvasDC(1.0, TRUE, CWebPlatform::PRINT_DPI), m_host(host), m_bPreview(bPreview) {
        SetTextMeasure(&host);
    }
    int EndDoc() override {
        m_host.PrintPage(GetOps().data(), GetOps().size(), GetExtent(), CWebPlatform::PRINT_DPI,
                         m_bPreview);
        return 1;
    }

private:
    IWebHost& m_host;
    bool m_bPreview;
};
}  // namespace

CWebPlatform::CWebPlatform(IWebHost& host) : m_host(host) {}

CWebPlatform::~CWebPlatform() {
    for (auto& [id, window] : m_windows) {
        // A CWnd that outlives the platform must not call it any more.
        if (window.pWnd != nullptr && window.pWnd->m_hWnd == reinterpret_cast<HWND>(id)) {
            window.pWnd->m_hWnd = nullptr;
        }
    }
}

CWebPlatform::Window* CWebPlatform::Find(HWND hWnd) {
    const auto it = m_windows.find(reinterpret_cast<std::uintptr_t>(hWnd));
    return it != m_windows.end() ? &it->second : nullptr;
}

HWND CWebPlatform::CreateFrameWindow(CFrameWnd* pWnd, const CREATESTRUCT& cs, const CMenuRes* pMenu,
                                     const CAccelTableRes* pAccel, const CIconRes* pIcon) {
    if (m_hFrame != nullptr) {
        return nullptr;  // the page holds one frame
    }
    const HWND h = reinterpret_cast<HWND>(m_nNextId++);
    m_windows[reinterpret_cast<std::uintptr_t>(h)].pWnd = pWnd;
    m_hFrame = h;
    m_pFrame = pWnd;

    m_popupIds.clear();
    if (pMenu != nullptr) {
        std::string json = "[";
        for (const CMenuPopupRes& popup : pMenu->popups) {
            // The items shown: no omitted command, and no separator at either end or
            // beside another.
            std::vector<const CMenuItemRes*> shown;
            for (const CMenuItemRes& item : popup.items) {
                if (item.nID != 0 && m_omitted.count(item.nID) != 0) {
                    continue;
                }
                if (item.nID == 0 && (shown.empty() || shown.back()->nID == 0)) {
                    continue;
                }
                shown.push_back(&item);
            }
            while (!shown.empty() && shown.back()->nID == 0) {
                shown.pop_back();
            }
            std::vector<UINT> ids;
            if (json.size() > 1) {
                json += ',';
            }
            json += "{\"text\":" + JsonString(popup.pszText) + ",\"items\":[";
            for (std::size_t i = 0; i < shown.size(); ++i) {
                json += (i > 0 ? "," : "");
                json += "{\"id\":" + std::to_string(shown[i]->nID) +
                        ",\"text\":" + JsonString(shown[i]->pszText) + "}";
                ids.push_back(shown[i]->nID);
            }
            json += "]}";
            m_popupIds.push_back(std::move(ids));
        }
        json += "]";
        m_host.SetMenu(json);
    }
    if (pAccel != nullptr) {
        std::string json = "[";
        for (const CAccelRes& accel : pAccel->entries) {
            if (json.size() > 1) {
                json += ',';
            }
            json += "{\"key\":" + std::to_string(accel.key) +
                    ",\"virt\":" + JsonBool((accel.fVirt & FVIRTKEY) != 0) +
                    ",\"ctrl\":" + JsonBool((accel.fVirt & FCONTROL) != 0) +
                    ",\"shift\":" + JsonBool((accel.fVirt & FSHIFT) != 0) +
                    ",\"alt\":" + JsonBool((accel.fVirt & FALT) != 0) +
                    ",\"cmd\":" + std::to_string(accel.cmd) + "}";
            if ((accel.fVirt & FEND_OF_TABLE) != 0) {
                break;
            }
        }
        json += "]";
        m_host.SetAccelerators(json);
    }
    if (pIcon != nullptr) {
        SendIcon(m_host, *pIcon, true);
    }
    SetWindowText(h, cs.lpszName != nullptr ? cs.lpszName : "");
    // The page is the window: whatever outer size the frame asked for, it fills the
    // browser window.
    const CSize viewport = m_host.GetViewportSize();
    SetFrameSize(viewport.cx, viewport.cy);
    return h;
}

HWND CWebPlatform::CreateChildWindow(CWnd* pWnd, HWND hParent, const CREATESTRUCT&) {
    if (hParent != m_hFrame || m_hFrame == nullptr || m_hView != nullptr) {
        return nullptr;  // one view, in the frame
    }
    const HWND h = reinterpret_cast<HWND>(m_nNextId++);
    Window& window = m_windows[reinterpret_cast<std::uintptr_t>(h)];
    window.pWnd = pWnd;
    window.hParent = hParent;
    m_hView = h;
    return h;
}

void CWebPlatform::DestroyWindow(HWND hWnd) {
    Window* pWindow = Find(hWnd);
    if (pWindow == nullptr) {
        return;
    }
    if (hWnd == m_hFrame && m_hView != nullptr) {
        DestroyWindow(m_hView);  // children go first
        pWindow = Find(hWnd);
    }
    CWnd* pWnd = pWindow->pWnd;
    m_windows.erase(reinterpret_cast<std::uintptr_t>(hWnd));
    if (hWnd == m_hView) {
        m_hView = nullptr;
    }
    if (hWnd == m_hFrame) {
        m_hFrame = nullptr;
        m_pFrame = nullptr;
    }
    if (pWnd != nullptr && pWnd->m_hWnd == hWnd) {
        pWnd->m_hWnd = nullptr;
        pWnd->PostNcDestroy();  // frames and views delete themselves here
    }
}

void CWebPlatform::ShowWindow(HWND hWnd, int nCmdShow) {
    if (hWnd != m_hFrame || nCmdShow == SW_HIDE) {
        return;
    }
    // A window that is shown hears of its size, and its view is laid out and painted.
    SendSize(m_hFrame);
    RecalcLayout(m_hFrame);
    Invalidate(m_hView, TRUE);
}

void CWebPlatform::SetWindowText(HWND hWnd, const std::string& text) {
    Window* pWindow = Find(hWnd);
    if (pWindow == nullptr) {
        return;
    }
    pWindow->title = text;
    if (hWnd == m_hFrame) {
        m_host.SetTitle(text);
    }
}

std::string CWebPlatform::GetWindowText(HWND hWnd) {
    const Window* pWindow = Find(hWnd);
    return pWindow != nullptr ? pWindow->title : std::string();
}

CRect CWebPlatform::GetWindowRect(HWND hWnd) {
    const Window* pWindow = Find(hWnd);
    return pWindow != nullptr ? pWindow->rect : CRect();
}

CRect CWebPlatform::GetClientRect(HWND hWnd) {
    const Window* pWindow = Find(hWnd);
    if (pWindow == nullptr) {
        return CRect();
    }
    if (hWnd == m_hFrame) {
        // What lies below the menu bar.
        const int nMenu = m_host.GetMenuBarHeight();
        return CRect(0, 0, pWindow->rect.Width(), std::max(0, pWindow->rect.Height() - nMenu));
    }
    return CRect(0, 0, pWindow->rect.Width(), pWindow->rect.Height());
}

void CWebPlatform::SetFrameSize(int nWidth, int nHeight) {
    Window* pWindow = Find(m_hFrame);
    if (pWindow == nullptr) {
        return;
    }
    pWindow->rect = CRect(0, 0, std::max(nWidth, 0), std::max(nHeight, 0));
    m_host.SetFrameSize(pWindow->rect.Width(), pWindow->rect.Height());
}

void CWebPlatform::SendSize(HWND hWnd) {
    Window* pWindow = Find(hWnd);
    if (pWindow == nullptr || pWindow->pWnd == nullptr) {
        return;
    }
    const CRect client = GetClientRect(hWnd);
    MSG msg;
    msg.message = WM_SIZE;
    msg.wParam = SIZE_RESTORED;
    msg.x = client.Width();
    msg.y = client.Height();
    pWindow->pWnd->SendMessage(msg);
}

void CWebPlatform::MoveWindow(HWND hWnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    Window* pWindow = Find(hWnd);
    if (pWindow == nullptr) {
        return;
    }
    nWidth = std::max(nWidth, 0);
    nHeight = std::max(nHeight, 0);
    if (hWnd == m_hFrame) {
        // The frame stays at the page's top-left corner; only its size can change. A call
        // that leaves the size as it was sends no WM_SIZE.
        if (pWindow->rect.Width() != nWidth || pWindow->rect.Height() != nHeight) {
            SetFrameSize(nWidth, nHeight);
            SendSize(hWnd);
        }
    } else {
        const CRect rect(x, y, x + nWidth, y + nHeight);
        if (pWindow->rect != rect) {
            const bool bResized =
                pWindow->rect.Width() != nWidth || pWindow->rect.Height() != nHeight;
            pWindow->rect = rect;
            m_host.SetViewRect(rect);
            if (bResized) {
                SendSize(hWnd);
            }
        }
    }
    if (bRepaint) {
        Invalidate(m_hView, TRUE);
    }
}

void CWebPlatform::Invalidate(HWND hWnd, BOOL) {
    // The view is the only window that paints; a frame's repaint is its view's.
    if ((hWnd == m_hView || hWnd == m_hFrame) && m_hView != nullptr && !m_bPaintRequested) {
        m_bPaintRequested = true;
        m_host.RequestPaint();
    }
}

void CWebPlatform::RecalcLayout(HWND hFrame) {
    const Window* pFrame = Find(hFrame);
    if (pFrame == nullptr || hFrame != m_hFrame || m_hView == nullptr) {
        return;
    }
    // The view fills the client area under the menu bar; a size change repaints it all.
    const int nMenu = m_host.GetMenuBarHeight();
    const CRect client = GetClientRect(hFrame);
    MoveWindow(m_hView, 0, nMenu, client.Width(), client.Height(), FALSE);
    Invalidate(m_hView, TRUE);
}

void CWebPlatform::DefWindowProc(HWND, const MSG&) {
    // The page does the default work of every message itself.
}

CDC* CWebPlatform::BeginPaint(HWND hWnd) {
    return hWnd == m_hView ? m_pPaintDC : nullptr;
}

void CWebPlatform::EndPaint(HWND) {}

void CWebPlatform::PaintView() {
    m_bPaintRequested = false;
    Window* pWindow = Find(m_hView);
    if (pWindow == nullptr || pWindow->pWnd == nullptr) {
        return;
    }
    const double fRatio = m_host.GetDevicePixelRatio();
    CCanvasDC dc(fRatio);
    dc.SetGroupKeys(&m_groupKeys);
    dc.SetTextMeasure(&m_host);
    m_pPaintDC = &dc;
    MSG msg;
    msg.message = WM_PAINT;
    struct Reset {
        CCanvasDC*& p;
        ~Reset() { p = nullptr; }
    } reset{m_pPaintDC};
    pWindow->pWnd->SendMessage(msg);
    std::size_t nKeep = 0;
    if (m_overlay) {
        // The picture over the view's is drawn call by call, as DrawOverIn draws its parts,
        // so that both give the same pixels.
        nKeep = dc.GetOps().size();
        dc.SetGroupKeys(nullptr);
        m_overlay(&dc);
    }
    // The backing store covers the canvas in device pixels.
    const CRect client = GetClientRect(m_hView);
    m_host.DrawView(dc.GetOps().data(), dc.GetOps().size(),
                    static_cast<int>(std::lround(client.Width() * fRatio)),
                    static_cast<int>(std::lround(client.Height() * fRatio)), nKeep);
}

void CWebPlatform::DrawOverIn(const std::vector<CRect>& rects,
                              const std::function<void(CDC*, std::size_t)>& draw) {
    if (m_bPaintRequested || !m_overlay || m_hView == nullptr || rects.empty()) {
        return;
    }
    CCanvasDC dc(m_host.GetDevicePixelRatio());
    dc.SetTextMeasure(&m_host);
    std::vector<CRect> device;
    std::vector<std::size_t> ends;
    device.reserve(rects.size());
    ends.reserve(rects.size());
    for (std::size_t i = 0; i < rects.size(); ++i) {
        draw(&dc, i);
        device.push_back(dc.DeviceRect(rects[i]));
        ends.push_back(dc.GetOps().size());
    }
    m_host.DrawOver(dc.GetOps().data(), dc.GetOps().size(), device, ends);
}

void CWebPlatform::OnViewportChanged() {
    if (m_hFrame == nullptr) {
        return;
    }
    const CSize viewport = m_host.GetViewportSize();
    SetFrameSize(viewport.cx, viewport.cy);
    SendSize(m_hFrame);
    // A new device pixel ratio alone changes no size, yet the picture must be drawn again.
    Invalidate(m_hView, TRUE);
    if (m_viewportObserver) {
        m_viewportObserver();
    }
}

BOOL CWebPlatform::Command(UINT nID, bool bFromKey) {
    if (m_pFrame == nullptr || nID == 0) {
        return FALSE;
    }
    if (bFromKey) {
        // A command whose update handler disables it is not sent.
        CCmdUI state(nID);
        if (m_pFrame->UpdateCommandUI(&state) && !state.m_bEnabled) {
            return FALSE;
        }
    }
    BOOL bHandled = m_filter ? m_filter(nID) : FALSE;
    if (!bHandled) {
        MSG msg;
        msg.message = WM_COMMAND;
        msg.wParam = nID;
        bHandled = m_pFrame->SendMessage(msg);
    }
    if (m_observer) {
        m_observer(nID, bHandled);
    }
    return bHandled;
}

std::string CWebPlatform::MenuState(int nPopup) {
    if (m_pFrame == nullptr || nPopup < 0 || nPopup >= static_cast<int>(m_popupIds.size())) {
        return "[]";
    }
    std::string json = "[";
    for (const UINT nID : m_popupIds[static_cast<std::size_t>(nPopup)]) {
        if (json.size() > 1) {
            json += ',';
        }
        CCmdUI state(nID);
        if (nID != 0 && m_pFrame != nullptr) {
            m_pFrame->UpdateCommandUI(&state);
        }
        json += "{\"id\":" + std::to_string(nID) + ",\"enabled\":" + JsonBool(state.m_bEnabled) +
                ",\"checked\":" + JsonBool(state.m_nCheck != 0) +
                ",\"checkable\":" + JsonBool(state.m_bCheckChanged) + "}";
    }
    return json + "]";
}

int CWebPlatform::MessageBox(HWND, const std::string& text, const std::string& caption,
                             UINT nType) {
    m_host.ShowMessageBox(text, caption, nType);
    return IDOK;
}

INT_PTR CWebPlatform::DoModal(CDialog* pDialog, const CDialogRes& dialog, HWND) {
    pDialog->OnInitDialog();
    if (pDialog->IsEnded()) {
        return pDialog->GetResult();
    }
    std::string json =
        "{\"caption\":" + JsonString(dialog.pszCaption != nullptr ? dialog.pszCaption : "") +
        ",\"cx\":" + std::to_string(dialog.cx) + ",\"cy\":" + std::to_string(dialog.cy) +
        ",\"items\":[";
    bool bFirst = true;
    for (const CDialogItemRes& item : dialog.items) {
        if (item.kind == CDialogControlKind::Icon) {
            if (const CIconRes* pIcon = AfxFindIcon(item.nIconID)) {
                SendIcon(m_host, *pIcon, false);
            }
        }
        json += bFirst ? "" : ",";
        bFirst = false;
        json += std::string("{\"kind\":\"") + ControlKind(item.kind) +
                "\",\"id\":" + std::to_string(item.nID) + ",\"x\":" + std::to_string(item.x) +
                ",\"y\":" + std::to_string(item.y) + ",\"cx\":" + std::to_string(item.cx) +
                ",\"cy\":" + std::to_string(item.cy) +
                ",\"text\":" + JsonString(item.pszText != nullptr ? item.pszText : "") +
                ",\"icon\":" + std::to_string(item.nIconID) + "}";
    }
    json += "]}";
    m_host.ShowDialog(json);
    // The box is open and answers nothing back: OK, its default button.
    return IDOK;
}

BOOL CWebPlatform::GetOpenFileName(HWND, const char*, std::string&) {
    // The page has no files of its own to open, and the document reads nothing from one:
    // as if the dialog were cancelled.
    return FALSE;
}

BOOL CWebPlatform::DoPrintDialog(HWND, CPrintInfo*) {
    // The browser's print dialog comes with the page itself.
    return TRUE;
}

std::unique_ptr<CDC> CWebPlatform::CreatePrinterDC(CPrintInfo* pInfo) {
    return std::make_unique<CWebPrintDC>(m_host, pInfo != nullptr && pInfo->m_bPreview);
}

void CWebPlatform::PrintPreview(CView* pView, CPrintInfo* pInfo) {
    // The browser's print shows the page before it prints it.
    if (pView == nullptr || pInfo == nullptr) {
        return;
    }
    CWebPrintDC dc(m_host, true);
    CPrintInfo info = *pInfo;
    dc.StartDoc("");
    pView->PrintPages(&dc, &info);
    dc.EndDoc();
}

void CWebPlatform::DoPrinterSetup(HWND) {
    // The browser's print dialog chooses the printer and the paper.
}

int CWebPlatform::Run() {
    // The browser runs the loop: events come in through the calls above.
    return 0;
}

void CWebPlatform::PostQuitMessage(int) {
    // A page is not ended by its program.
}

void CWebPlatform::LoadProfileSettings(const std::string&) {
    // The page keeps its settings in the browser's local storage, through its start-up.
}
