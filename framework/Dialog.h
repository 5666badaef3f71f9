// A modal dialog built from a dialog template.
#pragma once

#include "Wnd.h"

class CDataExchange {
public:
    BOOL m_bSaveAndValidate = FALSE;
};

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override = default;

    // Runs the dialog until it ends; returns IDOK or IDCANCEL (-1 when the template is
    // missing).
    virtual INT_PTR DoModal();
    UINT GetTemplateId() const { return m_nIDTemplate; }

    // Called by the platform when OK is chosen, and when Esc or the close box is used.
    virtual void OnOK();
    virtual void OnCancel();
    virtual BOOL OnInitDialog();
    // Asks the platform to end the dialog with nResult.
    void EndDialog(int nResult);
    int GetResult() const { return m_nResult; }

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    static const AFX_MSGMAP* GetThisMessageMap();
    const AFX_MSGMAP* GetMessageMap() const override;

private:
    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
    int m_nResult = IDCANCEL;
    bool m_bEnded = false;

public:
    bool IsEnded() const { return m_bEnded; }
};
