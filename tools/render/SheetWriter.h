// One writer per output format behind one small interface: a writer paints pages with a
// QPainter and writes them through a device. A PNG or SVG file holds one page, the
// picture; a PDF holds any number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QRectF>
#include <QSize>
#include <QString>

#include "framework/Afx.h"

class QIODevice;
class QPainter;

class CSheetWriter {
public:
    virtual ~CSheetWriter() = default;

    // Starts the file on pDevice, open for writing, which outlives the writer; FALSE, with
    // GetError set, when it cannot.
    virtual BOOL Begin(QIODevice* pDevice) = 0;
    // A painter for the next page, painted in device pixels with the origin at the top-left
    // corner of PageArea; null, with GetError set, when there is none (a device error, or a
    // second page of a picture).
    virtual QPainter* NewPage() = 0;
    // Ends the last page and writes what is left; FALSE, with GetError set, when any of it
    // failed.
    virtual BOOL End() = 0;

    // Where a page is painted, in device pixels, and the device's dots per inch.
    virtual QRectF PageArea() const = 0;
    virtual double Dpi() const = 0;

    const std::string& GetError() const { return m_strError; }

protected:
    std::string m_strError;
};

// A PNG picture of size pixels, recording nDpi dots per inch (0: none).
std::unique_ptr<CSheetWriter> MakePngWriter(QSize size, int nDpi);
// An SVG picture of size pixels at nDpi (0: 96) with a title and a description.
std::unique_ptr<CSheetWriter> MakeSvgWriter(QSize size, int nDpi, const QString& strTitle,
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
