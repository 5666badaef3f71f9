// One writer per output format behind one small interface: a writer gives each page a device
// context to be drawn into (a painter device context on the page's QPainter) and writes the
// pages through a device. A PNG or SVG file holds one page, the picture; a PDF holds any
// number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QString>

#include "framework/Afx.h"

class CDC;
class QIODevice;

class CSheetWriter {
public:
    virtual ~CSheetWriter() = default;

    // Starts the file on pDevice, open for writing, which outlives the writer; FALSE, with
    // GetError set, when it cannot.
    virtual BOOL Begin(QIODevice* pDevice) = 0;
    // A device context for the next page, in MM_TEXT with a logical unit a device pixel and
    // the origin at the top-left corner of PageArea, reporting the device's dots per inch;
    // it lasts until the next page or End. Null, with GetError set, when there is none (a
    // device error, or a second page of a picture).
    virtual CDC* NewPage() = 0;
    // Ends the last page and writes what is left; FALSE, with GetError set, when any of it
    // failed.
    virtual BOOL End() = 0;

    // Where a page is drawn, in device pixels, and the device's dots per inch.
    virtual CRectF PageArea() const = 0;
    virtual double Dpi() const = 0;

    const std::string& GetError() const { return m_strError; }

protected:
    std::string m_strError;
};

// A PNG picture of size pixels, recording nDpi dots per inch (0: none).
std::unique_ptr<CSheetWriter> MakePngWriter(CSize size, int nDpi);
// An SVG picture of size pixels at nDpi (0: 96) with a title and a description.
std::unique_ptr<CSheetWriter> MakeSvgWriter(CSize size, int nDpi, const QString& strTitle,
                                            const QString& strDescription);

struct CPdfSetup {
    BOOL bLetter = FALSE;  // else A4
    BOOL bLandscape = FALSE;
    double fMarginMm = 15.0;
    QString strTitle;
    // The creation date to write, seconds since 1970 UTC; without it the clock's.
    BOOL bEpoch = FALSE;
    std::int64_t nEpoch = 0;
};
std::unique_ptr<CSheetWriter> MakePdfWriter(const CPdfSetup& setup);

// The same paper and file for pages made apart: the paper that each page is made on, and the
// document that writes them through sink, in order.
struct CPdfPaper;
class CPdfDocument;
CPdfPaper PdfPaper(const CPdfSetup& setup);
std::unique_ptr<CPdfDocument> MakePdfDocument(
    const CPdfSetup& setup, std::function<bool(const char* pData, std::size_t nBytes)> sink);
