// Maze > Generate at 24x32 in the desktop program, started in this process on the Qt
// platform (offscreen unless QT_QPA_PLATFORM says otherwise): the command delivered as the
// menu item delivers it, through the platform's command path and the frame's routing to the
// document, followed by the repaint that it asks for, done at once. Beside it, at the same
// window sizes, the baselines: the generation alone (the document's handler called
// directly), the repaint alone of an unchanged maze, and the two called directly one after
// the other. Their ratios show what the command path, the routing and the invalidation add.
//
// Window sizes: the program's opening 400x400 and a maximised-like 1920x1080 (outer sizes;
// the offscreen platform has no decorations, so the view is that less the menu bar).
//
// Also the repaint of a generated maze with the painter's picture cache (cache:1) beside
// every call drawn (cache:0), each repaint followed by a round trip to the window system,
// so that on a real display (QT_QPA_PLATFORM=xcb under xvfb-run) the frame has reached the
// X server when it is counted. Interleave them with --benchmark_repetitions and
// --benchmark_enable_random_interleaving.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QWindow>
#include <cstdio>

#include "framework/FrameWnd.h"
#include "framework/Resources.h"
#include "framework/WinApp.h"
#include "framework/qt/PainterDC.h"
#include "framework/qt/PictureCache.h"
#include "framework/qt/QtFrameWindow.h"
#include "framework/qt/QtPlatform.h"
#include "maze/TressalineDoc.h"
#include "res/resource.h"
#include "tests/support/QtProgramSupport.h"

namespace {

// Counts the paint events that reach a widget.
class CPaintCounter : public QObject {
public:
    int m_nPaints = 0;

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override {
        m_nPaints += pEvent->type() == QEvent::Paint;
        return false;
    }
};

// Runs the event loop until done() holds or nMs milliseconds have passed; whether it held.
template <typename Done>
bool WaitFor(Done done, int nMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > nMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Runs the event loop for nMs milliseconds.
void Settle(int nMs) {
    WaitFor([] { return false; }, nMs);
}

// The running program: its frame, main window, view widget and document.
struct CDesktop {
    CQtPlatform* pPlatform = nullptr;
    CFrameWnd* pFrame = nullptr;
    CQtFrameWindow* pWindow = nullptr;
    QWidget* pView = nullptr;
    CTressalineDoc* pDoc = nullptr;
    CPaintCounter paints;
};
CDesktop* g_pDesktop = nullptr;

// Starts the program as its main does with no arguments; false when it did not come up.
bool StartProgram(CDesktop& desktop) {
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr) {
        return false;
    }
    pApp->m_args.clear();
    if (!pApp->InitInstance() || pApp->m_pMainWnd == nullptr) {
        return false;
    }
    desktop.pFrame = pApp->m_pMainWnd;
    desktop.pWindow =
        dynamic_cast<CQtFrameWindow*>(desktop.pPlatform->GetWidget(desktop.pFrame->m_hWnd));
    desktop.pDoc = dynamic_cast<CTressalineDoc*>(desktop.pFrame->GetActiveDocument());
    if (desktop.pWindow == nullptr || desktop.pDoc == nullptr) {
        return false;
    }
    desktop.pView = desktop.pWindow->centralWidget();
    if (desktop.pView == nullptr || !WaitFor(
                                        [&] {
                                            const QWindow* pHandle =
                                                desktop.pWindow->windowHandle();
                                            return pHandle != nullptr && pHandle->isExposed();
                                        },
                                        5000)) {
        return false;
    }
    desktop.pView->installEventFilter(&desktop.paints);
    // The 24x32 grid, chosen as from the Size menu.
    desktop.pPlatform->Command(desktop.pFrame->m_hWnd, ID_SIZE_24X32, false);
    QCoreApplication::processEvents();
    return desktop.pDoc->m_nLevel == 8;
}

// Gives the window the outer size, lets the resize settle and names the view's size.
void SetWindowSize(benchmark::State& state, QSize outer) {
    g_pDesktop->pWindow->SetOuterSize(outer);
    Settle(20);
    const QSize view = g_pDesktop->pView->size();
    state.SetLabel("view " + std::to_string(view.width()) + "x" + std::to_string(view.height()));
    if (g_pDesktop->pWindow->frameGeometry().size() != outer) {
        state.SkipWithError("the window did not take the requested size");
    }
}

QSize OuterSize(benchmark::State& state) {
    return QSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

// Every generation starts from its own seed; each benchmark runs through the same seeds.
class CSeeds {
public:
    void Next() { g_pDesktop->pDoc->m_random.Seed(m_nSeed++); }

private:
    unsigned m_nSeed = 1;
};

// Shares of the view's pixels that are passages (white) and walls (dark) after the run, so
// that a run that painted nothing, or only the empty grid, shows.
void ReportPicture(benchmark::State& state, int nPaintsBefore, std::int64_t nExpectedPaints) {
    // Counted before the grab below, which paints the view once more.
    const int nPaints = g_pDesktop->paints.m_nPaints - nPaintsBefore;
    state.counters["paints_per_iter"] =
        state.iterations() > 0 ? static_cast<double>(nPaints) / state.iterations() : 0.0;
    if (nExpectedPaints >= 0 && nPaints != nExpectedPaints) {
        state.SkipWithError("the view was not painted once per iteration");
    }
    const QImage image = g_pDesktop->pView->grab().toImage().convertToFormat(QImage::Format_RGB32);
    long nWhite = 0;
    long nDark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            nWhite += c == qRgb(255, 255, 255);
            nDark += qRed(c) < 64 && qGreen(c) < 64 && qBlue(c) < 64;
        }
    }
    const double nPixels = static_cast<double>(image.width()) * image.height();
    state.counters["dark_pct"] = 100.0 * nDark / nPixels;
    state.counters["white_pct"] = 100.0 * nWhite / nPixels;
}

