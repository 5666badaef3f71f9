// The platform in a web browser: the page is the frame window, with the menu bar on top
// and the view's canvas under it; message boxes and dialogs are the page's modal dialogs;
// printing is the browser's print. Everything that touches the browser goes through an
// IWebHost, so the platform itself runs anywhere.
//
// Modal boxes do not block: a browser cannot wait inside a call for the user without
// suspending the whole program. Each box is shown, the page takes no other input until it
// is closed, and the call returns at once with the box's first button (OK), so that the
// code after it runs while the box is still open.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CanvasDC.h"
#include "WebHost.h"
#include "framework/Platform.h"

class CWebPlatform : public IPlatform {
public:
    // The printed page is drawn at this resolution: a whole number of dots per hundredth of
    // an inch, so that the page's logical units fall on whole pixels.
    static constexpr int PRINT_DPI = 300;

    explicit CWebPlatform(IWebHost& host);
    ~CWebPlatform() override;
    CWebPlatform(const CWebPlatform&) = delete;
    CWebPlatform& operator=(const CWebPlatform&) = delete;

    // Commands that mean nothing in a browser: their menu items are left out (with a
    // separator that would then stand at an end or beside another).
    void SetOmittedCommands(std::set<UINT> ids) { m_omitted = std::move(ids); }
    // Called before each command that a menu item or key sends: TRUE when the page's own
    // start-up takes the command itself, which then goes no further.
    void SetCommandFilter(std::function<BOOL(UINT)> filter) { m_filter = std::move(filter); }
    // Called after each such command, with whether something handled it.
    void SetCommandObserver(std::function<void(UINT, BOOL)> observer) {
        m_observer = std::move(observer);
    }
    // Called when the browser window has changed size or device pixel ratio, after the
    // frame and view have heard of it.
    void SetViewportObserver(std::function<void()> observer) {
        m_viewportObserver = std::move(observer);
    }

    // A picture over the view's, drawn after every paint of the view through the same
    // device context (mapping mode as the view left it, no groups of calls drawn from
    // pictures), or none (null). While there is one, the page keeps the view's own picture
    // aside, so that parts of the picture over it can be drawn again alone (DrawOverIn).
    // Setting it paints nothing: invalidate the view for that.
    void SetOverlay(std::function<void(CDC*)> overlay) { m_overlay = std::move(overlay); }
    // Draws the picture over the view's again inside rects of the view's client area only:
    // in each rectangle, the view's kept picture is put back, then what draw(pDC, i) draws
    // for rects[i] is drawn, clipped to it; draw must draw there all that the overlay draws
    // there. One clip a rectangle, as the browser draws figures under a clip of one
    // rectangle exactly as without it. When a whole paint is on its way, or there is no
    // overlay, nothing is drawn now.
    void DrawOverIn(const std::vector<CRect>& rects,
                    const std::function<void(CDC*, std::size_t)>& draw);

    // IPlatform
    HWND CreateFrameWindow(CFrameWnd* pWnd, const CREATESTRUCT& cs, const CMenuRes* pMenu,
                           const CAccelTableRes* pAccel, const CIconRes* pIcon) override;
    HWND CreateChildWindow(CWnd* pWnd, HWND hParent, const CREATESTRUCT& cs) override;
    void DestroyWindow(HWND hWnd) override;
    void ShowWindow(HWND hWnd, int nCmdShow) override;
    void SetWindowText(HWND hWnd, const std::string& text) override;
    std::string GetWindowText(HWND hWnd) override;
    CRect GetWindowRect(HWND hWnd) override;
    CRect GetClientRect(HWND hWnd) override;
    void MoveWindow(HWND hWnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint) override;
    void Invalidate(HWND hWnd, BOOL bErase) override;
    void RecalcLayout(HWND hFrame) override;
    void DefWindowProc(HWND hWnd, const MSG& msg) override;
    CDC* BeginPaint(HWND hWnd) override;
    void EndPaint(HWND hWnd) override;
    int MessageBox(HWND hOwner, const std::string& text, const std::string& caption,
                   UINT nType) override;
    INT_PTR DoModal(CDialog* pDialog, const CDialogRes& dialog, HWND hParent) override;
    BOOL GetOpenFileName(HWND hOwner, const char* pszFilter, std::string& rPath) override;
    BOOL DoPrintDialog(HWND hOwner, CPrintInfo* pInfo) override;
    std::unique_ptr<CDC> CreatePrinterDC(CPrintInfo* pInfo) override;
    void PrintPreview(CView* pView, CPrintInfo* pInfo) override;
    void DoPrinterSetup(HWND hOwner) override;
    int Run() override;
    void PostQuitMessage(int nExitCode) override;
    void LoadProfileSettings(const std::string& appName) override;

    // What the page reports.
    // The browser window changed size (or its device pixel ratio changed).
    void OnViewportChanged();
    // Time to paint the view.
    void PaintView();
    // A menu item or key: WM_COMMAND nID to the frame. bFromKey: a key, whose command is
    // not sent when its update handler disables it. TRUE when a handler took it.
    BOOL Command(UINT nID, bool bFromKey);
    // The states of popup nPopup's items by their update handlers, as JSON: [{"id": ..,
    // "enabled": true, "checked": false, "checkable": false}, ...].
    std::string MenuState(int nPopup);

    // The frame and view windows, null before they exist.
    HWND GetFrame() const { return m_hFrame; }
    HWND GetView() const { return m_hView; }

private:
    struct Window {
        CWnd* pWnd = nullptr;
        HWND hParent = nullptr;
        std::string title;
        CRect rect;  // in the frame for a view; the frame's own size from (0, 0)
    };
    Window* Find(HWND hWnd);
    void SendSize(HWND hWnd);
    void SetFrameSize(int nWidth, int nHeight);

    IWebHost& m_host;
    std::map<std::uintptr_t, Window> m_windows;
    std::uintptr_t m_nNextId = 1;
    HWND m_hFrame = nullptr;
    HWND m_hView = nullptr;
    CFrameWnd* m_pFrame = nullptr;
    std::vector<std::vector<UINT>> m_popupIds;  // the menu's items as shown, by popup
    std::set<UINT> m_omitted;
    std::function<BOOL(UINT)> m_filter;
    std::function<void(UINT, BOOL)> m_observer;
    std::function<void()> m_viewportObserver;
    std::function<void(CDC*)> m_overlay;
    CCanvasGroupKeys m_groupKeys;     // the keys of the page's pictures of repeated groups
    CCanvasDC* m_pPaintDC = nullptr;  // the device context of the paint in progress
    bool m_bPaintRequested = false;
};
