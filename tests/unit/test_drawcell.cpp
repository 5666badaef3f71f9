// The cell painter, call by call: for every cell code the whole call stream on a recording
// device context, tool selections included, against figures written out below in the
// cell's own (a, b) frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "framework/Exception.h"
#include "framework/RecordingDC.h"
#include "maze/TressalineDoc.h"
#include "view/TressalineView.h"

namespace {

using Lines = std::vector<std::string>;

// The figures, one line per drawing call, in the cell frame: a point (a,b) is the logical
// point (x + a, sign * (y + b)); a length is a multiple of u with an optional +k.
//   pie P Q R T      Pie, box P to Q, from the ray through R to the ray through T
//   arc P Q R T      Arc, likewise
//   fill P w h col   FillSolidRect at P, w wide, h high (h times the sign)
//   path P1 P2 ...   MoveTo P1, then LineTo each further point
//   polygon P1 ...   Polygon through the points
//   pen wall | pen none | brush passage | brush background   SelectObject
const char* Figure(int code) {
    // The codes add up from the sides that a passage leaves by: 1 opens the side at a=10u, 2 the
    // side at b=0, 4 the side at a=0 and 8 the side at b=10u, so 3 is a bend between a=10u and
    // b=0. The recorded stream is compared as text, so the order of the lines within a figure
    // matters as much as their numbers.
    switch (code) {
        case 0:
            return "";
        case 1:
            // A dead end is a half disc plus a rectangle out to the open side. The pie's rays
            // stand at 5u+1 while the arc's stand at 5u; with u=4 and x=40 that is 61 against 60.
            // Both wall paths go back to their first point, so a one-way stroke fails the
            // comparison.
            return R"(pie (3u,3u) (7u+1,7u+1) (5u+1,3u) (5u+1,7u)
                      fill (5u,3u) 5u 4u white
                      pen wall
                      arc (3u,3u) (7u+1,7u+1) (5u,3u) (5u,7u)
                      path (5u,3u) (10u,3u) (5u,3u)
                      path (5u,7u) (10u,7u) (5u,7u))";
        case 2:
            // The pie's box ends at 7u here, without the +1 that the pies of codes 1, 4 and 8
            // have, while the arc keeps it. At (40,60) with u=4 the pie ends at 68,88 and the arc
            // at 69,89.
            return R"(pie (3u,3u) (7u,7u) (3u,5u) (7u,5u)
                      fill (3u,0) 4u 5u white
                      pen wall
                      arc (3u,3u) (7u+1,7u+1) (3u,5u) (7u,5u)
                      path (3u,0) (3u,5u) (3u,0)
                      path (7u,0) (7u,5u) (7u,0))";
        case 4:
            // Code 1 turned round: the rays swap their order so that the half disc falls on the
            // other side, and both pairs stand at exactly 5u.
            return R"(pie (3u,3u) (7u+1,7u+1) (5u,7u) (5u,3u)
                      fill (0,3u) 5u 4u white
                      pen wall
                      arc (3u,3u) (7u+1,7u+1) (5u,7u) (5u,3u)
                      path (0,3u) (5u,3u) (0,3u)
                      path (0,7u) (5u,7u) (0,7u))";
        case 8:
            return R"(pie (3u,3u) (7u+1,7u+1) (7u,5u+1) (3u,5u+1)
                      fill (3u,5u) 4u 5u white
                      pen wall
                      arc (3u,3u) (7u+1,7u+1) (7u,5u) (3u,5u)
                      path (3u,5u) (3u,10u) (3u,5u)
                      path (7u,5u) (7u,10u) (7u,5u))";
        case 5:
            // The walls run to 10u+1, one unit past the cell, where the upright straight of code
            // 10 stops at 10u.
            return R"(fill (0,3u) 10u 4u white
                      pen wall
                      path (0,3u) (10u+1,3u) (0,3u)
                      path (0,7u) (10u+1,7u) (0,7u))";
        case 10:
            return R"(fill (3u,0) 4u 10u white
                      pen wall
                      path (3u,0) (3u,10u) (3u,0)
                      path (7u,0) (7u,10u) (7u,0))";
        case 3:
            // A bend needs no rectangle. A passage-coloured pie of radius 7u about the corner
            // (10u,0) is cut back by a background-coloured pie of radius 3u, which leaves a band
            // 4u wide; the smaller pie has to come second or it would be painted over.
            return R"(pie (3u,-7u) (17u+1,7u+1) (3u,0) (10u,7u+1)
                      brush background
                      pie (7u,-3u) (13u+1,3u+1) (7u,0) (10u,3u+1)
                      pen wall
                      arc (7u,-3u) (13u+1,3u+1) (0,0) (10u,10u)
                      arc (3u,-7u) (17u+1,7u+1) (0,0) (10u,10u))";
        case 6:
            // The same band about the corner (0,0), so the boxes reach to negative lengths. The
            // end rays of the two arcs differ, (3u,0) for the inner and (10u,0) for the outer.
            return R"(pie (-7u,-7u) (7u+1,7u+1) (0,7u+1) (7u+1,0)
                      brush background
                      pie (-3u,-3u) (3u+1,3u+1) (0,3u+1) (3u+1,0)
                      pen wall
                      arc (-3u,-3u) (3u+1,3u+1) (0,10u) (3u,0)
                      arc (-7u,-7u) (7u+1,7u+1) (0,10u) (10u,0))";
        case 9:
            // The band about (10u,10u). The arcs end on the ray through (1,10u), a plain 1 that
            // does not grow with u, while the pies use (0,10u).
            return R"(pie (3u,3u) (17u+1,17u+1) (10u,0) (0,10u)
                      brush background
                      pie (7u,7u) (13u+1,13u+1) (10u,0) (0,10u)
                      pen wall
                      arc (7u,7u) (13u+1,13u+1) (10u,0) (1,10u)
                      arc (3u,3u) (17u+1,17u+1) (10u,0) (1,10u))";
        case 12:
            return R"(pie (-7u,3u) (7u+1,17u+1) (10u,10u) (0,0)
                      brush background
                      pie (-3u,7u) (3u+1,13u+1) (3u,10u) (0,7u)
                      pen wall
                      arc (-3u,7u) (3u+1,13u+1) (10u,10u) (0,0)
                      arc (-7u,3u) (7u+1,17u+1) (10u,10u) (0,0))";
        case 7:
            // Three open sides: the upright fill is 7u high and stops at the closed side b=10u,
            // whose wall is the single straight path. The two other paths turn the corners between
            // open sides.
            return R"(fill (0,3u) 10u 4u white
                      fill (3u,0) 4u 7u white
                      pen wall
                      path (3u,0) (3u,3u) (0,3u) (3u,3u) (3u,0)
                      path (7u,0) (7u,3u) (10u,3u) (7u,3u) (7u,0)
                      path (0,7u) (10u,7u) (0,7u))";
        case 11:
            return R"(fill (3u,3u) 7u 4u white
                      fill (3u,0) 4u 10u white
                      pen wall
                      path (3u,0) (3u,10u) (3u,0)
                      path (7u,0) (7u,3u) (10u,3u) (7u,3u) (7u,0)
                      path (10u,7u) (7u,7u) (7u,10u) (7u,7u) (10u,7u))";
        case 13:
            return R"(fill (0,3u) 10u 4u white
                      fill (3u,3u) 4u 7u white
                      pen wall
                      path (0,3u) (10u,3u) (0,3u)
                      path (0,7u) (3u,7u) (3u,10u) (3u,7u) (0,7u)
                      path (7u,10u) (7u,7u) (10u,7u) (7u,7u) (7u,10u))";
        case 14:
            return R"(fill (0,3u) 7u 4u white
                      fill (3u,0) 4u 10u white
                      pen wall
                      path (3u,0) (3u,3u) (0,3u) (3u,3u) (3u,0)
                      path (0,7u) (3u,7u) (3u,10u) (3u,7u) (0,7u)
                      path (7u,0) (7u,10u) (7u,0))";
        case 15:
            // With all four sides open there is no straight wall left, just four corner paths,
            // each drawn out and back.
            return R"(fill (0,3u) 10u 4u white
                      fill (3u,0) 4u 10u white
                      pen wall
                      path (10u,3u) (7u,3u) (7u,0) (7u,3u) (10u,3u)
                      path (3u,0) (3u,3u) (0,3u) (3u,3u) (3u,0)
                      path (0,7u) (3u,7u) (3u,10u) (3u,7u) (0,7u)
                      path (7u,10u) (7u,7u) (10u,7u) (7u,7u) (7u,10u))";
        case 31:
            // One passage bridges the other, so the order is what makes the picture. The upright
            // passage and its walls come first, then the polygon covers them: at a=3u its edges
            // lie at 1.5u and 5.5u, and the wall between vanishes. The null pen keeps the polygon
            // free of an outline, and the wall pen has to be selected again for the two edges of
            // the arch.
            return R"(fill (0,3u) 10u 4u darkgreen
                      fill (3u,0) 4u 10u white
                      fill (3u,3u) 4u 4u lightgrey
                      pen wall
                      path (3u,0) (3u,10u) (3u,0)
                      path (7u,0) (7u,10u) (7u,0)
                      pen none
                      brush passage
                      polygon (0,7u) (4u,5u) (6u,5u) (10u,7u) (10u,3u) (6u,u) (4u,u) (0,3u)
                      pen wall
                      path (0,7u) (4u,5u) (6u,5u) (10u,7u) (6u,5u) (4u,5u) (0,7u)
                      path (10u,3u) (6u,u) (4u,u) (0,3u) (4u,u) (6u,u) (10u,3u))";
        default:  // every other code, the border included
            // Codes such as 16, 30, 32 and -1 end here. The square leaves a margin of u on each
            // side and selects no tool of its own.
            return "fill (u,u) 8u 8u grey";
    }
}