// Maze > Generate as the menu item sends it, then the repaint it asked for, done at once.
void BM_CommandGenerateAndRepaint(benchmark::State& state) {
    SetWindowSize(state, OuterSize(state));
    const HWND hFrame = g_pDesktop->pFrame->m_hWnd;
    const int nCommandsBefore = g_pDesktop->pPlatform->GetCommandCount();
    const int nPaintsBefore = g_pDesktop->paints.m_nPaints;
    CSeeds seeds;
    for (auto _ : state) {
        seeds.Next();
        g_pDesktop->pPlatform->Command(hFrame, ID_MAZE_GENERATE, false);
        g_pDesktop->pView->repaint();
    }
    if (g_pDesktop->pPlatform->GetCommandCount() - nCommandsBefore != state.iterations() ||
        !g_pDesktop->pPlatform->WasLastCommandHandled()) {
        state.SkipWithError("the command was not delivered and handled each time");
    }
    ReportPicture(state, nPaintsBefore, state.iterations());
}

// The command alone, without the repaint: beside the generation alone this isolates what
// the command path and routing add, which the repaint's spread would otherwise hide.
void BM_CommandGenerateOnly(benchmark::State& state) {
    SetWindowSize(state, OuterSize(state));
    const HWND hFrame = g_pDesktop->pFrame->m_hWnd;
    const int nCommandsBefore = g_pDesktop->pPlatform->GetCommandCount();
    const int nPaintsBefore = g_pDesktop->paints.m_nPaints;
    CSeeds seeds;
    for (auto _ : state) {
        seeds.Next();
        g_pDesktop->pPlatform->Command(hFrame, ID_MAZE_GENERATE, false);
    }
    if (g_pDesktop->pPlatform->GetCommandCount() - nCommandsBefore != state.iterations() ||
        !g_pDesktop->pPlatform->WasLastCommandHandled()) {
        state.SkipWithError("the command was not delivered and handled each time");
    }
    ReportPicture(state, nPaintsBefore, 0);
    QCoreApplication::processEvents();
}

