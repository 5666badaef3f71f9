// A window: the platform's handle, the calls on it, and dispatch of its messages through
// its message map.
#pragma once

#include <string>

#include "CmdTarget.h"

class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd() = default;
    ~CWnd() override;

    HWND GetSafeHwnd() const { return m_hWnd; }

    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // Destroys the platform window; the platform then calls PostNcDestroy.
    virtual BOOL DestroyWindow();
    // Called once the platform window is gone; frames and views delete themselves here.
    virtual void PostNcDestroy();

    void GetClientRect(LPRECT lpRect) const;
    void GetWindowRect(LPRECT lpRect) const;
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(const CRect* lpRect, BOOL bRepaint = TRUE);
    void Invalidate(BOOL bErase = TRUE);
    void ShowWindow(int nCmdShow);
    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;
    // A modal message box owned by this window; returns the button chosen.
    int MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption = nullptr, UINT nType = MB_OK);

    // Delivers a message to this window: its message map, else default processing.
    // Returns TRUE when a map entry or the command route handled it.
    BOOL SendMessage(const MSG& msg);
    // Default processing of the message being delivered.
    void Default();

    // WM_COMMAND: offers the command to the command route.
    virtual BOOL OnCommand(UINT nID);

    HWND m_hWnd = nullptr;

protected:
    // Looks the message up in the map chain and calls the handler; FALSE when none.
    virtual BOOL OnWndMsg(const MSG& msg);

    static const AFX_MSGMAP* GetThisMessageMap();
    const AFX_MSGMAP* GetMessageMap() const override;

private:
    const MSG* m_pCurrentMsg = nullptr;
    bool* m_pbDestroyed = nullptr;  // set when the object is deleted inside SendMessage
};

// The id of the command being routed, 0 outside command routing.
UINT AfxGetCurrentCommand();
