// The state of one print job or preview, shared by the view's printing hooks and the
// platform's print dialog.
#pragma once

#include <string>

#include "Afx.h"

class CPrintInfo {
public:
    void SetMinPage(UINT n) { m_nMinPage = n; }
    void SetMaxPage(UINT n) { m_nMaxPage = n; }
    UINT GetMinPage() const { return m_nMinPage; }
    UINT GetMaxPage() const { return m_nMaxPage; }
    UINT GetFromPage() const { return m_nFromPage; }
    UINT GetToPage() const { return m_nToPage; }

    BOOL m_bDirect = FALSE;   // print without a dialog, on the chosen or default printer
    BOOL m_bPreview = FALSE;  // the pages go to print preview
    BOOL m_bContinuePrinting = TRUE;
    UINT m_nCurPage = 1;
    UINT m_nFromPage = 1;
    UINT m_nToPage = 0xFFFF;

    // Printer chosen for the job; empty means the current (set-up or default) printer.
    std::string m_strPrinterName;

private:
    UINT m_nMinPage = 1;
    UINT m_nMaxPage = 0xFFFF;  // 0xFFFF: no page count set, the job stops after page 1
};
