// The PDF writer: A4 or US letter pages inside their margins, written through a device that
// fixes the creation date when one is given.
#include <memory>

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "framework/qt/PainterDC.h"
#include "tools/render/PdfDateDevice.h"
#include "tools/render/SheetWriter.h"

namespace {

constexpr int kPdfDpi = 200;

class CPdfSheetWriter : public CSheetWriter {
public:
    explicit CPdfSheetWriter(const CPdfSetup& setup) : m_setup(setup) {}

    ~CPdfSheetWriter() override {
        m_pDC.reset();
        if (m_painter.isActive()) {
            m_painter.end();
        }
    }

    BOOL Begin(QIODevice* pDevice) override {
        QIODevice* pInto = pDevice;
        if (m_setup.bEpoch) {
            m_pDated = std::make_unique<CPdfDateDevice>(pDevice, m_setup.nEpoch);
            pInto = m_pDated.get();
        }
        m_pWriter = std::make_unique<QPdfWriter>(pInto);
        // Page coordinates in 1/200 inch rather than Qt's 1/1200: the writer prints every
        // coordinate of a figure, and numbers a sixth as large make shorter pages to write
        // and to compress. The mazes are drawn scaled to their slots, so nothing is coarser.
        m_pWriter->setResolution(kPdfDpi);
        m_pWriter->setTitle(m_setup.strTitle);
        m_pWriter->setCreator(QStringLiteral("tressaline-render"));
        const QPageSize page(m_setup.bLetter ? QPageSize::Letter : QPageSize::A4);
        const double m = m_setup.fMarginMm;
        m_pWriter->setPageLayout(
            QPageLayout(page, m_setup.bLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                        QMarginsF(m, m, m, m), QPageLayout::Millimeter));
        return TRUE;
    }

    // Each page its own printing device context, gone before the next page starts.
    CDC* NewPage() override {
        m_pDC.reset();
        if (!m_painter.isActive()) {
            if (m_bStarted || !m_painter.begin(m_pWriter.get())) {
                m_strError = "cannot start the PDF";
                return nullptr;
            }
            m_bStarted = true;
        } else if (!m_pWriter->newPage()) {
            m_strError = "cannot start a new page";
            return nullptr;
        }
        m_pDC = std::make_unique<CPainterDC>(&m_painter, TRUE);
        return m_pDC.get();
    }

    BOOL End() override {
        m_pDC.reset();
        BOOL bOk = m_strError.empty() ? TRUE : FALSE;
        if (m_painter.isActive() && !m_painter.end()) {
            bOk = FALSE;
        }
        if (m_pDated && !m_pDated->Flush()) {
            bOk = FALSE;
        }
        return bOk;
    }

    // The painter's origin is the top-left corner of the area inside the margins.
    CRectF PageArea() const override {
        return CRectF(0, 0, m_pWriter->width(), m_pWriter->height());
    }
    double Dpi() const override { return m_pWriter->resolution(); }

private:
    CPdfSetup m_setup;
    std::unique_ptr<CPdfDateDevice> m_pDated;
    std::unique_ptr<QPdfWriter> m_pWriter;
    QPainter m_painter;
    std::unique_ptr<CPainterDC> m_pDC;  // the page's
    bool m_bStarted = false;
};

}  // namespace

std::unique_ptr<CSheetWriter> MakePdfWriter(const CPdfSetup& setup) {
    return std::make_unique<CPdfSheetWriter>(setup);
}
