// The PNG writer: the page is an image of the picture's size, encoded when it ends.
#include <QImage>
#include <QPainter>

#include "tools/render/PngWriter.h"
#include "tools/render/SheetWriter.h"

namespace {

// Paints one page in memory and sends it to the device as a PNG. Begin only keeps the device
// pointer, NewPage allocates the image and hands out a painter on it, and End encodes, so the
// device must stay open until then.
class CPngSheetWriter : public CSheetWriter {
public:
    CPngSheetWriter(QSize size, int nDpi) : m_size(size), m_nDpi(nDpi) {}

    BOOL Begin(QIODevice* pDevice) override {
        m_pDevice = pDevice;
        return TRUE;
    }

    QPainter* NewPage() override {
        if (!m_image.isNull()) {
            m_strError = "a PNG picture holds one page";
            return nullptr;
        }
        // The new pixels are uninitialised, so the caller has to paint the background too.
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
        return &m_painter;
    }

    BOOL End() override {
        // The painter must let go of the image before its pixels are read.
        if (m_painter.isActive()) {
            m_painter.end();
        }
        // Without a page nothing is written: success if none was requested, failure if its
        // allocation failed.
        if (m_image.isNull()) {
            return m_strError.empty() ? TRUE : FALSE;
        }
        // A failed write is the output file's to report, with its reason.
        return WritePng(m_image, m_nDpi, m_pDevice, nullptr) ? TRUE : FALSE;
    }

    QRectF PageArea() const override { return QRectF(QPointF(0, 0), QSizeF(m_size)); }
    // A dpi of 0 reads as 96 here, while WritePng still gets 0 and records no resolution.
    double Dpi() const override { return m_nDpi > 0 ? m_nDpi : 96; }

private:
    QSize m_size;
    int m_nDpi;
    QIODevice* m_pDevice = nullptr;
    QImage m_image;
    // Declared after m_image so that it is destroyed first, while its paint device still exists.
    QPainter m_painter;
};

}  // namespace

std::unique_ptr<CSheetWriter> MakePngWriter(QSize size, int nDpi) {
    return std::make_unique<CPngSheetWriter>(size, nDpi);
}