// Turns a figure into the recording device context's lines for one cell.
class CFigureText {
public:
    // A cell is 10u on a side with its corner at (x,y). The factor s is 1 for the screen and -1
    // for paper, and it touches vertical values alone.
    CFigureText(int x, int y, int u, int s) : m_x(x), m_y(y), m_u(u), m_s(s) {}

    // Splits the figure into lines and the lines into words, then lets Emit append the recorded
    // form. Reading with >> skips the indentation of the raw strings, and the empty figure of code
    // 0 gives an empty list.
    Lines Render(const std::string& figure) const {
        Lines out;
        std::istringstream lines(figure);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string op;
            if (!(words >> op)) {
                continue;
            }
            std::vector<std::string> args;
            for (std::string w; words >> w;) {
                args.push_back(w);
            }
            Emit(op, args, out);
        }
        return out;
    }

private:
    // "3u", "7u+1", "-7u", "u", "0", "1".
    int Length(const std::string& t) const {
        // Reads an optional minus, digits, an optional u and an optional +k, in that order. With
        // u=4, "7u+1" becomes 7*4+1 = 29 and "-7u" becomes -28.
        std::size_t i = 0;
        const bool bNeg = i < t.size() && t[i] == '-';
        if (bNeg) {
            ++i;
        }
        int n = 0;
        bool bDigits = false;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
            n = 10 * n + (t[i++] - '0');
            bDigits = true;
        }
        int v = n;
        if (i < t.size() && t[i] == 'u') {
            // A bare "u" means 1u. Without bDigits it would count as 0u, since n is still 0 when
            // no digit was read.
            v = (bDigits ? n : 1) * m_u;
            ++i;
        }
        // The minus belongs to the multiple of u, so it is applied before +k is added: with u=4,
        // "-3u+1" would give -11, not -13.
        if (bNeg) {
            v = -v;
        }
        if (i < t.size() && t[i] == '+') {
            v += std::stoi(t.substr(i + 1));
            i = t.size();
        }
        // EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that returns an int. A bad length fails the test, and the rendering still carries on.
        EXPECT_EQ(i, t.size()) << "bad length " << t;
        return v;
    }
    std::string Point(const std::string& p) const {
        const std::size_t comma = p.find(',');
        EXPECT_TRUE(p.front() == '(' && p.back() == ')' && comma != std::string::npos) << p;
        // For "(3u,7u+1)" the comma is at 3 and the size is 9, so the two parts are the 2
        // characters from 1 and the 4 characters from 4.
        const int a = Length(p.substr(1, comma - 1));
        const int b = Length(p.substr(comma + 1, p.size() - comma - 2));
        // The sign multiplies the sum, not the offset alone: y=60 and b=12 on paper give -72, not
        // -48.
        return std::to_string(m_x + a) + "," + std::to_string(m_s * (m_y + b));
    }
    static std::string Colour(const std::string& name) {
        if (name == "white")
            return "FFFFFF";
        if (name == "darkgreen")
            return "008000";
        if (name == "lightgrey")
            return "C0C0C0";
        if (name == "grey")
            return "808080";
        // An unknown name marks the test as failed, and the placeholder then shows up in the
        // stream comparison too.
        ADD_FAILURE() << "unknown colour " << name;
        return "?";
    }
    std::string Points(const std::vector<std::string>& args) const {
        std::string s;
        for (const std::string& a : args) {
            // The space goes in front of each point, so the name of the call can be joined on
            // directly.
            s += " " + Point(a);
        }
        return s;
    }
    // Turns one figure line into the text the recorder keeps. A path spreads over several entries,
    // one per MoveTo or LineTo, while the other operations give one entry each.
    void Emit(const std::string& op, const std::vector<std::string>& args, Lines& out) const {
        if (op == "pie" || op == "arc") {
            EXPECT_EQ(args.size(), 4u) << op;
            out.push_back((op == "pie" ? "Pie" : "Arc") + Points(args));
        } else if (op == "fill") {
            EXPECT_EQ(args.size(), 4u) << op;
            // The height takes the sign and the width does not: 4u at u=4 is 16 on the screen and
            // -16 on paper.
            out.push_back("FillSolidRect " + Point(args[0]) + " " +
                          std::to_string(Length(args[1])) + "," +
                          std::to_string(m_s * Length(args[2])) + " " + Colour(args[3]));
        } else if (op == "path") {
            for (std::size_t i = 0; i < args.size(); ++i) {
                out.push_back((i == 0 ? "MoveTo " : "LineTo ") + Point(args[i]));
            }
        } else if (op == "polygon") {
            out.push_back("Polygon" + Points(args));
        } else if (op == "pen" && args[0] == "wall") {
            // The attributes of the tools are spelt out in these branches alone, so a changed wall
            // pen or brush colour is followed up here and not in the figures.
            out.emplace_back("SelectObject pen solid 3 000000");
        } else if (op == "pen" && args[0] == "none") {
            out.emplace_back("SelectObject pen null 0 000000");
        } else if (op == "brush" && args[0] == "passage") {
            out.emplace_back("SelectObject brush FFFFFF");
        } else if (op == "brush" && args[0] == "background") {
            out.emplace_back("SelectObject brush 80FF80");
        } else {
            ADD_FAILURE() << "unknown figure line " << op;
        }
    }

    int m_x, m_y, m_u, m_s;
};

