// The walk of a game painted on real images through the painter device context: the
// marker, the trail along passages, over a crossing and beneath one, in the program's
// colours and in the render tool's ink style, and cells painted again after moves against
// the whole picture painted afresh. The pictures are saved under the build tree's pictures/
// folder for a look.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/qt/PainterDC.h"
#include "maze/MazeSolver.h"
#include "maze/MazeWalker.h"
#include "maze/TressalineDoc.h"
#include "sheets/RenderStyle.h"
#include "sheets/StyleDC.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/HandMaze.h"
#include "view/PlayPainter.h"
#include "view/TressalineView.h"

namespace {

constexpr QRgb kWhite = 0xFFFFFF;
constexpr QRgb kLightGrey = 0xC0C0C0;  // the passage beneath, under the arch's edge
constexpr QRgb kGround = 0xFF0000;     // around the maze: a colour no figure uses
constexpr int E = CMazeWalker::DIR_EAST, S = CMazeWalker::DIR_SOUTH;
constexpr int UNDER = CMazeWalker::LAYER_UNDER;
// The hand-built maze's way from the entrance (see HandMaze).
constexpr int kWay[] = {E, E, E, S, S, E, S, S, E, E, S, E};
// How far the cell painter's figures reach over a cell's sides, in pixels at any unit:
// its walls are 3 pixels wide with round ends.
constexpr int kRim = 3;

QRgb Rgb(COLORREF clr) {
    return qRgb(GetRValue(clr), GetGValue(clr), GetBValue(clr)) & 0xFFFFFF;
}

QRgb At(const QImage& img, int x, int y) {
    return img.pixel(x, y) & 0xFFFFFF;
}

// Whether a pixel is colour c within the few levels per channel that antialiasing leaves
// on a pixel nearly covered.
bool Near(QRgb a, QRgb c) {
    return std::abs(qRed(a) - qRed(c)) <= 24 && std::abs(qGreen(a) - qGreen(c)) <= 24 &&
           std::abs(qBlue(a) - qBlue(c)) <= 24;
}

void Save(const QImage& img, const std::string& name) {
    const QString dir = QString(TRESSALINE_BINARY_DIR) + "/pictures";
    QDir().mkpath(dir);
    ASSERT_TRUE(img.save(dir + "/" + QString::fromStdString(name) + ".png"))
        << "cannot write picture " << name;
}

// The pixels in which two images of one size differ.
std::vector<QPoint> Differing(const QImage& a, const QImage& b) {
    std::vector<QPoint> points;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (pa[x] != pb[x]) {
                points.emplace_back(x, y);
            }
        }
    }
    return points;
}

// The view on a document of the test's, in a client area of cx by cy on the fake platform.
class CPlayScene {
public:
    CPlayScene(CTressalineDoc* pDoc, int cx, int cy) : m_size(cx, cy) {
        AfxSetPlatform(&m_platform);
        CREATESTRUCT cs;
        m_hFrame = m_platform.CreateFrameWindow(nullptr, cs, nullptr, nullptr, nullptr);
        m_view.m_hWnd = m_platform.CreateChildWindow(&m_view, m_hFrame, cs);
        m_platform.SetClientSize(m_view.m_hWnd, cx, cy);
        m_view.m_pDocument = pDoc;
    }
    ~CPlayScene() {
        m_view.m_pDocument = nullptr;
        m_view.m_hWnd = nullptr;
        AfxSetPlatform(nullptr);
    }
    CPlayScene(const CPlayScene&) = delete;
    CPlayScene& operator=(const CPlayScene&) = delete;

    const CPlayPainter& Painter() const { return m_painter; }

