// Printed pages, PDF pages and SVG pictures of generated mazes, rasterised by the viewers
// that antialias (pdftoppm, rsvg-convert) at 72 to 600 dots per inch: no seam along the
// edges where fills meet, neither a hairline of green through a passage nor a light one
// through the green field; and the figures as they are, pixel class by pixel class against
// the same page drawn by Qt's own rasteriser. And the planner on small groups: where a fill
// reaches over a side, and the outline that it is written as.
//
// A seam pixel is a pixel between two pixels of a passage (white) or of the green field,
// across a line, that is itself tinted by what lies beneath: greenish white, or a lighter
// green (by 5 levels or more); and whose neighbour along the line is such a pixel too.
#include <gtest/gtest.h>

#include <QDir>
#include <QGraphicsView>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPicture>
#include <QPolygonF>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/PrintInfo.h"
#include "framework/qt/PainterDC.h"
#include "framework/qt/QtPrinterDC.h"
#include "framework/qt/SeamPlanner.h"
#include "maze/TressalineDoc.h"
#include "tests/support/FakeMazeScene.h"
#include "tests/support/TempDir.h"
#include "view/TressalineView.h"

namespace {

constexpr QRgb kWhite = 0xFFFFFF;
constexpr QRgb kGreen = 0x80FF80;  // the maze background
const int kResolutions[] = {72, 100, 150, 300, 600};
const QString kRenderTool = QStringLiteral(TRESSALINE_BINARY_DIR "/tools/render/tressaline-render");

int Levels(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// Whether p, between two pixels of colour c, shows the colour beneath c: green through
// white, white through green, by kTint levels or more (a share of 4% of the 127 levels
// between the two; less than that no eye tells from the colour itself).
constexpr int kTint = 5;
bool Tinted(QRgb p, QRgb c) {
    if (qGreen(p) < 250) {
        return false;  // something dark: a wall, not a seam
    }
    return c == kWhite ? std::min(qRed(p), qBlue(p)) <= 255 - kTint
                       : std::max(qRed(p), qBlue(p)) >= 128 + kTint;
}

struct CSeams {
    long nPassage = 0;
    long nGreen = 0;
    std::string first;  // where the first one is, for the message
};

CSeams FindSeams(const QImage& img) {
    CSeams seams;
    auto px = [&](int x, int y) {
        return reinterpret_cast<const QRgb*>(img.constScanLine(y))[x] & 0xFFFFFF;
    };
    for (int y = 1; y + 2 < img.height(); ++y) {
        for (int x = 1; x + 2 < img.width(); ++x) {
            for (const bool bAcrossX : {true, false}) {
                // Across the line: the pixels on both sides; along it: the next pixel.
                const int dx = bAcrossX ? 1 : 0;
                const int dy = bAcrossX ? 0 : 1;
                for (const QRgb c : {kWhite, kGreen}) {
                    auto seamAt = [&](int sx, int sy) {
                        return Levels(px(sx - dx, sy - dy), c) <= 2 &&
                               Levels(px(sx + dx, sy + dy), c) <= 2 && Tinted(px(sx, sy), c);
                    };
                    if (seamAt(x, y) && seamAt(x + dy, y + dx)) {
                        (c == kWhite ? seams.nPassage : seams.nGreen)++;
                        if (seams.first.empty()) {
                            char buf[96];
                            std::snprintf(buf, sizeof buf, "%s at %d,%d: #%06X",
                                          c == kWhite ? "in a passage" : "in the green field", x, y,
                                          static_cast<unsigned>(px(x, y)));
                            seams.first = buf;
                        }
                    }
                }
            }
        }
    }
    return seams;
}

// The colours of the figures, and what a pixel amid eight of its own colour is.
int ClassOf(QRgb c) {
    static const QRgb palette[] = {kWhite, kGreen, 0x000000, 0x008000, 0xC0C0C0, 0x808080};
    for (int i = 0; i < 6; ++i) {
        if (Levels(c, palette[i]) <= 24) {
            return i;
        }
    }
    return -1;
}

struct CLikeness {
    long nChecked = 0;
    long nDiffer = 0;
    std::string first;
};

// Every pixel of the reference amid eight of its own colour against the same pixel of img.
CLikeness Compare(const QImage& img, const QImage& reference) {
    CLikeness like;
    auto px = [](const QImage& i, int x, int y) {
        return reinterpret_cast<const QRgb*>(i.constScanLine(y))[x] & 0xFFFFFF;
    };
    const int w = std::min(img.width(), reference.width());
    const int h = std::min(img.height(), reference.height());
    for (int y = 1; y + 1 < h; ++y) {
        for (int x = 1; x + 1 < w; ++x) {
            const QRgb c = px(reference, x, y);
            bool bSolid = ClassOf(c) >= 0;
            for (int k = 0; k < 9 && bSolid; ++k) {
                bSolid = px(reference, x + k % 3 - 1, y + k / 3 - 1) == c;
            }
            if (!bSolid) {
                continue;
            }
            ++like.nChecked;
            if (ClassOf(px(img, x, y)) != ClassOf(c) && like.nDiffer++ == 0) {
                char buf[96];
                std::snprintf(buf, sizeof buf, "at %d,%d: #%06X, drawn by Qt #%06X", x, y,
                              static_cast<unsigned>(px(img, x, y)), static_cast<unsigned>(c));
                like.first = buf;
            }
        }
    }
    return like;
}

// Runs a viewer; its output image, null when it failed (with a failure reported).
QImage RunViewer(const QString& program, const QStringList& args, const QString& output) {
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        ADD_FAILURE() << program.toStdString() << " is not installed";
        return QImage();
    }
    QProcess process;
    process.start(path, args);
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString()
                      << " failed: " << process.readAllStandardError().toStdString();
        return QImage();
    }
    QImageReader::setAllocationLimit(0);  // a whole sheet at 600 dots per inch
    QImage img(output);
    if (img.isNull()) {
        ADD_FAILURE() << program.toStdString() << " wrote no picture to " << output.toStdString();
    }
    return img.convertToFormat(QImage::Format_RGB32);
}

