// The device context's text, placement and fractional calls on the recording device
// context: the line each call writes, what SaveDC and RestoreDC bring back, how transforms
// combine, the plain text measure, and what fonts and fine pens accept.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "framework/RecordingDC.h"

namespace {

// NaN compares false with every number, so a check such as "height <= 0" alone would let it
// through; the creation cases below use it to pin that down.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Tools that the cases select; they outlive every device context of a case.
struct Tools {
    // The two fonts differ in how they are sized: title by a point size, which the device context
    // turns into a height, label by a height that is used as it stands.
    CFont title;
    CFont label;
    CPen rule;
    CPen none;
    CBrush red;
    Tools() {
        title.CreatePointFont(18, "DejaVu Sans", FF_SWISS);
        // The quotes inside the face name make the recorded line show its escaping, and 19.5 shows
        // that a height keeps its fraction.
        label.CreateFont(19.5, "Face \"Q\"", FF_DONTCARE, FW_BOLD);
        // The width needs all 17 significant digits to read back as the same double, so the
        // recorded line must repeat every one of them.
        rule.CreatePen(PS_SOLID | PS_ENDCAP_SQUARE | PS_JOIN_BEVEL, 2.3622047244094486,
                       RGB(0, 0, 0));
        none.CreatePen(PS_NULL, 0, RGB(0, 0, 0));
        red.CreateSolidBrush(RGB(255, 0, 0));
    }
};

// One run on a new device context: draw makes the calls, and lines is the complete log expected
// from them, in order.
struct CallCase {
    const char* name;
    std::function<void(CDC&, Tools&)> draw;
    std::vector<std::string> lines;
};

TEST(RecordingDC, WritesEachCallAsOneLine) {
    // The polygon case holds this array by reference, so it has to be declared before the cases
    // and live as long as they do.
    const CPointF arrow[] = {{0.5, 0}, {1, 2}, {-3.25, 4}};
    const std::vector<CallCase> cases = {
        {"point_font",
         [](CDC& dc, Tools& t) { dc.SelectObject(&t.title); },
         {"SelectObject font \"DejaVu Sans\" 18pt swiss"}},
        {"height_font_bold_quoted_face",
         [](CDC& dc, Tools& t) { dc.SelectObject(&t.label); },
         {"SelectObject font \"Face \\\"Q\\\"\" 19.5 weight 700"}},
        {"fine_pen_with_cap_and_join",
         [](CDC& dc, Tools& t) { dc.SelectObject(&t.rule); },
         {"SelectObject pen solid 2.3622047244094486 000000 square bevel"}},
        {"text_colour_and_alignment",
         [](CDC& dc, Tools&) {
             // A COLORREF keeps red in its lowest byte, and the log writes the value as one
             // hexadecimal number, so pure red reads 0000FF and not FF0000.
             dc.SetTextColor(RGB(255, 0, 0));
             dc.SetTextAlign(TA_CENTER | TA_BASELINE);
             dc.SetTextAlign(TA_RIGHT | TA_BOTTOM);
             dc.SetTextAlign(TA_LEFT | TA_TOP);
         },
         {"SetTextColor 0000FF", "SetTextAlign center|baseline", "SetTextAlign right|bottom",
          "SetTextAlign left|top"}},
        {"text_at_a_point_escaped",
         [](CDC& dc, Tools&) {
             // Besides the escapes, these two calls check the number format: minus zero loses its
             // sign and a million is written without an exponent.
             dc.TextOut(10, 20.25, "Start");
             dc.TextOut(-0.0, 1e6, "a\"b\\c\nd\re");
         },
         {"TextOut 10,20.25 \"Start\"", "TextOut 0,1000000 \"a\\\"b\\\\c\\nd\\re\""}},
        {"text_in_a_rectangle",
         [](CDC& dc, Tools&) {
             // The second pair of a CRectF is its width and height, not its far corner, and the
             // log writes it that way: 0.5,-1 is the corner and 100,30.1 the size.
             dc.DrawText("Title", CRectF(0.5, -1, 100, 30.1),
                         DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
             dc.DrawText("Finish", CRectF(1, 2, 3, 4), DT_RIGHT | DT_BOTTOM | DT_NOCLIP);
             dc.DrawText("", CRectF(1, 2, 3, 4), DT_LEFT);  // nothing to draw
         },
         {"DrawText 0.5,-1 100,30.1 center|vcenter|singleline|end_ellipsis \"Title\"",
          "DrawText 1,2 3,4 right|bottom|noclip \"Finish\""}},
        {"world_transform",
         [](CDC& dc, Tools&) {
             dc.SetWorldTransform(XFORM{0, -1, 1, 0, 120.5, 300});
             // Multiplied from the left, the scaling acts before the existing transform: the four
             // factors double, while the offset 120.5,300 stays. From the right the offset would
             // have become 241,600. The log shows the combined matrix, not the factor passed in.
             dc.ModifyWorldTransform(XFORM::Scaling(2, 2), MWT_LEFTMULTIPLY);
             // This mode ignores the matrix it is given and goes back to identity, so an empty one
             // will do.
             dc.ModifyWorldTransform({}, MWT_IDENTITY);
             dc.ModifyWorldTransform({}, 7);  // unknown: nothing
         },
         {"SetWorldTransform 0,-1,1,0,120.5,300", "SetWorldTransform 0,-2,2,0,120.5,300",
          "SetWorldTransform 1,0,0,1,0,0"}},
        {"clip",
         [](CDC& dc, Tools&) { dc.IntersectClipRect(CRectF(1, 2, 3.5, 4)); },
         {"IntersectClipRect 1,2 3.5,4"}},
        {"fractional_figures",
         [&arrow](CDC& dc, Tools&) {
             // A polygon needs at least three points and a polyline two. Only the given count is
             // read, so the polyline below leaves out the third point of the array.
             dc.Polygon(arrow, 3);
             dc.Polyline(arrow, 2);
             dc.Polygon(arrow, 2);   // too few: nothing
             dc.Polyline(arrow, 1);  // too few: nothing
         },
         {"PolygonF 0.5,0 1,2 -3.25,4", "PolylineF 0.5,0 1,2"}},
        {"save_and_restore_alone",
         [](CDC& dc, Tools&) {
             // Nothing changes between the two calls, so the restore writes its own line and no
             // line for a restored part.
             dc.SaveDC();
             dc.RestoreDC(-1);
         },
         {"SaveDC", "RestoreDC -1"}},
    };
    for (const CallCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The tools are made before the device context and so destroyed after it; the objects it
        // has selected stay alive for its whole life.
        Tools tools;
        CRecordingDC dc;
        c.draw(dc, tools);
        // Comparing the whole log also catches lines too many, which is how the calls marked as
        // doing nothing are checked.
        EXPECT_EQ(dc.Calls(), c.lines);
    }
}

TEST(RecordingDC, NumbersTakeTheFewestDigitsThatReadBack) {
    // The rule is the shortest decimal text that gives the same double back: 0.1 stays "0.1",
    // while a third needs sixteen digits. Small and large values are written out in full, never
    // with an exponent, in these cases.
    EXPECT_EQ(CRecordingDC::Number(3), "3");
    EXPECT_EQ(CRecordingDC::Number(-0.0), "0");
    EXPECT_EQ(CRecordingDC::Number(0.1), "0.1");
    EXPECT_EQ(CRecordingDC::Number(120000), "120000");
    EXPECT_EQ(CRecordingDC::Number(1.0 / 3), "0.3333333333333333");
    EXPECT_EQ(CRecordingDC::Number(-2.5e-7), "-0.00000025");
}

// A state that SaveDC keeps, set on the device context as a whole.
struct State {
    // The pointers are borrowed: whoever fills a State must keep the pen, brush and font alive for
    // as long as the device context has them selected.
    int nMapMode;
    XFORM xform;
    CRectF clip;  // empty: unclipped
    CPen* pPen;
    CBrush* pBrush;
    CFont* pFont;
    COLORREF crText;
    UINT nAlign;
    CPoint pos;
};

// Mapping mode and transform go first because a clip rectangle is stored together with the two in
// force when it is added. Set afterwards, they would leave the clip tied to the previous
// placement.
void Apply(CDC& dc, const State& s) {
    dc.SetMapMode(s.nMapMode);
    dc.SetWorldTransform(s.xform);
    // Only the width is looked at: a zero width means no clip call at all. Otherwise the rectangle
    // is added to those already there, so applying two clipped states in a row leaves two entries.
    if (s.clip.cx > 0) {
        dc.IntersectClipRect(s.clip);
    }
    dc.SelectObject(s.pPen);
    dc.SelectObject(s.pBrush);
    dc.SelectObject(s.pFont);
    dc.SetTextColor(s.crText);
    dc.SetTextAlign(s.nAlign);
    dc.MoveTo(s.pos.x, s.pos.y);
}

// The clip list is passed separately because its entries also carry a mapping mode and a
// transform, which State.clip does not hold. Pen, brush and font are compared by address: the same
// object must come back, not an equal one.
void ExpectState(const CDC& dc, const State& s, const std::vector<CClipRect>& clip) {
    EXPECT_EQ(dc.GetMapMode(), s.nMapMode);
    EXPECT_EQ(dc.GetWorldTransform(), s.xform);
    EXPECT_EQ(dc.GetClipRects(), clip);
    EXPECT_EQ(dc.GetCurrentPen(), s.pPen);
    EXPECT_EQ(dc.GetCurrentBrush(), s.pBrush);
    EXPECT_EQ(dc.GetCurrentFont(), s.pFont);
    EXPECT_EQ(dc.GetTextColor(), s.crText);
    EXPECT_EQ(dc.GetTextAlign(), s.nAlign);
    EXPECT_EQ(dc.GetCurrentPosition(), s.pos);
}

TEST(DeviceContext, RestoreDCBringsBackEverySavedPartAndTellsTheDeviceWhatChanged) {
    Tools t;
    CRecordingDC dc;
    const State saved{MM_TEXT,
                      XFORM::Translation(10, 20),
                      CRectF(0, 0, 100, 50),
                      &t.rule,
                      &t.red,
                      &t.title,
                      RGB(0, 0, 255),
                      TA_BASELINE,
                      {3, 4}};
    Apply(dc, saved);
    // A copy taken before the state changes, so that it can be compared with the list after the
    // restore.
    const std::vector<CClipRect> savedClip = dc.GetClipRects();
    ASSERT_EQ(savedClip.size(), 1u);
    // SaveDC answers the level it has just saved, counted from 1; RestoreDC takes that number
    // back.
    EXPECT_EQ(dc.SaveDC(), 1);
    // Brush and position repeat the saved values on purpose. The restore must then write no line
    // for them, which shows that it compares each part before telling the device.
    const State changed{MM_LOENGLISH, XFORM::QuarterTurns(1), CRectF(5, 5, 10, 10), &t.none, &t.red,
                        &t.label,     RGB(0, 0, 0),           TA_RIGHT | TA_TOP,    {3, 4}};
    Apply(dc, changed);  // the brush and the position stay as they were
    ASSERT_EQ(dc.GetClipRects().size(), 2u);
    // Empties the log but not the saved states, so the log checked below starts with the restore
    // itself.
    dc.Clear();

    EXPECT_TRUE(dc.RestoreDC(-1));
    ExpectState(dc, saved, savedClip);
    // Only what differs, the mapping and placement first.
    EXPECT_EQ(dc.Calls(), (std::vector<std::string>{
                              "RestoreDC -1",
                              "SetMapMode 1",
                              "SetWorldTransform 1,0,0,1,10,20",
                              "SetClip 0,0 100,50 mode 1 in 1,0,0,1,10,20",
                              "SelectObject pen solid 2.3622047244094486 000000 square bevel",
                              "SelectObject font \"DejaVu Sans\" 18pt swiss",
                              "SetTextColor FF0000",
                              "SetTextAlign left|baseline",
                          }));
}

TEST(DeviceContext, RestoreDCGoesBackByLevelOrByCountAndRefusesWhatWasNotSaved) {
    CRecordingDC dc;
    // Replaces the transform instead of adding to it, so the horizontal offset tells which state
    // is in force: level 1 holds offset 1, level 2 offset 2 and level 3 offset 3.
    auto placeAt = [&](double dx) { dc.SetWorldTransform(XFORM::Translation(dx, 0)); };
    placeAt(1);
    EXPECT_EQ(dc.SaveDC(), 1);
    placeAt(2);
    EXPECT_EQ(dc.SaveDC(), 2);
    placeAt(3);
    EXPECT_EQ(dc.SaveDC(), 3);
    placeAt(4);

    // A positive argument names a level. The state saved as level 2 comes back, offset 2, and that
    // level is used up along with the one above it, so asking for it again fails.
    EXPECT_TRUE(dc.RestoreDC(2));  // drops levels 2 and 3
    EXPECT_EQ(dc.GetWorldTransform(), XFORM::Translation(2, 0));
    EXPECT_FALSE(dc.RestoreDC(2));
    // A negative argument counts back from the latest save. Level 1 is the only one left, so -1
    // reaches offset 1.
    EXPECT_TRUE(dc.RestoreDC(-1));
    EXPECT_EQ(dc.GetWorldTransform(), XFORM::Translation(1, 0));

    // Nothing left: each is refused, and nothing changes or is written.
    dc.IntersectClipRect(CRectF(0, 0, 1, 1));
    dc.Clear();
    // With no level saved, a step back, zero, the first level and numbers far out on both sides
    // must all be refused.
    for (const int nLevel : {-1, 0, 1, 5, -5}) {
        SCOPED_TRACE(nLevel);
        EXPECT_FALSE(dc.RestoreDC(nLevel));
    }
    EXPECT_TRUE(dc.Calls().empty());
    EXPECT_EQ(dc.GetWorldTransform(), XFORM::Translation(1, 0));
    // The rectangle added after the last successful restore is still there, so a refused restore
    // does not reset the clip either.
    EXPECT_EQ(dc.GetClipRects().size(), 1u);
}

TEST(DeviceContext, ClipRectsKeepTheMappingAndTransformTheyWereGivenUnder) {
    CRecordingDC dc;
    dc.IntersectClipRect(CRectF(0, 0, 10, 10));
    dc.SetMapMode(MM_LOENGLISH);
    dc.ModifyWorldTransform(XFORM::Translation(5, 6), MWT_LEFTMULTIPLY);
    // Saved with one clip rectangle and the new mapping already in force; only the second
    // rectangle comes after it.
    dc.SaveDC();
    dc.IntersectClipRect(CRectF(1, -2, 3, 4));
    EXPECT_EQ(
        dc.GetClipRects(),
        (std::vector<CClipRect>{{CRectF(0, 0, 10, 10), MM_TEXT, XFORM::Identity()},
                                {CRectF(1, -2, 3, 4), MM_LOENGLISH, XFORM::Translation(5, 6)}}));
    dc.Clear();
    // Mapping and transform have not changed since the save, so only the clip is sent again. Its
    // line carries mode 1 and the identity, under which the rectangle was given, and not the
    // current MM_LOENGLISH and offset 5,6.
    dc.RestoreDC(-1);
    EXPECT_EQ(dc.Calls(), (std::vector<std::string>{"RestoreDC -1",
                                                    "SetClip 0,0 10,10 mode 1 in 1,0,0,1,0,0"}));
    // A clip that was never narrowed comes back as none.
    CRecordingDC fresh;
    fresh.SaveDC();
    fresh.IntersectClipRect(CRectF(0, 0, 1, 1));
    fresh.Clear();
    fresh.RestoreDC(1);
    EXPECT_EQ(fresh.Calls(), (std::vector<std::string>{"RestoreDC 1", "SetClip none"}));
}

// Applies the steps in order to a new device context, then sends the point from through the
// resulting transform and expects to.
struct TransformCase {
    const char* name;
    std::vector<std::pair<XFORM, DWORD>> steps;
    CPointF from;
    CPointF to;
};

TEST(DeviceContext, ModifyWorldTransformCombinesInTheOrderItSays) {
    // A quarter turn takes (x, y) to (y, -x). From the left the later step acts first: (1, 0)
    // turns to (0, -1), then moves to (10, 19). From the right it acts last: (1, 0) moves to (11,
    // 20), then turns to (20, -11).
    const std::vector<TransformCase> cases = {
        // As a painter is moved and then turned: the turn acts first, in the moved frame.
        {"move_then_turn_left",
         {{XFORM::Translation(10, 20), MWT_LEFTMULTIPLY},
          {XFORM::QuarterTurns(1), MWT_LEFTMULTIPLY}},
         {1, 0},
         {10, 19}},
        {"move_then_turn_right",
         {{XFORM::Translation(10, 20), MWT_RIGHTMULTIPLY},
          {XFORM::QuarterTurns(1), MWT_RIGHTMULTIPLY}},
         {1, 0},
         {20, -11}},
        {"turn_scale_left",
         {{XFORM::QuarterTurns(1), MWT_LEFTMULTIPLY}, {XFORM::Scaling(0.5, 3), MWT_LEFTMULTIPLY}},
         {4, 1},
         {3, -2}},
        {"identity_forgets",
         {{XFORM::Translation(10, 20), MWT_LEFTMULTIPLY}, {XFORM::Scaling(7, 7), MWT_IDENTITY}},
         {4, 1},
         {4, 1}},
        {"unknown_mode_changes_nothing",
         {{XFORM::Translation(10, 20), MWT_LEFTMULTIPLY}, {XFORM::Scaling(7, 7), 0}},
         {4, 1},
         {14, 21}},
        {"half_turn", {{XFORM::QuarterTurns(2), MWT_LEFTMULTIPLY}}, {4, 1}, {-4, -1}},
        {"clockwise_quarter", {{XFORM::QuarterTurns(-1), MWT_LEFTMULTIPLY}}, {1, 0}, {0, 1}},
        {"five_quarters_are_one", {{XFORM::QuarterTurns(5), MWT_LEFTMULTIPLY}}, {1, 0}, {0, -1}},
    };
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRecordingDC dc;
        for (const auto& [xform, nMode] : c.steps) {
            // Zero stands for an unknown mode in these cases and is the one answer of FALSE;
            // MWT_IDENTITY answers TRUE although it ignores the matrix.
            EXPECT_EQ(dc.ModifyWorldTransform(xform, nMode), nMode != 0 ? TRUE : FALSE);
        }
        EXPECT_EQ(dc.GetWorldTransform().Apply(c.from), c.to);
    }
}

// The expected extent also supplies the line height, since one line of text is as high as its
// font. nDpi is used for both directions.
struct MeasureCase {
    const char* name;
    std::function<BOOL(CFont&)> create;
    int nMapMode;
    int nDpi;
    std::string text;
    CSizeF extent;
    double fAscent;
};

TEST(DeviceContext, PlainMeasureGivesEveryCharacterHalfTheFontsHeight) {
    // Width is characters times half the height, and the ascent three quarters of it: "Start" at
    // 20 gives 5 x 10 = 50 and 15. UTF-8 characters count once, so seven bytes make five
    // characters, 5 x 3.75 = 18.75. Points become points x dpi / 72 pixels, 18 at 200 dpi giving
    // 50; in MM_LOENGLISH 18 points are 25 hundredths of an inch at any resolution. The split
    // literal keeps "e" out of the hexadecimal escape.
    const std::vector<MeasureCase> cases = {
        {"pixel_height",
         [](CFont& f) { return f.CreateFont(20, "X"); },
         MM_TEXT,
         96,
         "Start",
         {50, 20},
         15},
        {"fractional_height_utf8",
         [](CFont& f) { return f.CreateFont(7.5, "X"); },
         MM_TEXT,
         96,
         "Gr\xC3\xB6\xC3\x9F"
         "e",
         {18.75, 7.5},
         5.625},
        {"points_at_96_dpi",
         [](CFont& f) { return f.CreatePointFont(12, "X"); },
         MM_TEXT,
         96,
         "ab",
         {16, 16},
         12},
        {"points_at_200_dpi",
         [](CFont& f) { return f.CreatePointFont(18, "X"); },
         MM_TEXT,
         200,
         "abc",
         {75, 50},
         37.5},
        {"points_in_hundredths_of_an_inch",
         [](CFont& f) { return f.CreatePointFont(18, "X"); },
         MM_LOENGLISH,
         300,
         "a",
         {12.5, 25},
         18.75},
        {"height_ignores_resolution",
         [](CFont& f) { return f.CreateFont(10, "X"); },
         MM_LOENGLISH,
         300,
         "",
         {0, 10},
         7.5},
    };
    for (const MeasureCase& c : cases) {
        SCOPED_TRACE(c.name);
        CFont font;
        // Stops the test if the font was not made, as the measurements after it would mean
        // nothing.
        ASSERT_TRUE(c.create(font));
        CRecordingDC dc;
        dc.SetLogPixels(c.nDpi, c.nDpi);
        dc.SetMapMode(c.nMapMode);
        dc.SelectObject(&font);
        EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), c.nDpi);
        EXPECT_EQ(dc.GetTextExtent(c.text), c.extent);
        const CTextMetrics m = dc.GetTextMetrics();
        // Exact comparison works because the expected values are multiples of an eighth, which a
        // double holds without rounding.
        EXPECT_EQ(m.fAscent, c.fAscent);
        EXPECT_EQ(m.fAscent + m.fDescent, m.fHeight);
        EXPECT_EQ(m.fHeight, c.extent.cy);
    }
}

