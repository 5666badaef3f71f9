// A device context that prints: a painter device context on a QPrinter (a system printer, a
// PDF file or the pages of print preview). The painter begins on the printer when the
// device context is made; every page after the first starts a new sheet; EndDoc ends the
// painter, which hands the job to the printer or finishes the file, and says so when the
// print system refused the job. A job that goes without EndDoc is aborted, so that nothing
// half drawn is printed. A PDF file is written whole or not at all: into a temporary beside
// it, checked, and only then renamed.
#pragma once

#include <QPainter>
#include <memory>
#include <string>

#include <QString>

#include "PainterDC.h"
#include "framework/OutputFile.h"

class QPrinter;

class CQtPrinterDC : public CPainterDC {
public:
    // Begins printing on pPrinter; null when the painter cannot begin there, with the
    // reason in *pError when one is known (Qt does not say why a painter fails).
    // pOwnedPrinter, when given, is pPrinter, made for this one job: it goes with the
    // device context. With bSafeFile a printer that writes a PDF file writes it through a
    // temporary that replaces the file only when it is complete.
    static std::unique_ptr<CQtPrinterDC> Begin(QPrinter* pPrinter,
                                               std::unique_ptr<QPrinter> pOwnedPrinter = {},
                                               BOOL bSafeFile = FALSE,
                                               std::string* pError = nullptr);
    ~CQtPrinterDC() override;

    // What a message box says once the job has ended well; empty: nothing.
    void SetDoneMessage(std::string text) { m_strDoneMessage = std::move(text); }

    // The painter began when the device context was made: the document is open already.
    int StartDoc(const char* pszDocName) override;
    int StartPage() override;
    int EndPage() override;
    // Ends the painter; -1, with a message box, when the job could not be finished or the
    // print system refused it.
    int EndDoc() override;
    int AbortDoc() override;

    int GetPageCount() const { return m_nPages; }

private:
    CQtPrinterDC(QPrinter* pPrinter, std::unique_ptr<QPrinter> pOwnedPrinter,
                 std::unique_ptr<QPainter> pPainter);
    // Gives the printer its own file name again, after the temporary's.
    void RestoreFileName();
    // Checks the finished temporary and puts it in place; FALSE with a message box.
    BOOL CommitFile();

    std::unique_ptr<QPrinter> m_pOwnedPrinter;
    QPrinter* m_pPrinter;
    std::unique_ptr<QPainter> m_pPainter;
    int m_nPages = 0;  // pages started so far
    std::string m_strDoneMessage;
    std::unique_ptr<COutputFile> m_pFile;  // the temporary of a PDF file, if any
    QString m_strFileName;                 // the PDF file that it replaces
    std::string m_strTarget;               // where the job prints, for messages
    BOOL m_bSystemJob = FALSE;             // the job goes to the print system when it ends
};

// Where a printer prints, for messages: into the PDF file "...", or on the printer "...".
std::string QtPrintTarget(const QPrinter& printer);
