// The file-open dialog and the printing services of the Qt platform. Printing, print
// preview and printer setup are not there yet: each says so in a message box, and a print
// job ends before any page is drawn.
#include <QFileDialog>

#include "QtPlatform.h"
#include "app/framework/DC.h"
#include "app/framework/FrameWnd.h"
#include "app/framework/PrintInfo.h"
#include "app/framework/View.h"
#include "app/framework/WinApp.h"

namespace {
constexpr const char* kPrintingNotAvailable = "Printing is not available yet.";
}  // namespace

BOOL CQtPlatform::GetOpenFileName(HWND hOwner, const char* pszFilter, std::string& rPath) {
    QFileDialog dialog(GetWidget(hOwner) != nullptr ? GetWidget(hOwner)->window() : nullptr);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Qt's own dialog, the same on every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (pszFilter != nullptr && *pszFilter != '\0') {
        dialog.setNameFilter(QString::fromUtf8(pszFilter));
    }
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return FALSE;
    }
    rPath = dialog.selectedFiles().constFirst().toStdString();
    return TRUE;
}

BOOL CQtPlatform::DoPrintDialog(HWND hOwner, CPrintInfo* pInfo) {
    if (pInfo->m_bDirect || pInfo->m_bPreview) {
        return TRUE;  // no dialog for these; the job itself reports
    }
    ShowNotAvailable(hOwner, kPrintingNotAvailable);
    return FALSE;
}

std::unique_ptr<CDC> CQtPlatform::CreatePrinterDC(CPrintInfo*) {
    CWinApp* pApp = AfxGetApp();
    ShowNotAvailable(
        pApp != nullptr && pApp->m_pMainWnd != nullptr ? pApp->m_pMainWnd->m_hWnd : nullptr,
        kPrintingNotAvailable);
    return nullptr;
}

void CQtPlatform::PrintPreview(CView* pView, CPrintInfo*) {
    ShowNotAvailable(pView != nullptr ? pView->m_hWnd : nullptr, kPrintingNotAvailable);
}

void CQtPlatform::DoPrinterSetup(HWND hOwner) {
    ShowNotAvailable(hOwner, kPrintingNotAvailable);
}
