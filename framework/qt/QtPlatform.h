// The platform on Qt 6 widgets: a main window with its menu bar and accelerators for each
// frame, a child widget for each view, message boxes, dialogs built from templates, the
// message loop and the settings store. Create it after the QApplication.
#pragma once

#include <QPointer>
#include <QPrinter>
#include <cstdint>
#include <map>
#include <memory>

#include "framework/Platform.h"

class QMenu;
class QSettings;
class QWidget;

class CQtPlatform : public IPlatform {
public:
    CQtPlatform();
    ~CQtPlatform() override;
    CQtPlatform(const CQtPlatform&) = delete;
    CQtPlatform& operator=(const CQtPlatform&) = delete;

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

    // The widget of a window; null for a handle that names no window (any more).
    QWidget* GetWidget(HWND hWnd) const;

    // What the widgets report. Each looks the window up first, so that an event that
    // arrives after the window was destroyed does nothing.
    // Delivers msg to the window's CWnd; FALSE when it is gone or nothing handled it.
    BOOL Deliver(HWND hWnd, const MSG& msg);
    // A menu item or accelerator of the frame hWnd: WM_COMMAND nID. With bCheckEnabled the
    // command is dropped when its update handler disables it (as for an accelerator).
    void Command(HWND hFrame, UINT nID, bool bCheckEnabled);
    // Runs the update handlers of pMenu's items through hFrame's command route.
    void UpdateMenu(HWND hFrame, QMenu* pMenu);
    // Paints hWnd's CWnd through WM_PAINT on pDC, which BeginPaint hands out meanwhile.
    void Paint(HWND hWnd, CDC* pDC);

    // The last command that a menu item or accelerator sent, whether a handler took it, and
    // how many were sent so far.
    UINT GetLastCommand() const { return m_nLastCommand; }
    int GetCommandCount() const { return m_nCommands; }
    BOOL WasLastCommandHandled() const { return m_bLastCommandHandled; }
    // Takes the quit message posted since the last call, if any: TRUE and its exit code.
    BOOL TakeQuitMessage(int* pnExitCode);

    // The current printer, which printer setup and the print dialog choose and every print
    // job and preview uses: the system's default printer at first, or a PDF file where the
    // system has no printer. Made when first asked for.
    QPrinter& GetPrinter();

private:
    struct Window;
    Window* Find(HWND hWnd) const;
    HWND Register(CWnd* pWnd, HWND hParent, QWidget* pWidget);
    void DestroyTree(HWND hWnd);
    QWidget* OwnerWidget(HWND hOwner) const;

    std::map<std::uintptr_t, std::unique_ptr<Window>> m_windows;
    std::uintptr_t m_nNextId = 1;
    std::unique_ptr<QSettings> m_pSettings;
    UINT m_nLastCommand = 0;
    int m_nCommands = 0;
    BOOL m_bLastCommandHandled = FALSE;
    bool m_bInRun = false;
    bool m_bQuitPosted = false;
    int m_nExitCode = 0;
    std::unique_ptr<QPrinter> m_pPrinter;  // see GetPrinter
};