// A device context whose own pen and brush are the test's, so that putting them back
// shows in the stream.
class DrawCellTest : public ::testing::Test {
protected:
    // The test's own tools are selected first and the record is cleared afterwards, so these two
    // selections do not show up in the streams. The count of live objects is taken while both
    // tools exist and therefore includes them.
    void SetUp() override {
        dc.SelectObject(&penBefore);
        dc.SelectObject(&brushBefore);
        dc.Clear();
        nAliveBefore = AfxGdiObjectsAlive();
    }
    // Runs after failed tests as well, so a creation failure armed by one test is not carried into
    // the next.
    void TearDown() override { AfxFailGdiCreation(-1); }

    // Set-up selections, the figure, the selections put back.
    Lines Expected(int code, int x, int y, int u, int s) const {
        // The painter selects brush then pen and restores pen then brush. An empty figure leaves
        // exactly these four lines.
        Lines e = {"SelectObject brush FFFFFF", "SelectObject pen null 0 000000"};
        for (const std::string& line : CFigureText(x, y, u, s).Render(Figure(code))) {
            e.push_back(line);
        }
        // Colours are printed with blue as the highest byte: RGB(0, 0, 255) reads FF0000, and
        // RGB(10, 20, 30), which is 0A 14 1E in hexadecimal, reads 1E140A.
        e.emplace_back("SelectObject pen dash 2 FF0000");
        e.emplace_back("SelectObject brush 1E140A");
        return e;
    }
    // The calls between the set-up and the restoring selections.
    Lines FigureCalls() const {
        const Lines& c = dc.Calls();
        EXPECT_GE(c.size(), 4u);
        // EXPECT does not stop the function, so a short stream has to be caught here; otherwise
        // begin + 2 could lie beyond end - 2. Exactly four calls give an empty list.
        return c.size() < 4 ? Lines() : Lines(c.begin() + 2, c.end() - 2);
    }
    void ExpectToolsAsBefore() const {
        // Compares addresses, so a different pen with equal attributes would not pass. The
        // unchanged object count shows that the painter's temporary tools are gone.
        EXPECT_EQ(dc.GetCurrentPen(), &penBefore);
        EXPECT_EQ(dc.GetCurrentBrush(), &brushBefore);
        EXPECT_EQ(AfxGdiObjectsAlive(), nAliveBefore);
    }

