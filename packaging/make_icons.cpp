// Writes the program's icon for the desktop's icon theme from the same resource data and the
// same conversion to an image as the main window's icon: PNG files of the sizes given, each
// enlarged pixel by pixel (nearest neighbour, no blur) or, below the icon's own size, reduced
// by averaging whole blocks of pixels, and an SVG file with one square per pixel.
//
//   make_icons OUTDIR SIZE...
//
// writes OUTDIR/SIZExSIZE/apps/tressaline.png for every SIZE and
// OUTDIR/scalable/apps/tressaline.svg. Exit status 0 when all were written, 1 otherwise.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QSaveFile>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/Resources.h"
#include "framework/qt/QtResources.h"
#include "res/Resources.h"
#include "res/resource.h"

namespace {

// The image enlarged to nSide pixels, each of its pixels repeated (nearest neighbour), or,
// when nSide divides its side, reduced by averaging each block of pixels, alpha weighted.
QImage Scaled(const QImage& source, int nSide) {
    const int nSource = source.width();
    QImage image(nSide, nSide, QImage::Format_ARGB32);
    if (nSide >= nSource) {
        for (int y = 0; y < nSide; ++y) {
            for (int x = 0; x < nSide; ++x) {
                // The source pixel whose square holds this pixel's top-left corner.
                image.setPixel(x, y, source.pixel(x * nSource / nSide, y * nSource / nSide));
            }
        }
        return image;
    }
    const int nBlock = nSource / nSide;
    for (int y = 0; y < nSide; ++y) {
        for (int x = 0; x < nSide; ++x) {
            long r = 0, g = 0, b = 0, a = 0;
            for (int dy = 0; dy < nBlock; ++dy) {
                for (int dx = 0; dx < nBlock; ++dx) {
                    const QRgb p = source.pixel(x * nBlock + dx, y * nBlock + dy);
                    r += qRed(p) * qAlpha(p);
                    g += qGreen(p) * qAlpha(p);
                    b += qBlue(p) * qAlpha(p);
                    a += qAlpha(p);
                }
            }
            const long n = static_cast<long>(nBlock) * nBlock;
            // Rounded to the nearest value.
            image.setPixel(
                x, y,
                a == 0
                    ? qRgba(0, 0, 0, 0)
                    : qRgba(static_cast<int>((r + a / 2) / a), static_cast<int>((g + a / 2) / a),
                            static_cast<int>((b + a / 2) / a), static_cast<int>((a + n / 2) / n)));
        }
    }
    return image;
}

// One rectangle per run of equal pixels in a row; transparent pixels are left out.
std::string Svg(const QImage& image) {
    const int w = image.width();
    const int h = image.height();
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) +
           "\" height=\"" + std::to_string(h) + "\" viewBox=\"0 0 " + std::to_string(w) + ' ' +
           std::to_string(h) + "\" shape-rendering=\"crispEdges\">\n";
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w;) {
            const QRgb p = image.pixel(x, y);
            int nRun = 1;
            while (x + nRun < w && image.pixel(x + nRun, y) == p) {
                ++nRun;
            }
            if (qAlpha(p) != 0) {
                svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
                       "\" width=\"" + std::to_string(nRun) + "\" height=\"1\" fill=\"" +
                       QColor(p).name(QColor::HexRgb).toStdString() + '"';
                if (qAlpha(p) != 255) {
                    svg += " fill-opacity=\"" + std::to_string(qAlpha(p) / 255.0) + '"';
                }
                svg += "/>\n";
            }
            x += nRun;
        }
    }
    svg += "</svg>\n";
    return svg;
}

bool MakeFolder(const QString& path) {
    if (QDir().mkpath(path)) {
        return true;
    }
    std::fprintf(stderr, "make_icons: cannot make the folder %s\n", qPrintable(path));
    return false;
}

// The whole file or, on any failure, none: written beside it and renamed when complete.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) {
        return true;
    }
    std::fprintf(stderr, "make_icons: cannot write %s: %s\n", qPrintable(path),
                 qPrintable(file.errorString()));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: make_icons OUTDIR SIZE...\n", stderr);
        return 1;
    }
    AfxSetResourceSet(&TressalineResources());
    const CIconRes* pIcon = AfxFindIcon(IDR_MAINFRAME);
    if (pIcon == nullptr) {
        std::fputs("make_icons: the resources hold no main icon\n", stderr);
        return 1;
    }
    const QImage icon = QtIconImage(*pIcon);
    if (icon.isNull() || icon.width() != icon.height()) {
        std::fputs("make_icons: the main icon is not a square image\n", stderr);
        return 1;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);

    for (int i = 2; i < argc; ++i) {
        char* pEnd = nullptr;
        const long nSide = std::strtol(argv[i], &pEnd, 10);
        if (*argv[i] == '\0' || *pEnd != '\0' || nSide < 1 || nSide > 1024 ||
            (nSide < icon.width() && icon.width() % nSide != 0)) {
            std::fprintf(stderr,
                         "make_icons: %s is no size: 1 to 1024, and below %d a divisor of it\n",
                         argv[i], icon.width());
            return 1;
        }
        const QString side = QString::number(nSide);
        const QString folder = outDir + u'/' + side + u'x' + side + QStringLiteral("/apps");
        if (!MakeFolder(folder)) {
            return 1;
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!Scaled(icon, static_cast<int>(nSide)).save(&buffer, "PNG")) {
            std::fprintf(stderr, "make_icons: cannot encode the %ld pixel icon\n", nSide);
            return 1;
        }
        if (!WriteFile(folder + QStringLiteral("/tressaline.png"), png)) {
            return 1;
        }
    }

    const QString folder = outDir + QStringLiteral("/scalable/apps");
    if (!MakeFolder(folder)) {
        return 1;
    }
    const std::string svg = Svg(icon);
    return WriteFile(folder + QStringLiteral("/tressaline.svg"),
                     QByteArray(svg.data(), static_cast<qsizetype>(svg.size())))
               ? 0
               : 1;
}
