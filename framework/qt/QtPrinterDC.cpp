#include "QtPrinterDC.h"

#include <cups/cups.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <QFileInfo>
#include <QPaintEngine>
#include <QPrinter>

#include "framework/WinApp.h"

namespace {
constexpr UINT MB_ICONASTERISK = 0x0040;  // the information icon

// Whether the folder has too little room left for a page: a writer that failed on a full
// disk leaves no room behind it.
BOOL FolderIsFull(const std::string& folder) {
    struct statvfs vfs {};
    return ::statvfs(folder.c_str(), &vfs) == 0 &&
                   static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize < 256 * 1024
               ? TRUE
               : FALSE;
}

// Why the print system refused the job that ending the painter on a system printer has
// just sent; empty when it took the job. Qt's print engine writes the pages into a
// temporary file, sends it through the print system's client library in this thread as the
// painter ends, and keeps the answer to itself. The library keeps the status of each
// thread's last request, which is that job's: a printer that is not accepting jobs refuses
// to create it, and a document that never reached the file (a full temporary folder leaves
// it empty) is refused when it is sent, after which the library cancels the job.
std::string RefusedJobReason() {
    const ipp_status_t status = cupsLastError();
    if (status < IPP_STATUS_REDIRECTION_OTHER_SITE) {
        return std::string();
    }
    if (status == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS) {
        return "it is not accepting jobs";
    }
    // The engine's temporary file, where the library makes it.
    const char* pszTemp = std::getenv("TMPDIR");
    const std::string folder = pszTemp != nullptr && *pszTemp != '\0' ? pszTemp : "/tmp";
    if (FolderIsFull(folder)) {
        return std::string(std::strerror(ENOSPC)) + " in the temporary folder \"" + folder + "\"";
    }
    const char* pszMessage = cupsLastErrorString();
    std::string reason =
        pszMessage != nullptr && *pszMessage != '\0' ? pszMessage : ippErrorString(status);
    while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ')) {
        reason.pop_back();  // the message box's sentence ends with its own full stop
    }
    return reason;
}
}  // namespace

std::string QtPrintTarget(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        return "into the PDF file \"" + printer.outputFileName().toStdString() + "\"";
    }
    return "on the printer \"" + printer.printerName().toStdString() + "\"";
}

// Why a PDF file that Qt's writer finished is not whole; empty when it is. The writer
// drops a failed write without a word, so the file itself is checked: it ends with its
// trailer, and the cross-reference table stands where the trailer says. A missing piece
// anywhere moves the table or loses the trailer.
std::string PdfFault(const COutputFile& file, const QString& strTarget) {
    const long long nSize = file.GetSize();
    std::string strTail;
    if (nSize > 0) {
        const long long nFrom = nSize > 1024 ? nSize - 1024 : 0;
        strTail = file.ReadAt(nFrom, static_cast<std::size_t>(nSize - nFrom));
    }
    const std::size_t nStart = strTail.rfind("startxref");
    BOOL bWhole = nStart != std::string::npos && strTail.find("%%EOF", nStart) != std::string::npos;
    if (bWhole) {
        const long long nTable = std::atoll(strTail.c_str() + nStart + 9);
        bWhole = nTable > 0 && nTable < nSize && file.ReadAt(nTable, 4) == "xref";
    }
    if (bWhole) {
        return std::string();
    }
    if (FolderIsFull(QFileInfo(strTarget).absolutePath().toLocal8Bit().toStdString())) {
        return std::strerror(ENOSPC);
    }
    return "the file was not written completely";
}

