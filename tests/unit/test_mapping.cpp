// The logical-to-device mapping, checked by tables of points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Mapping.h"

namespace {

// The tolerance is absolute and serves pixels and degrees alike. It absorbs rounding in sums such
// as 100 * 0.96 + 0.48 = 96.48.
constexpr double kEps = 1e-9;

void ExpectPoint(const CDevicePoint& got, double x, double y) {
    EXPECT_NEAR(got.x, x, kEps);
    EXPECT_NEAR(got.y, y, kEps);
}

void ExpectRect(const CDeviceRect& got, const CDeviceRect& want) {
    EXPECT_NEAR(got.left, want.left, kEps);
    EXPECT_NEAR(got.top, want.top, kEps);
    EXPECT_NEAR(got.right, want.right, kEps);
    EXPECT_NEAR(got.bottom, want.bottom, kEps);
}

// The corner is the scaled point itself; the centre lies half a logical unit further right and
// down on the device.
struct PointCase {
    const char* name;
    int nMode;
    int nDpiX;
    int nDpiY;
    CPoint p;
    CDevicePoint corner;
    CDevicePoint centre;
};

// At 300 dots per inch a unit of 0.01 inch is 3 pixels and y turns over, so (36, -53) has its
// corner at (108, 159) and its centre 1.5 further on. The half unit is added after the turn: y =
// 10 gives -30 and then -28.5, not -31.5.
TEST(Mapping, MapsPointsToCornersAndCentres) {
    const std::vector<PointCase> cases = {
        {"text_origin", MM_TEXT, 96, 96, {0, 0}, {0, 0}, {0.5, 0.5}},
        {"text_one_pixel_per_unit", MM_TEXT, 96, 96, {40, 60}, {40, 60}, {40.5, 60.5}},
        {"text_ignores_resolution", MM_TEXT, 300, 600, {40, 60}, {40, 60}, {40.5, 60.5}},
        {"text_negative", MM_TEXT, 96, 96, {-7, -3}, {-7, -3}, {-6.5, -2.5}},
        {"loenglish_300_below_top", MM_LOENGLISH, 300, 300, {36, -53}, {108, 159}, {109.5, 160.5}},
        {"loenglish_y_grows_upward", MM_LOENGLISH, 300, 300, {0, 10}, {0, -30}, {1.5, -28.5}},
        {"loenglish_600_by_300", MM_LOENGLISH, 600, 300, {10, -10}, {60, 30}, {63, 31.5}},
        {"loenglish_96_fractional", MM_LOENGLISH, 96, 96, {100, -50}, {96, 48}, {96.48, 48.48}},
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CMapping m(c.nMode, c.nDpiX, c.nDpiY);
        ExpectPoint(m.Corner(c.p), c.corner.x, c.corner.y);
        ExpectPoint(m.Centre(c.p), c.centre.x, c.centre.y);
    }
}

struct BoxCase {
    const char* name;
    int nMode;
    int nDpi;
    CRect box;
    CDeviceRect area;
    CDeviceRect outline;
    CDeviceRect interior;
};

// Outline moves in half a unit on all four sides of the area, while Interior keeps left and top
// and gives up one unit at right and bottom: 180..240 becomes 181.5..238.5 and 180..237. An empty
// box must stay a single point, since an inset would turn it inside out, 5.5 to 4.5.
TEST(Mapping, AreasAndOutlinesExcludeRightAndBottomAsSeenOnTheDevice) {
    const std::vector<BoxCase> cases = {
        // A fill from (60, 72) over 20 by 16: device pixels 60..79 by 72..87.
        {"text_fill",
         MM_TEXT,
         96,
         {60, 72, 80, 88},
         {60, 72, 80, 88},
         {60.5, 72.5, 79.5, 87.5},
         {60, 72, 79, 87}},
        {"text_reversed",
         MM_TEXT,
         96,
         {80, 88, 60, 72},
         {60, 72, 80, 88},
         {60.5, 72.5, 79.5, 87.5},
         {60, 72, 79, 87}},
        // The same fill with every y negated: the same squares, three pixels per unit.
        {"loenglish_fill",
         MM_LOENGLISH,
         300,
         {60, -72, 80, -88},
         {180, 216, 240, 264},
         {181.5, 217.5, 238.5, 262.5},
         {180, 216, 237, 261}},
        // A dead end's cap box: its outline runs through the centres of 52..68 and 72..88.
        {"text_cap_box",
         MM_TEXT,
         96,
         {52, 72, 69, 89},
         {52, 72, 69, 89},
         {52.5, 72.5, 68.5, 88.5},
         {52, 72, 68, 88}},
        {"loenglish_cap_box",
         MM_LOENGLISH,
         300,
         {52, -72, 69, -89},
         {156, 216, 207, 267},
         {157.5, 217.5, 205.5, 265.5},
         {156, 216, 204, 264}},
        {"empty_box_collapses",
         MM_TEXT,
         96,
         {5, 5, 5, 5},
         {5, 5, 5, 5},
         {5, 5, 5, 5},
         {5, 5, 5, 5}},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CMapping m(c.nMode, c.nDpi, c.nDpi);
        // The reversed row hands Area the far corner first, so the ordering has to happen inside
        // the mapping.
        ExpectRect(m.Area(CPoint(c.box.left, c.box.top), CPoint(c.box.right, c.box.bottom)),
                   c.area);
        ExpectRect(m.Outline(c.box), c.outline);
        ExpectRect(m.Interior(c.box), c.interior);
    }
}

// With 3 pixels per unit the half-unit offset grows threefold too, so even centres are exact
// multiples: (40, 60) has its screen centre at (40.5, 60.5) and, as (40, -60) on paper, at (121.5,
// 181.5).
TEST(Mapping, NegatedYWhenPrintingGivesTheScreenPictureScaled) {
    const CMapping screen(MM_TEXT, 96, 96);
    const CMapping paper(MM_LOENGLISH, 300, 300);
    const std::vector<CPoint> points = {{0, 0}, {40, 60}, {71, 89}, {131, 209}, {3, 1}};
    for (const CPoint p : points) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        const CPoint q(p.x, -p.y);
        ExpectPoint(paper.Centre(q), 3 * screen.Centre(p).x, 3 * screen.Centre(p).y);
        ExpectPoint(paper.Corner(q), 3 * screen.Corner(p).x, 3 * screen.Corner(p).y);
        const CPoint r(p.x + 17, p.y + 11);
        const CDeviceRect s = screen.Outline(CRect(p.x, p.y, r.x, r.y));
        ExpectRect(paper.Outline(CRect(p.x, -p.y, r.x, -r.y)),
                   {3 * s.left, 3 * s.top, 3 * s.right, 3 * s.bottom});
    }
}

