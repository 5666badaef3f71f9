// The main frame window: the menu bar, the accelerators, the view inside it and the first
// place after the view in command routing.
#pragma once

#include "Wnd.h"

class CView;
class CDocument;
class CDocTemplate;

struct CCreateContext {
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
};

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd() = default;
    ~CFrameWnd() override;

    // Creates the window with the menu, accelerators and icon of nIDResource and, from
    // pContext, the view inside it.
    BOOL LoadFrame(UINT nIDResource, CCreateContext* pContext = nullptr);
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PostNcDestroy() override;

    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* pView) { m_pViewActive = pView; }
    CDocument* GetActiveDocument() const;

    // The active view (and through it its document), then this frame, then the
    // application.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra) override;

    // Runs each view's initial update, sets the title and shows the frame.
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    // The title from the document string's window title and the document's title.
    void OnUpdateFrameTitle();

    // Updates one menu item's state through the command route; TRUE when a handler ran.
    BOOL UpdateCommandUI(CCmdUI* pCmdUI);

    UINT GetResourceId() const { return m_nIDHelp; }

    // Lays the view out in the new client area.
    void OnSize(UINT nType, int cx, int cy);
    // Closes the frame: destroys the window; the main frame also ends the message loop.
    void OnClose();

protected:
    virtual BOOL OnCreateClient(CCreateContext* pContext);

    DECLARE_MESSAGE_MAP()

private:
    CView* m_pViewActive = nullptr;
    UINT m_nIDHelp = 0;
};
