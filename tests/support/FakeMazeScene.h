// A generated maze and the view on it on the fake platform, for drawing the view's OnDraw
// without a window.
#pragma once

#include "maze/TressalineDoc.h"
#include "tests/support/FakePlatform.h"
#include "view/TressalineView.h"

// Installs its platform while it lives. The maze gets its size from pfnSize, one of the
// document's size handlers, and is generated from seed nSeed; the view's client area is
// cx by cy.
class CFakeMazeScene {
public:
    CFakeMazeScene(void (CTressalineDoc::*pfnSize)(), unsigned nSeed, int cx, int cy) {
        AfxSetPlatform(&m_platform);
        CREATESTRUCT cs;
        m_hFrame = m_platform.CreateFrameWindow(nullptr, cs, nullptr, nullptr, nullptr);
        m_view.m_hWnd = m_platform.CreateChildWindow(&m_view, m_hFrame, cs);
        m_platform.SetClientSize(m_view.m_hWnd, cx, cy);
        m_view.m_pDocument = &m_doc;
        (m_doc.*pfnSize)();
        m_doc.m_random.Seed(nSeed);
        m_doc.OnMazeGenerate();
    }
    ~CFakeMazeScene() {
        m_view.m_pDocument = nullptr;
        m_view.m_hWnd = nullptr;
        AfxSetPlatform(nullptr);
    }
    CFakeMazeScene(const CFakeMazeScene&) = delete;
    CFakeMazeScene& operator=(const CFakeMazeScene&) = delete;

    CTressalineView& View() { return m_view; }
    CTressalineDoc& Doc() { return m_doc; }

private:
    CFakePlatform m_platform;
    HWND m_hFrame = nullptr;
    CTressalineDoc m_doc;
    CTressalineView m_view;
};