// Lengths come out positive, each scaled by its own axis: at 300 by 600, 20 across is 60 pixels
// and 16 down is 96. The pen here follows the horizontal scale, 3 * 3 = 9 and not 18, and a width
// of 0 still gives one pixel.
TEST(Mapping, LengthsAndPenWidths) {
    const CMapping screen;
    const CMapping paper(MM_LOENGLISH, 300, 600);
    const CMapping coarse(MM_LOENGLISH, 96, 96);
    EXPECT_DOUBLE_EQ(screen.Width(-20), 20);
    EXPECT_DOUBLE_EQ(screen.Height(-16), 16);
    EXPECT_DOUBLE_EQ(paper.Width(20), 60);
    EXPECT_DOUBLE_EQ(paper.Height(-16), 96);
    EXPECT_DOUBLE_EQ(screen.PenWidth(3), 3);
    EXPECT_DOUBLE_EQ(paper.PenWidth(3), 9);  // 0.03 inch at 300 dots per inch
    EXPECT_DOUBLE_EQ(screen.PenWidth(0), 1);
    EXPECT_DOUBLE_EQ(paper.PenWidth(0), 1);
    EXPECT_DOUBLE_EQ(coarse.PenWidth(1), 1);  // 0.96 pixel: never thinner than one
}

struct LineCase {
    const char* name;
    int nMode;
    CPoint a;
    CPoint b;
    CDevicePoint end;
};

