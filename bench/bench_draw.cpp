// Drawing a generated 24x32 maze: the view's OnDraw through the painter device context,
// beside the same figures drawn straight with QPainter and no framework (the baseline), the
// framework's own cost on a device context that draws nothing, and whole repaints (erase
// and draw) of a full-HD and a 400x400 window with and without the picture cache.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "framework/qt/PainterDC.h"
#include "framework/qt/PictureCache.h"
#include "maze/TressalineDoc.h"
#include "tests/support/FakeMazeScene.h"
#include "view/TressalineView.h"

namespace {

// A 24x32 maze of a fixed seed, and the view on it with a client area of the given size.
class CMazeScene : public CFakeMazeScene {
public:
    CMazeScene(int cx, int cy) : CFakeMazeScene(&CTressalineDoc::OnSize24x32, 4242u, cx, cy) {}
};

// ---------------------------------------------------------------------------------------
// The baseline: every figure of the cell painter written straight against QPainter, with
// the same fills, line segments, pies, arcs and polygon, in the same device geometry (lines
// through pixel centres, fills between pixel corners), the same pen and the same render
// hints. Pens and brushes are made once per paint.

const QColor kWhite(255, 255, 255);
const QColor kBackground(128, 255, 128);
const QColor kDarkGreen(0, 128, 0);
const QColor kLightGrey(192, 192, 192);
const QColor kGrey(128, 128, 128);

class CDirectCell {
public:
    CDirectCell(QPainter& p, const QPen& wall, int x, int y, int u)
        : m_p(p), m_wall(wall), m_x(x), m_y(y), m_u(u) {}

