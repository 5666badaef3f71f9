// A platform for tests: windows are records, every request is logged, and dialogs answer
// as the test tells them. It links no toolkit.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/Platform.h"
#include "framework/RecordingDC.h"

class CWnd;

class CFakePlatform : public IPlatform {
public:
    struct Window {
        CWnd* pWnd = nullptr;
        Window* pParent = nullptr;
        std::vector<Window*> children;
        CRect rect;    // outer rectangle, screen coordinates; right and bottom held at INT_MAX
        CSize client;  // client size, never negative for a frame or a moved window
        std::string title;
        bool bVisible = false;
        bool bDestroyed = false;
        const CMenuRes* pMenu = nullptr;
        const CAccelTableRes* pAccel = nullptr;
        const CIconRes* pIcon = nullptr;
        int nInvalidations = 0;
        int nErasingInvalidations = 0;
    };
    struct Box {
        HWND hOwner;
        std::string text;
        std::string caption;
        UINT nType;
    };

    // The decorations of a fake frame: the client is this much smaller than the outer size,
    // and empty when the outer size is smaller still. Sides asked for below 0 are 0.
    static constexpr int kFrameExtraWidth = 8;
    static constexpr int kFrameExtraHeight = 46;
    static constexpr int kDefaultX = 100;
    static constexpr int kDefaultY = 80;

    CFakePlatform();
    ~CFakePlatform() override;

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

    // Test helpers.
    static Window* W(HWND h) { return reinterpret_cast<Window*>(h); }
    // Paints hWnd's CWnd into pDC through WM_PAINT.
    void Paint(HWND hWnd, CDC* pDC);
    // Resizes a frame as a user would (outer size), delivering WM_SIZE.
    void UserResize(HWND hWnd, int nWidth, int nHeight);
    // Sets a view's client size directly (for layout tests).
    void SetClientSize(HWND hWnd, int cx, int cy);
    // Delivers a command to a frame as a menu choice or accelerator would.
    BOOL Command(HWND hFrame, UINT nID);

    // What was asked.
    std::vector<std::string> log;
    std::vector<Box> boxes;
    std::vector<std::string> dialogs;       // template captions of modal dialogs
    std::vector<std::string> printedPages;  // call streams of print jobs, one per job
    std::vector<std::string> previewPages;  // call streams of previews, one per preview
    std::vector<MSG> defaultProcessed;      // messages given to default processing
    int nPrintDialogs = 0;
    int nPrinterSetups = 0;
    bool bQuitPosted = false;
    int nExitCode = 0;
    std::string profileApp;

    // Answers.
    BOOL printDialogAnswer = TRUE;
    bool openFileAnswer = false;
    std::string openFilePath;
    INT_PTR dialogAnswer = IDOK;
    int messageBoxAnswer = IDOK;
    bool failPrinterDC = false;

private:
    std::vector<std::unique_ptr<Window>> m_windows;
    CDC* m_pPaintDC = nullptr;
    void DestroyTree(Window* w);
};
