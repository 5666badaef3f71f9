// The SVG writer: the page is the picture, drawn as vectors straight into the file.
#include <memory>

#include <QPainter>
#include <QSvgGenerator>

#include "framework/qt/PainterDC.h"
#include "tools/render/SheetWriter.h"

namespace {

class CSvgSheetWriter : public CSheetWriter {
public:
    // An nDpi of 0 or less becomes 96. The view box equals the size, so a drawing unit is one
    // pixel: 800 by 600 gives a view box from (0, 0), 800 wide and 600 high.
    CSvgSheetWriter(CSize size, int nDpi, const QString& strTitle, const QString& strDescription)
        : m_size(size.cx, size.cy), m_nDpi(nDpi > 0 ? nDpi : 96) {
        m_svg.setSize(m_size);
        m_svg.setViewBox(QRect(QPoint(0, 0), m_size));
        m_svg.setResolution(m_nDpi);
        m_svg.setTitle(strTitle);
        m_svg.setDescription(strDescription);
    }

    BOOL Begin(QIODevice* pDevice) override {
        m_svg.setOutputDevice(pDevice);
        return TRUE;
    }

    CDC* NewPage() override {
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
        m_pDC = std::make_unique<CPainterDC>(&m_painter, FALSE);
        return m_pDC.get();
    }

    BOOL End() override {
        // The device context draws through m_painter, so it goes before the painter ends.
        m_pDC.reset();
        // The painter is inactive when no page was asked for, which succeeds, or when its start
        // failed, which left m_strError set.
        if (!m_painter.isActive()) {
            return m_strError.empty() ? TRUE : FALSE;
        }
        return m_painter.end() ? TRUE : FALSE;
    }

    CRectF PageArea() const override { return CRectF(0, 0, m_size.width(), m_size.height()); }
    double Dpi() const override { return m_nDpi; }

private:
    QSize m_size;
    int m_nDpi;
    // Declared before the painter, and so destroyed after it: a QPainter must not outlive the
    // device it paints on.
    QSvgGenerator m_svg;
    QPainter m_painter;
    std::unique_ptr<CPainterDC> m_pDC;  // the picture's, while it is drawn
    bool m_bStarted = false;
};

}  // namespace

std::unique_ptr<CSheetWriter> MakeSvgWriter(CSize size, int nDpi, const QString& strTitle,
                                            const QString& strDescription) {
    return std::make_unique<CSvgSheetWriter>(size, nDpi, strTitle, strDescription);
}