    // The whole client area painted afresh: ground, the maze, then the walk unless null;
    // every call drawn as it comes, so that pictures compare pixel for pixel.
    QImage PaintAll(const CMazeWalker* pWalk, const CRenderStyle* pStyle = nullptr,
                    const std::vector<CMazePlace>* pWay = nullptr) {
        QImage img(m_size, QImage::Format_RGB32);
        img.fill(kGround);
        QPainter painter(&img);
        CPainterDC dc(&painter);
        dc.SetPictureCache(nullptr);
        if (pStyle != nullptr) {
            CStyleDC styled(&dc, *pStyle, CStrokeRule());
            m_view.OnDraw(&styled);
            if (pWalk != nullptr) {
                m_painter.DrawAll(&styled, *pWalk, pWay);
            }
        } else {
            m_view.OnDraw(&dc);
            if (pWalk != nullptr) {
                m_painter.DrawAll(&dc, *pWalk, pWay);
            }
        }
        return img;
    }
    // The cells painted again on img.
    void PaintCells(QImage& img, const CMazeWalker& walk, const std::vector<CPoint>& cells) {
        QPainter painter(&img);
        CPainterDC dc(&painter);
        dc.SetPictureCache(nullptr);
        m_painter.DrawCells(&dc, walk, cells);
    }
    // The cells' squares put back from maze, then the walk in them painted on img.
    void PaintWalk(QImage& img, const QImage& maze, const CMazeWalker& walk,
                   const std::vector<CPoint>& cells,
                   const std::vector<CMazePlace>* pWay = nullptr) {
        QPainter painter(&img);
        for (const CPoint& cell : cells) {
            const CRect r = m_painter.GetCellRect(cell.x, cell.y);
            const QRect square(r.left, r.top, r.Width(), r.Height());
            painter.drawImage(square, maze, square);
        }
        CPainterDC dc(&painter);
        dc.SetPictureCache(nullptr);
        m_painter.DrawWalk(&dc, walk, cells, pWay);
    }

private:
    CFakePlatform m_platform;
    HWND m_hFrame = nullptr;
    CTressalineView m_view;
    CPlayPainter m_painter{&m_view};
    QSize m_size;
};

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

// The middle of a cell's side d (0 east, 1 north, 2 west, 3 south) on the passage's middle,
// one pixel inside the square r.
QPoint SideMiddle(const CRect& r, int d) {
    const int cx = r.left + r.Width() / 2;
    const int cy = r.top + r.Height() / 2;
    switch (d) {
        case 0:
            return QPoint(r.right - 1, cy);
        case 1:
            return QPoint(cx, r.top);
        case 2:
            return QPoint(r.left, cy);
        default:
            return QPoint(cx, r.bottom - 1);
    }
}

// ---- what the walk looks like ------------------------------------------------------------

class PlayPaintHand : public ::testing::Test {
protected:
    // The hand-built maze at four pixels a unit, no spare room: interior cell (c, r) has
    // its corner at (40c, 40r).
    HandMaze hand;
    CPlayScene scene{&hand.doc, 320, 240};
    CMazeWalker walk{hand.doc};

    void WalkWay(int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_NE(walk.Move(kWay[i]), CMazeWalker::MOVE_BLOCKED) << "move " << i;
        }
    }
};

// Ten moves: beneath the crossing at (3, 1), over the one at (5, 4), halfway round the turn
// at (6, 4).
TEST_F(PlayPaintHand, MarkerTrailAndArchShowWhereTheyBelong) {
    WalkWay(10);
    const QImage img = scene.PaintAll(&walk);
    Save(img, "play_hand_walk");
    const QRgb clrTrail = Rgb(CPlayPainter::TRAIL);
    const QRgb clrUnder = Rgb(CPlayPainter::TRAIL_UNDER);

    const CPoint marker = scene.Painter().GetMarkerCentre(walk.GetPlace());
    EXPECT_EQ(marker, CPoint(254, 186));
    EXPECT_EQ(At(img, marker.x, marker.y), Rgb(CPlayPainter::MARKER));

    // Along the passages: the middle of every side the trail goes through, on both sides.
    const std::vector<CMazePlace>& trail = walk.GetTrail();
    for (std::size_t i = 0; i + 1 < trail.size(); ++i) {
        const CRect from = scene.Painter().GetCellRect(trail[i].nCol, trail[i].nRow);
        const CRect to = scene.Painter().GetCellRect(trail[i + 1].nCol, trail[i + 1].nRow);
        const int d = Toward(trail[i], trail[i + 1]);
        const QPoint out = SideMiddle(from, d);
        const QPoint in = SideMiddle(to, (d + 2) % 4);
        EXPECT_EQ(At(img, out.x(), out.y()), trail[i].nLayer == UNDER ? clrUnder : clrTrail)
            << "leaving place " << i;
        EXPECT_EQ(At(img, in.x(), in.y()), trail[i + 1].nLayer == UNDER ? clrUnder : clrTrail)
            << "entering place " << i + 1;
    }

    // Beneath the crossing at (3, 1), corner (120, 40): the arch keeps its white top, and
    // none of the trail shows from its upper wall (row 43) to its lower one (row 61); past
    // the lower wall the trail runs on over the passage beneath, grey at the arch's edge.
    EXPECT_EQ(At(img, 140, 52), kWhite);
    for (int y = 43; y <= 61; ++y) {
        for (int x = 136; x <= 144; ++x) {
            ASSERT_NE(At(img, x, y), clrUnder) << x << "," << y;
        }
    }
    EXPECT_EQ(At(img, 140, 42), clrUnder);
    EXPECT_EQ(At(img, 140, 64), clrUnder);
    EXPECT_EQ(At(img, 136, 64), kLightGrey);
    // Over the crossing at (5, 4), corner (200, 160): on the arch's top.
    EXPECT_EQ(At(img, 220, 172), clrTrail);
}