// The part of a PDF's first page at dpi dots per inch, fWidth by fHeight inches from
// (fLeft, fTop) inches off its top-left corner.
QImage RasterisePdf(const QString& pdf, int dpi, double fWidth, double fHeight, const QString& dir,
                    double fLeft = 0, double fTop = 0) {
    const QString prefix = dir + "/page" + QString::number(dpi);
    auto px = [dpi](double f) { return QString::number(static_cast<int>(f * dpi)); };
    return RunViewer("pdftoppm",
                     {"-r", QString::number(dpi), "-png", "-singlefile", "-f", "1", "-l", "1", "-x",
                      px(fLeft), "-y", px(fTop), "-W", px(fWidth), "-H", px(fHeight), pdf, prefix},
                     prefix + ".png");
}

QImage RasteriseSvg(const QString& svg, double fZoom, const QString& dir) {
    const QString out = dir + "/svg" + QString::number(fZoom) + ".png";
    return RunViewer("rsvg-convert", {"-z", QString::number(fZoom), "-b", "white", "-o", out, svg},
                     out);
}

void Save(const QImage& img, const std::string& name) {
    const QString dir = QString(TRESSALINE_BINARY_DIR) + "/pictures";
    QDir().mkpath(dir);
    EXPECT_TRUE(img.save(dir + "/" + QString::fromStdString(name) + ".png"));
}

void ExpectNoSeams(const QImage& img, const std::string& what) {
    const CSeams seams = FindSeams(img);
    EXPECT_EQ(seams.nPassage + seams.nGreen, 0)
        << what << ": " << seams.nPassage << " seam pixels in passages, " << seams.nGreen
        << " in the green field, the first " << seams.first;
}

void ExpectLike(const QImage& img, const QImage& reference, const std::string& what) {
    const CLikeness like = Compare(img, reference);
    EXPECT_GT(like.nChecked, static_cast<long>(img.width()) * img.height() / 5) << what;
    EXPECT_EQ(like.nDiffer, 0) << what << ": " << like.nDiffer << " of " << like.nChecked
                               << " pixels of a figure differ, the first " << like.first;
}

// A scratch folder for one test, named as Qt names files; empty when it could not be made.
struct CScratch {
    CTempDir temp;
    QString dir = QString::fromStdString(temp.m_path.string());
};