TEST(DeviceContext, DrawTextAnswersTheHeightOfItsLines) {
    CFont font;
    ASSERT_TRUE(font.CreateFont(16.5, "X"));
    CRecordingDC dc;
    dc.SelectObject(&font);
    // Two lines of 16.5 make 33, more than the rectangle's height of 10: the answer is not cut to
    // the rectangle. With DT_SINGLELINE the line break no longer splits, and 16.5 is rounded up to
    // 17. Empty text answers 0, not the height of one line.
    EXPECT_EQ(dc.DrawText("a\nb", CRectF(0, 0, 10, 10), DT_LEFT), 33);
    EXPECT_EQ(dc.DrawText("a\nb", CRectF(0, 0, 10, 10), DT_SINGLELINE), 17);
    EXPECT_EQ(dc.DrawText("", CRectF(0, 0, 10, 10), DT_SINGLELINE), 0);
    // A fresh device context measures in its own font: 12 points at 96 dots per inch.
    CRecordingDC plain;
    // 12 points at 96 dpi are 16 pixels, so three characters of 8 make 24.
    EXPECT_EQ(plain.GetTextExtent("abc"), CSizeF(24, 16));
    EXPECT_EQ(plain.GetDeviceCaps(LOGPIXELSX), 96);
    // An index it does not know answers 0.
    EXPECT_EQ(plain.GetDeviceCaps(12345), 0);
}

