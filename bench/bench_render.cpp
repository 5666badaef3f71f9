// tressaline-render in-process: one 24x32 maze drawn through the view into an image and
// encoded as PNG, and 1,000 mazes into one PDF; each beside a baseline that makes the same
// drawing calls straight on a plain antialiased QPainter, followed by the same encoding.
// The baseline's calls are recorded once from the tool's own drawing by a paint engine
// that keeps each path, line and rectangle with its pen, brush and transform; replaying
// them is what a program without the document, view, cell painter and device context
// would have to do to paint the same picture.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <memory>
#include <vector>

#include "framework/qt/PainterDC.h"
#include "sheets/MazeRenderer.h"

namespace {

constexpr int kLevel24x32 = 8;
constexpr unsigned kSeed = 1;
constexpr int kPdfMazes = 1000;

// A paint device that keeps what is painted on it as a list of drawing calls.
class CCallRecorder : public QPaintDevice {
public:
    CCallRecorder(QSize size, int nDpi) : m_size(size), m_nDpi(nDpi) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    // Paints the calls with pPainter, setting pen, brush and transform only where they change.
    void Replay(QPainter* pPainter) const { m_engine.Replay(pPainter); }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            case PdmWidth:
                return m_size.width();
            case PdmHeight:
                return m_size.height();
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return m_nDpi;
            case PdmDepth:
                return 32;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return static_cast<int>(devicePixelRatioFScale());
            default:
                return 0;
        }
    }

private:
    class CEngine : public QPaintEngine {
    public:
        CEngine() : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        Type type() const override { return User; }
        void updateState(const QPaintEngineState& state) override {
            if (state.state() & DirtyPen) {
                m_pen = state.pen();
            }
            if (state.state() & DirtyBrush) {
                m_brush = state.brush();
            }
            if (state.state() & DirtyTransform) {
                m_transform = state.transform();
            }
        }
        void drawPath(const QPainterPath& path) override { Add().path = path; }
        void drawRects(const QRectF* pRects, int n) override {
            Add().rects.assign(pRects, pRects + n);
        }
        void drawLines(const QLineF* pLines, int n) override {
            Add().lines.assign(pLines, pLines + n);
        }
        void drawPolygon(const QPointF* pPoints, int n, PolygonDrawMode) override {
            QPainterPath path;
            path.addPolygon(QPolygonF(QList<QPointF>(pPoints, pPoints + n)));
            path.closeSubpath();
            Add().path = path;
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void Replay(QPainter* p) const {
            p->setRenderHint(QPainter::Antialiasing, true);
            for (std::size_t i = 0; i < m_calls.size(); ++i) {
                const CCall& c = m_calls[i];
                if (i == 0 || c.pen != m_calls[i - 1].pen) {
                    p->setPen(c.pen);
                }
                if (i == 0 || c.brush != m_calls[i - 1].brush) {
                    p->setBrush(c.brush);
                }
                if (i == 0 || c.transform != m_calls[i - 1].transform) {
                    p->setTransform(c.transform);
                }
                if (!c.rects.empty()) {
                    p->drawRects(c.rects.data(), static_cast<int>(c.rects.size()));
                } else if (!c.lines.empty()) {
                    p->drawLines(c.lines.data(), static_cast<int>(c.lines.size()));
                } else {
                    p->drawPath(c.path);
                }
            }
        }

    private:
        struct CCall {
            QPen pen;
            QBrush brush;
            QTransform transform;
            QPainterPath path;
            std::vector<QRectF> rects;
            std::vector<QLineF> lines;
        };
        CCall& Add() {
            m_calls.push_back(CCall{m_pen, m_brush, m_transform, {}, {}, {}});
            return m_calls.back();
        }
        QPen m_pen;
        QBrush m_brush;
        QTransform m_transform;
        std::vector<CCall> m_calls;
    };

    QSize m_size;
    int m_nDpi;
    mutable CEngine m_engine;
};

QByteArray EncodePng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void SetPictureCounters(benchmark::State& state, const QSize& size, qint64 nBytes) {
    state.counters["width"] = size.width();
    state.counters["height"] = size.height();
    state.counters["png_bytes"] = static_cast<double>(nBytes);
}

// The tool's path: the view's OnDraw through the painter device context, then PNG.
void BM_MazePng(benchmark::State& state) {
    const int nUnit = static_cast<int>(state.range(0));
    CMazeRenderer renderer;
    renderer.Generate(kLevel24x32, kSeed);
    const CSize picture = renderer.PictureSize(nUnit, FALSE);
    const QSize size(picture.cx, picture.cy);
    qint64 nBytes = 0;
    for (auto _ : state) {
        QImage image(size, QImage::Format_RGB32);
        QPainter painter(&image);
        {
            CPainterDC dc(&painter, FALSE);
            renderer.PaintPicture(&dc, nUnit, FALSE, std::string());
        }
        painter.end();
        nBytes = EncodePng(image).size();
        benchmark::DoNotOptimize(nBytes);
    }
    SetPictureCounters(state, size, nBytes);
}