std::unique_ptr<CQtPrinterDC> CQtPrinterDC::Begin(QPrinter* pPrinter,
                                                  std::unique_ptr<QPrinter> pOwnedPrinter,
                                                  BOOL bSafeFile, std::string* pError) {
    if (pPrinter == nullptr) {
        return nullptr;
    }
    const std::string target = QtPrintTarget(*pPrinter);
    std::unique_ptr<COutputFile> pFile;
    const QString strFileName = pPrinter->outputFileName();
    // A pipe or a device is left to Qt's writer, which streams into it by name.
    if (bSafeFile && pPrinter->outputFormat() == QPrinter::PdfFormat && !strFileName.isEmpty() &&
        !COutputFile::IsStreamTarget(strFileName.toStdString())) {
        pFile = std::make_unique<COutputFile>();
        std::string strError;
        if (!pFile->Open(strFileName.toStdString(), strError)) {
            if (pError != nullptr) {
                // The reason without the file name, which the caller's message names.
                const std::size_t nColon = strError.rfind(": ");
                *pError = nColon == std::string::npos ? strError : strError.substr(nColon + 2);
            }
            return nullptr;
        }
        pPrinter->setOutputFileName(QString::fromStdString(pFile->GetWriterPath()));
    }
    auto pPainter = std::make_unique<QPainter>();
    if (!pPainter->begin(pPrinter)) {
        if (pFile != nullptr) {
            pPrinter->setOutputFileName(strFileName);
        }
        return nullptr;
    }
    // Qt's print engine for a system printer is its PDF writer, which sends the file to the
    // print system as the painter ends; print preview paints into pictures and sends nothing.
    const QPaintEngine* pEngine = pPrinter->paintEngine();
    const BOOL bSystemJob = pPrinter->outputFormat() == QPrinter::NativeFormat &&
                                    pPrinter->outputFileName().isEmpty() && pEngine != nullptr &&
                                    pEngine->type() == QPaintEngine::Pdf
                                ? TRUE
                                : FALSE;
    std::unique_ptr<CQtPrinterDC> pDC(
        new CQtPrinterDC(pPrinter, std::move(pOwnedPrinter), std::move(pPainter)));
    pDC->m_bSystemJob = bSystemJob;
    pDC->m_strTarget = target;
    pDC->m_strFileName = strFileName;
    pDC->m_pFile = std::move(pFile);
    return pDC;
}

// The base reads the resolution of the painter's device, so the painter is active before.
CQtPrinterDC::CQtPrinterDC(QPrinter* pPrinter, std::unique_ptr<QPrinter> pOwnedPrinter,
                           std::unique_ptr<QPainter> pPainter)
    : CPainterDC(pPainter.get(), TRUE),
      m_pOwnedPrinter(std::move(pOwnedPrinter)),
      m_pPrinter(pPrinter),
      m_pPainter(std::move(pPainter)) {}

CQtPrinterDC::~CQtPrinterDC() {
    // While the painter, which goes before the base, is still there.
    ReleasePainter();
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
    ++m_nPages;
    return 1;
}

int CQtPrinterDC::EndPage() {
    return m_pPainter->isActive() ? 1 : -1;
}

void CQtPrinterDC::RestoreFileName() {
    if (m_pFile != nullptr && !m_pPainter->isActive()) {
        m_pPrinter->setOutputFileName(m_strFileName);
    }
}

BOOL CQtPrinterDC::CommitFile() {
    if (m_pFile == nullptr) {
        return TRUE;
    }
    std::string strFault = PdfFault(*m_pFile, m_strFileName);
    std::string strError;
    if (strFault.empty() && (!m_pFile->Finish(strError) || !m_pFile->Commit(strError))) {
        const std::size_t nColon = strError.rfind(": ");
        strFault = nColon == std::string::npos ? strError : strError.substr(nColon + 2);
    }
    m_pFile->Discard();
    m_pFile.reset();
    if (strFault.empty()) {
        return TRUE;
    }
    const std::string text = "Cannot print " + m_strTarget + ": " + strFault + ".";
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

int CQtPrinterDC::EndDoc() {
    if (!m_pPainter->isActive()) {
        return -1;
    }
    const BOOL bEnded = m_pPainter->end() ? TRUE : FALSE;
    RestoreFileName();
    if (!bEnded) {
        if (m_pFile != nullptr) {
            m_pFile->Discard();
            m_pFile.reset();
        }
        const std::string text = "Printing " + m_strTarget + " did not finish.";
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return -1;
    }
    if (!CommitFile()) {
        return -1;
    }
    if (m_bSystemJob) {
        const std::string reason = RefusedJobReason();
        if (!reason.empty()) {
            const std::string text = "Cannot print " + m_strTarget + ": " + reason + ".";
            AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
            return -1;
        }
    }
    if (!m_strDoneMessage.empty()) {
        AfxMessageBox(m_strDoneMessage.c_str(), MB_OK | MB_ICONASTERISK);
    }
    return 1;
}

int CQtPrinterDC::AbortDoc() {
    if (m_pPainter->isActive()) {
        m_pPrinter->abort();
        if (m_pPainter->isActive()) {
            m_pPainter->end();
        }
    }
    RestoreFileName();
    if (m_pFile != nullptr) {
        m_pFile->Discard();  // the file stays as it was
        m_pFile.reset();
    }
    return 1;
}