// A 24x32 maze and a 6x8 one, each in a view whose printed page holds it whole.
struct CMaze {
    const char* name;
    bool bLargest;
    int cx;  // the view's client size: the maze is cx by cy hundredths of an inch on paper
    int cy;
};
const CMaze kMazes[] = {{"24x32", true, 640, 480}, {"6x8", false, 400, 300}};

class CScene : public CFakeMazeScene {
public:
    explicit CScene(const CMaze& m)
        : CFakeMazeScene(m.bLargest ? &CTressalineDoc::OnSize24x32 : &CTressalineDoc::OnSize6x8, 7u,
                         m.cx, m.cy) {}
};

// The printed page drawn by Qt's rasteriser at dpi, the painter moved and scaled as given
// (in inches and as a factor), for comparison.
QImage DrawPaper(CScene& scene, int dpi, double fWidth, double fHeight, QPointF offset,
                 double fScale) {
    QImage img(static_cast<int>(fWidth * dpi), static_cast<int>(fHeight * dpi),
               QImage::Format_RGB32);
    img.setDotsPerMeterX(static_cast<int>(dpi / 0.0254 + 0.5));
    img.setDotsPerMeterY(static_cast<int>(dpi / 0.0254 + 0.5));
    img.fill(Qt::white);
    QPainter painter(&img);
    painter.translate(offset * dpi);
    painter.scale(fScale, fScale);
    CPainterDC dc(&painter, TRUE);
    scene.View().OnDraw(&dc);
    return img;
}

TEST(PainterSeams, PrintedPagesHaveNoSeamsAtAnyResolution) {
    for (const CMaze& m : kMazes) {
        SCOPED_TRACE(m.name);
        const CScratch scratch;
        const QString& dir = scratch.dir;
        ASSERT_FALSE(dir.isEmpty());
        CScene scene(m);
        // Printed as the framework prints, on a printer that writes a PDF file; the whole
        // sheet, so that the picture starts at its corner.
        const QString pdf = dir + "/printed.pdf";
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setFullPage(true);
            std::unique_ptr<CQtPrinterDC> pDC = CQtPrinterDC::Begin(&printer);
            ASSERT_NE(pDC, nullptr);
            CPrintInfo info;
            ASSERT_GT(pDC->StartDoc("maze"), 0);
            scene.View().PrintPages(pDC.get(), &info);
            ASSERT_GT(pDC->EndDoc(), 0);
        }
        const double fWidth = m.cx / 100.0;
        const double fHeight = m.cy / 100.0;
        for (const int dpi : kResolutions) {
            const std::string what = std::string(m.name) + " at " + std::to_string(dpi) + " dpi";
            const QImage page = RasterisePdf(pdf, dpi, fWidth, fHeight, dir);
            ASSERT_FALSE(page.isNull()) << what;
            ExpectNoSeams(page, what);
            ExpectLike(page, DrawPaper(scene, dpi, fWidth, fHeight, QPointF(), 1.0), what);
            if (dpi == 150) {
                Save(page, std::string("seams_printed_") + m.name + "_150dpi");
            }
        }
    }
}

// As tressaline-render lays out its PDF pages: the printed picture moved and scaled by a
// fraction to fit the paper, so that no edge falls on a pixel's edge.
TEST(PainterSeams, ScaledPdfPagesHaveNoSeamsAtAnyResolution) {
    constexpr double kScale = 0.7371;
    const QPointF offset(0.313, 0.271);  // inches
    for (const CMaze& m : kMazes) {
        SCOPED_TRACE(m.name);
        const CScratch scratch;
        const QString& dir = scratch.dir;
        ASSERT_FALSE(dir.isEmpty());
        CScene scene(m);
        const QString pdf = dir + "/scaled.pdf";
        const double fWidth = m.cx / 100.0 * kScale + offset.x();
        const double fHeight = m.cy / 100.0 * kScale + offset.y();
        {
            QPdfWriter writer(pdf);
            writer.setPageSize(QPageSize(QSizeF(fWidth + 1, fHeight + 1), QPageSize::Inch));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            QPainter painter(&writer);
            painter.translate(offset * writer.resolution());
            painter.scale(kScale, kScale);
            CPainterDC dc(&painter, TRUE);
            scene.View().OnDraw(&dc);
        }
        for (const int dpi : kResolutions) {
            const std::string what = std::string(m.name) + " at " + std::to_string(dpi) + " dpi";
            const QImage page = RasterisePdf(pdf, dpi, fWidth, fHeight, dir);
            ASSERT_FALSE(page.isNull()) << what;
            ExpectNoSeams(page, what);
            ExpectLike(page, DrawPaper(scene, dpi, fWidth, fHeight, offset, kScale), what);
        }
    }
}