// Baseline: the generation alone, the document's handler called directly (it still tells
// the view to invalidate itself, which only marks the widget for a later paint).
void BM_BaselineGenerateOnly(benchmark::State& state) {
    SetWindowSize(state, OuterSize(state));
    const int nPaintsBefore = g_pDesktop->paints.m_nPaints;
    CSeeds seeds;
    for (auto _ : state) {
        seeds.Next();
        g_pDesktop->pDoc->OnMazeGenerate();
    }
    ReportPicture(state, nPaintsBefore, 0);
    QCoreApplication::processEvents();
}

// Baseline: the repaint alone, of a maze generated once beforehand.
void BM_BaselineRepaintOnly(benchmark::State& state) {
    SetWindowSize(state, OuterSize(state));
    g_pDesktop->pDoc->m_random.Seed(1);
    g_pDesktop->pDoc->OnMazeGenerate();
    QCoreApplication::processEvents();
    const int nPaintsBefore = g_pDesktop->paints.m_nPaints;
    for (auto _ : state) {
        g_pDesktop->pView->repaint();
    }
    ReportPicture(state, nPaintsBefore, state.iterations());
}

// Baseline: the generation and the repaint called directly one after the other; what the
// full path costs beyond this is the command path and routing.
void BM_BaselineGenerateThenRepaint(benchmark::State& state) {
    SetWindowSize(state, OuterSize(state));
    const int nPaintsBefore = g_pDesktop->paints.m_nPaints;
    CSeeds seeds;
    for (auto _ : state) {
        seeds.Next();
        g_pDesktop->pDoc->OnMazeGenerate();
        g_pDesktop->pView->repaint();
    }
    ReportPicture(state, nPaintsBefore, state.iterations());
}

// The repaint of an unchanged maze, flushed to the window system, with or without the cache.
void BM_RepaintFlushed(benchmark::State& state) {
    SetWindowSize(state, OuterSize(state));
    const bool bCache = state.range(2) != 0;
    g_pDesktop->pDoc->m_random.Seed(1);
    g_pDesktop->pDoc->OnMazeGenerate();
    QCoreApplication::processEvents();
    const bool bDefault = CPainterDC::GetPictureCacheDefault();
    CPainterDC::SetPictureCacheDefault(bCache);
    const CPictureCache::CStats before = CPictureCache::Shared().GetStats();
    const int nPaintsBefore = g_pDesktop->paints.m_nPaints;
    for (auto _ : state) {
        g_pDesktop->pView->repaint();
        QGuiApplication::sync();
    }
    const CPictureCache::CStats after = CPictureCache::Shared().GetStats();
    const double nLookups = static_cast<double>(after.nLookups - before.nLookups);
    state.counters["hits_pct"] =
        nLookups > 0 ? 100.0 * static_cast<double>(after.nHits - before.nHits) / nLookups : 0.0;
    ReportPicture(state, nPaintsBefore, state.iterations());
    CPainterDC::SetPictureCacheDefault(bDefault);
}

void WindowSizes(benchmark::internal::Benchmark* pBench) {
    pBench->ArgNames({"w", "h"})->Args({400, 400})->Args({1920, 1080});
    pBench->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_CommandGenerateAndRepaint)->Apply(WindowSizes);
BENCHMARK(BM_BaselineGenerateThenRepaint)->Apply(WindowSizes);
BENCHMARK(BM_CommandGenerateOnly)->Apply(WindowSizes);
BENCHMARK(BM_BaselineGenerateOnly)->Apply(WindowSizes);
BENCHMARK(BM_BaselineRepaintOnly)->Apply(WindowSizes);
BENCHMARK(BM_RepaintFlushed)
    ->ArgNames({"w", "h", "cache"})
    ->ArgsProduct({{400}, {400}, {1, 0}})
    ->ArgsProduct({{1920}, {1080}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    CQtProgramApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }

    CQtPlatform platform;
    InstallQtProgramPlatform(platform);
    CDesktop desktop;
    desktop.pPlatform = &platform;
    if (!StartProgram(desktop)) {
        std::fprintf(stderr, "bench_desktop: the program did not start\n");
        AfxWinTerm();
        return 1;
    }
    g_pDesktop = &desktop;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    g_pDesktop = nullptr;
    desktop.pView->removeEventFilter(&desktop.paints);
    AfxWinTerm();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