// Standing beneath a crossing: a ring of the marker's colour around the lighter blue, over
// the arch.
TEST_F(PlayPaintHand, MarkerBeneathCrossingIsRingOverTheArch) {
    WalkWay(4);
    const QImage img = scene.PaintAll(&walk);
    Save(img, "play_hand_beneath");
    const CPoint m = scene.Painter().GetMarkerCentre(walk.GetPlace());
    EXPECT_EQ(m, CPoint(140, 60));
    EXPECT_EQ(At(img, m.x, m.y), Rgb(CPlayPainter::TRAIL_UNDER));
    for (const QPoint& ring :
         {QPoint(m.x + 4, m.y), QPoint(m.x - 4, m.y), QPoint(m.x, m.y - 4), QPoint(m.x, m.y + 4)}) {
        EXPECT_TRUE(Near(At(img, ring.x(), ring.y()), Rgb(CPlayPainter::MARKER)))
            << ring.x() << "," << ring.y() << ": " << std::hex << At(img, ring.x(), ring.y());
    }
}

// In the ink style (greys beneath crossings, no green) the walk keeps its blues.
TEST_F(PlayPaintHand, WalkKeepsItsColoursInTheInkStyle) {
    WalkWay(10);
    const CRenderStyle ink(TRUE);
    const QImage img = scene.PaintAll(&walk, &ink);
    Save(img, "play_hand_walk_ink");
    EXPECT_EQ(At(img, 254, 186), Rgb(CPlayPainter::MARKER));
    EXPECT_EQ(At(img, 220, 172), Rgb(CPlayPainter::TRAIL));
    EXPECT_EQ(At(img, 140, 64), Rgb(CPlayPainter::TRAIL_UNDER));
    EXPECT_EQ(At(img, 136, 64), Rgb(CRenderStyle::INK_UNDER_SQUARE));
}

// ---- painting again after moves ----------------------------------------------------------

// A generated 24x32 maze at 1920x1080 (four pixels a unit) and a walk that goes along the
// solver's way past its first crossings, taking steps back and forth on the way.
class PlayPaintMoves : public ::testing::Test {
protected:
    void SetUp() override {
        doc.OnSize24x32();
        doc.m_random.Seed(4242u);
        doc.OnMazeGenerate();
        CMazeSolver solver;
        ASSERT_TRUE(solver.Solve(doc));
        for (int i = 0; i < solver.GetPathLength(); ++i) {
            way.push_back(solver.GetPlace(i));
        }
        // Up to ten places past the way's first place beneath a crossing and its first over
        // one, short of the exit.
        int nUnder = 0;
        int nOver = 0;
        for (std::size_t i = 1; i < way.size() && (nUnder == 0 || nOver == 0); ++i) {
            nLength = i + 1;
            if (doc.m_aCell[way[i].nRow][way[i].nCol] == CELL_CROSSING) {
                ++(way[i].nLayer == UNDER ? nUnder : nOver);
            }
        }
        ASSERT_GT(nUnder, 0);
        ASSERT_GT(nOver, 0);
        nLength = std::min(nLength + 10, way.size() - 1);
    }

    // Calls change(before) after each change of the walk: every step along the way, and at
    // every third one a step back, the step again and a move into the first wall found.
    // Halfway, back along the trail to its fifth place and along the way again.
    template <typename Change>
    void Play(Change change) {
        auto forward = [&](std::size_t i) {
            std::vector<CMazePlace> before = walk.GetTrail();
            ASSERT_NE(walk.Move(Toward(way[i - 1], way[i])), CMazeWalker::MOVE_BLOCKED);
            change(before);
        };
        for (std::size_t i = 1; i < nLength; ++i) {
            forward(i);
            if (i % 3 == 0) {
                std::vector<CMazePlace> before = walk.GetTrail();
                ASSERT_TRUE(walk.Undo());
                change(before);
                forward(i);
                const int nWays = CMazeWalker::Ways(doc, walk.GetPlace());
                for (int d = 0; d < 4; ++d) {
                    if ((nWays & (1 << d)) == 0) {
                        before = walk.GetTrail();
                        ASSERT_EQ(walk.Move(d), CMazeWalker::MOVE_BLOCKED);
                        change(before);
                        break;
                    }
                }
            }
            if (i == nLength / 2) {
                const std::vector<CMazePlace> before = walk.GetTrail();
                ASSERT_TRUE(walk.GoBackTo(4));
                change(before);
                for (std::size_t j = 5; j <= i; ++j) {
                    forward(j);
                }
            }
        }
    }