TEST(PainterSeams, SvgPicturesHaveNoSeamsAtAnyResolution) {
    for (const CMaze& m : kMazes) {
        SCOPED_TRACE(m.name);
        const CScratch scratch;
        const QString& dir = scratch.dir;
        ASSERT_FALSE(dir.isEmpty());
        CScene scene(m);
        const QString svg = dir + "/maze.svg";
        {
            QSvgGenerator generator;
            generator.setFileName(svg);
            generator.setSize(QSize(m.cx, m.cy));
            generator.setViewBox(QRect(0, 0, m.cx, m.cy));
            generator.setResolution(96);
            QPainter painter(&generator);
            CPainterDC dc(&painter, FALSE);
            scene.View().OnDraw(&dc);
        }
        for (const int dpi : kResolutions) {
            // SVG units are pixels of 96 to the inch.
            const double fZoom = dpi / 96.0;
            const std::string what = std::string(m.name) + " at " + std::to_string(dpi) + " dpi";
            const QImage picture = RasteriseSvg(svg, fZoom, dir);
            ASSERT_FALSE(picture.isNull()) << what;
            ExpectNoSeams(picture, what);
            QImage reference(picture.size(), QImage::Format_RGB32);
            reference.fill(Qt::white);
            {
                QPainter painter(&reference);
                painter.scale(fZoom, fZoom);
                CPainterDC dc(&painter, FALSE);
                scene.View().OnDraw(&dc);
            }
            ExpectLike(picture, reference, what);
        }
    }
}

// A file of the renderer's rasterised at every resolution: a PDF page's middle, some 80
// cells of the largest maze, or a whole SVG picture.
void ExpectNoSeamsAtAnyResolution(const QString& file, const std::string& ext, const QString& dir) {
    for (const int dpi : kResolutions) {
        const std::string what = ext + " at " + std::to_string(dpi) + " dpi";
        const QImage img = ext == "pdf" ? RasterisePdf(file, dpi, 2.5, 2.5, dir, 2.9, 4.6)
                                        : RasteriseSvg(file, dpi / 96.0, dir);
        ASSERT_FALSE(img.isNull()) << what;
        ExpectNoSeams(img, what);
    }
}

// The renderer's own files, end to end.
TEST(PainterSeams, RendererPdfAndSvgHaveNoSeams) {
    const CScratch scratch;
    const QString& dir = scratch.dir;
    ASSERT_FALSE(dir.isEmpty());
    for (const char* size : {"24x32", "6x8"}) {
        SCOPED_TRACE(size);
        for (const char* ext : {"pdf", "svg"}) {
            const QString file = dir + "/maze." + ext;
            QProcess tool;
            tool.start(kRenderTool, {"--size", size, "--seed", "7", "-o", file});
            ASSERT_TRUE(tool.waitForFinished(60000) && tool.exitCode() == 0)
                << "tressaline-render failed: " << tool.readAllStandardError().toStdString();
            ExpectNoSeamsAtAnyResolution(file, ext, dir);
        }
    }
}

// Worksheets of several mazes a page, where the mazes are small and thin walls are drawn
// at the least width that prints.
TEST(PainterSeams, WorksheetsHaveNoSeams) {
    const CScratch scratch;
    const QString& dir = scratch.dir;
    ASSERT_FALSE(dir.isEmpty());
    for (const char* perPage : {"4", "6"}) {
        for (const char* style : {"colour", "ink"}) {
            SCOPED_TRACE(std::string(perPage) + " a page, " + style);
            const QString file = dir + "/sheet.pdf";
            QProcess tool;
            tool.start(kRenderTool,
                       {"--size", "18x24", "--seed", "11", "--count", perPage, "--per-page",
                        perPage, "--style", style, "--line-weight", "0.5", "-o", file});
            ASSERT_TRUE(tool.waitForFinished(60000) && tool.exitCode() == 0)
                << "tressaline-render failed: " << tool.readAllStandardError().toStdString();
            ExpectNoSeamsAtAnyResolution(file, "pdf", dir);
        }
    }
}

