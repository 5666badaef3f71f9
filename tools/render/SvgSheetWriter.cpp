// The SVG writer: the page is the picture, drawn as vectors straight into the file.
#include <QPainter>
#include <QSvgGenerator>

#include "tools/render/SheetWriter.h"

namespace {

// Paints one page straight into an SVG document on the caller's device. Begin attaches the device,
// NewPage starts the painter and lends it out, and End stops it, so they must be called in that
// order with the device alive until End.
class CSvgSheetWriter : public CSheetWriter {
public:
    CSvgSheetWriter(QSize size, int nDpi, const QString& strTitle, const QString& strDescription)
        : m_size(size), m_nDpi(nDpi > 0 ? nDpi : 96) {
        m_svg.setSize(size);
        m_svg.setViewBox(QRect(QPoint(0, 0), size));
        m_svg.setResolution(m_nDpi);
        m_svg.setTitle(strTitle);
        m_svg.setDescription(strDescription);
    }

    BOOL Begin(QIODevice* pDevice) override {
        m_svg.setOutputDevice(pDevice);
        return TRUE;
    }

    QPainter* NewPage() override {
        if (m_bStarted) {
            m_strError = "an SVG picture holds one page";
            return nullptr;
        }
        // Set before the painter starts, so a failed start uses up the one page too.
        m_bStarted = true;
        if (!m_painter.begin(&m_svg)) {
            m_strError = "cannot start the SVG picture";
            return nullptr;
        }
        return &m_painter;
    }

    BOOL End() override {
        if (!m_painter.isActive()) {
            // No active painter is a success if no page was asked for, but a failure once NewPage
            // has recorded an error.
            return m_strError.empty() ? TRUE : FALSE;
        }
        return m_painter.end() ? TRUE : FALSE;
    }

    QRectF PageArea() const override { return QRectF(QPointF(0, 0), QSizeF(m_size)); }
    double Dpi() const override { return m_nDpi; }

private:
    QSize m_size;
    int m_nDpi;
    QSvgGenerator m_svg;
    // Declared after m_svg so that it is destroyed first: a painter still active then ends on a
    // live generator.
    QPainter m_painter;
    bool m_bStarted = false;
};

}  // namespace

std::unique_ptr<CSheetWriter> MakeSvgWriter(QSize size, int nDpi, const QString& strTitle,
                                            const QString& strDescription) {
    return std::make_unique<CSvgSheetWriter>(size, nDpi, strTitle, strDescription);
}
