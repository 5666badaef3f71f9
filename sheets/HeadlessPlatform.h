// A platform without a desktop, for drawing the program's view off screen: a window is a
// record holding its size, and nothing is ever shown. The view asks it only for its client
// rectangle; everything that would need a user (message boxes, dialogs, printing, the
// message loop) answers "no" at once.
#pragma once

#include <memory>
#include <vector>

#include "framework/Platform.h"

class CHeadlessPlatform : public IPlatform {
public:
    CHeadlessPlatform();
    ~CHeadlessPlatform() override;

    // Sets the client size that the window reports from now on.
    void SetClientSize(HWND hWnd, int cx, int cy);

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

private:
    struct CWindow {
        CWnd* pWnd = nullptr;
        CRect rect;  // outer rectangle; the client is the same size
        std::string strTitle;
        bool bDestroyed = false;
    };
    CWindow* Find(HWND hWnd) const;
    HWND Add(CWnd* pWnd, const CREATESTRUCT& cs);

    std::vector<std::unique_ptr<CWindow>> m_windows;
};