// A plan reused from the cache draws exactly what planning the group afresh draws, at every
// place, scale and side of the page, and beside the maze's edge, where the fills around a
// group differ.
TEST(PainterSeams, ReusedPlansDrawWhatFreshPlansDraw) {
    struct CPlacing {
        BOOL bPrinting;
        double fScale;
        QPointF offset;
    };
    const CPlacing placings[] = {
        {TRUE, 1.0, {0, 0}},          {TRUE, 0.7371, {31.3, 27.1}},
        {TRUE, 0.7371, {12.05, 3.7}}, {TRUE, 0.25, {3.3, 1.1}},  // fills reach further
        {FALSE, 1.0, {0, 0}},         {FALSE, 2.5, {0.5, 0.25}}};
    for (const CMaze& m : kMazes) {
        SCOPED_TRACE(m.name);
        CScene scene(m);
        CSeamPlanCache plans;  // kept across the placings, as across a document's pages
        for (const CPlacing& placing : placings) {
            auto draw = [&](CSeamPlanCache* pPlans) {
                QPicture picture;
                QPainter painter(&picture);
                painter.translate(placing.offset);
                painter.scale(placing.fScale, placing.fScale);
                CPainterDC dc(&painter, placing.bPrinting);
                dc.SetSeamPlanCache(pPlans);
                scene.View().OnDraw(&dc);
                dc.Flush();
                painter.end();
                return QByteArray(picture.data(), static_cast<qsizetype>(picture.size()));
            };
            const QByteArray fresh = draw(nullptr);
            const std::size_t nHits = plans.Hits();
            const QByteArray reused = draw(&plans);
            EXPECT_GT(plans.Hits(), nHits) << "no plan was reused";
            EXPECT_FALSE(fresh.isEmpty());
            EXPECT_TRUE(fresh == reused)
                << "printing " << placing.bPrinting << ", scale " << placing.fScale << ", at "
                << placing.offset.x() << "," << placing.offset.y();
        }
        EXPECT_LT(plans.Plans(), plans.Hits()) << "plans should mostly be reused";
    }
}

// ---------------------------------------------------------------------------------------
// The planner on small groups: a white fill filling 0..100 on both axes, and the walls that
// come to its right side, x = 100.

constexpr double kReach = 2;  // device units a fill reaches over a side

// A fill's straight edges, corner to corner, closed.
std::vector<QPointF> EdgesOf(const QPolygonF& corners) {
    std::vector<QPointF> edges;
    for (qsizetype i = 0; i < corners.size(); ++i) {
        edges.push_back(corners[i]);
        edges.push_back(corners[(i + 1) % corners.size()]);
    }
    return edges;
}

int AddPolygonFill(CSeamPlanner& plan, const QPolygonF& corners, QRgb colour, bool bRect) {
    QPainterPath shape;
    shape.addPolygon(corners);
    shape.closeSubpath();
    return plan.AddFill(shape, colour, EdgesOf(corners), bRect);
}

// Whether each figure of path runs once around what it encloses, over no stretch twice.
bool RunsOnceAround(const QPainterPath& path) {
    for (const QPolygonF& figure : path.toSubpathPolygons()) {
        QPainterPath one;
        one.addPolygon(figure);
        if (std::abs(one.length() - one.simplified().length()) > 1e-6) {
            return false;
        }
    }
    return true;
}

struct CPassageCase {
    const char* name;
    QPolygonF corners;
    bool bRect;                 // the fill is a plain rectangle
    bool bBridge;               // a later grey fill lies along y 40..60 of the side
    std::vector<double> walls;  // where walls from x = 60 come to the side
    std::vector<double> open;   // where the fill is to reach over the side, and where not
    std::vector<double> closed;
    bool bOneFigure;  // the reach lies along one straight edge: a detour of that edge
};

