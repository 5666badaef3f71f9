// The main frame window: opens at 400 by 400 pixels, is set back to at least 300 by 300
// after every size change, and answers Help > Instructions and Help > Price.
#pragma once

#include "framework/FrameWnd.h"

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame() = default;
    ~CMainFrame() override = default;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    void OnSize(UINT nType, int cx, int cy);
    void OnHelpPrice();
    void OnHelpInstructions();

    DECLARE_MESSAGE_MAP()
};