    // The two tools are declared before the device context and so are destroyed after it, since it
    // still has them selected at the end of a test.
    CPen penBefore{PS_DASH, 2, RGB(0, 0, 255)};
    CBrush brushBefore{RGB(10, 20, 30)};
    CRecordingDC dc;
    CTressalineView view;
    int nAliveBefore = 0;
};

struct CellCase {
    std::string name;
    int code;
    int x, y, unit, sign;
};

// GoogleTest finds this overload through the namespace of CellCase and shows the name in its
// messages instead of the raw bytes.
void PrintTo(const CellCase& c, std::ostream* os) {
    *os << c.name;
}

// The 21 codes on two signs, plus two cases with unit 0, make 44 cases.
std::vector<CellCase> AllCases() {
    std::vector<CellCase> cases;
    static const int kCodes[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9, 10,
                                 11, 12, 13, 14, 15, 31, 16, 30, 32, -1};
    for (int sign : {1, -1}) {
        for (int code : kCodes) {
            // A minus sign is not allowed in a GoogleTest name, so -1 becomes "Minus1".
            const std::string number =
                code < 0 ? "Minus" + std::to_string(-code) : std::to_string(code);
            cases.push_back(
                {"Code" + number + (sign > 0 ? "Screen" : "Paper"), code, 40, 60, 4, sign});
        }
    }
    // The zero-unit cases need names of their own, because two parameters with the same name are
    // refused.
    cases.push_back({"Code5Unit0Screen", 5, 40, 60, 0, 1});
    cases.push_back({"Code5Unit0Paper", 5, 40, 60, 0, -1});
    return cases;
}

