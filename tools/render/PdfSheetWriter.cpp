// The PDF writer: A4 or US letter pages inside their margins, each painted into a page of
// its own (CPdfPageMaker) and put into the file as the next one begins (CPdfDocument).
#include <ctime>
#include <memory>

#include <QIODevice>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>

#include "framework/qt/PainterDC.h"
#include "tools/render/PdfDocument.h"
#include "tools/render/PdfPage.h"
#include "tools/render/SheetWriter.h"

CPdfPaper PdfPaper(const CPdfSetup& setup) {
    CPdfPaper paper;
    // Page coordinates in 1/200 inch: the layout of a page in whole pixels at this
    // resolution, which the composer lays out in; the page writes finer numbers.
    paper.nDpi = 200;
    const QPageSize page(setup.bLetter ? QPageSize::Letter : QPageSize::A4);
    const double m = setup.fMarginMm;
    paper.layout =
        QPageLayout(page, setup.bLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                    QMarginsF(m, m, m, m), QPageLayout::Millimeter);
    return paper;
}

std::unique_ptr<CPdfDocument> MakePdfDocument(const CPdfSetup& setup, CPdfDocument::CSink sink) {
    CPdfDocument::CInfo info;
    info.strTitle = setup.strTitle;
    info.strCreator = QStringLiteral("tressaline-render");
    info.nCreated = setup.bEpoch ? setup.nEpoch : static_cast<std::int64_t>(std::time(nullptr));
    return std::make_unique<CPdfDocument>(std::move(sink), PdfPaper(setup).SizePoints(), info);
}

namespace {

class CPdfSheetWriter : public CSheetWriter {
public:
    explicit CPdfSheetWriter(const CPdfSetup& setup) : m_setup(setup), m_maker(PdfPaper(setup)) {}

    BOOL Begin(QIODevice* pDevice) override {
        m_pDocument = MakePdfDocument(m_setup, [pDevice](const char* pData, std::size_t nBytes) {
            return pDevice->write(pData, static_cast<qint64>(nBytes)) ==
                   static_cast<qint64>(nBytes);
        });
        if (!m_pDocument->Begin()) {
            m_strError = "cannot start the PDF";
            return FALSE;
        }
        return TRUE;
    }

    // Each page its own printing device context, gone before its page ends.
    CDC* NewPage() override {
        m_pDC.reset();
        if (!m_pDocument) {
            m_strError = "cannot start the PDF";
            return nullptr;
        }
        if (m_bPage && !m_pDocument->AddPage(m_maker.EndPage())) {
            m_strError = "cannot write a page";
            m_bPage = false;
            return nullptr;
        }
        QPainter* pPainter = m_maker.NewPage();
        m_bPage = pPainter != nullptr;
        if (pPainter == nullptr) {
            m_strError = "cannot start a new page";
            return nullptr;
        }
        m_pDC = std::make_unique<CPainterDC>(pPainter, TRUE);
        return m_pDC.get();
    }

    BOOL End() override {
        if (!m_pDocument) {
            return FALSE;
        }
        m_pDC.reset();
        bool bOk = m_strError.empty();
        if (m_bPage) {
            bOk = m_pDocument->AddPage(m_maker.EndPage()) && bOk;
            m_bPage = false;
        }
        return m_pDocument->End() && bOk ? TRUE : FALSE;
    }

    // The painter's origin is the top-left corner of the area inside the margins.
    CRectF PageArea() const override {
        const QRectF area = m_maker.PageArea();
        return CRectF(area.x(), area.y(), area.width(), area.height());
    }
    double Dpi() const override { return m_maker.Dpi(); }

private:
    CPdfSetup m_setup;
    CPdfPageMaker m_maker;
    std::unique_ptr<CPdfDocument> m_pDocument;
    bool m_bPage = false;  // a page is being painted
    std::unique_ptr<CPainterDC> m_pDC;
};

}  // namespace

std::unique_ptr<CSheetWriter> MakePdfWriter(const CPdfSetup& setup) {
    return std::make_unique<CPdfSheetWriter>(setup);
}
