/*
 * Runs a print job on a QPrinter through a QPainter that Begin starts and EndDoc or AbortDoc ends.
 * The painter's active state doubles as the state of the job: once it has ended, the start and end
 * calls return -1, while AbortDoc does nothing and returns 1.
 */
#include "QtPrinterDC.h"

#include <QPrinter>

#include "app/framework/WinApp.h"

namespace {
constexpr UINT MB_ICONASTERISK = 0x0040;  // the information icon
}  // namespace

std::string QtPrintTarget(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        return "into the PDF file \"" + printer.outputFileName().toStdString() + "\"";
    }
    return "on the printer \"" + printer.printerName().toStdString() + "\"";
}

// Returns null if the painter cannot start. A printer passed without ownership must outlive the
// result.
std::unique_ptr<CQtPrinterDC> CQtPrinterDC::Begin(QPrinter* pPrinter,
                                                  std::unique_ptr<QPrinter> pOwnedPrinter) {
    auto pPainter = std::make_unique<QPainter>();
    if (pPrinter == nullptr || !pPainter->begin(pPrinter)) {
        return nullptr;
    }
    return std::unique_ptr<CQtPrinterDC>(
        new CQtPrinterDC(pPrinter, std::move(pOwnedPrinter), std::move(pPainter)));
}

// The base reads the resolution of the painter's device, so the painter is active before.
CQtPrinterDC::CQtPrinterDC(QPrinter* pPrinter, std::unique_ptr<QPrinter> pOwnedPrinter,
                           std::unique_ptr<QPainter> pPainter)
    : CPainterDC(pPainter.get(), TRUE),
      m_pOwnedPrinter(std::move(pOwnedPrinter)),
      m_pPrinter(pPrinter),
      m_pPainter(std::move(pPainter)) {}

CQtPrinterDC::~CQtPrinterDC() {
    // Aborts a job that EndDoc has not ended, while the members it needs still exist.
    AbortDoc();
}

int CQtPrinterDC::StartDoc(const char*) {
    return m_pPainter->isActive() ? 1 : -1;
}

int CQtPrinterDC::StartPage() {
    if (!m_pPainter->isActive()) {
        return -1;
    }
    // The painter begins on the first sheet; each later page needs a new one.
    if (m_nPages > 0 && !m_pPrinter->newPage()) {
        return -1;
    }
    // Counted only on success: the first page makes this 1 without asking for a sheet, the second
    // calls newPage.
    ++m_nPages;
    return 1;
}

int CQtPrinterDC::EndPage() {
    return m_pPainter->isActive() ? 1 : -1;
}

int CQtPrinterDC::EndDoc() {
    if (!m_pPainter->isActive()) {
        return -1;
    }
    const std::string target = QtPrintTarget(*m_pPrinter);
    if (!m_pPainter->end()) {
        const std::string text = "Printing " + target + " did not finish.";
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return -1;
    }
    // An empty message means that a finished job is not announced; a failure is reported either
    // way.
    if (!m_strDoneMessage.empty()) {
        AfxMessageBox(m_strDoneMessage.c_str(), MB_OK | MB_ICONASTERISK);
    }
    return 1;
}

int CQtPrinterDC::AbortDoc() {
    if (m_pPainter->isActive()) {
        m_pPrinter->abort();
        // Tested again because Qt warns when end is called on a painter that is no longer active.
        if (m_pPainter->isActive()) {
            m_pPainter->end();
        }
    }
    return 1;
}