struct CreateCase {
    const char* name;
    // Makes a temporary object and returns only the outcome; the object is gone when the call
    // ends, so the cases do not affect one another.
    std::function<BOOL()> create;
    BOOL bMade;
};

// With DT_WORDBREAK a line ends before the word that would take it past the rectangle's
// width (a word wider on its own keeps a line of its own); DT_CALCRECT measures those lines
// into the rectangle and draws nothing. Characters of a font 10 high are 5 wide.
TEST(DeviceContext, WordBreaksFitTheWidthAndCalcRectMeasuresWithoutDrawing) {
    // fWidth is the width offered to the text, and size the extent DT_CALCRECT must put in its
    // place, which can be wider.
    struct CCase {
        const char* name;
        std::string text;
        double fWidth;
        UINT nFormat;
        CSizeF size;
    };
    // "ab cd ef" is 8 characters, 40 wide, so it fits 40 but not 39. There it breaks before "ef",
    // and the space at the break is not measured: the longest line is "ab cd", 25 wide, and two
    // lines are 20 high. In the single-line case the line break counts as a character, hence 25
    // for "ab\ncd".
    const std::vector<CCase> cases = {
        {"one_line_fits", "ab cd", 25, DT_WORDBREAK, {25, 10}},
        {"fills_the_width_exactly", "ab cd ef", 40, DT_WORDBREAK, {40, 10}},
        {"breaks_before_the_word_past_the_width", "ab cd ef", 39, DT_WORDBREAK, {25, 20}},
        {"each_word_alone", "ab cd ef", 10, DT_WORDBREAK, {10, 30}},
        {"a_long_word_keeps_its_own_line", "a abcdefgh b", 20, DT_WORDBREAK, {40, 30}},
        {"line_breaks_and_word_breaks", "ab cd\nef", 10, DT_WORDBREAK, {10, 30}},
        {"no_word_breaks_without_the_flag", "ab cd ef", 10, DT_LEFT, {40, 10}},
        {"single_line", "ab\ncd", 10, DT_SINGLELINE, {25, 10}},
        {"nothing", "", 10, DT_WORDBREAK, {0, 0}},
    };
    CFont font;
    ASSERT_TRUE(font.CreateFont(10, "X"));
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRecordingDC dc;
        dc.SelectObject(&font);
        // Drops the line written by SelectObject, so an empty log afterwards proves that measuring
        // drew nothing.
        dc.Clear();
        // The height of 1 is a placeholder to be overwritten; the corner 3,4 must survive.
        CRectF rect(3, 4, c.fWidth, 1);
        EXPECT_EQ(dc.DrawText(c.text, &rect, c.nFormat | DT_CALCRECT),
                  static_cast<int>(std::ceil(c.size.cy)));
        EXPECT_EQ(rect, CRectF(3, 4, c.size.cx, c.size.cy));
        EXPECT_TRUE(dc.Calls().empty());
    }
    CRecordingDC dc;
    dc.SelectObject(&font);
    dc.Clear();
    CRectF rect(0, 0, 39, 100);
    // Without DT_CALCRECT the same overload draws, and the log keeps the text unbroken with the
    // flag beside it. The second call passes a temporary, so its measurement shows only in the
    // returned height, and it must add no line to the log.
    EXPECT_EQ(dc.DrawText("ab cd ef", &rect, DT_CENTER | DT_WORDBREAK), 20);
    EXPECT_EQ(dc.DrawText("ab cd ef", CRectF(0, 0, 39, 100), DT_CALCRECT | DT_WORDBREAK), 20);
    EXPECT_EQ(dc.Calls(),
              std::vector<std::string>({"DrawText 0,0 39,100 center|top|wordbreak \"ab cd ef\""}));
}

