#include "frame/MainFrame.h"

#include "res/resource.h"

// The price and whom to pay are build settings (see frame/CMakeLists.txt).
#ifndef TRESSALINE_PRICE
#error "TRESSALINE_PRICE is not set by the build"
#endif
#ifndef TRESSALINE_PAYEE_NAME
#error "TRESSALINE_PAYEE_NAME is not set by the build"
#endif
#ifndef TRESSALINE_PAYEE_ADDRESS
#error "TRESSALINE_PAYEE_ADDRESS is not set by the build"
#endif

namespace {
// Smallest outer width and height, in pixels, that a size change leaves the window at.
constexpr int kMinFrameSide = 300;
// Outer width and height, in pixels, of the new window.
constexpr int kInitialFrameSide = 400;

// Line breaks in these boxes are a line feed followed by a carriage return.
constexpr const char kInstructionsText[] =
    "This is a maze-drawing program.\n\r"
    "Use the Size menu to set the difficulty.\n\r"
    "Click on Maze-Generate to make a maze.\n\r"
    "Resize the window for a bigger view.";
constexpr const char kPriceText[] = "If you like this program, please send " TRESSALINE_PRICE
                                    " to " TRESSALINE_PAYEE_NAME " at\n\r" TRESSALINE_PAYEE_ADDRESS;
}  // namespace

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_WM_SIZE()
ON_COMMAND(ID_HELP_PRICE, OnHelpPrice)
ON_COMMAND(ID_HELP_INSTRUCTIONS, OnHelpInstructions)
END_MESSAGE_MAP()

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    cs.cx = kInitialFrameSide;
    cs.cy = kInitialFrameSide;
    return CFrameWnd::PreCreateWindow(cs);
}

void CMainFrame::OnSize(UINT nType, int cx, int cy) {
    CFrameWnd::OnSize(nType, cx, cy);

    // The minimum is restored after the change rather than imposed while dragging: each
    // short side is raised on its own, and the window is moved onto its rectangle (and
    // repainted) even when nothing was raised. A raised side causes one more WM_SIZE, in
    // which nothing is short any more.
    CRect rect;
    GetWindowRect(&rect);
    int width = rect.Width();
    int height = rect.Height();
    if (width < kMinFrameSide) {
        width = kMinFrameSide;
    }
    if (height < kMinFrameSide) {
        height = kMinFrameSide;
    }
    MoveWindow(rect.left, rect.top, width, height, TRUE);
}

void CMainFrame::OnHelpPrice() {
    MessageBox(kPriceText, "Tressaline 1.0 Price", MB_OK);
}

void CMainFrame::OnHelpInstructions() {
    MessageBox(kInstructionsText, "Tressaline 1.0 Instructions", MB_OK);
}