// Over each passage between two walls that come to its right side, a fill reaches out a
// reach deep into the neighbour: along the whole side when the side is several edges, on
// either side of a later fill of another colour that takes a stretch of it. A reach that
// lies along one straight edge leaves the outline one figure, and every figure runs once
// around what it fills: fewer points to write, the same pixels.
TEST(SeamPlanner, FillsReachOverEveryPassageOfASide) {
    const QPolygonF square({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    // The side in two edges that meet in the middle of the passage.
    const QPolygonF split({{0, 0}, {100, 0}, {100, 50}, {100, 100}, {0, 100}});
    const CPassageCase cases[] = {
        {"a_polygon_between_two_walls", square, false, false, {0, 100}, {50}, {}, true},
        {"a_polygon_whose_side_is_two_edges",
         split,
         false,
         false,
         {0, 100},
         {25, 50, 75},
         {},
         false},
        {"two_passages_beside_a_later_fill",
         square,
         true,
         true,
         {0, 40, 60, 100},
         {20, 80},
         {50},
         false},
    };
    for (const CPassageCase& c : cases) {
        SCOPED_TRACE(c.name);
        CSeamPlanner plan(kReach, kReach);
        const int nFill = AddPolygonFill(plan, c.corners, kWhite, c.bRect);
        if (c.bBridge) {
            AddPolygonFill(plan, QPolygonF({{60, 40}, {100, 40}, {100, 60}, {60, 60}}), 0x808080,
                           true);
        }
        for (const double y : c.walls) {
            plan.AddStroke({QPointF(60, y), QPointF(100, y)}, 1.5, false);
        }
        plan.Plan();
        const QPainterPath& outline = plan.Outline(nFill);
        for (const double y : c.open) {
            EXPECT_TRUE(outline.contains(QPointF(100 + kReach / 2, y))) << "no reach at y " << y;
        }
        for (const double y : c.closed) {
            EXPECT_FALSE(outline.contains(QPointF(100 + kReach / 2, y))) << "a reach at y " << y;
        }
        EXPECT_TRUE(outline.contains(QPointF(30, 50)));
        EXPECT_TRUE(RunsOnceAround(outline));
        if (c.bOneFigure) {
            EXPECT_EQ(outline.toSubpathPolygons().size(), 1) << "figures in the outline";
        }
    }
}

// The print preview: the printed page as the preview widget shows it, drawn by Qt's own
// rasteriser at several zooms.
TEST(PainterSeams, PreviewPagesHaveNoSeamsAtAnyZoom) {
    for (const CMaze& m : kMazes) {
        SCOPED_TRACE(m.name);
        CScene scene(m);
        QPrinter printer(QPrinter::HighResolution);
        printer.setFullPage(true);
        QPrintPreviewWidget preview(&printer);
        QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, [&](QPrinter* pPrinter) {
            std::unique_ptr<CQtPrinterDC> pDC = CQtPrinterDC::Begin(pPrinter);
            ASSERT_NE(pDC, nullptr);
            CPrintInfo info;
            pDC->StartDoc("maze");
            scene.View().PrintPages(pDC.get(), &info);
            pDC->EndDoc();
        });
        preview.resize(1400, 1000);
        preview.show();
        for (const double fZoom : {0.75, 1.0, 2.0, 3.1}) {
            const std::string what = std::string(m.name) + " at zoom " + std::to_string(fZoom);
            preview.setZoomFactor(fZoom);
            preview.updatePreview();
            QCoreApplication::processEvents();
            // The page's top-left corner, where the maze is.
            QGraphicsView* pView = preview.findChild<QGraphicsView*>();
            ASSERT_NE(pView, nullptr);
            pView->horizontalScrollBar()->setValue(pView->horizontalScrollBar()->minimum());
            pView->verticalScrollBar()->setValue(pView->verticalScrollBar()->minimum());
            QCoreApplication::processEvents();
            const QImage shown = preview.grab().toImage().convertToFormat(QImage::Format_RGB32);
            ASSERT_FALSE(shown.isNull()) << what;
            long nGreen = 0;
            for (int y = 0; y < shown.height(); ++y) {
                const QRgb* line = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
                nGreen += std::count_if(line, line + shown.width(),
                                        [](QRgb p) { return (p & 0xFFFFFF) == kGreen; });
            }
            EXPECT_GT(nGreen, static_cast<long>(shown.width()) * shown.height() / 50)
                << what << ": the maze is not in view";
            ExpectNoSeams(shown, what);
            Save(shown,
                 std::string("seams_preview_") + m.name + "_" + std::to_string(int(fZoom * 100)));
        }
    }
}

}  // namespace