    void Draw(int nCode) {
        const int u = m_u;
        m_p.setPen(Qt::NoPen);
        m_p.setBrush(kWhite);
        switch (nCode) {
            case 0:
                break;
            case 1:  // dead end open to the east
                Pie(5 * u, 5 * u, 2 * u, 90, 180);
                Fill(5 * u, 3 * u, 5 * u, 4 * u, kWhite);
                m_p.setPen(m_wall);
                Arc(5 * u, 5 * u, 2 * u, 90, 180);
                Path({{5 * u, 3 * u}, {10 * u, 3 * u}, {5 * u, 3 * u}});
                Path({{5 * u, 7 * u}, {10 * u, 7 * u}, {5 * u, 7 * u}});
                break;
            case 2:  // open to the north
                Pie(5 * u, 5 * u, 2 * u, 180, 180);
                Fill(3 * u, 0, 4 * u, 5 * u, kWhite);
                m_p.setPen(m_wall);
                Arc(5 * u, 5 * u, 2 * u, 180, 180);
                Path({{3 * u, 0}, {3 * u, 5 * u}, {3 * u, 0}});
                Path({{7 * u, 0}, {7 * u, 5 * u}, {7 * u, 0}});
                break;
            case 4:  // open to the west
                Pie(5 * u, 5 * u, 2 * u, 270, 180);
                Fill(0, 3 * u, 5 * u, 4 * u, kWhite);
                m_p.setPen(m_wall);
                Arc(5 * u, 5 * u, 2 * u, 270, 180);
                Path({{0, 3 * u}, {5 * u, 3 * u}, {0, 3 * u}});
                Path({{0, 7 * u}, {5 * u, 7 * u}, {0, 7 * u}});
                break;
            case 8:  // open to the south
                Pie(5 * u, 5 * u, 2 * u, 0, 180);
                Fill(3 * u, 5 * u, 4 * u, 5 * u, kWhite);
                m_p.setPen(m_wall);
                Arc(5 * u, 5 * u, 2 * u, 0, 180);
                Path({{3 * u, 5 * u}, {3 * u, 10 * u}, {3 * u, 5 * u}});
                Path({{7 * u, 5 * u}, {7 * u, 10 * u}, {7 * u, 5 * u}});
                break;
            case 5:
                Fill(0, 3 * u, 10 * u, 4 * u, kWhite);
                m_p.setPen(m_wall);
                Path({{0, 3 * u}, {10 * u + 1, 3 * u}, {0, 3 * u}});
                Path({{0, 7 * u}, {10 * u + 1, 7 * u}, {0, 7 * u}});
                break;
            case 10:
                Fill(3 * u, 0, 4 * u, 10 * u, kWhite);
                m_p.setPen(m_wall);
                Path({{3 * u, 0}, {3 * u, 10 * u}, {3 * u, 0}});
                Path({{7 * u, 0}, {7 * u, 10 * u}, {7 * u, 0}});
                break;
            case 3:
                Turn(10 * u, 0, 180);
                break;
            case 6:
                Turn(0, 0, 270);
                break;
            case 9:
                Turn(10 * u, 10 * u, 90);
                break;
            case 12:
                Turn(0, 10 * u, 0);
                break;
            case 7:
                Fill(0, 3 * u, 10 * u, 4 * u, kWhite);
                Fill(3 * u, 0, 4 * u, 7 * u, kWhite);
                m_p.setPen(m_wall);
                Path({{3 * u, 0}, {3 * u, 3 * u}, {0, 3 * u}, {3 * u, 3 * u}, {3 * u, 0}});
                Path({{7 * u, 0}, {7 * u, 3 * u}, {10 * u, 3 * u}, {7 * u, 3 * u}, {7 * u, 0}});
                Path({{0, 7 * u}, {10 * u, 7 * u}, {0, 7 * u}});
                break;
            case 11:
                Fill(3 * u, 3 * u, 7 * u, 4 * u, kWhite);
                Fill(3 * u, 0, 4 * u, 10 * u, kWhite);
                m_p.setPen(m_wall);
                Path({{3 * u, 0}, {3 * u, 10 * u}, {3 * u, 0}});
                Path({{7 * u, 0}, {7 * u, 3 * u}, {10 * u, 3 * u}, {7 * u, 3 * u}, {7 * u, 0}});
                Path({{10 * u, 7 * u},
                      {7 * u, 7 * u},
                      {7 * u, 10 * u},
                      {7 * u, 7 * u},
                      {10 * u, 7 * u}});
                break;
            case 13:
                Fill(0, 3 * u, 10 * u, 4 * u, kWhite);
                Fill(3 * u, 3 * u, 4 * u, 7 * u, kWhite);
                m_p.setPen(m_wall);
                Path({{0, 3 * u}, {10 * u, 3 * u}, {0, 3 * u}});
                Path({{0, 7 * u}, {3 * u, 7 * u}, {3 * u, 10 * u}, {3 * u, 7 * u}, {0, 7 * u}});
                Path({{7 * u, 10 * u},
                      {7 * u, 7 * u},
                      {10 * u, 7 * u},
                      {7 * u, 7 * u},
                      {7 * u, 10 * u}});
                break;
            case 14:
                Fill(0, 3 * u, 7 * u, 4 * u, kWhite);
                Fill(3 * u, 0, 4 * u, 10 * u, kWhite);
                m_p.setPen(m_wall);
                Path({{3 * u, 0}, {3 * u, 3 * u}, {0, 3 * u}, {3 * u, 3 * u}, {3 * u, 0}});
                Path({{0, 7 * u}, {3 * u, 7 * u}, {3 * u, 10 * u}, {3 * u, 7 * u}, {0, 7 * u}});
                Path({{7 * u, 0}, {7 * u, 10 * u}, {7 * u, 0}});
                break;
            case 15:
                Fill(0, 3 * u, 10 * u, 4 * u, kWhite);
                Fill(3 * u, 0, 4 * u, 10 * u, kWhite);
                m_p.setPen(m_wall);
                Path(
                    {{10 * u, 3 * u}, {7 * u, 3 * u}, {7 * u, 0}, {7 * u, 3 * u}, {10 * u, 3 * u}});
                Path({{3 * u, 0}, {3 * u, 3 * u}, {0, 3 * u}, {3 * u, 3 * u}, {3 * u, 0}});
                Path({{0, 7 * u}, {3 * u, 7 * u}, {3 * u, 10 * u}, {3 * u, 7 * u}, {0, 7 * u}});
                Path({{7 * u, 10 * u},
                      {7 * u, 7 * u},
                      {10 * u, 7 * u},
                      {7 * u, 7 * u},
                      {7 * u, 10 * u}});
                break;
            case CELL_CROSSING: {
                Fill(0, 3 * u, 10 * u, 4 * u, kDarkGreen);
                Fill(3 * u, 0, 4 * u, 10 * u, kWhite);
                Fill(3 * u, 3 * u, 4 * u, 4 * u, kLightGrey);
                m_p.setPen(m_wall);
                Path({{3 * u, 0}, {3 * u, 10 * u}, {3 * u, 0}});
                Path({{7 * u, 0}, {7 * u, 10 * u}, {7 * u, 0}});
                m_p.setPen(Qt::NoPen);
                m_p.setBrush(kWhite);
                const QPointF arch[] = {Corner(0, 7 * u),      Corner(4 * u, 5 * u),
                                        Corner(6 * u, 5 * u),  Corner(10 * u, 7 * u),
                                        Corner(10 * u, 3 * u), Corner(6 * u, u),
                                        Corner(4 * u, u),      Corner(0, 3 * u)};
                m_p.drawPolygon(arch, 8);
                m_p.setPen(m_wall);
                Path({{0, 7 * u},
                      {4 * u, 5 * u},
                      {6 * u, 5 * u},
                      {10 * u, 7 * u},
                      {6 * u, 5 * u},
                      {4 * u, 5 * u},
                      {0, 7 * u}});
                Path({{10 * u, 3 * u},
                      {6 * u, u},
                      {4 * u, u},
                      {0, 3 * u},
                      {4 * u, u},
                      {6 * u, u},
                      {10 * u, 3 * u}});
                break;
            }
            default:
                Fill(u, u, 8 * u, 8 * u, kGrey);
                break;
        }
    }

private:
    QPointF Corner(int a, int b) const { return QPointF(m_x + a, m_y + b); }
    QPointF Centre(int a, int b) const { return QPointF(m_x + a + 0.5, m_y + b + 0.5); }

