// The file-open dialog and the printing services of the Qt platform: the print dialog,
// printing on the current printer (a system printer or a PDF file), print preview and
// printer setup. Every page is drawn by the view's own PrintPages on a printing device
// context, whatever the page goes to.
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPaintEngine>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>
#include <QPushButton>

#include "QtPlatform.h"
#include "QtPrinterDC.h"
#include "framework/Document.h"
#include "framework/FrameWnd.h"
#include "framework/PrintInfo.h"
#include "framework/View.h"
#include "framework/WinApp.h"

namespace {

// The name of the document that is printed: it names the print job, and the PDF file that
// a job without a printer writes.
QString DocumentTitle() {
    const CWinApp* pApp = AfxGetApp();
    const CDocument* pDoc = pApp != nullptr && pApp->m_pMainWnd != nullptr
                                ? pApp->m_pMainWnd->GetActiveDocument()
                                : nullptr;
    const std::string title = pDoc != nullptr ? pDoc->GetTitle() : std::string();
    return title.empty() ? QString::fromUtf8(AfxGetAppName()) : QString::fromStdString(title);
}

// A PDF file for a job that has no printer to go to: the document's name with ".pdf" in
// the current folder (the home folder when the current one cannot be written), numbered
// so that no file is replaced.
QString FreePdfFileName(const QString& title) {
    QString folder = QDir::currentPath();
    if (!QFileInfo(folder).isWritable()) {
        folder = QDir::homePath();
    }
    QString stem = QFileInfo(title).completeBaseName();
    if (stem.isEmpty()) {
        stem = QString::fromUtf8(AfxGetAppName());
    }
    const QDir dir(folder);
    QString path = dir.absoluteFilePath(stem + QStringLiteral(".pdf"));
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n) {
        path = dir.absoluteFilePath(QStringLiteral("%1-%2.pdf").arg(stem).arg(n));
    }
    return path;
}

// A printer for one job, like the current one in all but where the pages go.
std::unique_ptr<QPrinter> PrinterLike(const QPrinter& current, const QPrinterInfo& info) {
    auto pPrinter = info.isNull() ? std::make_unique<QPrinter>(QPrinter::HighResolution)
                                  : std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    pPrinter->setFullPage(false);
    pPrinter->setPageLayout(current.pageLayout());
    pPrinter->setColorMode(current.colorMode());
    pPrinter->setCopyCount(current.copyCount());
    return pPrinter;
}

// Runs the print dialog on printer, modally; true when accepted, with the choice kept in
// printer. It shows no choice of pages: a job is the document's pages, one here. Where the
// system has no printer the dialog offers only a PDF file: a new one is suggested, and
// forgotten again when the dialog is cancelled. With bSetup it is the printer-setup dialog:
// it chooses the printer, and its Properties the paper, orientation and margins, for later
// jobs and previews, and prints nothing.
bool RunPrintDialog(QPrinter& printer, QWidget* pOwner, bool bSetup) {
    const bool bSuggested =
        printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty();
    if (bSuggested) {
        printer.setOutputFileName(FreePdfFileName(DocumentTitle()));
    }
    QPrintDialog dialog(&printer, pOwner);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    if (bSetup) {
        dialog.setWindowTitle(QStringLiteral("Print Setup"));
        if (auto* pButtons = dialog.findChild<QDialogButtonBox*>()) {
            if (QPushButton* pOk = pButtons->button(QDialogButtonBox::Ok)) {
                pOk->setText(QStringLiteral("OK"));
            }
        }
    }
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted) {
        if (bSuggested) {
            printer.setOutputFileName(QString());
        }
        return false;
    }
    return true;
}

}  // namespace

QPrinter& CQtPlatform::GetPrinter() {
    if (m_pPrinter == nullptr) {
        // High resolution: the page is drawn at the printer's own resolution. Not the full
        // page: the painter's origin is the top-left corner of the printable area.
        m_pPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_pPrinter->setFullPage(false);
    }
    return *m_pPrinter;
}