TEST(GdiObjects, FontsAndFinePensRefuseWhatTheyCannotBe) {
    // Family values are multiples of 0x10, so 0x15 has stray low bits and 0x60 lies past
    // FF_DECORATIVE. For pens, 0x300 and 0x3000 fall within the cap and join bits but name no cap
    // or join, while 0x10000 lies outside both. A missing face name is accepted.
    const std::vector<CreateCase> cases = {
        {"font_height", [] { return CFont().CreateFont(0.25, "A"); }, TRUE},
        {"font_zero_height", [] { return CFont().CreateFont(0, "A"); }, FALSE},
        {"font_negative_height", [] { return CFont().CreateFont(-12, "A"); }, FALSE},
        {"font_nan_height", [] { return CFont().CreateFont(kNaN, "A"); }, FALSE},
        {"font_endless_points", [] { return CFont().CreatePointFont(kInf, "A"); }, FALSE},
        {"font_no_face", [] { return CFont().CreatePointFont(9, nullptr, FF_ROMAN); }, TRUE},
        {"font_unknown_family", [] { return CFont().CreatePointFont(9, "A", 0x15); }, FALSE},
        {"font_family_past_the_last", [] { return CFont().CreatePointFont(9, "A", 0x60); }, FALSE},
        {"font_weight_too_heavy", [] { return CFont().CreatePointFont(9, "A", FF_SWISS, 1001); },
         FALSE},
        {"pen_fine", [] { return CPen().CreatePen(PS_DOT | PS_JOIN_MITER, 0.5, 0); }, TRUE},
        {"pen_flat", [] { return CPen().CreatePen(PS_SOLID | PS_ENDCAP_FLAT, 2, 0); }, TRUE},
        {"pen_unknown_cap", [] { return CPen().CreatePen(PS_SOLID | 0x300, 2, 0); }, FALSE},
        {"pen_unknown_join", [] { return CPen().CreatePen(PS_SOLID | 0x3000, 2, 0); }, FALSE},
        {"pen_stray_bits", [] { return CPen().CreatePen(PS_SOLID | 0x10000, 2, 0); }, FALSE},
        {"pen_unknown_style", [] { return CPen().CreatePen(7, 2.5, 0); }, FALSE},
        {"pen_negative_width", [] { return CPen().CreatePen(PS_SOLID, -0.5, 0); }, FALSE},
        {"pen_nan_width", [] { return CPen().CreatePen(PS_SOLID, kNaN, 0); }, FALSE},
    };
    for (const CreateCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.create(), c.bMade);
    }
    CPen pen(PS_SOLID | PS_ENDCAP_SQUARE, 2.1, RGB(1, 2, 3));
    // The whole-number width is rounded up, 2.1 to 3, while GetWidthF keeps the exact value.
    EXPECT_EQ(pen.GetWidth(), 3);
    EXPECT_EQ(pen.GetWidthF(), 2.1);
    EXPECT_EQ(pen.GetLineStyle(), PS_SOLID);
    EXPECT_EQ(pen.GetEndCap(), PS_ENDCAP_SQUARE);
    // No join was given; PS_JOIN_ROUND has the value zero, so it is what a pen without join bits
    // reports.
    EXPECT_EQ(pen.GetJoin(), PS_JOIN_ROUND);
}