    void Fill(int a, int b, int w, int h, const QColor& c) {
        m_p.fillRect(QRectF(m_x + a, m_y + b, w, h), c);
    }
    // Filled between corners, radius r about (a, b); angles in degrees, counterclockwise.
    void Pie(int a, int b, int r, int nStart, int nSpan) {
        m_p.drawPie(QRectF(m_x + a - r, m_y + b - r, 2 * r, 2 * r), nStart * 16, nSpan * 16);
    }
    void Arc(int a, int b, int r, int nStart, int nSpan) {
        m_p.drawArc(QRectF(m_x + a - r + 0.5, m_y + b - r + 0.5, 2 * r, 2 * r), nStart * 16,
                    nSpan * 16);
    }
    // A quarter ring about corner (a, b) of the cell, the quarter starting at nStart.
    void Turn(int a, int b, int nStart) {
        Pie(a, b, 7 * m_u, nStart, 90);
        m_p.setBrush(kBackground);
        Pie(a, b, 3 * m_u, nStart, 90);
        m_p.setPen(m_wall);
        Arc(a, b, 3 * m_u, nStart, 90);
        Arc(a, b, 7 * m_u, nStart, 90);
    }
    // Segments through pixel centres, each stopping one step before its end point.
    void Path(std::initializer_list<QPoint> points) {
        const QPoint* pPrev = nullptr;
        for (const QPoint& q : points) {
            if (pPrev != nullptr) {
                const QPointF a = Centre(pPrev->x(), pPrev->y());
                const QPointF b = Centre(q.x(), q.y());
                const int n = std::max(std::abs(q.x() - pPrev->x()), std::abs(q.y() - pPrev->y()));
                if (n > 1) {
                    m_p.drawLine(a, a + (b - a) * (n - 1) / n);
                } else if (n == 1) {
                    m_p.drawPoint(a);
                }
            }
            pPrev = &q;
        }
    }

