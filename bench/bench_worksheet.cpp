// tressaline-render's PDF worksheets in-process: 1,000 mazes of 24x32 in one PDF, one a
// page as the tool laid them out before worksheets (the renderer's PaintPage, no marks),
// and as worksheet pages with marks and captions, one, four and six a page. Each batch
// makes its mazes from their seeds and draws them through the view; the PDF goes to memory.
//
// The repetitions of the four are interleaved at random and reported as medians, so that
// their ratios compare runs made side by side:
//   bench_worksheet [--benchmark_repetitions=N]
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <string>
#include <vector>

#include "framework/qt/PainterDC.h"
#include "sheets/MazeRenderer.h"
#include "sheets/PageComposer.h"
#include "tools/render/SheetWriter.h"

namespace {

constexpr int kMazes = 1000;
constexpr unsigned kFirstSeed = 1;
const CMazeSize kSize(24, 32);

void SetCounters(benchmark::State& state, qint64 nBytes, int nPages) {
    state.counters["pdf_bytes"] = static_cast<double>(nBytes);
    state.counters["pages"] = nPages;
    state.counters["per_maze"] = benchmark::Counter(
        kMazes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One maze a page through the renderer's own page layout, at A4 portrait inside 15 mm
// margins: the PDF of the tool before worksheets.
void BM_OneAPageBefore(benchmark::State& state) {
    CMazeRenderer renderer;
    qint64 nBytes = 0;
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
        QPainter painter(&writer);
        const CRectF area(0, 0, writer.width(), writer.height());
        for (int i = 0; i < kMazes; ++i) {
            if (i > 0) {
                writer.newPage();
            }
            renderer.Generate(kSize, kFirstSeed + static_cast<unsigned>(i));
            CPainterDC dc(&painter, TRUE);
            renderer.PaintPage(&dc, area, FALSE, std::string());
        }
        painter.end();
        nBytes = bytes.size();
        benchmark::DoNotOptimize(nBytes);
    }
    SetCounters(state, nBytes, kMazes);
}

// Worksheet pages of nPerPage mazes with their marks and captions, through the tool's PDF
// writer.
void BM_Worksheet(benchmark::State& state) {
    const int nPerPage = static_cast<int>(state.range(0));
    CMazeRenderer renderer;
    CSheetContent content;
    content.size = kSize;
    content.bMarks = TRUE;
    content.nPerPage = nPerPage;
    CPageComposer composer(renderer, content);
    qint64 nBytes = 0;
    int nPages = 0;
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        const std::unique_ptr<CSheetWriter> pWriter = MakePdfWriter(CPdfSetup());
        pWriter->Begin(&buffer);
        nPages = 0;
        for (int i = 0; i < kMazes; ++nPages) {
            CDC* pDC = pWriter->NewPage();
            if (nPages == 0) {
                composer.LayOutPage(pDC, pWriter->PageArea(), TRUE);
            }
            composer.PaintFurniture(pDC, FALSE);
            for (int nSlot = 0; nSlot < nPerPage && i < kMazes; ++nSlot, ++i) {
                renderer.Generate(kSize, kFirstSeed + static_cast<unsigned>(i));
                composer.PaintSlot(
                    pDC, nSlot, FALSE,
                    "Maze " + std::to_string(i + 1) + " of " + std::to_string(kMazes));
            }
        }
        pWriter->End();
        nBytes = bytes.size();
        benchmark::DoNotOptimize(nBytes);
    }
    SetCounters(state, nBytes, nPages);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::RegisterBenchmark("BM_OneAPageBefore", BM_OneAPageBefore)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    for (int nPerPage : {1, 4, 6}) {
        benchmark::RegisterBenchmark("BM_Worksheet", BM_Worksheet)
            ->Arg(nPerPage)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    // Interleaved repetitions and their medians, unless the command line says otherwise.
    std::vector<std::string> defaults = {"--benchmark_enable_random_interleaving=true",
                                         "--benchmark_repetitions=7",
                                         "--benchmark_report_aggregates_only=true"};
    std::vector<char*> args(argv, argv + argc);
    for (std::string& s : defaults) {
        args.insert(args.begin() + 1, s.data());
    }
    int nArgs = static_cast<int>(args.size());
    benchmark::Initialize(&nArgs, args.data());
    if (benchmark::ReportUnrecognizedArguments(nArgs, args.data())) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
