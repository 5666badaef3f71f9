// The PNG writer: the page is an image of the picture's size, encoded when it ends.
#include <memory>

#include <QImage>
#include <QPainter>

#include "framework/qt/PainterDC.h"
#include "tools/render/PngWriter.h"
#include "tools/render/SheetWriter.h"

namespace {

class CPngSheetWriter : public CSheetWriter {
public:
    // A dpi of 0 or less still gives a page, since Dpi falls back to 96, but WritePng gets m_nDpi
    // as it was given, so 0 records no resolution in the file.
    CPngSheetWriter(CSize size, int nDpi) : m_size(size.cx, size.cy), m_nDpi(nDpi) {}

    BOOL Begin(QIODevice* pDevice) override {
        m_pDevice = pDevice;
        return TRUE;
    }

    CDC* NewPage() override {
        // A null image stands for "no page yet": the first page fills it, and a second call ends
        // here.
        if (!m_image.isNull()) {
            m_strError = "a PNG picture holds one page";
            return nullptr;
        }
        m_image = QImage(m_size, QImage::Format_RGB32);
        if (m_image.isNull()) {
            m_strError = "out of memory for a picture of " + std::to_string(m_size.width()) + "x" +
                         std::to_string(m_size.height()) + " pixels";
            return nullptr;
        }
        if (!m_painter.begin(&m_image)) {
            m_strError = "cannot paint the picture";
            return nullptr;
        }
        m_pDC = std::make_unique<CPainterDC>(&m_painter, FALSE);
        return m_pDC.get();
    }

    BOOL End() override {
        // The order matters: the device context goes before the painter it draws with, and the
        // painter ends before the image is read for encoding.
        m_pDC.reset();
        if (m_painter.isActive()) {
            m_painter.end();
        }
        // Ending without a page is no failure in itself; it becomes one when NewPage has left an
        // error.
        if (m_image.isNull()) {
            return m_strError.empty() ? TRUE : FALSE;
        }
        // A failed write is the output file's to report, with its reason.
        return WritePng(m_image, m_nDpi, m_pDevice, nullptr) ? TRUE : FALSE;
    }

    CRectF PageArea() const override { return CRectF(0, 0, m_size.width(), m_size.height()); }
    double Dpi() const override { return m_nDpi > 0 ? m_nDpi : 96; }

private:
    QSize m_size;
    int m_nDpi;
    QIODevice* m_pDevice = nullptr;
    // Members are destroyed in reverse order, so the painter goes before the image it paints on.
    QImage m_image;
    QPainter m_painter;
    std::unique_ptr<CPainterDC> m_pDC;  // the picture's, while it is drawn
};

}  // namespace

std::unique_ptr<CSheetWriter> MakePngWriter(CSize size, int nDpi) {
    return std::make_unique<CPngSheetWriter>(size, nDpi);
}
