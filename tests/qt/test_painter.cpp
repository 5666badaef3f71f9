// The painter device context on real images: what each drawing call sets on the output,
// every cell figure probed at points that must hold a given colour, whole generated mazes,
// the printed picture (hundredths of an inch, y upward) as the screen picture scaled, and
// groups of calls on a vector target, where fills of one colour meet without seams.
// Every picture is saved under the build tree's pictures/ folder for a look.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "framework/qt/PainterDC.h"
#include "maze/TressalineDoc.h"
#include "tests/support/FakeMazeScene.h"
#include "view/TressalineView.h"

namespace {

constexpr QRgb kWhite = 0xFFFFFF;
constexpr QRgb kBlack = 0x000000;
constexpr QRgb kLightGreen = 0x80FF80;  // the maze background
constexpr QRgb kDarkGreen = 0x008000;
constexpr QRgb kLightGrey = 0xC0C0C0;
constexpr QRgb kGrey = 0x808080;
constexpr QRgb kRed = 0xFF0000;  // a ground that no figure uses
// Stands for a pixel that the round cap of a wide pen covers nearly whole: mostly black.
constexpr QRgb kMostlyBlack = 0x1000000;

// Dots per meter of 300 dots per inch.
constexpr int kDpm300 = 11811;

// The palette colour that c is, allowing a few levels per channel for the faint blending
// that antialiasing leaves on a pixel almost wholly covered; otherwise its hex value.
std::string ColourName(QRgb c) {
    struct Named {
        QRgb rgb;
        const char* name;
    };
    static const Named palette[] = {{kWhite, "white"},
                                    {kBlack, "black"},
                                    {kLightGreen, "light green"},
                                    {kDarkGreen, "dark green"},
                                    {kLightGrey, "light grey"},
                                    {kGrey, "grey"},
                                    {kRed, "red"}};
    for (const Named& n : palette) {
        if (std::abs(qRed(c) - qRed(n.rgb)) <= 8 && std::abs(qGreen(c) - qGreen(n.rgb)) <= 8 &&
            std::abs(qBlue(c) - qBlue(n.rgb)) <= 8) {
            return n.name;
        }
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%06X", static_cast<unsigned>(c & 0xFFFFFF));
    return buf;
}

// What a probe that wants want sees in got, named so that a match compares equal.
std::string Seen(QRgb got, QRgb want) {
    if (want == kMostlyBlack && qRed(got) <= 64 && qGreen(got) <= 64 && qBlue(got) <= 64) {
        return "mostly black";
    }
    return ColourName(got);
}

std::string Wanted(QRgb want) {
    return want == kMostlyBlack ? "mostly black" : ColourName(want);
}

QRgb At(const QImage& img, int x, int y) {
    return img.pixel(x, y) & 0xFFFFFF;
}

void Save(const QImage& img, const std::string& name) {
    const QString dir = QString(TRESSALINE_BINARY_DIR) + "/pictures";
    QDir().mkpath(dir);
    ASSERT_TRUE(img.save(dir + "/" + QString::fromStdString(name) + ".png"))
        << "cannot write picture " << name;
}

QImage MakeImage(int w, int h, bool bPaper, QRgb ground) {
    QImage img(w, h, QImage::Format_RGB32);
    if (bPaper) {
        img.setDotsPerMeterX(kDpm300);
        img.setDotsPerMeterY(kDpm300);
    }
    img.fill(QColor::fromRgb(ground));
    return img;
}

// ---------------------------------------------------------------------------------------
// Drawing calls one by one.

struct Probe {
    int x;
    int y;
    QRgb colour;
};

struct CallCase {
    const char* name;
    bool bPaper;  // MM_LOENGLISH at 300 dots per inch, else MM_TEXT
    std::function<void(CDC&)> draw;
    std::vector<Probe> probes;  // device pixels
};

TEST(PainterDC, DrawingCallsSetWhatTheyMean) {
    const std::vector<CallCase> cases = {
        {"fill_solid_rect_excludes_right_and_bottom",
         false,
         [](CDC& dc) { dc.FillSolidRect(2, 3, 4, 5, RGB(0, 0, 0)); },
         {{2, 3, kBlack}, {5, 7, kBlack}, {6, 5, kRed}, {4, 8, kRed}, {1, 3, kRed}}},
        {"fill_solid_rect_negative_extents",
         false,
         [](CDC& dc) { dc.FillSolidRect(10, 20, -5, -4, RGB(0, 0, 0)); },
         {{5, 16, kBlack}, {9, 19, kBlack}, {10, 19, kRed}, {9, 20, kRed}, {4, 16, kRed}}},
        {"fill_rect_uses_its_brush_not_the_selected_one",
         false,
         [](CDC& dc) {
             CBrush grey(RGB(128, 128, 128));
             CBrush white(RGB(255, 255, 255));
             CPen pen(PS_SOLID, 3, RGB(0, 0, 0));
             CBrush* pOldBrush = dc.SelectObject(&white);
             CPen* pOldPen = dc.SelectObject(&pen);
             const CRect r(2, 3, 6, 8);
             dc.FillRect(&r, &grey);
             dc.FillSolidRect(10, 3, 4, 5, RGB(0, 128, 0));
             dc.SelectObject(pOldPen);
             dc.SelectObject(pOldBrush);
         },
         {{2, 3, kGrey},
          {5, 7, kGrey},
          {6, 7, kRed},
          {5, 8, kRed},
          {1, 2, kRed},
          {10, 3, kDarkGreen},
          {13, 7, kDarkGreen},
          {9, 3, kRed},
          {14, 7, kRed}}},
        {"fill_rect_with_a_brush_never_created_fills_nothing",
         false,
         [](CDC& dc) {
             CBrush none;
             const CRect r(2, 3, 6, 8);
             dc.FillRect(&r, &none);
         },
         {{2, 3, kRed}, {5, 7, kRed}}},
        {"paper_fill_counts_hundredths_of_an_inch",
         true,
         [](CDC& dc) { dc.FillSolidRect(2, -3, 4, -5, RGB(0, 0, 0)); },
         {{6, 9, kBlack},
          {17, 23, kBlack},
          {18, 20, kRed},
          {10, 24, kRed},
          {5, 9, kRed},
          {6, 8, kRed}}},
        {"thin_line_excludes_end_point",
         false,
         [](CDC& dc) {
             dc.MoveTo(2, 2);
             dc.LineTo(8, 2);
         },
         {{2, 2, kBlack}, {7, 2, kBlack}, {8, 2, kRed}, {1, 2, kRed}, {5, 1, kRed}}},
        {"wide_line_is_three_units_with_round_caps",
         false,
         [](CDC& dc) {
             CPen pen(PS_SOLID, 3, RGB(0, 0, 0));
             CPen* pOld = dc.SelectObject(&pen);
             dc.MoveTo(10, 10);
             dc.LineTo(20, 10);
             dc.SelectObject(pOld);
         },
         // Centre line 10..19 (the end point excluded), one unit on every side of it.
         {{11, 9, kBlack},
          {15, 11, kBlack},
          {19, 10, kBlack},
          {20, 10, kMostlyBlack},
          {9, 10, kMostlyBlack},
          {15, 8, kRed},
          {15, 12, kRed},
          {21, 10, kRed},
          {8, 10, kRed}}},
        {"paper_pen_is_three_hundredths_of_an_inch",
         true,
         [](CDC& dc) {
             CPen pen(PS_SOLID, 3, RGB(0, 0, 0));
             CPen* pOld = dc.SelectObject(&pen);
             dc.MoveTo(10, -10);
             dc.LineTo(20, -10);
             dc.SelectObject(pOld);
         },
         // Squares of 3 by 3 pixels: the line runs along the centres of row 30..32.
         {{45, 27, kBlack},
          {45, 35, kBlack},
          {45, 25, kRed},
          {45, 37, kRed},
          {62, 31, kMostlyBlack},
          {64, 31, kRed}}},
        {"null_pen_draws_nothing",
         false,
         [](CDC& dc) {
             CPen pen(PS_NULL, 0, RGB(0, 0, 0));
             CBrush brush(RGB(255, 255, 255));
             CPen* pOldPen = dc.SelectObject(&pen);
             CBrush* pOldBrush = dc.SelectObject(&brush);
             dc.MoveTo(2, 5);
             dc.LineTo(30, 5);
             dc.Arc(2, 2, 23, 23, 2, 2, 2, 2);
             dc.Pie(30, 2, 41, 13, 35, 2, 35, 12);  // filled white, no outline
             dc.SelectObject(pOldPen);
             dc.SelectObject(pOldBrush);
         },
         {{10, 5, kRed},
          {2, 12, kRed},
          {12, 2, kRed},
          {22, 12, kRed},
          {32, 7, kWhite},
          {31, 7, kWhite},
          {29, 7, kRed},
          {38, 7, kRed}}},
        {"arc_sweeps_counterclockwise_from_start_ray_to_end_ray",
         false,
         [](CDC& dc) {
             CPen pen(PS_SOLID, 3, RGB(0, 0, 0));
             CPen* pOld = dc.SelectObject(&pen);
             // Circle about (20, 20), radius 10: from east to north, the far points only
             // giving the rays.
             dc.Arc(10, 10, 31, 31, 40, 20, 20, 0);
             dc.SelectObject(pOld);
         },
         {{30, 20, kBlack},
          {20, 10, kBlack},
          {26, 12, kBlack},
          {28, 14, kBlack},
          {10, 20, kRed},
          {20, 30, kRed},
          {14, 28, kRed},
          {12, 12, kRed},
          {27, 27, kRed}}},
        {"paper_arc_counterclockwise_as_seen_on_the_page",
         true,
         [](CDC& dc) {
             CPen pen(PS_SOLID, 3, RGB(0, 0, 0));
             CPen* pOld = dc.SelectObject(&pen);
             dc.Arc(10, -10, 31, -31, 40, -20, 20, 0);  // the same, y negated
             dc.SelectObject(pOld);
         },
         {{91, 61, kBlack},
          {61, 31, kBlack},
          {79, 37, kBlack},
          {85, 43, kBlack},
          {31, 61, kRed},
          {61, 91, kRed},
          {43, 85, kRed},
          {37, 37, kRed},
          {82, 82, kRed}}},
        {"arc_with_equal_rays_is_the_whole_ellipse",
         false,
         [](CDC& dc) {
             CPen pen(PS_SOLID, 3, RGB(0, 0, 0));
             CPen* pOld = dc.SelectObject(&pen);
             dc.Arc(10, 10, 31, 31, 30, 20, 40, 20);
             dc.SelectObject(pOld);
         },
         {{30, 20, kBlack}, {20, 10, kBlack}, {10, 20, kBlack}, {20, 30, kBlack}, {20, 20, kRed}}},
        {"pie_fills_with_brush_and_outlines_with_pen",
         false,
         [](CDC& dc) {
             CPen pen(PS_SOLID, 3, RGB(0, 0, 0));
             CBrush brush(RGB(128, 128, 128));
             CPen* pOldPen = dc.SelectObject(&pen);
             CBrush* pOldBrush = dc.SelectObject(&brush);
             // South half of the circle about (20, 20): from west to east through south.
             dc.Pie(10, 10, 31, 31, 0, 20, 40, 20);
             dc.SelectObject(pOldPen);
             dc.SelectObject(pOldBrush);
         },
         {{20, 25, kGrey},
          {14, 22, kGrey},
          {20, 30, kBlack},
          {15, 20, kBlack},
          {25, 20, kBlack},
          {20, 15, kRed},
          {20, 33, kRed}}},
        {"polygon_fills_with_brush_and_outlines_with_pen",
         false,
         [](CDC& dc) {
             CPen pen(PS_SOLID, 3, RGB(0, 0, 0));
             CBrush brush(RGB(128, 128, 128));
             CPen* pOldPen = dc.SelectObject(&pen);
             CBrush* pOldBrush = dc.SelectObject(&brush);
             const CPoint pts[] = {{10, 10}, {30, 10}, {30, 20}, {10, 20}};
             dc.Polygon(pts, 4);
             dc.SelectObject(pOldPen);
             dc.SelectObject(pOldBrush);
         },
         {{20, 15, kGrey},
          {20, 10, kBlack},
          {30, 15, kBlack},
          {20, 20, kBlack},
          {10, 15, kBlack},
          {20, 7, kRed},
          {33, 15, kRed}}},
    };
    for (const CallCase& c : cases) {
        SCOPED_TRACE(c.name);
        QImage img = MakeImage(100, 100, c.bPaper, kRed);
        {
            QPainter painter(&img);
            CPainterDC dc(&painter, c.bPaper ? TRUE : FALSE);
            dc.SetMapMode(c.bPaper ? MM_LOENGLISH : MM_TEXT);
            c.draw(dc);
        }
        Save(img, std::string("call_") + c.name);
        for (const Probe& p : c.probes) {
            EXPECT_EQ(Seen(At(img, p.x, p.y), p.colour), Wanted(p.colour))
                << "at device pixel " << p.x << "," << p.y;
        }
    }
}

TEST(PainterDC, TakesItsResolutionFromThePaintersDevice) {
    QImage img = MakeImage(10, 10, true, kRed);
    QPainter painter(&img);
    CPainterDC dc(&painter, TRUE);
    EXPECT_TRUE(dc.IsPrinting());
    dc.SetMapMode(MM_LOENGLISH);
    EXPECT_DOUBLE_EQ(dc.GetMapping().ScaleX(), 3.0);
    EXPECT_DOUBLE_EQ(dc.GetMapping().ScaleY(), 3.0);
    EXPECT_EQ(painter.testRenderHint(QPainter::Antialiasing), CPainterDC::kAntialias);
}

TEST(PainterDC, WithoutAPainterEveryCallDrawsNothing) {
    CPainterDC dc(nullptr);
    EXPECT_FALSE(dc.GetPainter()->isActive());
    dc.SetMapMode(MM_LOENGLISH);
    EXPECT_DOUBLE_EQ(dc.GetMapping().ScaleX(), CMapping::kDefaultDpi / 100.0);
    CPen pen(PS_SOLID, 3, RGB(0, 0, 0));
    CPen* pOld = dc.SelectObject(&pen);
    dc.FillSolidRect(0, 0, 10, -10, RGB(0, 0, 0));
    dc.MoveTo(0, 0);
    dc.LineTo(10, -10);
    dc.Arc(0, 0, 11, -11, 0, 0, 0, 0);
    dc.Pie(0, 0, 11, -11, 0, 0, 0, 0);
    const CPoint pts[] = {{0, 0}, {5, -5}, {0, -5}};
    EXPECT_TRUE(dc.Polygon(pts, 3));
    dc.SelectObject(pOld);
    EXPECT_EQ(dc.GetCurrentPosition(), CPoint(10, -10));
}

// ---------------------------------------------------------------------------------------
// Cell figures. Probes are pixels of the cell at unit 10 (0..99 across the cell); on paper
// at 300 dots per inch each of them is the centre of a 3 by 3 block.

constexpr int kUnit = 10;
constexpr int kCellOrigin = 10 * kUnit;  // the cell sits one cell in from the image corner

// The picture of one cell on a light green ground, with a cell's room on every side.
QImage RenderCell(int nCode, bool bPaper) {
    const int nScale = bPaper ? 3 : 1;
    QImage img = MakeImage(30 * kUnit * nScale, 30 * kUnit * nScale, bPaper, kLightGreen);
    QPainter painter(&img);
    CPainterDC dc(&painter, bPaper ? TRUE : FALSE);
    dc.SetMapMode(bPaper ? MM_LOENGLISH : MM_TEXT);
    CTressalineView view;
    view.DrawCell(&dc, kCellOrigin, kCellOrigin, nCode, kUnit, bPaper ? -1 : 1);
    return img;
}

QRgb CellAt(const QImage& img, bool bPaper, int px, int py) {
    const int nScale = bPaper ? 3 : 1;
    return At(img, (kCellOrigin + px) * nScale + nScale / 2,
              (kCellOrigin + py) * nScale + nScale / 2);
}

struct CellCase {
    const char* name;
    int nCode;
    std::vector<Probe> probes;
};

// Probes of a turn about corner (cx, cy) of the cell, toward the inside (dx, dy): the ring
// from radius 30 to 70 is white, its two arcs black, inside and outside it light green; the
// three quarters of the ring's circle that lie outside the cell stay light green.
std::vector<Probe> TurnProbes(int cx, int cy, int dx, int dy) {
    auto p = [&](int a, int b, QRgb c) { return Probe{cx + dx * a, cy + dy * b, c}; };
    return {p(30, 40, kWhite),       p(40, 30, kWhite),       p(42, 56, kBlack),
            p(56, 42, kBlack),       p(18, 24, kBlack),       p(24, 18, kBlack),
            p(9, 12, kLightGreen),   p(2, 2, kLightGreen),    p(51, 68, kLightGreen),
            p(68, 51, kLightGreen),  p(50, 1, kWhite),        p(1, 50, kWhite),
            p(-30, 40, kLightGreen), p(30, -40, kLightGreen), p(-35, -35, kLightGreen)};
}

const std::vector<CellCase>& CellCases() {
    static const std::vector<CellCase> cases = [] {
        std::vector<CellCase> v = {
            {"empty", 0, {{50, 50, kLightGreen}, {30, 30, kLightGreen}, {5, 5, kLightGreen}}},
            // Dead ends: the cap's arc has radius 20 about the centre, on the side away from
            // the opening; where a cap on the wrong side would lie, the band is white.
            {"dead_end_east",
             1,
             {{85, 50, kWhite},
              {99, 50, kWhite},
              {80, 30, kBlack},
              {80, 70, kBlack},
              {30, 50, kBlack},
              {38, 34, kBlack},
              {38, 66, kBlack},
              {40, 50, kWhite},
              {24, 50, kLightGreen},
              {62, 34, kWhite},
              {70, 50, kWhite},
              {60, 20, kLightGreen}}},
            {"dead_end_north",
             2,
             {{50, 15, kWhite},
              {50, 0, kWhite},
              {30, 15, kBlack},
              {70, 15, kBlack},
              {50, 70, kBlack},
              {66, 62, kBlack},
              {34, 62, kBlack},
              {50, 60, kWhite},
              {50, 76, kLightGreen},
              {62, 34, kWhite},
              {50, 30, kWhite},
              {80, 60, kLightGreen}}},
            {"dead_end_west",
             4,
             {{15, 50, kWhite},
              {0, 50, kWhite},
              {15, 30, kBlack},
              {15, 70, kBlack},
              {70, 50, kBlack},
              {62, 66, kBlack},
              {62, 34, kBlack},
              {60, 50, kWhite},
              {76, 50, kLightGreen},
              {38, 34, kWhite},
              {30, 50, kWhite},
              {40, 80, kLightGreen}}},
            {"dead_end_south",
             8,
             {{50, 85, kWhite},
              {50, 99, kWhite},
              {30, 85, kBlack},
              {70, 85, kBlack},
              {50, 30, kBlack},
              {34, 38, kBlack},
              {66, 38, kBlack},
              {50, 40, kWhite},
              {50, 24, kLightGreen},
              {62, 66, kWhite},
              {50, 70, kWhite},
              {20, 40, kLightGreen}}},
            {"straight_east_west",
             5,
             {{50, 50, kWhite},
              {0, 50, kWhite},
              {99, 50, kWhite},
              {50, 30, kBlack},
              {50, 70, kBlack},
              {0, 30, kBlack},
              {99, 70, kBlack},
              {50, 20, kLightGreen},
              {50, 80, kLightGreen}}},
            {"straight_north_south",
             10,
             {{50, 50, kWhite},
              {50, 0, kWhite},
              {50, 99, kWhite},
              {30, 50, kBlack},
              {70, 50, kBlack},
              {30, 0, kBlack},
              {70, 98, kBlack},
              {20, 50, kLightGreen},
              {80, 50, kLightGreen}}},
            {"turn_north_east", 3, TurnProbes(100, 0, -1, 1)},
            {"turn_north_west", 6, TurnProbes(0, 0, 1, 1)},
            {"turn_east_south", 9, TurnProbes(100, 100, -1, -1)},
            {"turn_west_south", 12, TurnProbes(0, 100, 1, -1)},
            {"junction_closed_south",
             7,
             {{50, 50, kWhite},
              {50, 10, kWhite},
              {10, 50, kWhite},
              {90, 50, kWhite},
              {50, 70, kBlack},
              {30, 15, kBlack},
              {15, 30, kBlack},
              {70, 15, kBlack},
              {85, 30, kBlack},
              {50, 85, kLightGreen},
              {15, 15, kLightGreen},
              {85, 15, kLightGreen}}},
            {"junction_closed_west",
             11,
             {{50, 50, kWhite},
              {50, 10, kWhite},
              {50, 90, kWhite},
              {90, 50, kWhite},
              {30, 50, kBlack},
              {70, 15, kBlack},
              {85, 30, kBlack},
              {85, 70, kBlack},
              {70, 85, kBlack},
              {15, 50, kLightGreen},
              {85, 15, kLightGreen},
              {85, 85, kLightGreen}}},
            {"junction_closed_north",
             13,
             {{50, 50, kWhite},
              {10, 50, kWhite},
              {90, 50, kWhite},
              {50, 90, kWhite},
              {50, 30, kBlack},
              {15, 70, kBlack},
              {30, 85, kBlack},
              {70, 85, kBlack},
              {85, 70, kBlack},
              {50, 15, kLightGreen},
              {15, 85, kLightGreen},
              {85, 85, kLightGreen}}},
            {"junction_closed_east",
             14,
             {{50, 50, kWhite},
              {10, 50, kWhite},
              {50, 10, kWhite},
              {50, 90, kWhite},
              {70, 50, kBlack},
              {30, 15, kBlack},
              {15, 30, kBlack},
              {15, 70, kBlack},
              {30, 85, kBlack},
              {85, 50, kLightGreen},
              {15, 15, kLightGreen},
              {15, 85, kLightGreen}}},
            {"four_way",
             15,
             {{50, 50, kWhite},
              {10, 50, kWhite},
              {90, 50, kWhite},
              {50, 10, kWhite},
              {50, 90, kWhite},
              {30, 15, kBlack},
              {15, 30, kBlack},
              {70, 15, kBlack},
              {85, 30, kBlack},
              {15, 70, kBlack},
              {30, 85, kBlack},
              {70, 85, kBlack},
              {85, 70, kBlack},
              {15, 15, kLightGreen},
              {85, 15, kLightGreen},
              {15, 85, kLightGreen},
              {85, 85, kLightGreen}}},
            // The crossing: the north-south passage underneath, the east-west one arching over
            // it between y 10..50 in the middle and 30..70 at its open ends.
            {"crossing",
             31,
             {{50, 30, kWhite},
              {50, 20, kWhite},
              {0, 50, kWhite},
              {99, 50, kWhite},
              {50, 4, kWhite},
              {50, 90, kWhite},
              {50, 10, kBlack},
              {50, 50, kBlack},
              {30, 90, kBlack},
              {70, 90, kBlack},
              {30, 4, kBlack},
              {50, 60, kLightGrey},
              {40, 64, kLightGrey},
              {20, 66, kDarkGreen},
              {85, 67, kDarkGreen},
              {15, 10, kLightGreen},
              {85, 10, kLightGreen},
              {15, 85, kLightGreen},
              {85, 85, kLightGreen}}},
        };
        // Any other code: a grey square inset by one unit, no walls.
        for (const int nCode : {16, 17, 30, 32, -1, 1000}) {
            v.push_back({"fallback",
                         nCode,
                         {{50, 50, kGrey},
                          {10, 10, kGrey},
                          {89, 89, kGrey},
                          {5, 50, kLightGreen},
                          {95, 95, kLightGreen},
                          {50, 9, kLightGreen}}});
        }
        return v;
    }();
    return cases;
}

TEST(PainterDC, EveryCellFigureOnScreenAndOnPaper) {
    for (const bool bPaper : {false, true}) {
        // All figures on one sheet for a look, six to a row, each with half a cell around it.
        const std::vector<CellCase>& cases = CellCases();
        const int nSlot = 20 * kUnit * (bPaper ? 3 : 1);
        const int nSheetRows = (static_cast<int>(cases.size()) + 5) / 6;
        QImage sheet = MakeImage(6 * nSlot, nSheetRows * nSlot, bPaper, kLightGreen);
        QPainter sheetPainter(&sheet);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const CellCase& c = cases[i];
            SCOPED_TRACE(std::string(bPaper ? "paper " : "screen ") + c.name + " code " +
                         std::to_string(c.nCode));
            const QImage img = RenderCell(c.nCode, bPaper);
            const int n = static_cast<int>(i);
            sheetPainter.drawImage((n % 6) * nSlot, (n / 6) * nSlot, img, nSlot / 4, nSlot / 4,
                                   nSlot, nSlot);
            for (const Probe& p : c.probes) {
                EXPECT_EQ(ColourName(CellAt(img, bPaper, p.x, p.y)), ColourName(p.colour))
                    << "at cell pixel " << p.x << "," << p.y;
            }
        }
        sheetPainter.end();
        Save(sheet, bPaper ? "cells_paper_300dpi" : "cells_screen_unit10");
    }
}

TEST(PainterDC, PaperPictureIsTheScreenPictureScaled) {
    for (const CellCase& c : CellCases()) {
        SCOPED_TRACE(std::string(c.name) + " code " + std::to_string(c.nCode));
        const QImage screen = RenderCell(c.nCode, false);
        const QImage paper = RenderCell(c.nCode, true);
        // Every screen pixel amid eight of its own colour (away from all edges and blended
        // rims) against the centre of its 3 by 3 block on paper.
        int nChecked = 0;
        int nDiffer = 0;
        for (int y = 1; y + 1 < screen.height(); ++y) {
            for (int x = 1; x + 1 < screen.width(); ++x) {
                const QRgb c = At(screen, x, y);
                bool bSolid = true;
                for (int dy = -1; dy <= 1 && bSolid; ++dy) {
                    for (int dx = -1; dx <= 1 && bSolid; ++dx) {
                        bSolid = At(screen, x + dx, y + dy) == c;
                    }
                }
                if (!bSolid) {
                    continue;
                }
                ++nChecked;
                if (ColourName(At(paper, 3 * x + 1, 3 * y + 1)) != ColourName(c) &&
                    ++nDiffer <= 5) {
                    ADD_FAILURE() << "screen pixel " << x << "," << y << " is " << ColourName(c)
                                  << ", on paper " << ColourName(At(paper, 3 * x + 1, 3 * y + 1));
                }
            }
        }
        EXPECT_GT(nChecked, screen.width() * screen.height() / 2);
        EXPECT_EQ(nDiffer, 0);
    }
}

// ---------------------------------------------------------------------------------------
// Whole mazes through the view's OnDraw.

class CMazeScene : public CFakeMazeScene {
public:
    CMazeScene(int nSizeCommand, unsigned nSeed, int cx, int cy)
        : CFakeMazeScene(
              nSizeCommand == 8 ? &CTressalineDoc::OnSize24x32 : &CTressalineDoc::OnSize6x8, nSeed,
              cx, cy) {}