BOOL CQtPlatform::GetOpenFileName(HWND hOwner, const char* pszFilter, std::string& rPath) {
    QFileDialog dialog(OwnerWidget(hOwner));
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
    if (pInfo->m_bPreview) {
        return TRUE;  // the preview shows the current printer's pages
    }
    if (pInfo->m_bDirect) {
        // No dialog: the printer that the command line names, or the current one.
        const CWinApp* pApp = AfxGetApp();
        if (pInfo->m_strPrinterName.empty() && pApp != nullptr) {
            pInfo->m_strPrinterName = pApp->m_strPrintTo;
        }
        if (!pInfo->m_strPrinterName.empty() &&
            QPrinterInfo::printerInfo(QString::fromStdString(pInfo->m_strPrinterName)).isNull()) {
            const std::string text =
                "There is no printer named \"" + pInfo->m_strPrinterName + "\".";
            MessageBox(hOwner, text, AfxGetAppName(), MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
        return TRUE;
    }

    QPrinter& printer = GetPrinter();
    printer.setDocName(DocumentTitle());
    return RunPrintDialog(printer, OwnerWidget(hOwner), false) ? TRUE : FALSE;
}

std::unique_ptr<CDC> CQtPlatform::CreatePrinterDC(CPrintInfo* pInfo) {
    QPrinter& current = GetPrinter();
    QPrinter* pPrinter = &current;
    std::unique_ptr<QPrinter> pJobPrinter;
    std::string doneMessage;
    if (!pInfo->m_strPrinterName.empty()) {
        // A printer named for this job only; the current printer stays as it is.
        const QPrinterInfo info =
            QPrinterInfo::printerInfo(QString::fromStdString(pInfo->m_strPrinterName));
        if (info.isNull()) {
            const std::string text =
                "There is no printer named \"" + pInfo->m_strPrinterName + "\".";
            AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
            return nullptr;
        }
        pJobPrinter = PrinterLike(current, info);
    } else if (current.outputFormat() == QPrinter::PdfFormat &&
               current.outputFileName().isEmpty()) {
        // A job without a dialog where the system has no printer and no file has been
        // chosen: the page goes into a new PDF file, and the user is told which.
        pJobPrinter = PrinterLike(current, QPrinterInfo());
        pJobPrinter->setOutputFormat(QPrinter::PdfFormat);
        pJobPrinter->setOutputFileName(FreePdfFileName(DocumentTitle()));
        doneMessage = "No printer is installed, so the page was printed into the PDF file \"" +
                      pJobPrinter->outputFileName().toStdString() + "\".";
    }
    if (pJobPrinter != nullptr) {
        pPrinter = pJobPrinter.get();
    }
    pPrinter->setDocName(DocumentTitle());
    const std::string target = QtPrintTarget(*pPrinter);
    std::string reason;
    std::unique_ptr<CQtPrinterDC> pDC =
        CQtPrinterDC::Begin(pPrinter, std::move(pJobPrinter), TRUE, &reason);
    if (pDC == nullptr) {
        const std::string text =
            "Cannot print " + target + (reason.empty() ? std::string() : ": " + reason) + ".";
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    pDC->SetDoneMessage(std::move(doneMessage));
    return pDC;
}

void CQtPlatform::PrintPreview(CView* pView, CPrintInfo* pInfo) {
    QPrinter& printer = GetPrinter();
    printer.setDocName(DocumentTitle());
    QPrintPreviewDialog dialog(&printer, OwnerWidget(pView != nullptr ? pView->m_hWnd : nullptr));
    dialog.setWindowModality(Qt::ApplicationModal);
    // The preview asks for its pages whenever it needs them again (at the start, after a
    // change of the page setup) and prints them the same way from its Print button.
    QObject::connect(
        &dialog, &QPrintPreviewDialog::paintRequested, [pView, pInfo](QPrinter* pPagePrinter) {
            // The preview's own pages, or its Print button printing for real: a PDF file
            // is then written whole or not at all.
            const QPaintEngine* pEngine = pPagePrinter->paintEngine();
            const BOOL bToFile = pEngine != nullptr && pEngine->type() == QPaintEngine::Pdf;
            std::unique_ptr<CQtPrinterDC> pDC = CQtPrinterDC::Begin(pPagePrinter, {}, bToFile);
            if (pDC == nullptr || pView == nullptr) {
                return;
            }
            CPrintInfo info = *pInfo;  // each run starts at the first page
            pDC->StartDoc(DocumentTitle().toStdString().c_str());
            pView->PrintPages(pDC.get(), &info);
            pDC->EndDoc();
        });
    dialog.exec();
}

void CQtPlatform::DoPrinterSetup(HWND hOwner) {
    RunPrintDialog(GetPrinter(), OwnerWidget(hOwner), true);
}