    CTressalineDoc doc;
    std::vector<CMazePlace> way;
    std::size_t nLength = 0;
    CPlayScene scene{&doc, 1920, 1080};
    CMazeWalker walk{doc};
};

// The cells painted again over a picture that is kept: everything is the full picture of
// the walk, except within kRim pixels of a side of a cell painted again, where the cell
// painter's walls reach over the sides (a neighbour's wall end that reaches into the cell is
// not drawn again, and the cell's own are drawn once more into the neighbour). Nothing
// beyond kRim pixels of the changed cells changes.
TEST_F(PlayPaintMoves, CellsPaintedAgainAreTheFullPictureBesideWallRims) {
    const CPlayPainter& painter = scene.Painter();
    QImage img = scene.PaintAll(&walk);
    std::vector<CRect> painted;  // every cell painted again so far
    int nChanges = 0;
    int nRimPixels = 0;
    Play([&](const std::vector<CMazePlace>& before) {
        const std::vector<CPoint> cells = CPlayPainter::ChangedCells(before, walk.GetTrail());
        const QImage previous = img;
        scene.PaintCells(img, walk, cells);
        std::vector<CRect> grown;
        for (const CPoint& cell : cells) {
            const CRect r = painter.GetCellRect(cell.x, cell.y);
            painted.push_back(r);
            grown.emplace_back(r.left - kRim, r.top - kRim, r.right + kRim, r.bottom + kRim);
        }
        for (const QPoint& p : Differing(previous, img)) {
            ASSERT_TRUE(std::any_of(grown.begin(), grown.end(),
                                    [&](const CRect& r) {
                                        return p.x() >= r.left && p.x() < r.right &&
                                               p.y() >= r.top && p.y() < r.bottom;
                                    }))
                << "change " << nChanges << ": pixel " << p.x() << "," << p.y()
                << " beyond the cells painted";
        }
        for (const QPoint& p : Differing(img, scene.PaintAll(&walk))) {
            // Within kRim pixels of a side of a cell painted again, inside or outside.
            const bool bRim = std::any_of(painted.begin(), painted.end(), [&](const CRect& r) {
                const bool bNear = p.x() >= r.left - kRim && p.x() < r.right + kRim &&
                                   p.y() >= r.top - kRim && p.y() < r.bottom + kRim;
                const bool bDeep = p.x() >= r.left + kRim && p.x() < r.right - kRim &&
                                   p.y() >= r.top + kRim && p.y() < r.bottom - kRim;
                return bNear && !bDeep;
            });
            ASSERT_TRUE(bRim) << "change " << nChanges << ": pixel " << p.x() << "," << p.y();
            ++nRimPixels;
        }
        ++nChanges;
    });
    EXPECT_GT(nChanges, 20);
    RecordProperty("rim_pixels", nRimPixels);
    Save(img, "play_moves_cells");
}

// The cells' squares put back from a picture of the maze kept aside, then the walk in them
// (and the solver's way beneath it, when shown): after every change the full picture, pixel
// for pixel.
class PlayPaintKept : public PlayPaintMoves, public ::testing::WithParamInterface<bool> {};

TEST_P(PlayPaintKept, WalkOverKeptPictureIsTheFullPicture) {
    const std::vector<CMazePlace>* pWay = GetParam() ? &way : nullptr;
    const QImage maze = scene.PaintAll(nullptr);
    QImage img = scene.PaintAll(&walk, nullptr, pWay);
    int nChanges = 0;
    Play([&](const std::vector<CMazePlace>& before) {
        scene.PaintWalk(img, maze, walk, CPlayPainter::ChangedCells(before, walk.GetTrail()), pWay);
        ASSERT_TRUE(Differing(img, scene.PaintAll(&walk, nullptr, pWay)).empty())
            << "change " << nChanges;
        ++nChanges;
    });
    EXPECT_GT(nChanges, 20);
    Save(img, GetParam() ? "play_moves_walk_way" : "play_moves_walk");
}

INSTANTIATE_TEST_SUITE_P(Way, PlayPaintKept, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Shown" : "Hidden"; });

}  // namespace