    QImage Draw(int cx, int cy, bool bPaper) {
        QImage img = MakeImage(cx, cy, bPaper, kWhite);
        QPainter painter(&img);
        CPainterDC dc(&painter, bPaper ? TRUE : FALSE);
        View().OnDraw(&dc);
        return img;
    }
};

// For every interior cell: a point just inside the middle of each edge is white where the
// cell opens and light green where it is closed, and the corners are light green.
void ExpectMazeCells(const QImage& img, CTressalineDoc& doc, int unit, int left, int top,
                     int nScale) {
    int nFailures = 0;
    for (int r = 0; r < doc.m_nRows - 4; ++r) {
        for (int c = 0; c < doc.m_nCols - 4; ++c) {
            const int nCode = doc.m_aCell[r + 2][c + 2];
            ASSERT_TRUE((nCode >= 1 && nCode <= 15) || nCode == CELL_CROSSING)
                << "generated cell " << c << "," << r << " has code " << nCode;
            const int nOpen = nCode & 15;
            const int x0 = left + 10 * unit * c;
            const int y0 = top + 10 * unit * r;
            const int e = 10 * unit - 3;
            struct EdgeProbe {
                int bit;
                int a;
                int b;
            };
            const EdgeProbe edges[] = {{CELL_EAST, e, 5 * unit},
                                       {CELL_NORTH, 5 * unit, 2},
                                       {CELL_WEST, 2, 5 * unit},
                                       {CELL_SOUTH, 5 * unit, e}};
            auto check = [&](int a, int b, QRgb want, const char* what) {
                const QRgb got =
                    At(img, (x0 + a) * nScale + nScale / 2, (y0 + b) * nScale + nScale / 2);
                if (got != want && ++nFailures <= 10) {
                    ADD_FAILURE() << "cell " << c << "," << r << " code " << nCode << " " << what
                                  << ": " << ColourName(got) << ", not " << ColourName(want);
                }
            };
            for (const EdgeProbe& p : edges) {
                check(p.a, p.b, (nOpen & p.bit) ? kWhite : kLightGreen,
                      (nOpen & p.bit) ? "open edge" : "closed edge");
            }
            check(2, 2, kLightGreen, "north-west corner");
            check(e, 2, kLightGreen, "north-east corner");
            check(2, e, kLightGreen, "south-west corner");
            check(e, e, kLightGreen, "south-east corner");
        }
    }
}

// White as a passage is: a wall's antialiased fringe may darken it a little, evenly (no
// more than a tenth of the way to black), but no tint of the light green under the
// passage shows through.
bool IsPassageWhite(QRgb c) {
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    return r >= 230 && g >= 230 && b >= 230 && std::abs(g - r) <= 3 && std::abs(g - b) <= 3;
}

// Where two cells meet through an open edge their figures join into one passage: on both
// sides of the edge, the outermost device row (or column) of each cell is white across the
// whole passage between the walls. The walls at 3u and 7u are 3 units wide, so the passage
// between them runs from 3u+2 to 7u-2. An edge that opens out of the maze (the entrance and
// the exit) is checked on its inner side. A seam of a single blended pixel row fails.
void ExpectSeamlessJoins(const QImage& img, CTressalineDoc& doc, int unit, int left, int top,
                         int nScale) {
    const int nRows = doc.m_nRows - 4;
    const int nCols = doc.m_nCols - 4;
    int nFailures = 0;
    int nProbes = 0;
    struct Edge {
        int bit;
        int back;  // the opening of the neighbour that faces this edge
        int dc;
        int dr;
        const char* name;
    };
    static constexpr Edge kEdges[] = {{CELL_EAST, CELL_WEST, 1, 0, "east"},
                                      {CELL_NORTH, CELL_SOUTH, 0, -1, "north"},
                                      {CELL_WEST, CELL_EAST, -1, 0, "west"},
                                      {CELL_SOUTH, CELL_NORTH, 0, 1, "south"}};
    for (int r = 0; r < nRows; ++r) {
        for (int c = 0; c < nCols; ++c) {
            const int nCode = doc.m_aCell[r + 2][c + 2];
            const int x0 = (left + 10 * unit * c) * nScale;  // device pixels
            const int y0 = (top + 10 * unit * r) * nScale;
            const int nCell = 10 * unit * nScale;
            for (const Edge& edge : kEdges) {
                if ((nCode & edge.bit) == 0) {
                    continue;
                }
                const int nr = r + edge.dr;
                const int nc = c + edge.dc;
                if (nr >= 0 && nr < nRows && nc >= 0 && nc < nCols) {
                    const int nNext = doc.m_aCell[nr + 2][nc + 2];
                    EXPECT_NE(nNext & edge.back, 0) << "cell " << c << "," << r << " opens "
                                                    << edge.name << " into a closed neighbour";
                }
                // Across the passage from 3u+2 to 7u-2 in logical units. At its east and
                // west ends the crossing's arch has walls that leave the edge slanting
                // inward, so there its lower wall covers part of 7u-2 as well.
                int from = (3 * unit + 2) * nScale;
                int to = (7 * unit - 1) * nScale - 1;
                if (nCode == CELL_CROSSING && edge.dc != 0) {
                    to -= nScale;
                }
                const bool bVertical = edge.dc != 0;  // the edge runs north to south
                const int line = edge.dc > 0 || edge.dr > 0 ? nCell - 1 : 0;
                for (int k = from; k <= to; ++k) {
                    const int x = x0 + (bVertical ? line : k);
                    const int y = y0 + (bVertical ? k : line);
                    ++nProbes;
                    const QRgb got = At(img, x, y);
                    if (!IsPassageWhite(got) && ++nFailures <= 10) {
                        ADD_FAILURE()
                            << "cell " << c << "," << r << " code " << nCode << " " << edge.name
                            << " edge at device pixel " << x << "," << y << ": " << ColourName(got)
                            << " (#" << std::hex << got << std::dec << "), not white";
                    }
                }
            }
        }
    }
    EXPECT_EQ(nFailures, 0) << "of " << nProbes << " edge pixels";
    EXPECT_GE(nProbes, nRows * nCols * (4 * unit - 3) * nScale);
}

struct MazeCase {
    const char* name;
    int nSizeCommand;
    int cx;
    int cy;
    int unit;
    int left;
    int top;
};

TEST(PainterDC, GeneratedMazesOnScreenAndOnPaper) {
    const std::vector<MazeCase> cases = {
        {"maze_6x8_unit10", 2, 820, 610, 10, 10, 5},
        {"maze_24x32_unit4", 8, 1280, 960, 4, 0, 0},
    };
    for (const MazeCase& m : cases) {
        SCOPED_TRACE(m.name);
        CMazeScene scene(m.nSizeCommand, 20240611u, m.cx, m.cy);
        const QImage screen = scene.Draw(m.cx, m.cy, false);
        Save(screen, m.name);
        ExpectMazeCells(screen, scene.Doc(), m.unit, m.left, m.top, 1);
        ExpectSeamlessJoins(screen, scene.Doc(), m.unit, m.left, m.top, 1);
        if (m.left > 0) {
            // Outside the maze rectangle nothing is painted.
            EXPECT_EQ(ColourName(At(screen, 0, 0)), ColourName(kWhite));
            EXPECT_EQ(ColourName(At(screen, m.left, m.top)), ColourName(kLightGreen));
        }

        const QImage paper = scene.Draw(3 * m.cx, 3 * m.cy, true);
        Save(paper, std::string(m.name) + "_paper_300dpi");
        ExpectMazeCells(paper, scene.Doc(), m.unit, m.left, m.top, 3);
        ExpectSeamlessJoins(paper, scene.Doc(), m.unit, m.left, m.top, 3);
    }
}

// ---------------------------------------------------------------------------------------
// Vector targets: a group of calls recorded into a picture, as a PDF or SVG file keeps it,
// placed by the painter at a fraction of a pixel, then played back by Qt's rasteriser.

// The picture played back onto a light green ground, fZoom pixels to each of its own.
QImage PlayBack(const QPicture& picture, QSize size, double fZoom) {
    QImage img = MakeImage(size.width(), size.height(), false, kLightGreen);
    QPainter painter(&img);
    painter.scale(fZoom, fZoom);
    painter.drawPicture(QPointF(0, 0), picture);
    return img;
}

// A white polygon, then a white fill that meets it edge to edge, in one group: they meet
// without a seam of the ground between them.
TEST(PainterDC, APolygonAndAFillOfOneColourMeetWithoutASeam) {
    const QPointF offset(0.37, 0.29);
    constexpr double kScale = 1.7;
    QPicture picture;
    {
        QPainter painter(&picture);
        painter.translate(offset);
        painter.scale(kScale, kScale);
        CPainterDC dc(&painter, FALSE);
        CPen none(PS_NULL, 0, RGB(0, 0, 0));
        CBrush white(RGB(255, 255, 255));
        CPen* pOldPen = dc.SelectObject(&none);
        CBrush* pOldBrush = dc.SelectObject(&white);
        const CPoint pts[] = {{10, 10}, {30, 10}, {30, 40}, {10, 40}};
        dc.Polygon(pts, 4);
        dc.FillSolidRect(30, 10, 20, 30, RGB(255, 255, 255));
        dc.SelectObject(pOldBrush);
        dc.SelectObject(pOldPen);
    }
    const QImage img = PlayBack(picture, QSize(100, 80), 1.0);
    Save(img, "vector_polygon_then_fill");
    // Every pixel wholly inside the two, from x 10 to 50 and y 10 to 40, is white.
    auto device = [&](double f, double fOffset) { return f * kScale + fOffset; };
    int nChecked = 0;
    int nTinted = 0;
    for (int y = static_cast<int>(std::ceil(device(10, offset.y())));
         y + 1 <= static_cast<int>(device(40, offset.y())); ++y) {
        for (int x = static_cast<int>(std::ceil(device(10, offset.x())));
             x + 1 <= static_cast<int>(device(50, offset.x())); ++x) {
            ++nChecked;
            if (At(img, x, y) != kWhite && nTinted++ == 0) {
                ADD_FAILURE() << "the ground shows through at device pixel " << x << "," << y
                              << ": " << ColourName(At(img, x, y));
            }
        }
    }
    EXPECT_EQ(nTinted, 0) << "of " << nChecked << " pixels";
    EXPECT_GT(nChecked, 1000);
}

// A fill between two walls that come to its right side reaches over that side into the
// neighbour by a pixel at 72 dots per inch at least, however the painter scales: less than
// that, and a coarse viewer shows the edge.
TEST(PainterDC, AFillReachesOverASideByAPixelAt72DotsPerInch) {
    QPicture picture;
    const double fPixel72 = picture.logicalDpiX() / 72.0;  // the picture's pixels
    // A pixel at 72 dots per inch is then 3.3 units of the device context.
    const double fScale = fPixel72 / 3.3;
    {
        QPainter painter(&picture);
        painter.scale(fScale, fScale);
        CPainterDC dc(&painter, FALSE);
        CPen wall(PS_SOLID, 3, RGB(0, 0, 0));
        CPen* pOldPen = dc.SelectObject(&wall);
        dc.FillSolidRect(10, 10, 40, 20, RGB(255, 255, 255));
        dc.MoveTo(10, 10);
        dc.LineTo(50, 10);
        dc.MoveTo(10, 30);
        dc.LineTo(50, 30);
        dc.SelectObject(pOldPen);
    }
    constexpr double kZoom = 25;  // pixels of the playback to a pixel of the picture
    const QImage img = PlayBack(picture, QSize(700, 400), kZoom);
    Save(img, "vector_fill_reach");
    // Along the middle of the passage, from the side on: white as far as the fill reaches.
    const int y = static_cast<int>(20 * fScale * kZoom);
    const int xSide = static_cast<int>(std::ceil(50 * fScale * kZoom));
    int x = xSide;
    while (x < img.width() && ColourName(At(img, x, y)) == "white") {
        ++x;
    }
    // The rim's pixel, partly covered, may read as green.
    const double fReach = (x - xSide + 1) / kZoom;
    EXPECT_GE(fReach, fPixel72) << "the fill reaches " << fReach
                                << " pixels over its side, a pixel at 72 dpi is " << fPixel72;
}

}  // namespace
