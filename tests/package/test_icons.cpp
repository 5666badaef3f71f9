// The icons that the build draws for the desktop's icon theme: the 32-pixel one is the
// program's icon pixel for pixel, larger ones repeat each of its pixels without blur, the
// 16-pixel one averages each 2x2 block, and the SVG shows the same picture at any size.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>
#include <string>

#include "framework/Resources.h"
#include "res/Resources.h"
#include "res/resource.h"

#ifndef TRESSALINE_ICON_DIR
#error "TRESSALINE_ICON_DIR is not set by the build"
#endif

namespace {

// The program's main icon read straight from the resource data: palette index per pixel,
// the mask marking transparent pixels.
QImage ResourceIcon() {
    AfxSetResourceSet(&TressalineResources());
    const CIconRes* pIcon = AfxFindIcon(IDR_MAINFRAME);
    AfxSetResourceSet(nullptr);
    if (pIcon == nullptr) {
        return QImage();
    }
    QImage image(pIcon->nWidth, pIcon->nHeight, QImage::Format_ARGB32);
    for (int y = 0; y < pIcon->nHeight; ++y) {
        for (int x = 0; x < pIcon->nWidth; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * pIcon->nWidth + x;
            const COLORREF c = pIcon->palette[pIcon->pixels[i]];
            image.setPixel(x, y,
                           pIcon->mask[i] != 0 ? qRgba(0, 0, 0, 0)
                                               : qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    }
    return image;
}

QImage ThemeIcon(int nSide) {
    const QString path =
        QStringLiteral(TRESSALINE_ICON_DIR "/%1x%1/apps/tressaline.png").arg(nSide);
    QImage image(path);
    EXPECT_FALSE(image.isNull()) << "cannot read " << path.toStdString();
    return image.convertToFormat(QImage::Format_ARGB32);
}

std::string Where(int x, int y) {
    return "at " + std::to_string(x) + "," + std::to_string(y);
}

class ThemeIcons : public ::testing::Test {
protected:
    void SetUp() override {
        m_source = ResourceIcon();
        ASSERT_FALSE(m_source.isNull());
        ASSERT_EQ(m_source.size(), QSize(32, 32));
    }
    QImage m_source;
};

TEST_F(ThemeIcons, ThirtyTwoPixelsAreTheProgramsIcon) {
    const QImage icon = ThemeIcon(32);
    ASSERT_EQ(icon.size(), m_source.size());
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            ASSERT_EQ(icon.pixel(x, y), m_source.pixel(x, y)) << Where(x, y);
        }
    }
}

TEST_F(ThemeIcons, LargerSizesRepeatEachPixelWithoutBlur) {
    for (int nSide : {48, 64, 128, 256}) {
        SCOPED_TRACE(std::to_string(nSide) + " pixels");
        const QImage icon = ThemeIcon(nSide);
        ASSERT_EQ(icon.size(), QSize(nSide, nSide));
        for (int y = 0; y < nSide; ++y) {
            for (int x = 0; x < nSide; ++x) {
                // The source pixel whose square covers this pixel's top-left corner.
                ASSERT_EQ(icon.pixel(x, y), m_source.pixel(x * 32 / nSide, y * 32 / nSide))
                    << Where(x, y);
            }
        }
    }
}

TEST_F(ThemeIcons, SixteenPixelsAverageEachBlockOfFour) {
    const QImage icon = ThemeIcon(16);
    ASSERT_EQ(icon.size(), QSize(16, 16));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            int r = 0, g = 0, b = 0;
            for (int d = 0; d < 4; ++d) {
                const QRgb p = m_source.pixel(2 * x + d % 2, 2 * y + d / 2);
                r += qRed(p);
                g += qGreen(p);
                b += qBlue(p);
            }
            const QRgb p = icon.pixel(x, y);
            // Each channel the mean of four, rounded either way.
            EXPECT_LE(std::abs(4 * qRed(p) - r), 2) << Where(x, y);
            EXPECT_LE(std::abs(4 * qGreen(p) - g), 2) << Where(x, y);
            EXPECT_LE(std::abs(4 * qBlue(p) - b), 2) << Where(x, y);
            EXPECT_EQ(qAlpha(p), 255) << Where(x, y);
        }
    }
}

TEST_F(ThemeIcons, ScalableIconDrawsThePictureAtAnySize) {
    QSvgRenderer svg(QStringLiteral(TRESSALINE_ICON_DIR "/scalable/apps/tressaline.svg"));
    ASSERT_TRUE(svg.isValid());
    EXPECT_EQ(svg.viewBox(), QRect(0, 0, 32, 32));
    for (int nSide : {32, 96, 256}) {
        SCOPED_TRACE(std::to_string(nSide) + " pixels");
        QImage image(nSide, nSide, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            svg.render(&painter);
        }
        // Each square of the picture is a whole number of pixels here, so every pixel lies
        // inside one square; sample the centre of each.
        const int n = nSide / 32;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                ASSERT_EQ(image.pixel(x * n + n / 2, y * n + n / 2), m_source.pixel(x, y))
                    << Where(x, y);
            }
        }
        if (nSide == 256) {
            // And at 8 pixels a square the drawing is exactly the 256-pixel PNG.
            const QImage png = ThemeIcon(256);
            EXPECT_EQ(image, png);
        }
    }
}

}  // namespace
