// The painter device context's text, fractional figures, world transform and clip against
// the same drawing made on the painter directly, the way a worksheet page is drawn on it:
// the title fitted to its line and cut short, the name and date lines, captions, the footer,
// the start and finish marks with their labels, a maze turned a quarter turn and scaled to
// its place, a clipped title. Each drawing is made both ways into an image, a PDF page
// (rasterised by pdftoppm at 150 dots per inch) and an SVG picture (by rsvg-convert), and
// the two must match pixel for pixel. The images are saved under the build tree's
// pictures/painter_text/ folder for a look.
#include <gtest/gtest.h>

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/qt/PainterDC.h"
#include "maze/TressalineDoc.h"
#include "tests/support/FakeMazeScene.h"
#include "tests/support/TempDir.h"
#include "view/TressalineView.h"

namespace {

constexpr int kPageDpi = 200;  // the worksheets' PDF pages
constexpr COLORREF kStart = RGB(0, 128, 0);
constexpr COLORREF kFinish = RGB(192, 0, 0);

// Nothing is rounded here, so page measures keep their fractions: Mm(12) is 12 * 200 / 25.4 =
// 94.488 pixels. The drawings depend on this to test figures that fall between pixels.
double Mm(double fMm, double fDpi = kPageDpi) {
    return fMm * fDpi / 25.4;
}

// A COLORREF holds red in its lowest byte, the other way round from Qt's packed colours, so the
// channels are taken out one by one rather than passing the number to QColor.
QColor ToColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// ---- the drawing made on the painter, as a worksheet page is drawn today ----------------

QFont SheetFont() {
    // The size is left to the caller, in points or in pixels. The family and the sans-serif hint
    // must stay in step with the "DejaVu Sans" and FF_SWISS given to CFont below, or the two ways
    // could draw with different faces.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// Builds a closed outline of seven points from the tail at y0 to the tip at y1. With a band of 20,
// the start mark runs from -18.8 to -1.2 with a head 9 long, so its neck is at -1.2 - 9 = -10.2.
QPainterPath Arrow(double x, double y0, double y1, double fShaft, double fHead, double fLength) {
    // The sign puts the neck on the tail's side of the tip whichever way the arrow points. Both
    // marks call this with y1 below y0, which gives 1.
    const double d = y1 > y0 ? 1.0 : -1.0;
    const double yNeck = y1 - d * fLength;
    QPainterPath path;
    path.moveTo(x - fShaft / 2, y0);
    path.lineTo(x - fShaft / 2, yNeck);
    path.lineTo(x - fHead / 2, yNeck);
    path.lineTo(x, y1);
    path.lineTo(x + fHead / 2, yNeck);
    path.lineTo(x + fShaft / 2, yNeck);
    path.lineTo(x + fShaft / 2, y0);
    path.closeSubpath();
    return path;
}

// The marks of a field of fWidth by fHeight whose top-left corner is the origin.
void PaintMarks(QPainter& p, double fWidth, double fHeight, double fCell, double fBand) {
    // The marks' measures are shares of the band, the strip above or below the field. The shaft is
    // held to at least one pixel, which takes effect for bands under about 7.14 pixels. DrawMarks
    // repeats these formulas and must change with them.
    const double fShaft = std::max(1.0, 0.14 * fBand);
    const double fHead = 0.55 * fBand;
    const double fLength = 0.45 * fBand;
    const double fGap = 0.06 * fBand;
    // The start mark stands over the middle of the first column and the finish mark under the
    // middle of the last. A cell of 25.3 in a field of 400.7 puts them at 12.65 and 388.05.
    const double xStart = fCell / 2;
    const double xFinish = fWidth - fCell / 2;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // The arrows are filled without an outline, since a pen would widen them. The labels need a
    // pen again, as it gives text its colour, so each sets its own below.
    p.setPen(Qt::NoPen);
    const QColor start = ToColor(kStart);
    const QColor finish = ToColor(kFinish);
    p.setBrush(start);
    p.drawPath(Arrow(xStart, -fBand + fGap, -fGap, fShaft, fHead, fLength));
    p.setBrush(finish);
    p.drawPath(Arrow(xFinish, fHeight + fGap, fHeight + fBand - fGap, fShaft, fHead, fLength));
    QFont font = SheetFont();
    // The cast cuts the fraction off: a band of 55.118 gives 27.559, so 27 pixels. DrawMarks must
    // cut in the same way to get the same font. The lower limit of 1 is there because setPixelSize
    // needs a size above zero.
    font.setPixelSize(std::max(1, static_cast<int>(0.5 * fBand)));
    p.setFont(font);
    // Measured for the device being drawn on, so the widths suit the image, PDF or SVG resolution
    // rather than the screen's.
    const QFontMetricsF metrics(font, p.device());
    // The distance from the arrow's middle to its label: half a head and a quarter of the band,
    // 0.525 of the band in all.
    const double fSpace = fHead / 2 + 0.25 * fBand;
    const QString strStart = QStringLiteral("Start");
    const QString strFinish = QStringLiteral("Finish");
    const double fStartWidth = metrics.horizontalAdvance(strStart);
    const double fFinishWidth = metrics.horizontalAdvance(strFinish);
    // The label is left out if it would pass the field's right edge. In a field 30.3 wide with
    // cells of 25.3 and a band of 55.118, the text would start at 12.65 + 28.94 = 41.59, so it is
    // dropped whatever its width.
    if (xStart + fSpace + fStartWidth <= fWidth) {
        p.setPen(start);
        // The rectangle is a band wider than the text, so a small difference in measuring cannot
        // crowd it. With left alignment the spare width lies to the right and does not move the
        // label.
        p.drawText(QRectF(xStart + fSpace, -fBand, fStartWidth + fBand, fBand),
                   Qt::AlignLeft | Qt::AlignVCenter, strStart);
    }
    // The same test at the left edge: in the field 30.3 wide, 17.65 - 28.94 is already below zero
    // before the text's width is taken off.
    if (xFinish - fSpace - fFinishWidth >= 0) {
        p.setPen(finish);
        // Here the spare band lies on the left and the text is aligned right, so its end stays at
        // xFinish - fSpace.
        p.drawText(
            QRectF(xFinish - fSpace - fFinishWidth - fBand, fHeight, fFinishWidth + fBand, fBand),
            Qt::AlignRight | Qt::AlignVCenter, strFinish);
    }
    p.restore();
}

// Fits the title in two steps: the font is first made smaller in proportion to the overflow, then
// whatever still does not fit at the smallest size is cut with an ellipsis.
void PaintTitle(QPainter& p, const QRectF& area, double fLine, const QString& strTitle) {
    p.save();
    p.setPen(Qt::black);
    QFont font = SheetFont();
    font.setPointSizeF(18.0);
    const double fWidth = QFontMetricsF(font, p.device()).horizontalAdvance(strTitle);
    if (fWidth > area.width()) {
        // A title measuring 900.45 in an area of 600.3 gets 18 * 600.3 / 900.45 = 12 points. The
        // floor of 8 points takes over once the title is more than 18 / 8 = 2.25 times as wide as
        // the area.
        font.setPointSizeF(std::max(8.0, 18.0 * area.width() / fWidth));
    }
    // The metrics are made after the size is settled, because the cut must be measured in the font
    // that is drawn. A title that fits comes back from elidedText unchanged.
    const QFontMetricsF metrics(font, p.device());
    p.setFont(font);
    p.drawText(QRectF(area.left(), area.top(), area.width(), fLine), Qt::AlignCenter,
               metrics.elidedText(strTitle, Qt::ElideRight, area.width()));
    p.restore();
}

// Sets two labels on one baseline, each followed by a rule to write on. With kArea the split falls
// at 20.5 + 0.62 * 600.3 = 392.686, and the first rule stops 6 mm before it.
void PaintNameLines(QPainter& p, const QRectF& area, double fNames) {
    p.save();
    QFont font = SheetFont();
    font.setPointSizeF(12.0);
    p.setFont(font);
    const QFontMetricsF metrics(font, p.device());
    const double fBaseline = area.top() + 0.7 * fNames;
    const double fSplit = area.left() + 0.62 * area.width();
    // A QPen made from a colour is solid with square caps and bevelled joins. DrawNameLines names
    // the same cap and join, as the caps add half the pen's width to both ends of the rule.
    QPen rule(Qt::black);
    rule.setWidthF(Mm(0.3));
    auto field = [&](const QString& strLabel, double fFrom, double fTo) {
        // Text takes its colour from the pen, and the second call finds the rule's pen left by the
        // first, so both pens are set on each call.
        p.setPen(Qt::black);
        p.drawText(QPointF(fFrom, fBaseline), strLabel);
        p.setPen(rule);
        // The rule begins 2 mm after the label's measured advance and runs 0.8 mm below the
        // baseline, y growing downwards.
        const double fStart = fFrom + metrics.horizontalAdvance(strLabel) + Mm(2);
        p.drawLine(QPointF(fStart, fBaseline + Mm(0.8)), QPointF(fTo, fBaseline + Mm(0.8)));
    };
    field(QStringLiteral("Name"), area.left(), fSplit - Mm(6));
    field(QStringLiteral("Date"), fSplit, area.right());
    p.restore();
}

void PaintCaption(QPainter& p, const QRectF& box, double fPoints, const QString& strCaption) {
    QFont font = SheetFont();
    font.setPointSizeF(fPoints);
    p.save();
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(box, Qt::AlignCenter, strCaption);
    p.restore();
}

// ---- the same through the device context -------------------------------------------------

std::vector<CPointF> ArrowPoints(double x, double y0, double y1, double fShaft, double fHead,
                                 double fLength) {
    const double d = y1 > y0 ? 1.0 : -1.0;
    const double yNeck = y1 - d * fLength;
    // The same seven points in the same order as Arrow. The first is not repeated, since Polygon
    // draws the closing edge itself.
    return {{x - fShaft / 2, y0},   {x - fShaft / 2, yNeck}, {x - fHead / 2, yNeck}, {x, y1},
            {x + fHead / 2, yNeck}, {x + fShaft / 2, yNeck}, {x + fShaft / 2, y0}};
}

// Mirrors PaintMarks step by step, with the device context's own measuring deciding whether a
// label fits. A mismatch in measuring can therefore show as a missing label, not just a shifted
// one.
void DrawMarks(CDC& dc, double fWidth, double fHeight, double fCell, double fBand) {
    const double fShaft = std::max(1.0, 0.14 * fBand);
    const double fHead = 0.55 * fBand;
    const double fLength = 0.45 * fBand;
    const double fGap = 0.06 * fBand;
    const double xStart = fCell / 2;
    const double xFinish = fWidth - fCell / 2;
    // The pen, brushes and font are made before SaveDC and outlive RestoreDC, so the device
    // context has let go of them by the time they are destroyed.
    CPen none(PS_NULL, 0, RGB(0, 0, 0));
    CBrush start(kStart);
    CBrush finish(kFinish);
    CFont font;
    // The height is in the device context's logical units, here the same pixels as setPixelSize
    // takes in PaintMarks.
    font.CreateFont(std::max(1, static_cast<int>(0.5 * fBand)), "DejaVu Sans", FF_SWISS);
    dc.SaveDC();
    dc.SelectObject(&none);
    dc.SelectObject(&start);
    const std::vector<CPointF> a =
        ArrowPoints(xStart, -fBand + fGap, -fGap, fShaft, fHead, fLength);
    dc.Polygon(a.data(), static_cast<int>(a.size()));
    dc.SelectObject(&finish);
    const std::vector<CPointF> b =
        ArrowPoints(xFinish, fHeight + fGap, fHeight + fBand - fGap, fShaft, fHead, fLength);
    dc.Polygon(b.data(), static_cast<int>(b.size()));
    dc.SelectObject(&font);
    const double fSpace = fHead / 2 + 0.25 * fBand;
    // GetTextExtent measures in the selected font, so the font has to be selected before this.
    const double fStartWidth = dc.GetTextExtent("Start").cx;
    const double fFinishWidth = dc.GetTextExtent("Finish").cx;
    if (xStart + fSpace + fStartWidth <= fWidth) {
        dc.SetTextColor(kStart);
        // The last two figures of a CRectF are a width and a height, not the right and bottom
        // edges of a Windows RECT. DT_VCENTER goes with DT_SINGLELINE, as centring by height is
        // defined for single lines.
        dc.DrawText("Start", CRectF(xStart + fSpace, -fBand, fStartWidth + fBand, fBand),
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
    if (xFinish - fSpace - fFinishWidth >= 0) {
        dc.SetTextColor(kFinish);
        dc.DrawText(
            "Finish",
            CRectF(xFinish - fSpace - fFinishWidth - fBand, fHeight, fFinishWidth + fBand, fBand),
            DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
    // The -1 goes back to the latest SaveDC, which undoes the pen, brush, font and text colour
    // together.
    dc.RestoreDC(-1);
}

// The counterpart of PaintTitle, with the same limits of 18 and 8 points. It sets no text colour,
// so it needs a device context whose text is black.
void DrawTitle(CDC& dc, const QRectF& area, double fLine, const std::string& strTitle) {
    CFont font;
    font.CreatePointFont(18.0, "DejaVu Sans", FF_SWISS);
    CFont* pOld = dc.SelectObject(&font);
    const double fWidth = dc.GetTextExtent(strTitle).cx;
    // Declared outside the branch so that it is still alive when the text is drawn and until the
    // old font is selected again.
    CFont smaller;
    if (fWidth > area.width()) {
        smaller.CreatePointFont(std::max(8.0, 18.0 * area.width() / fWidth), "DejaVu Sans",
                                FF_SWISS);
        dc.SelectObject(&smaller);
    }
    // DT_END_ELLIPSIS does the work of elidedText: it cuts just the text that is wider than the
    // rectangle, so it can be given for titles that fit as well.
    dc.DrawText(strTitle, CRectF(area.left(), area.top(), area.width(), fLine),
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    dc.SelectObject(pOld);
}

void DrawNameLines(CDC& dc, const QRectF& area, double fNames) {
    CFont font;
    font.CreatePointFont(12.0, "DejaVu Sans", FF_SWISS);
    // These styles spell out the defaults of the QPen in PaintNameLines. At 200 dots per inch the
    // width is 2.362 pixels, kept as a fraction.
    CPen rule(PS_SOLID | PS_ENDCAP_SQUARE | PS_JOIN_BEVEL, Mm(0.3), RGB(0, 0, 0));
    dc.SaveDC();
    dc.SelectObject(&font);
    dc.SelectObject(&rule);
    // TextOut places its point by this setting. Without TA_BASELINE the labels would hang below
    // the baseline by the font's ascent. RestoreDC puts the alignment back.
    dc.SetTextAlign(TA_LEFT | TA_BASELINE);
    dc.SetTextColor(RGB(0, 0, 0));
    const double fBaseline = area.top() + 0.7 * fNames;
    const double fSplit = area.left() + 0.62 * area.width();
    auto field = [&](const std::string& strLabel, double fFrom, double fTo) {
        dc.TextOut(fFrom, fBaseline, strLabel);
        const double fStart = fFrom + dc.GetTextExtent(strLabel).cx + Mm(2);
        const CPointF line[] = {{fStart, fBaseline + Mm(0.8)}, {fTo, fBaseline + Mm(0.8)}};
        dc.Polyline(line, 2);
    };
    field("Name", area.left(), fSplit - Mm(6));
    field("Date", fSplit, area.right());
    dc.RestoreDC(-1);
}

void DrawCaption(CDC& dc, const QRectF& box, double fPoints, const std::string& strCaption) {
    CFont font;
    font.CreatePointFont(fPoints, "DejaVu Sans", FF_SWISS);
    dc.SaveDC();
    dc.SelectObject(&font);
    dc.DrawText(strCaption, CRectF(box.x(), box.y(), box.width(), box.height()),
                DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.RestoreDC(-1);
}

// ---- targets ----------------------------------------------------------------------------

// A drawing on a painter whose device is w by h pixels at dpi dots per inch, white before.
using Drawing = std::function<void(QPainter&)>;

// Both drawings run three times, on an image, a PDF page and an SVG picture, so they must be
// repeatable and leave nothing changed that the next run would see. The name also goes into the
// names of saved pictures.
struct CCase {
    const char* name;
    int cx;
    int cy;
    int nDpi;
    Drawing direct;  // on the painter, as a page is drawn today
    Drawing viaDC;   // through one painter device context
};

QImage DrawImage(const CCase& c, const Drawing& draw) {
    QImage img(c.cx, c.cy, QImage::Format_RGB32);
    // Qt works out an image's dots per inch from this, and point sizes depend on it. 200 / 0.0254
    // rounds to 7874 and 96 / 0.0254 to 3780, which Qt turns back into 200 and 96.
    const int nDpm = static_cast<int>(std::lround(c.nDpi / 0.0254));
    img.setDotsPerMeterX(nDpm);
    img.setDotsPerMeterY(nDpm);
    // A new QImage holds undefined pixels, so it has to be filled before drawing for the
    // comparison and the ink count to mean anything.
    img.fill(Qt::white);
    QPainter painter(&img);
    draw(painter);
    return img;
}

bool WritePdf(const CCase& c, const Drawing& draw, const QString& path) {
    QPdfWriter writer(path);
    writer.setResolution(c.nDpi);
    // The page is sized in inches so that one unit of the drawing is one dot at the writer's
    // resolution: 640 by 120 at 200 becomes 3.2 by 0.6 inches. Margins of zero put the origin at
    // the page's corner.
    writer.setPageLayout(QPageLayout(
        QPageSize(QSizeF(static_cast<double>(c.cx) / c.nDpi, static_cast<double>(c.cy) / c.nDpi),
                  QPageSize::Inch),
        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer)) {
        return false;
    }
    draw(painter);
    // Ending the painter finishes the file, so it has to happen before a viewer reads it. The
    // result is returned because writing can still go wrong at this point.
    return painter.end();
}

bool WriteSvg(const CCase& c, const Drawing& draw, const QString& path) {
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(QSize(c.cx, c.cy));
    // A view box equal to the size keeps one unit of the drawing at one pixel of the picture.
    svg.setViewBox(QRect(0, 0, c.cx, c.cy));
    svg.setResolution(c.nDpi);
    QPainter painter;
    if (!painter.begin(&svg)) {
        return false;
    }
    draw(painter);
    return painter.end();
}

// Runs a program that writes a picture to output and loads it. On failure it records a test
// failure and returns a null image, which ExpectSamePixels then stops at.
QImage RunViewer(const QString& program, const QStringList& args, const QString& output) {
    const QString path = QStandardPaths::findExecutable(program);
    // A missing program fails the test rather than skipping it, so the PDF and SVG comparisons
    // cannot silently drop out.
    if (path.isEmpty()) {
        ADD_FAILURE() << program.toStdString() << " is not installed";
        return QImage();
    }
    QProcess process;
    process.start(path, args);
    // The limit is 60 seconds. waitForFinished also returns false when the process could not be
    // started.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString()
                      << " failed: " << process.readAllStandardError().toStdString();
        return QImage();
    }
    QImage img(output);
    if (img.isNull()) {
        ADD_FAILURE() << program.toStdString() << " wrote no picture to " << output.toStdString();
    }
    // ExpectSamePixels reads rows as 32-bit QRgb values, while a loaded PNG may have another
    // layout. A null image stays null through the conversion.
    return img.convertToFormat(QImage::Format_RGB32);
}

// With -singlefile pdftoppm adds just ".png" to the prefix, without a page number, which is why
// the output's name can be foretold. A page 640 dots wide at 200 per inch comes out at 3.2 * 150 =
// 480 pixels.
QImage RasterisePdf(const QString& pdf, const QString& prefix) {
    return RunViewer("pdftoppm", {"-r", "150", "-png", "-singlefile", pdf, prefix},
                     prefix + ".png");
}

// An SVG picture has no paper of its own, so the white background is asked for to match the white
// that DrawImage starts from.
QImage RasteriseSvg(const QString& svg, const QString& png) {
    return RunViewer("rsvg-convert", {"-b", "white", "-o", png, svg}, png);
}

void Save(const QImage& img, const std::string& name) {
    const QString dir = QString(TRESSALINE_BINARY_DIR) + "/pictures/painter_text";
    QDir().mkpath(dir);
    EXPECT_TRUE(img.save(dir + "/" + QString::fromStdString(name) + ".png")) << name;
}

// Both pictures the same size and every pixel the same; a differing pair is saved.
void ExpectSamePixels(const QImage& direct, const QImage& viaDC, const std::string& what) {
    // A failed ASSERT leaves just this function, so CheckCase goes on to its next comparison. A
    // null viaDC is caught by the size check, since its size differs from that of a real picture.
    ASSERT_FALSE(direct.isNull()) << what;
    ASSERT_EQ(direct.size(), viaDC.size()) << what;
    long nDiffer = 0;
    std::string first;
    for (int y = 0; y < direct.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(direct.constScanLine(y));
        const QRgb* b = reinterpret_cast<const QRgb*>(viaDC.constScanLine(y));
        for (int x = 0; x < direct.width(); ++x) {
            // The mask drops the top byte, which carries no colour in this format. The count goes
            // up for differing pixels alone, and as it is compared before it grows, the text is
            // written for the first one, in reading order from the top left.
            if ((a[x] & 0xFFFFFF) != (b[x] & 0xFFFFFF) && nDiffer++ == 0) {
                char buf[96];
                std::snprintf(buf, sizeof buf, "at %d,%d: #%06X through the device context, #%06X",
                              x, y, static_cast<unsigned>(b[x] & 0xFFFFFF),
                              static_cast<unsigned>(a[x] & 0xFFFFFF));
                first = buf;
            }
        }
    }
    EXPECT_EQ(nDiffer, 0) << what << ": " << nDiffer << " pixels differ, the first " << first;
    if (nDiffer != 0) {
        Save(direct, what + "_direct");
        Save(viaDC, what + "_dc");
    }
}

// Pixels that are not white: a drawing that draws nothing matches itself trivially.
long Inked(const QImage& img) {
    long n = 0;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        n += std::count_if(row, row + img.width(),
                           [](QRgb p) { return (p & 0xFFFFFF) != 0xFFFFFF; });
    }
    return n;
}

// Compares the image first, then writes both PDF and SVG files and compares their rasterised
// pictures.
void CheckCase(const CCase& c) {
    SCOPED_TRACE(c.name);
    const std::string name = c.name;
    const QImage direct = DrawImage(c, c.direct);
    const QImage viaDC = DrawImage(c, c.viaDC);
    // Counting the direct drawing is enough, because the other must equal it pixel for pixel.
    EXPECT_GT(Inked(direct), 200) << name;
    // Saved whether or not the comparison passes, so there is a picture of each case to look at.
    Save(viaDC, name);
    ExpectSamePixels(direct, viaDC, name + "_image");

    CTempDir temp;
    ASSERT_FALSE(temp.m_path.empty());
    const QString dir = QString::fromStdString(temp.m_path.string());
    // Leaves four files: direct.pdf, direct.svg, dc.pdf and dc.svg. If one cannot be written the
    // function returns, so no viewer is run on an unfinished set.
    for (const char* pszWay : {"direct", "dc"}) {
        const Drawing& draw = std::string(pszWay) == "direct" ? c.direct : c.viaDC;
        ASSERT_TRUE(WritePdf(c, draw, dir + "/" + pszWay + ".pdf")) << name;
        ASSERT_TRUE(WriteSvg(c, draw, dir + "/" + pszWay + ".svg")) << name;
    }
    ExpectSamePixels(RasterisePdf(dir + "/direct.pdf", dir + "/direct_pdf"),
                     RasterisePdf(dir + "/dc.pdf", dir + "/dc_pdf"), name + "_pdf");
    ExpectSamePixels(RasteriseSvg(dir + "/direct.svg", dir + "/direct_svg.png"),
                     RasteriseSvg(dir + "/dc.svg", dir + "/dc_svg.png"), name + "_svg");
}

// ---- the cases --------------------------------------------------------------------------

const QRectF kArea(20.5, 10.25, 600.3, 400);  // a page's area inside its margins

CCase TitleCase(const char* name, const std::string& strTitle) {
    const double fLine = Mm(12);
    // The drawings capture by value, as they run after this function has returned and its locals
    // are gone.
    return {name,
            640,
            120,
            kPageDpi,
            [=](QPainter& p) { PaintTitle(p, kArea, fLine, QString::fromStdString(strTitle)); },
            [=](QPainter& p) {
                // The device context ends with the lambda, before WritePdf and WriteSvg end the
                // painter it draws on.
                CPainterDC dc(&p, TRUE);
                DrawTitle(dc, kArea, fLine, strTitle);
            }};
}

// A maze in a slot, turned or not and scaled to its place, with its marks, as on a page of
// several; the maze is the view's printed picture.
struct CSlot {
    // For a turned slot the sides are swapped: a maze of 8 by 6 cells takes a field 6 cells wide
    // and 8 high. The maze's own width and height are passed separately as fW and fH.
    QRectF field;  // as seen on the page
    bool bTurned;
};

void PaintSlotDirect(QPainter& p, CTressalineView& view, const CSlot& s, double fW, double fH,
                     double fScale, double fCell, double fBand) {
    p.save();
    if (s.bTurned) {
        // From the bottom-left corner, a turn of -90 degrees makes the maze's x run up the page
        // and its y run to the right. With cells of 36.3, the maze's width of 290.4 leads from the
        // bottom at 360.65 up to the top at 70.25.
        p.translate(s.field.left(), s.field.bottom());
        p.rotate(-90.0);
    } else {
        p.translate(s.field.topLeft());
    }
    // The inner save confines the scaling to the maze. The marks are given in page pixels and
    // would shrink if they were drawn under it.
    p.save();
    p.scale(fScale, fScale);
    {
        // The block ends the device context before the painter is used again, as it puts back the
        // painter's transform and clip when it goes.
        CPainterDC dc(&p, TRUE);
        view.OnDraw(&dc);
    }
    p.restore();
    PaintMarks(p, fW, fH, fCell, fBand);
    p.restore();
}

void DrawSlot(CDC& dc, CTressalineView& view, const CSlot& s, double fW, double fH, double fScale,
              double fCell, double fBand) {
    dc.SaveDC();
    if (s.bTurned) {
        // MWT_LEFTMULTIPLY makes the new step act on coordinates before the earlier ones, as the
        // painter's translate and rotate do. The steps therefore come in the painter's order;
        // turning first would move the slot along the turned axes.
        dc.ModifyWorldTransform(XFORM::Translation(s.field.left(), s.field.bottom()),
                                MWT_LEFTMULTIPLY);
        // One positive quarter turn matches the painter's rotate(-90), anticlockwise as seen on
        // the page.
        dc.ModifyWorldTransform(XFORM::QuarterTurns(1), MWT_LEFTMULTIPLY);
    } else {
        dc.ModifyWorldTransform(XFORM::Translation(s.field.left(), s.field.top()),
                                MWT_LEFTMULTIPLY);
    }
    dc.SaveDC();
    dc.ModifyWorldTransform(XFORM::Scaling(fScale, fScale), MWT_LEFTMULTIPLY);
    view.OnDraw(&dc);
    // Drops just the scaling and keeps the slot's place and turn for the marks.
    dc.RestoreDC(-1);
    DrawMarks(dc, fW, fH, fCell, fBand);
    // Brings the transform back to what it was before the slot, so the next slot on the same
    // device context starts from the page's origin.
    dc.RestoreDC(-1);
}

// The view's printed maze of 8 columns by 6 rows, laid out in a client area that gives
// cells of 10 units of a hundredth of an inch: 40 units, 80 pixels at 200 dots per inch
// before it is scaled to cells of fCell pixels.
CCase SlotsCase(const char* name, std::vector<CSlot> places, double fCell) {
    const double fBand = Mm(5);
    const double fW = 8 * fCell;  // the field as the maze sees it
    const double fH = 6 * fCell;
    // The divisor is 10 * 4 * 200 / 100 = 80 pixels, the unscaled cell. Cells of 36.3 give a scale
    // of 0.45375 and cells of 30.1 give 0.37625.
    const double fScale = fCell / (10.0 * 4 * kPageDpi / 100.0);
    // Both drawings share one scene, so they show the same maze, and the shared pointer keeps it
    // alive as long as either drawing exists.
    auto scene = std::make_shared<CFakeMazeScene>(&CTressalineDoc::OnSize6x8, 5u, 320, 240);
    return {name,
            700,
            560,
            kPageDpi,
            [=](QPainter& p) {
                for (const CSlot& s : places) {
                    PaintSlotDirect(p, scene->View(), s, fW, fH, fScale, fCell, fBand);
                }
            },
            [=](QPainter& p) {
                CPainterDC dc(&p, TRUE);
                for (const CSlot& s : places) {
                    DrawSlot(dc, scene->View(), s, fW, fH, fScale, fCell, fBand);
                }
            }};
}

// The titles are meant for the three outcomes of fitting: full size, a smaller font, and the
// smallest font with an ellipsis.
TEST(PainterText, TitlesFittedAndCutShortAsOnThePainter) {
    CheckCase(TitleCase("title_fits", "Mazes for Tuesday"));
    CheckCase(TitleCase("title_smaller",
                        "Twenty mazes of twenty-four by thirty-two cells for the summer holidays"));
    CheckCase(TitleCase("title_cut_short", std::string(24, 'W') +
                                               " a title far too long for its line even at the "
                                               "smallest size that a title takes on the page"));
}

TEST(PainterText, NameLinesAndCaptionsAsOnThePainter) {
    const double fNames = Mm(12);
    // The name lines go on PDF pages only, where the painter's antialiasing hint makes no
    // difference; on an image the device context antialiases the rules, as the painter does
    // here.
    CheckCase({"name_lines", 640, 120, kPageDpi,
               [=](QPainter& p) {
                   p.setRenderHint(QPainter::Antialiasing);
                   PaintNameLines(p, kArea, fNames);
               },
               [=](QPainter& p) {
                   CPainterDC dc(&p, TRUE);
                   DrawNameLines(dc, kArea, fNames);
               }});
    // The box is 47.24 pixels high and ends at 59.74. The second caption's box, moved down by
    // 50.1, starts at 62.6, so the two do not overlap.
    const QRectF box(30.25, 12.5, 570.4, Mm(6));
    CheckCase({"captions", 640, 120, kPageDpi,
               [=](QPainter& p) {
                   PaintCaption(p, box, 11.0, QStringLiteral("Maze 3 of 10 (24x32, seed 4711)"));
                   // The two escaped bytes are the UTF-8 form of a middle dot. The device context
                   // gets the same bytes as a std::string, so this also checks that it reads its
                   // text as UTF-8.
                   PaintCaption(p, box.translated(-10.3, 50.1), 9.0,
                                QString::fromUtf8("Answer 3 \xC2\xB7 seed 4711"));
               },
               [=](QPainter& p) {
                   CPainterDC dc(&p, TRUE);
                   DrawCaption(dc, box, 11.0, "Maze 3 of 10 (24x32, seed 4711)");
                   DrawCaption(dc, box.translated(-10.3, 50.1), 9.0, "Answer 3 \xC2\xB7 seed 4711");
               }});
}

// A picture's footer: a whole pixel size in a rectangle of whole pixels, at the screen's
// resolution; on the painter it is drawn after the maze's device context has gone and the
// painter's hints are back to their defaults.
TEST(PainterText, PictureFooterAsOnThePainter) {
    const QRect strip(12, 70, 400, 24);
    const QString footer = QStringLiteral("Tressaline 12x16 seed 77");
    CheckCase({"picture_footer", 424, 100, 96,
               [=](QPainter& p) {
                   QFont font = SheetFont();
                   // Whole-number arithmetic: 24 * 6 / 10 is 14, not 14.4. The font on the device
                   // context uses the same expression.
                   font.setPixelSize(std::max(9, strip.height() * 6 / 10));
                   p.setFont(font);
                   p.setPen(Qt::black);
                   p.drawText(strip, Qt::AlignCenter, footer);
               },
               [=](QPainter& p) {
                   CPainterDC dc(&p, FALSE);
                   CFont font;
                   font.CreateFont(std::max(9, strip.height() * 6 / 10), "DejaVu Sans", FF_SWISS);
                   CFont* pOld = dc.SelectObject(&font);
                   dc.DrawText(footer.toStdString(),
                               CRectF(strip.x(), strip.y(), strip.width(), strip.height()),
                               DT_CENTER | DT_VCENTER | DT_SINGLELINE);
                   dc.SelectObject(pOld);
               }});
}

// Words broken into lines to fit a narrow column, measured first and then set at the
// column's foot, centred: the painter's own line breaks and line heights.
TEST(PainterText, WordsBrokenIntoLinesAsOnThePainter) {
    const std::string strWords = "Where two passages cross, one runs under the other.";
    const QRectF column(40.5, 20.25, 180.3, 300);
    const int nPixels = 25;
    CheckCase({"words_in_a_column", 260, 340, kPageDpi,
               [=](QPainter& p) {
                   QFont font = SheetFont();
                   font.setPixelSize(nPixels);
                   const QString words = QString::fromStdString(strWords);
                   // The height of 1000 is ample room, so the column's width alone decides the
                   // line breaks. Only the height of the result is used.
                   const QRectF lines =
                       QFontMetricsF(font, p.device())
                           .boundingRect(QRectF(0, 0, column.width(), 1000),
                                         Qt::AlignHCenter | Qt::TextWordWrap, words);
                   p.setFont(font);
                   p.setPen(Qt::black);
                   // The text is aligned to the top of a rectangle that is 3.5 taller than it and
                   // ends at the column's foot, which leaves the 3.5 below the last line.
                   p.drawText(QRectF(column.left(), column.bottom() - lines.height() - 3.5,
                                     column.width(), lines.height() + 3.5),
                              Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, words);
               },
               [=](QPainter& p) {
                   CPainterDC dc(&p, TRUE);
                   CFont font;
                   font.CreateFont(nPixels, "DejaVu Sans", FF_SWISS);
                   CFont* pOld = dc.SelectObject(&font);
                   CRectF lines(0, 0, column.width(), 1000);
                   // DT_CALCRECT draws nothing. It replaces the rectangle's size with that of the
                   // broken text, which is why lines is passed by pointer and its cy is used for
                   // placing the text below.
                   const int nHeight =
                       dc.DrawText(strWords, &lines, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
                   // The returned height is a whole number, rounded up, while the rectangle keeps
                   // the fraction. Placing by the returned value could move the text by part of a
                   // pixel.
                   EXPECT_EQ(nHeight, static_cast<int>(std::ceil(lines.cy)));
                   // Three lines at least, each no wider than the column.
                   EXPECT_GE(lines.cy, 3 * dc.GetTextMetrics().fHeight);
                   EXPECT_LE(lines.cx, column.width());
                   dc.DrawText(strWords,
                               CRectF(column.left(), column.bottom() - lines.cy - 3.5,
                                      column.width(), lines.cy + 3.5),
                               DT_CENTER | DT_TOP | DT_WORDBREAK);
                   dc.SelectObject(pOld);
               }});
}

TEST(PainterText, MarksAndTheirLabelsAsOnThePainter) {
    // A wide field shows both labels; a narrow one neither.
    for (const double fWidth : {400.7, 30.3}) {
        const double fBand = Mm(7);
        const double fCell = 25.3;
        const double fHeight = 200.9;
        // The start mark lies above the field at negative y, so the field is moved down: 70.6 less
        // a band of 55.1 leaves it about 15.5 pixels inside the image.
        const QPointF at(40.35, 70.6);
        CheckCase({fWidth > 100 ? "marks_wide" : "marks_narrow", 520, 440, kPageDpi,
                   [=](QPainter& p) {
                       p.save();
                       p.translate(at);
                       PaintMarks(p, fWidth, fHeight, fCell, fBand);
                       p.restore();
                   },
                   [=](QPainter& p) {
                       CPainterDC dc(&p, TRUE);
                       dc.ModifyWorldTransform(XFORM::Translation(at.x(), at.y()),
                                               MWT_LEFTMULTIPLY);
                       DrawMarks(dc, fWidth, fHeight, fCell, fBand);
                   }});
    }
}

// Two slots of a page of several: the maze turned and scaled, then upright, through one
// device context, against a device context of its own for each on the painter.
TEST(PainterText, TurnedAndScaledMazesWithMarksAsOnThePainter) {
    CheckCase(SlotsCase("slots_turned_and_upright",
                        {{QRectF(60.5, 70.25, 6 * 36.3, 8 * 36.3), true},
                         {QRectF(380.75, 100.5, 8 * 36.3, 6 * 36.3), false}},
                        36.3));
    // With two turned slots on one device context, a turn or scale left over from the first would
    // displace the second.
    CheckCase(SlotsCase("slots_two_turned",
                        {{QRectF(60.5, 40.25, 6 * 30.1, 8 * 30.1), true},
                         {QRectF(360.5, 40.25, 6 * 30.1, 8 * 30.1), true}},
                        30.1));
}

// A picture for the screen: the maze moved by whole pixels, drawn through the picture cache
// on an image, then its marks and a clipped title.
TEST(PainterText, MovedPictureAndClippedTextAsOnThePainter) {
    auto scene = std::make_shared<CFakeMazeScene>(&CTressalineDoc::OnSize6x8, 9u, 160, 120);
    const QRectF box(10.5, 4.25, 120.3, 22.5);
    const QString title = QStringLiteral("A title wider than its box");
    CheckCase({"picture_moved_and_clipped", 200, 220, 96,
               [=](QPainter& p) {
                   p.save();
                   p.translate(QPoint(20, 50));
                   {
                       CPainterDC dc(&p, FALSE);
                       scene->View().OnDraw(&dc);
                   }
                   // The field of 160 by 120 is 8 columns by 6 rows of 20 pixels. The band of 18
                   // gives labels of 9 pixels.
                   PaintMarks(p, 160, 120, 20, 18);
                   p.restore();
                   p.save();
                   // Set between save and restore so that it cuts the title but not the bar drawn
                   // afterwards.
                   p.setClipRect(box);
                   QFont font = SheetFont();
                   font.setPointSizeF(14);
                   p.setFont(font);
                   p.setPen(QColor(0, 0, 255));
                   // TextDontClip turns off the cutting that drawText might do at its own
                   // rectangle, which leaves the clip region as the one thing that shortens the
                   // title.
                   p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, title);
                   p.restore();
                   // The bar crosses the title's box at heights 20 to 23 and runs from 0 to 200,
                   // well past the box's 10.5 to 130.8, so a clip left in force would show as
                   // missing red.
                   p.fillRect(QRectF(0, 20, 200, 3), QColor(255, 0, 0));
               },
               [=](QPainter& p) {
                   CPainterDC dc(&p, FALSE);
                   dc.SaveDC();
                   dc.ModifyWorldTransform(XFORM::Translation(20, 50), MWT_LEFTMULTIPLY);
                   scene->View().OnDraw(&dc);
                   DrawMarks(dc, 160, 120, 20, 18);
                   // The move has to be undone before the clip is set, since the box is given in
                   // the image's own coordinates.
                   dc.RestoreDC(-1);
                   CFont font;
                   font.CreatePointFont(14, "DejaVu Sans", FF_SWISS);
                   dc.SaveDC();
                   dc.IntersectClipRect(CRectF(box.x(), box.y(), box.width(), box.height()));
                   dc.SelectObject(&font);
                   dc.SetTextColor(RGB(0, 0, 255));
                   dc.DrawText(title.toStdString(),
                               CRectF(box.x(), box.y(), box.width(), box.height()),
                               DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
                   dc.RestoreDC(-1);
                   // An outline would make the bar larger than the rectangle that fillRect covers,
                   // hence the null pen.
                   CPen none(PS_NULL, 0, RGB(0, 0, 0));
                   CBrush red(RGB(255, 0, 0));
                   dc.SaveDC();
                   dc.SelectObject(&none);
                   dc.SelectObject(&red);
                   // The corners are edges, not pixels: from 20 to 23 covers the three rows 20, 21
                   // and 22.
                   const CPointF bar[] = {{0, 20}, {200, 20}, {200, 23}, {0, 23}};
                   dc.Polygon(bar, 4);
                   dc.RestoreDC(-1);
               }});
}

// Text at a point in each alignment: the point on the text that each flag names.
TEST(PainterText, TextAtAPointInEachAlignment) {
    struct Align {
        UINT nFlags;
        double x;
        double y;
    };
    // Three entries are enough to use each horizontal and each vertical alignment once. TA_LEFT
    // and TA_TOP are both zero.
    const std::vector<Align> aligns = {{TA_LEFT | TA_TOP, 20.5, 10.25},
                                       {TA_CENTER | TA_BASELINE, 320.25, 60.5},
                                       {TA_RIGHT | TA_BOTTOM, 620.75, 110.125}};
    CheckCase({"text_alignments", 640, 120, kPageDpi,
               [=](QPainter& p) {
                   QFont font = SheetFont();
                   font.setPixelSize(31);
                   p.setFont(font);
                   p.setPen(QColor(0, 0, 0));
                   const QFontMetricsF m(font, p.device());
                   for (const Align& a : aligns) {
                       const QString s = QStringLiteral("Finish");
                       const double w = m.horizontalAdvance(s);
                       // TA_CENTER is 6 and contains the bit of TA_RIGHT, 2, so the whole value is
                       // compared and the centre is tested first. Otherwise centred text would be
                       // taken for right-aligned.
                       const double x = (a.nFlags & TA_CENTER) == TA_CENTER ? a.x - w / 2
                                        : (a.nFlags & TA_RIGHT) != 0        ? a.x - w
                                                                            : a.x;
                       // TA_BASELINE, 24, likewise contains TA_BOTTOM, 8. drawText wants the
                       // baseline, so a bottom point goes up by the descent and a top point goes
                       // down by the ascent.
                       const double y = (a.nFlags & TA_BASELINE) == TA_BASELINE ? a.y
                                        : (a.nFlags & TA_BOTTOM) != 0           ? a.y - m.descent()
                                                                                : a.y + m.ascent();
                       p.drawText(QPointF(x, y), s);
                   }
               },
               [=](QPainter& p) {
                   CPainterDC dc(&p, TRUE);
                   CFont font;
                   font.CreateFont(31, "DejaVu Sans", FF_SWISS);
                   CFont* pOld = dc.SelectObject(&font);
                   for (const Align& a : aligns) {
                       dc.SetTextAlign(a.nFlags);
                       dc.TextOut(a.x, a.y, "Finish");
                   }
                   dc.SelectObject(pOld);
               }});
}

// What the device context measures is what the painter's metrics on its device say.
TEST(PainterText, MeasuresAreThoseOfThePaintersDevice) {
    QImage img(10, 10, QImage::Format_RGB32);
    // 7874 dots per metre is 199.9996 per inch, which is reported as 200.
    img.setDotsPerMeterX(7874);
    img.setDotsPerMeterY(7874);
    QPainter painter(&img);
    CPainterDC dc(&painter, TRUE);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 200);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 200);
    // The measures are compared exactly, without a tolerance. 13.37 is there to show up any
    // rounding of the point size.
    for (const double fPoints : {8.0, 11.0, 12.0, 13.37, 18.0}) {
        SCOPED_TRACE(fPoints);
        CFont font;
        ASSERT_TRUE(font.CreatePointFont(fPoints, "DejaVu Sans", FF_SWISS));
        CFont* pOld = dc.SelectObject(&font);
        QFont qfont = SheetFont();
        qfont.setPointSizeF(fPoints);
        const QFontMetricsF m(qfont, &img);
        const std::string text = "Maze 3 of 10 (24x32)";
        // The height is that of the font, ascent and descent together, not of the letters in this
        // text.
        EXPECT_EQ(dc.GetTextExtent(text),
                  CSizeF(m.horizontalAdvance(QString::fromStdString(text)), m.height()));
        const CTextMetrics tm = dc.GetTextMetrics();
        EXPECT_EQ(tm.fAscent, m.ascent());
        EXPECT_EQ(tm.fDescent, m.descent());
        dc.SelectObject(pOld);
    }
    // In hundredths of an inch a measure is in those, the font's height in pixels at the
    // device's resolution.
    CFont tall;
    ASSERT_TRUE(tall.CreateFont(25, "DejaVu Sans", FF_SWISS));
    CFont* pOld = dc.SelectObject(&tall);
    // The mode is changed after the font was selected, so this also checks that the font's size
    // follows the mode. A height of 25 hundredths of an inch at 200 dots per inch is 50 pixels.
    dc.SetMapMode(MM_LOENGLISH);
    QFont qfont = SheetFont();
    qfont.setPixelSize(50);
    // There are 100 units but 200 pixels to the inch, so the width in pixels is halved. The
    // comparison allows for the last bits of that conversion.
    EXPECT_DOUBLE_EQ(dc.GetTextExtent("Start").cx,
                     QFontMetricsF(qfont, &img).horizontalAdvance(QStringLiteral("Start")) / 2);
    dc.SelectObject(pOld);
}

// The transform built step by step through the device context is the very matrix that the
// painter builds from the same steps, and it goes after the painter's own.
TEST(PainterText, WorldTransformIsThePaintersOwnMatrix) {
    // Compares six entries exactly. Moves, turns and scalings leave the other three at 0, 0 and 1,
    // so these settle the whole matrix.
    auto expectSame = [](const QTransform& got, const QTransform& want) {
        for (const auto& [a, b] : {std::pair{got.m11(), want.m11()},
                                   {got.m12(), want.m12()},
                                   {got.m21(), want.m21()},
                                   {got.m22(), want.m22()},
                                   {got.dx(), want.dx()},
                                   {got.dy(), want.dy()}}) {
            EXPECT_EQ(a, b);
        }
    };
    QImage img(10, 10, QImage::Format_RGB32);
    {
        QPainter painter(&img);
        CPainterDC dc(&painter, TRUE);
        // Figures such as 60.5 / 3 and 1e3 / 7 have no exact binary form, so multiplying in
        // another order would be likely to show in the last bits.
        dc.ModifyWorldTransform(XFORM::Translation(60.5 / 3, 1e3 / 7), MWT_LEFTMULTIPLY);
        dc.ModifyWorldTransform(XFORM::QuarterTurns(1), MWT_LEFTMULTIPLY);
        dc.ModifyWorldTransform(XFORM::Scaling(0.123456789, 0.123456789), MWT_LEFTMULTIPLY);
        dc.ModifyWorldTransform(XFORM::Translation(0.1, 0.7), MWT_LEFTMULTIPLY);
        QTransform want;
        want.translate(60.5 / 3, 1e3 / 7);
        want.rotate(-90.0);
        want.scale(0.123456789, 0.123456789);
        want.translate(0.1, 0.7);
        expectSame(painter.worldTransform(), want);
    }
    // The first painter ended with its block, as an image takes one active painter at a time.
    QPainter painter(&img);
    painter.translate(3.25, 4.5);  // the painter's transform before the device context
    {
        CPainterDC dc(&painter, TRUE);
        dc.ModifyWorldTransform(XFORM::Translation(8, 16), MWT_LEFTMULTIPLY);
        dc.ModifyWorldTransform(XFORM::QuarterTurns(-1), MWT_LEFTMULTIPLY);
        dc.ModifyWorldTransform(XFORM::Scaling(0.5, 0.25), MWT_LEFTMULTIPLY);
        dc.IntersectClipRect(CRectF(1, 1, 5, 5));
        // The painter's own move comes first and the device context's steps follow: the origin
        // lands at (11.25, 20.5), and the point (1, 1) is scaled to (0.5, 0.25), turned to (-0.25,
        // 0.5) and ends at (11, 21).
        QTransform want = QTransform::fromTranslate(3.25, 4.5);
        want.translate(8, 16);
        want.rotate(90.0);
        want.scale(0.5, 0.25);
        expectSame(painter.worldTransform(), want);
        EXPECT_TRUE(painter.hasClipping());
    }
    // Both gone with the device context.
    expectSame(painter.worldTransform(), QTransform::fromTranslate(3.25, 4.5));
    EXPECT_FALSE(painter.hasClipping());
}

}  // namespace