class DrawCellStream : public DrawCellTest, public ::testing::WithParamInterface<CellCase> {};

TEST_P(DrawCellStream, WholeCallStreamAndToolsPutBack) {
    const CellCase& c = GetParam();
    // The cell goes through the painter once and through the figure text once, and the two lists
    // have to match from the first selection to the last.
    view.DrawCell(&dc, c.x, c.y, c.code, c.unit, c.sign);
    EXPECT_EQ(dc.Calls(), Expected(c.code, c.x, c.y, c.unit, c.sign));
    ExpectToolsAsBefore();
}

INSTANTIATE_TEST_SUITE_P(EveryCode, DrawCellStream, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<CellCase>& info) {
                             return info.param.name;
                         });

// Literal figures worked out by hand for a few cells.
TEST_F(DrawCellTest, EastDeadEndOnScreen) {
    // These numbers do not pass through CFigureText, so a mistake in its arithmetic cannot hide on
    // both sides. For x=40, y=60 and u=4: 52 is 40+12, 69 is 40+28+1, and 61 is 40+20+1.
    view.DrawCell(&dc, 40, 60, CELL_EAST, 4, 1);
    EXPECT_EQ(
        FigureCalls(),
        (Lines{"Pie 52,72 69,89 61,72 61,88", "FillSolidRect 60,72 20,16 FFFFFF",
               "SelectObject pen solid 3 000000", "Arc 52,72 69,89 60,72 60,88", "MoveTo 60,72",
               "LineTo 80,72", "LineTo 60,72", "MoveTo 60,88", "LineTo 80,88", "LineTo 60,88"}));
}

TEST_F(DrawCellTest, EastDeadEndOnPaper) {
    view.DrawCell(&dc, 40, 60, CELL_EAST, 4, -1);
    EXPECT_EQ(FigureCalls(),
              (Lines{"Pie 52,-72 69,-89 61,-72 61,-88", "FillSolidRect 60,-72 20,-16 FFFFFF",
                     "SelectObject pen solid 3 000000", "Arc 52,-72 69,-89 60,-72 60,-88",
                     "MoveTo 60,-72", "LineTo 80,-72", "LineTo 60,-72", "MoveTo 60,-88",
                     "LineTo 80,-88", "LineTo 60,-88"}));
}

TEST_F(DrawCellTest, EastWestStraightOnPaperReachesOnePastTheEastEdge) {
    // The end 131 is 100 + 10*3 + 1, and -209 is -(200 + 3*3).
    view.DrawCell(&dc, 100, 200, CELL_EAST + CELL_WEST, 3, -1);
    EXPECT_EQ(FigureCalls(),
              (Lines{"FillSolidRect 100,-209 30,-12 FFFFFF", "SelectObject pen solid 3 000000",
                     "MoveTo 100,-209", "LineTo 131,-209", "LineTo 100,-209", "MoveTo 100,-221",
                     "LineTo 131,-221", "LineTo 100,-221"}));
}