// With n the longer extent, the end lies (n - 1) / n of the way from a to b, measured between
// centres. From (0, 7) to (4, 5) n is 4, so x = 3 and y = 7 - 2 * 3 / 4 = 5.5, plus half a unit:
// (3.5, 6). Equal points make n zero and must give the start's centre.
TEST(Mapping, LinesStopOneStepBeforeTheirEndPoint) {
    const std::vector<LineCase> cases = {
        {"east", MM_TEXT, {0, 0}, {5, 0}, {4.5, 0.5}},
        {"north", MM_TEXT, {3, 10}, {3, 0}, {3.5, 1.5}},
        {"diagonal_steps_along_longer_extent", MM_TEXT, {0, 7}, {4, 5}, {3.5, 6.0}},
        {"one_step_stays_at_start", MM_TEXT, {3, 3}, {4, 3}, {3.5, 3.5}},
        {"no_length", MM_TEXT, {3, 3}, {3, 3}, {3.5, 3.5}},
        {"loenglish_300", MM_LOENGLISH, {0, -3}, {10, -3}, {28.5, 10.5}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CMapping m(c.nMode, 300, 300);
        ExpectPoint(m.LineEnd(c.a, c.b), c.end.x, c.end.y);
    }
}

struct AngleCase {
    const char* name;
    int nMode;
    CRect box;
    CPoint p;
    double fDegrees;
};

// Offsets from the box centre count in proportion to the half-axes. In the ellipse row the point
// is 20 right and 10 up with half-axes 20 and 10, so both become 1 and the angle is 45; the plain
// direction would be about 26.6.
TEST(Mapping, RayAnglesRunCounterclockwiseAsSeenOnTheDevice) {
    // The cap box of a dead end at (40, 60), unit 4: centre square (60, 80).
    const CRect screenBox(52, 72, 69, 89);
    const CRect paperBox(52, -72, 69, -89);
    const std::vector<AngleCase> cases = {
        {"east", MM_TEXT, screenBox, {68, 80}, 0},
        {"north", MM_TEXT, screenBox, {60, 72}, 90},
        {"west", MM_TEXT, screenBox, {52, 80}, 180},
        {"south", MM_TEXT, screenBox, {60, 88}, 270},
        {"only_the_ray_matters", MM_TEXT, screenBox, {60, 0}, 90},
        {"centre_gives_zero", MM_TEXT, screenBox, {60, 80}, 0},
        // Negated y: the point above the centre on paper is still at 90 degrees.
        {"loenglish_north", MM_LOENGLISH, paperBox, {60, -72}, 90},
        {"loenglish_south", MM_LOENGLISH, paperBox, {60, -88}, 270},
        // An ellipse 40 by 20: the corner of its box lies at the parametric 45 degrees.
        {"ellipse_parametric", MM_TEXT, {0, 0, 41, 21}, {40, 0}, 45},
    };
    for (const AngleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CMapping m(c.nMode, 300, 300);
        // Outline goes with Centre because both carry the same half-unit shift, and Interior with
        // Corner because neither does. A mixed pair would move the point against the box centre
        // and bend the ray.
        EXPECT_NEAR(CMapping::RayAngle(m.Outline(c.box), m.Centre(c.p)), c.fDegrees, kEps);
        // The filled inside and its corners give the same ray.
        EXPECT_NEAR(CMapping::RayAngle(m.Interior(c.box), m.Corner(c.p)), c.fDegrees, kEps);
    }
}

// The result is end minus start, brought above 0 and up to 360: from 90 to 0 it is -90 + 360 =
// 270. Equal rays give 360 and not 0, so coinciding rays mean the whole ellipse.
TEST(Mapping, SweepsCounterclockwiseAndWholeForEqualRays) {
    EXPECT_DOUBLE_EQ(CMapping::Sweep(0, 90), 90);
    EXPECT_DOUBLE_EQ(CMapping::Sweep(90, 0), 270);
    EXPECT_DOUBLE_EQ(CMapping::Sweep(350, 10), 20);
    EXPECT_DOUBLE_EQ(CMapping::Sweep(10, 350), 340);
    EXPECT_DOUBLE_EQ(CMapping::Sweep(45, 45), 360);
    EXPECT_DOUBLE_EQ(CMapping::Sweep(0, 360), 360);
}

// A refused call returns FALSE and changes nothing, so the scales are still 3. Going back to
// MM_TEXT makes the scale 1 although the resolution stays at 300.
TEST(Mapping, RejectsUnknownModesAndResolutionsAndKeepsItsState) {
    CMapping m(MM_LOENGLISH, 300, 300);
    EXPECT_FALSE(m.SetMapMode(2));
    EXPECT_EQ(m.GetMapMode(), MM_LOENGLISH);
    EXPECT_FALSE(m.SetResolution(0, 300));
    EXPECT_FALSE(m.SetResolution(300, -1));
    EXPECT_DOUBLE_EQ(m.ScaleX(), 3);
    EXPECT_DOUBLE_EQ(m.ScaleY(), 3);
    EXPECT_TRUE(m.SetMapMode(MM_TEXT));
    EXPECT_DOUBLE_EQ(m.ScaleX(), 1);
}

}  // namespace