// The same painter calls on a plain antialiased QPainter, and the same encoding.
void BM_PainterPngBaseline(benchmark::State& state) {
    const int nUnit = static_cast<int>(state.range(0));
    CMazeRenderer renderer;
    renderer.Generate(kLevel24x32, kSeed);
    const CSize picture = renderer.PictureSize(nUnit, FALSE);
    const QSize size(picture.cx, picture.cy);
    CCallRecorder calls(size, 96);
    {
        QPainter recorder(&calls);
        CPainterDC dc(&recorder, FALSE);
        renderer.PaintPicture(&dc, nUnit, FALSE, std::string());
    }
    qint64 nBytes = 0;
    for (auto _ : state) {
        QImage image(size, QImage::Format_RGB32);
        QPainter painter(&image);
        calls.Replay(&painter);
        painter.end();
        nBytes = EncodePng(image).size();
        benchmark::DoNotOptimize(nBytes);
    }
    SetPictureCounters(state, size, nBytes);
}

// The encoding alone, of the tool's picture: the part that no drawing path can save.
void BM_PngEncodeOnly(benchmark::State& state) {
    const int nUnit = static_cast<int>(state.range(0));
    CMazeRenderer renderer;
    renderer.Generate(kLevel24x32, kSeed);
    const CSize picture = renderer.PictureSize(nUnit, FALSE);
    const QSize size(picture.cx, picture.cy);
    QImage image(size, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        CPainterDC dc(&painter, FALSE);
        renderer.PaintPicture(&dc, nUnit, FALSE, std::string());
    }
    qint64 nBytes = 0;
    for (auto _ : state) {
        nBytes = EncodePng(image).size();
        benchmark::DoNotOptimize(nBytes);
    }
    SetPictureCounters(state, size, nBytes);
}

// A PDF writer on memory, A4 portrait with the tool's margins.
struct CPdfInMemory {
    QByteArray bytes;
    QBuffer buffer{&bytes};
    QPdfWriter writer{&buffer};
    CPdfInMemory() {
        buffer.open(QIODevice::WriteOnly);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
    }
    CRectF Area() const { return CRectF(0, 0, writer.width(), writer.height()); }
};

// The tool's path for a worksheet of 1,000 mazes of 24x32: each made from its seed and
// drawn on its own page through the view's printing layout, scaled to the paper.
void BM_Pdf1000Mazes(benchmark::State& state) {
    CMazeRenderer renderer;
    qint64 nBytes = 0;
    for (auto _ : state) {
        CPdfInMemory pdf;
        QPainter painter(&pdf.writer);
        for (int i = 0; i < kPdfMazes; ++i) {
            if (i > 0) {
                pdf.writer.newPage();
            }
            renderer.Generate(kLevel24x32, kSeed + static_cast<unsigned>(i));
            CPainterDC dc(&painter, TRUE);
            renderer.PaintPage(&dc, pdf.Area(), FALSE, std::string());
        }
        painter.end();
        nBytes = pdf.bytes.size();
        benchmark::DoNotOptimize(nBytes);
    }
    state.counters["pdf_bytes"] = static_cast<double>(nBytes);
    state.counters["per_page"] = benchmark::Counter(
        kPdfMazes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The same kind of 1,000 pages as drawing calls replayed on a plain QPainter: the pages of
// ten mazes, recorded before timing at the PDF's resolution, each used a hundred times,
// so that neither generation nor the view is timed.
void BM_PdfPainterBaseline(benchmark::State& state) {
    constexpr int kRecorded = 10;
    CMazeRenderer renderer;
    std::vector<std::unique_ptr<CCallRecorder>> pages;
    {
        CPdfInMemory pdf;
        for (int i = 0; i < kRecorded; ++i) {
            renderer.Generate(kLevel24x32, kSeed + static_cast<unsigned>(i));
            pages.push_back(std::make_unique<CCallRecorder>(
                QSize(pdf.writer.width(), pdf.writer.height()), pdf.writer.resolution()));
            QPainter recorder(pages.back().get());
            CPainterDC dc(&recorder, TRUE);
            renderer.PaintPage(&dc, pdf.Area(), FALSE, std::string());
        }
    }
    qint64 nBytes = 0;
    for (auto _ : state) {
        CPdfInMemory pdf;
        QPainter painter(&pdf.writer);
        for (int i = 0; i < kPdfMazes; ++i) {
            if (i > 0) {
                pdf.writer.newPage();
            }
            pages[i % kRecorded]->Replay(&painter);
        }
        painter.end();
        nBytes = pdf.bytes.size();
        benchmark::DoNotOptimize(nBytes);
    }
    state.counters["pdf_bytes"] = static_cast<double>(nBytes);
    state.counters["per_page"] = benchmark::Counter(
        kPdfMazes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Unit 1 is 320x240 and unit 2 640x480: the two sides of a picture of about 512x384.
    for (int nUnit : {1, 2}) {
        benchmark::RegisterBenchmark("BM_MazePng", BM_MazePng)
            ->Arg(nUnit)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_PainterPngBaseline", BM_PainterPngBaseline)
            ->Arg(nUnit)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_PngEncodeOnly", BM_PngEncodeOnly)
            ->Arg(nUnit)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_Pdf1000Mazes", BM_Pdf1000Mazes)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("BM_PdfPainterBaseline", BM_PdfPainterBaseline)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
