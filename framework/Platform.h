// Everything that touches the desktop goes through this interface: windows and their
// menus, accelerators and icons, measuring and moving, painting, message boxes, modal
// dialogs, the file-open dialog, printing, print preview, printer setup, the message loop
// and the settings store. The Qt backend implements it; tests use a fake.
#pragma once

#include <memory>
#include <string>

#include "Afx.h"

class CWnd;
class CFrameWnd;
class CView;
class CDialog;
class CDC;
class CPrintInfo;
struct CMenuRes;
struct CAccelTableRes;
struct CIconRes;
struct CDialogRes;

class IPlatform {
public:
    virtual ~IPlatform() = default;

    // Creates a top-level frame window for pWnd; cs.cx and cs.cy, unless CW_USEDEFAULT,
    // are its outer size. Messages for the window go to pWnd->SendMessage.
    virtual HWND CreateFrameWindow(CFrameWnd* pWnd, const CREATESTRUCT& cs, const CMenuRes* pMenu,
                                   const CAccelTableRes* pAccel, const CIconRes* pIcon) = 0;
    // Creates the child window of a frame that fills its client area.
    virtual HWND CreateChildWindow(CWnd* pWnd, HWND hParent, const CREATESTRUCT& cs) = 0;
    // Destroys the window; children go first. Calls PostNcDestroy of each CWnd.
    virtual void DestroyWindow(HWND hWnd) = 0;
    virtual void ShowWindow(HWND hWnd, int nCmdShow) = 0;
    virtual void SetWindowText(HWND hWnd, const std::string& text) = 0;
    virtual std::string GetWindowText(HWND hWnd) = 0;
    // The outer rectangle in screen coordinates.
    virtual CRect GetWindowRect(HWND hWnd) = 0;
    // The client rectangle: left and top 0, right and bottom the client size in pixels.
    virtual CRect GetClientRect(HWND hWnd) = 0;
    // Moves and sizes the outer rectangle. A call that leaves the size as it was sends no
    // WM_SIZE.
    virtual void MoveWindow(HWND hWnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint) = 0;
    // Marks the whole client area for a repaint, erased to the background first if bErase.
    virtual void Invalidate(HWND hWnd, BOOL bErase) = 0;
    // Lays the frame's child window out over the frame's client area.
    virtual void RecalcLayout(HWND hFrame) = 0;
    // What the platform does with a message that no map entry handled.
    virtual void DefWindowProc(HWND hWnd, const MSG& msg) = 0;

    // The device context of the paint in progress for hWnd, or null outside a paint.
    virtual CDC* BeginPaint(HWND hWnd) = 0;
    virtual void EndPaint(HWND hWnd) = 0;

    // A modal message box; hOwner null means the application's active window.
    virtual int MessageBox(HWND hOwner, const std::string& text, const std::string& caption,
                           UINT nType) = 0;
    // Runs a dialog built from its template modally; returns IDOK or IDCANCEL.
    virtual INT_PTR DoModal(CDialog* pDialog, const CDialogRes& dialog, HWND hParent) = 0;
    // The file-open dialog; FALSE when cancelled. pszFilter null: all files.
    virtual BOOL GetOpenFileName(HWND hOwner, const char* pszFilter, std::string& rPath) = 0;

    // The print dialog (or, for a direct job, the choice of the current printer): FALSE
    // cancels the job.
    virtual BOOL DoPrintDialog(HWND hOwner, CPrintInfo* pInfo) = 0;
    // A printing device context for the printer that pInfo names; null with a message
    // already shown when the printer cannot be used.
    virtual std::unique_ptr<CDC> CreatePrinterDC(CPrintInfo* pInfo) = 0;
    // Shows print preview of pView's pages; the platform draws them through
    // CView::PrintPages.
    virtual void PrintPreview(CView* pView, CPrintInfo* pInfo) = 0;
    // The printer-setup dialog; its choice is what later jobs and previews use.
    virtual void DoPrinterSetup(HWND hOwner) = 0;

    // Runs the message loop until PostQuitMessage; returns its exit code.
    virtual int Run() = 0;
    virtual void PostQuitMessage(int nExitCode) = 0;

    // Opens the framework's standard settings store of the application.
    virtual void LoadProfileSettings(const std::string& appName) = 0;
};

// The platform that the calling thread draws and asks through; each thread sets its own.
void AfxSetPlatform(IPlatform* pPlatform);
IPlatform& AfxGetPlatform();