TEST(GdiObjects, FontsAreCountedAndCanFailToBeMade) {
    // Counts are compared with this starting value, so objects still alive elsewhere do not upset
    // the test.
    const int nBefore = AfxGdiObjectsAlive();
    {
        CFont font;
        ASSERT_TRUE(font.CreatePointFont(11, "DejaVu Sans", FF_SWISS));
        EXPECT_EQ(AfxGdiObjectsAlive(), nBefore + 1);
        EXPECT_FALSE(font.CreatePointFont(12, "B"));  // holds one already
        // The refused second creation must leave the first font as it was: still 11 points, not
        // 12.
        EXPECT_EQ(font.GetPointSize(), 11);
        // A font made by point size has no height of its own, so it reports 0 here.
        EXPECT_EQ(font.GetHeight(), 0);
        EXPECT_EQ(font.GetFaceName(), "DejaVu Sans");
        EXPECT_EQ(font.GetFamily(), FF_SWISS);
    }
    // The font went out of scope with the block above, and its destructor gave back the one object
    // it held.
    EXPECT_EQ(AfxGdiObjectsAlive(), nBefore);
    // Zero makes the very next creation fail, even with valid arguments. The setting is not tied
    // to one object, so it is put back to -1 at the end; the checks between are EXPECT and not
    // ASSERT, so a failure still reaches that line.
    AfxFailGdiCreation(0);
    CFont failed;
    EXPECT_FALSE(failed.CreateFont(10, "A"));
    EXPECT_FALSE(failed.IsCreated());
    AfxFailGdiCreation(-1);
}

}  // namespace