TEST_F(DrawCellTest, CrossingArchPolygon) {
    view.DrawCell(&dc, 40, 60, CELL_CROSSING, 4, 1);
    const Lines& calls = dc.Calls();
    // The point (6u,u) becomes 40+24, 60+4, that is 64,64. The second count, by prefix, rules out
    // a further polygon with other points.
    const std::string polygon = "Polygon 40,88 56,80 64,80 80,88 80,72 64,64 56,64 40,72";
    EXPECT_EQ(std::count(calls.begin(), calls.end(), polygon), 1);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& l) { return l.rfind("Polygon", 0) == 0; }),
              1);
}

TEST_F(DrawCellTest, FallbackSquareForEveryOtherCode) {
    // Code 17 is 16+1 and must not be taken for the dead end of code 1, so the painter has to
    // compare whole codes and not single bits.
    for (int code : {16, 17, 30, 32, 1000, -1, INT_MIN}) {
        for (int sign : {1, -1}) {
            // FigureCalls cuts from the ends of the whole record, so calls left from the previous
            // round would end up in the middle of the result.
            dc.Clear();
            view.DrawCell(&dc, 40, 60, code, 4, sign);
            EXPECT_EQ(FigureCalls(), Lines{sign > 0 ? "FillSolidRect 44,64 32,32 808080"
                                                    : "FillSolidRect 44,-64 32,-32 808080"})
                << "code " << code << " sign " << sign;
        }
    }
    ExpectToolsAsBefore();
}

TEST_F(DrawCellTest, UnitZeroKeepsOnlyThePlusOneSteps) {
    // With u=0 the points collapse onto 40,60 and what remains is the +1 of the wall's far end,
    // 41,60.
    view.DrawCell(&dc, 40, 60, CELL_EAST + CELL_WEST, 0, 1);
    EXPECT_EQ(
        FigureCalls(),
        (Lines{"FillSolidRect 40,60 0,0 FFFFFF", "SelectObject pen solid 3 000000", "MoveTo 40,60",
               "LineTo 41,60", "LineTo 40,60", "MoveTo 40,60", "LineTo 41,60", "LineTo 40,60"}));
}

TEST_F(DrawCellTest, EmptyCellOnlySelectsAndPutsBack) {
    view.DrawCell(&dc, 40, 60, CELL_EMPTY, 4, 1);
    EXPECT_EQ(dc.Calls(), (Lines{"SelectObject brush FFFFFF", "SelectObject pen null 0 000000",
                                 "SelectObject pen dash 2 FF0000", "SelectObject brush 1E140A"}));
    ExpectToolsAsBefore();
}

// A pen that cannot be created: nothing selected or drawn, no tool left alive, the
// resource exception on its way out.
TEST_F(DrawCellTest, PenCreationFailureThrowsBeforeAnything) {
    // The number is how many creations succeed before one fails. With 1 the null pen already
    // exists when the wall pen fails, and the object count then shows that it was released while
    // the exception passed.
    for (int nSuccesses : {0, 1}) {  // the null pen, then the wall pen
        dc.Clear();
        AfxFailGdiCreation(nSuccesses);
        EXPECT_THROW(view.DrawCell(&dc, 40, 60, CELL_CROSSING, 4, 1), CResourceException)
            << "failing creation " << nSuccesses;
        EXPECT_TRUE(dc.Calls().empty());
        ExpectToolsAsBefore();
    }
}

// A brush that cannot be created is not looked at: the figure is drawn all the same.
TEST_F(DrawCellTest, BrushCreationFailureDrawsOn) {
    // Both pens succeed first, so 2 hits the third creation and 3 the fourth. The cell is a bend
    // because its figure uses the background brush as well as the passage brush.
    for (int nSuccesses : {2, 3}) {  // the passage brush, then the background brush
        dc.Clear();
        AfxFailGdiCreation(nSuccesses);
        EXPECT_NO_THROW(view.DrawCell(&dc, 40, 60, CELL_EAST + CELL_NORTH, 4, 1));
        // Compares the number of calls and not their text.
        EXPECT_EQ(dc.Calls().size(), Expected(CELL_EAST + CELL_NORTH, 40, 60, 4, 1).size());
        ExpectToolsAsBefore();
    }
}

}  // namespace