    QPainter& m_p;
    const QPen& m_wall;
    int m_x;
    int m_y;
    int m_u;
};

void DrawMazeDirect(QPainter& p, const CTressalineDoc& doc, int cx, int cy, bool bAntialias) {
    p.setRenderHint(QPainter::Antialiasing, bAntialias);
    const int nCols = doc.m_nCols - 4;
    const int nRows = doc.m_nRows - 4;
    const int unit = std::min(cx / (10 * nCols), cy / (10 * nRows));
    const int left = (cx - 10 * unit * nCols) / 2;
    const int top = (cy - 10 * unit * nRows) / 2;
    p.fillRect(QRectF(left, top, 10 * unit * nCols, 10 * unit * nRows), kBackground);
    const QPen wall(QBrush(Qt::black), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    for (int r = 0; r < nRows; ++r) {
        for (int c = 0; c < nCols; ++c) {
            CDirectCell(p, wall, left + 10 * unit * c, top + 10 * unit * r, unit)
                .Draw(doc.m_aCell[r + 2][c + 2]);
        }
    }
}

// ---------------------------------------------------------------------------------------

// The argument: 1 with antialiasing, 0 without; the device context's own choice is
// CPainterDC::kAntialias, the other one is measured for comparison. Every call is drawn
// (no picture cache), as the baseline draws them.
void BM_OnDrawPainterDC(benchmark::State& state) {
    CMazeScene scene(1280, 960);
    QImage img(1280, 960, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (auto _ : state) {
        QPainter painter(&img);
        CPainterDC dc(&painter);
        dc.SetPictureCache(nullptr);
        painter.setRenderHint(QPainter::Antialiasing, state.range(0) != 0);
        scene.View().OnDraw(&dc);
    }
}
BENCHMARK(BM_OnDrawPainterDC)->ArgName("aa")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_BaselineQPainter(benchmark::State& state) {
    CMazeScene scene(1280, 960);
    QImage img(1280, 960, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (auto _ : state) {
        QPainter painter(&img);
        DrawMazeDirect(painter, scene.Doc(), 1280, 960, state.range(0) != 0);
    }
    // How far the baseline's picture is from the device context's: the share of pixels that
    // differ (the pies' rays differ by the painter's +1 steps, curves' rims by a shade).
    QImage ref(1280, 960, QImage::Format_RGB32);
    ref.fill(Qt::white);
    {
        QPainter painter(&ref);
        CPainterDC dc(&painter);
        dc.SetPictureCache(nullptr);
        painter.setRenderHint(QPainter::Antialiasing, state.range(0) != 0);
        scene.View().OnDraw(&dc);
    }
    int nDiffer = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            nDiffer += img.pixel(x, y) != ref.pixel(x, y);
        }
    }
    state.counters["differing_pixels_pct"] = 100.0 * nDiffer / (img.width() * img.height());
}
BENCHMARK(BM_BaselineQPainter)->ArgName("aa")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_OnDrawNullDC(benchmark::State& state) {
    CMazeScene scene(1280, 960);
    CNullDC dc;
    for (auto _ : state) {
        scene.View().OnDraw(&dc);
    }
}
BENCHMARK(BM_OnDrawNullDC)->Unit(benchmark::kMicrosecond);

// A whole repaint as the window does it: erase the client area, then OnDraw; with the
// device context's picture cache (cache:1), kept across the repaints as the program keeps
// it, or with every call drawn (cache:0), the baseline to compare it with. Run them with
// --benchmark_repetitions and --benchmark_enable_random_interleaving to interleave them.
// Counters: the share of groups blitted from the cache, and the share of pixels that differ
// from the baseline's picture and by how many levels at most.
void BM_Repaint(benchmark::State& state) {
    const int cx = static_cast<int>(state.range(0));
    const int cy = static_cast<int>(state.range(1));
    const bool bCache = state.range(2) != 0;
    CMazeScene scene(cx, cy);
    CPictureCache cache;
    auto repaint = [&](QImage& img, CPictureCache* pCache) {
        QPainter painter(&img);
        painter.fillRect(img.rect(), Qt::white);
        CPainterDC dc(&painter);
        dc.SetPictureCache(pCache);
        scene.View().OnDraw(&dc);
    };
    QImage img(cx, cy, QImage::Format_RGB32);
    for (auto _ : state) {
        repaint(img, bCache ? &cache : nullptr);
    }
    const CPictureCache::CStats& stats = cache.GetStats();
    state.counters["hits_pct"] = stats.nLookups > 0 ? 100.0 * stats.nHits / stats.nLookups : 0.0;
    QImage ref(cx, cy, QImage::Format_RGB32);
    repaint(ref, nullptr);
    int nDiffer = 0;
    int nMaxLevels = 0;
    for (int y = 0; y < cy; ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        const QRgb* b = reinterpret_cast<const QRgb*>(ref.constScanLine(y));
        for (int x = 0; x < cx; ++x) {
            const int d =
                std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                          std::abs(qBlue(a[x]) - qBlue(b[x]))});
            nDiffer += d != 0;
            nMaxLevels = std::max(nMaxLevels, d);
        }
    }
    state.counters["differing_pixels_pct"] = 100.0 * nDiffer / (static_cast<double>(cx) * cy);
    state.counters["max_levels"] = nMaxLevels;
}
BENCHMARK(BM_Repaint)
    ->ArgNames({"w", "h", "cache"})
    ->ArgsProduct({{1920}, {1080}, {1, 0}})
    ->ArgsProduct({{400}, {400}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
