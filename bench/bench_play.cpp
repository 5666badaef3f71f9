// Painting a game on a generated 24x32 maze at 1920x1080: a whole repaint (erase, the
// view's OnDraw, the walk's trail and marker) against what one move paints again, the cell
// left and the cell entered: either completely through the cell painter (DrawCells) or
// copied back from a picture of the maze kept aside with only the walk drawn over them
// (DrawWalk). The walk stands halfway along the solver's way; each move is a step on and
// the next one a step back, so that the walk stays there.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <vector>

#include "framework/qt/PainterDC.h"
#include "framework/qt/PictureCache.h"
#include "maze/MazeSolver.h"
#include "maze/MazeWalker.h"
#include "maze/TressalineDoc.h"
#include "tests/support/FakeMazeScene.h"
#include "view/PlayPainter.h"
#include "view/TressalineView.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// The direction from place a to its neighbour b.
int Toward(const CMazePlace& a, const CMazePlace& b) {
    constexpr int kDx[4] = {1, 0, -1, 0};
    constexpr int kDy[4] = {0, -1, 0, 1};
    for (int d = 0; d < 4; ++d) {
        if (b.nCol == a.nCol + kDx[d] && b.nRow == a.nRow + kDy[d]) {
            return d;
        }
    }
    return -1;
}

// The maze of the drawing benchmarks, the view on it in a full-HD client area, and a walk
// halfway along its way.
class CPlayScene : public CFakeMazeScene {
public:
    CPlayScene()
        : CFakeMazeScene(&CTressalineDoc::OnSize24x32, 4242u, kWidth, kHeight),
          m_painter(&View()),
          m_walk(Doc()) {
        CMazeSolver solver;
        solver.Solve(Doc());
        for (int i = 0; i < solver.GetPathLength(); ++i) {
            m_way.push_back(solver.GetPlace(i));
        }
        for (std::size_t i = 1; i <= m_way.size() / 2; ++i) {
            m_walk.Move(Toward(m_way[i - 1], m_way[i]));
        }
        m_nNext = static_cast<int>(m_way.size() / 2) + 1;
    }

    // One move, on and back by turns; the cells it changed.
    std::vector<CPoint> Move() {
        const std::vector<CMazePlace> before = m_walk.GetTrail();
        if (m_bOn) {
            m_walk.Move(Toward(m_way[m_nNext - 1], m_way[m_nNext]));
        } else {
            m_walk.Undo();
        }
        m_bOn = !m_bOn;
        return CPlayPainter::ChangedCells(before, m_walk.GetTrail());
    }

    const CPlayPainter& Painter() const { return m_painter; }
    const CMazeWalker& Walk() const { return m_walk; }

    // A whole repaint as the window does it: erase, OnDraw, then the walk unless bWalk is
    // false.
    void Repaint(QImage& img, CPictureCache* pCache, bool bWalk = true) {
        QPainter painter(&img);
        painter.fillRect(img.rect(), Qt::white);
        CPainterDC dc(&painter);
        dc.SetPictureCache(pCache);
        View().OnDraw(&dc);
        if (bWalk) {
            m_painter.DrawAll(&dc, m_walk);
        }
    }

private:
    CPlayPainter m_painter;
    CMazeWalker m_walk;
    std::vector<CMazePlace> m_way;
    int m_nNext = 0;
    bool m_bOn = true;
};

// The argument: 1 with the device context's picture cache, kept across repaints as the
// program keeps it, 0 with every call drawn.
void BM_PlayFullRepaint(benchmark::State& state) {
    CPlayScene scene;
    CPictureCache cache;
    CPictureCache* pCache = state.range(0) != 0 ? &cache : nullptr;
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        scene.Repaint(img, pCache);
    }
}
BENCHMARK(BM_PlayFullRepaint)->ArgName("cache")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// One move: the two cells painted again through the cell painter.
void BM_PlayMoveDrawCells(benchmark::State& state) {
    CPlayScene scene;
    CPictureCache cache;
    CPictureCache* pCache = state.range(0) != 0 ? &cache : nullptr;
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    scene.Repaint(img, pCache);
    for (auto _ : state) {
        const std::vector<CPoint> cells = scene.Move();
        QPainter painter(&img);
        CPainterDC dc(&painter);
        dc.SetPictureCache(pCache);
        scene.Painter().DrawCells(&dc, scene.Walk(), cells);
    }
}
BENCHMARK(BM_PlayMoveDrawCells)->ArgName("cache")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// One move: the two cells' squares copied back from the maze's picture, then the walk in
// them.
void BM_PlayMoveDrawWalk(benchmark::State& state) {
    CPlayScene scene;
    QImage maze(kWidth, kHeight, QImage::Format_RGB32);
    scene.Repaint(maze, nullptr, false);
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    scene.Repaint(img, nullptr);
    for (auto _ : state) {
        const std::vector<CPoint> cells = scene.Move();
        QPainter painter(&img);
        for (const CPoint& cell : cells) {
            const CRect r = scene.Painter().GetCellRect(cell.x, cell.y);
            const QRect square(r.left, r.top, r.Width(), r.Height());
            painter.drawImage(square, maze, square);
        }
        CPainterDC dc(&painter);
        dc.SetPictureCache(nullptr);
        scene.Painter().DrawWalk(&dc, scene.Walk(), cells);
    }
}
BENCHMARK(BM_PlayMoveDrawWalk)->Unit(benchmark::kMicrosecond);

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
