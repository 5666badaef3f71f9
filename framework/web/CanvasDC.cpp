/*
 * Turns device context drawing calls into one flat list of floats, m_ops, in which an operation is
 * a code followed by its operands; Describe reads such a list back as text. Coordinates pass
 * through m_mapping and the scale to canvas pixels, go out through Put and PutPoint, and Touch
 * then widens the area that GetExtent reports. With m_pKeys set, selecting another pen or brush
 * opens a group, and going back to both earlier tools closes it; what is drawn between is also
 * recorded relative to the group's origin, so that equal figures get equal keys. The stroking
 * methods use the style, width and colour stored when a pen was selected, not their pen argument,
 * so a pen must be selected before it draws.
 */
#include "CanvasDC.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {
// Pixels beyond a stroke's half width, and beyond a fill's edge, that antialiasing may set.
constexpr double kRimMargin = 1.0;
// Steps per device pixel at which a group's key tells positions apart.
constexpr double kKeySteps = 1024.0;
// A group wider or taller than this, in device pixels, is not worth a picture of its own:
// its key is -1, and it is drawn call by call.
constexpr double kMaxGroupSide = 512.0;

// The canvas takes colours as 0xRRGGBB.
int CanvasColour(COLORREF clr) {
    // A COLORREF keeps red in its low byte, so red and blue change places: RGB(255, 128, 0),
    // stored as 0x0080FF, becomes 0xFF8000. The result stays below 2^24, so the float list holds
    // it exactly.
    return (GetRValue(clr) << 16) | (GetGValue(clr) << 8) | GetBValue(clr);
}

// The rays of an arc or pie on its outline: start angle and counterclockwise sweep.
struct CSweep {
    double fStart;
    double fSweep;
};
// Both angles are in degrees and are taken in the mapping's own coordinates, before the canvas
// scale. The outline must come from the same mapping as m, since the rays are measured against it.
CSweep SweepOf(const CMapping& m, const CDeviceRect& outline, CPoint start, CPoint end) {
    const double fStart = CMapping::RayAngle(outline, m.Centre(start));
    return {fStart, CMapping::Sweep(fStart, CMapping::RayAngle(outline, m.Centre(end)))};
}
// What an elliptic arc of centre (cx, cy) and radii rx, ry covers from angle fStart over
// fSweep degrees counterclockwise as seen (y grows downward): its ends and each extreme of
// the ellipse that it passes; with bPie, the centre as well.
CDeviceRect ArcBounds(double cx, double cy, double rx, double ry, double fStart, double fSweep,
                      bool bPie) {
    // The sine is subtracted because y grows downward: 90 degrees gives (cx, cy - ry), the top of
    // the ellipse.
    auto at = [&](double fDegrees) {
        const double f = fDegrees * std::numbers::pi / 180.0;
        return CDevicePoint{cx + rx * std::cos(f), cy - ry * std::sin(f)};
    };
    const CDevicePoint a = at(fStart);
    // The box starts as the arc's first point, so add has just to widen it and no outside value
    // can remain in it.
    CDeviceRect r{a.x, a.y, a.x, a.y};
    auto add = [&](CDevicePoint p) {
        r = {std::min(r.left, p.x), std::min(r.top, p.y), std::max(r.right, p.x),
             std::max(r.bottom, p.y)};
    };
    add(at(fStart + fSweep));
    // The extremes at 0, 90, 180 and 270 degrees that the sweep reaches.
    for (int k = static_cast<int>(std::ceil(fStart / 90.0)); k * 90.0 <= fStart + fSweep; ++k) {
        // Holds the cosine at n quarter turns; the sine is the same table one quarter back, hence
        // (n + 3) % 4. Whole values put the extremes exactly at cx + rx and the like, where
        // std::cos leaves a small residue at 90 degrees. An arc from 45 over 270 degrees runs k
        // from 1 to 3 and so adds the points at 90, 180 and 270.
        static constexpr double kCos[] = {1, 0, -1, 0};
        // In C++ the remainder of a negative k is negative, so 4 is added before the second
        // remainder: k = -1 gives n = 3, the point at 270 degrees.
        const int n = ((k % 4) + 4) % 4;
        add({cx + rx * kCos[n], cy - ry * kCos[(n + 3) % 4]});
    }
    // The straight edges of a pie meet at the centre, which the arc of a narrow pie can leave far
    // outside the box.
    if (bPie) {
        add({cx, cy});
    }
    return r;
}
}  // namespace

// Rounds outward, so that a pixel covered in part counts as a whole one: edges at 2.3 and 7.1 give
// 2 and 8. Until something is drawn the result is an empty rectangle.
CRect CCanvasDC::GetExtent() const {
    if (!m_bTouched) {
        return CRect();
    }
    return CRect(static_cast<int>(std::floor(m_touched.left)),
                 static_cast<int>(std::floor(m_touched.top)),
                 static_cast<int>(std::ceil(m_touched.right)),
                 static_cast<int>(std::ceil(m_touched.bottom)));
}

// Rounds to the nearest pixel, unlike GetExtent, which rounds outward. The edges are sorted, so
// the result is upright even if the mapping turns an axis round.
CRect CCanvasDC::DeviceRect(const CRect& rect) const {
    const CDeviceRect r = Area(CPoint(rect.left, rect.top), CPoint(rect.right, rect.bottom));
    return CRect(static_cast<int>(std::lround(std::min(r.left, r.right))),
                 static_cast<int>(std::lround(std::min(r.top, r.bottom))),
                 static_cast<int>(std::lround(std::max(r.left, r.right))),
                 static_cast<int>(std::lround(std::max(r.top, r.bottom))));
}

// Gives equal lists the same key and different lists different keys, also when their hashes
// collide, because the numbers themselves are compared before a key is returned. A result of -1
// means that the table is full and the list is new.
int CCanvasGroupKeys::KeyOf(const std::vector<std::int64_t>& calls) {
    // FNV-1a over the numbers; groups of the same hash are told apart by their numbers.
    std::uint64_t nHash = 14695981039346656037ull;
    // A whole 64-bit number goes in per step, not one byte. The product is unsigned, so its
    // overflow simply wraps.
    for (const std::int64_t n : calls) {
        nHash = (nHash ^ static_cast<std::uint64_t>(n)) * 1099511628211ull;
    }
    auto [first, last] = m_keys.equal_range(nHash);
    for (auto it = first; it != last; ++it) {
        if (it->second.calls == calls) {
            return it->second.nKey;
        }
    }
    // The limit is tested after the search, so that lists already known keep their keys when the
    // table is full.
    if (m_nCount >= MAX_KEYS) {
        return -1;
    }
    m_keys.emplace(nHash, CEntry{calls, m_nCount});
    return m_nCount++;
}

// A scale that is zero, negative or not a number becomes 1. m_bWholeScale is computed from
// m_fScale, so m_fScale has to be declared before it in the class: members are initialised in the
// order of declaration.
CCanvasDC::CCanvasDC(double fScale, BOOL bPrinting, int nDpi)
    : m_mapping(MM_TEXT, nDpi, nDpi),
      m_fScale(fScale > 0 ? fScale : 1.0),
      m_bWholeScale(m_fScale == std::floor(m_fScale)),
      m_nDpi(nDpi) {
    m_bPrinting = bPrinting;
    // These are the tools that the first selection leaves behind, and so the ones to which the
    // first group must return before it closes.
    m_pSelectedPen = GetCurrentPen();
    m_pSelectedBrush = GetCurrentBrush();
    m_ops.reserve(1 << 16);
}

// ---- the canvas's geometry -----------------------------------------------------------------

double CCanvasDC::MapBetweenEdges(double f, double fUnit) const {
    // Snaps the two edges that enclose f and places f between them in its old proportion: with
    // fUnit 1 and f 2.5 the result is halfway between Snap(2) and Snap(3). A centre thus stays in
    // the middle of its snapped square, even where neighbouring squares come out with different
    // widths. fUnit must not be zero.
    const double fEdge = std::floor(f / fUnit) * fUnit;
    const double t = (f - fEdge) / fUnit;
    const double fFrom = Snap(fEdge);
    return fFrom + t * (Snap(fEdge + fUnit) - fFrom);
}

// Snapping happens here, per corner, so two fills that share a corner get the same position for it
// and leave no seam between them.
CCanvasDC::CScaled CCanvasDC::Corner(CPoint p) const {
    const CDevicePoint c = m_mapping.Corner(p);
    return {Snap(c.x), Snap(c.y)};
}

CCanvasDC::CScaled CCanvasDC::Centre(CPoint p) const {
    const CDevicePoint c = m_mapping.Centre(p);
    return {MapX(c.x), MapY(c.y)};
}

// The centre goes through PutPoint, which makes it relative in a group's key; the radii are
// lengths and go in as they are.
void CCanvasDC::PutEllipse(const CEllipse& e) {
    PutPoint(e.cx, e.cy);
    Put(e.rx);
    Put(e.ry);
}

CCanvasDC::CScaled CCanvasDC::LineEnd(CPoint a, CPoint b) const {
    // One step short of b along the longer of the line's two extents.
    const CScaled ca = Centre(a);
    const CScaled cb = Centre(b);
    const int nSteps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
    // Guards the division below when both ends are the same point.
    if (nSteps == 0) {
        return ca;
    }
    // From (0, 0) to (10, 4) there are 10 steps and f is 0.9, so the line stops nine tenths of the
    // way. A single step gives f = 0 and returns exactly the start, which DoLineTo recognises as a
    // dot.
    const double f = static_cast<double>(nSteps - 1) / nSteps;
    return {ca.x + (cb.x - ca.x) * f, ca.y + (cb.y - ca.y) * f};
}

// Empties the list and the drawn area, so that GetExtent reports nothing until the next Touch. The
// document's name plays no part. The list keeps its reserved memory.
int CCanvasDC::StartDoc(const char*) {
    m_ops.clear();
    m_bTouched = false;
    return 1;
}

int CCanvasDC::EndDoc() {
    return 1;
}

void CCanvasDC::DoSetMapMode(int nMapMode) {
    m_mapping.SetMapMode(nMapMode);
}

// A tool that holds no drawing object cannot be selected: the one before stays in use.
void CCanvasDC::DoSelectPen(const CPen& pen) {
    // The earlier pen is read before it is replaced, because a new group records it as the one to
    // return to. The group must open before the test for closing it: selecting the pen already in
    // use opens a group and closes it at once, which removes the empty header again.
    const void* pOld = m_pSelectedPen;
    m_pSelectedPen = &pen;
    OpenGroupIfNone(pOld, m_pSelectedBrush);
    if (pen.IsCreated()) {
        // Style, width and colour are copied at selection, and the strokes use these copies.
        m_nPenStyle = pen.GetStyle();
        m_nPenWidth = pen.GetWidth();
        m_crPen = pen.GetColor();
    }
    CloseGroupIfBack();
}

void CCanvasDC::DoSelectBrush(const CBrush& brush) {
    // Works as DoSelectPen does with the parts exchanged: the pen has not changed, so it goes in
    // as it stands, and the earlier brush is handed over beside it.
    const void* pOld = m_pSelectedBrush;
    m_pSelectedBrush = &brush;
    OpenGroupIfNone(m_pSelectedPen, pOld);
    if (brush.IsCreated()) {
        m_crBrush = brush.GetColor();
    }
    CloseGroupIfBack();
}

void CCanvasDC::OpenGroupIfNone(const void* pOldPen, const void* pOldBrush) {
    // Without a key table there are no groups. While one is open, further selections join it, so
    // groups never nest.
    if (m_pKeys == nullptr || m_bGroupOpen) {
        return;
    }
    m_bGroupOpen = true;
    m_bGroupHasOrigin = false;
    m_bGroupTouched = false;
    m_nGroupCalls = 0;
    // The group ends when both of these are selected again, compared by address: another pen of
    // the same style and colour does not close it.
    m_pGroupBasePen = pOldPen;
    m_pGroupBaseBrush = pOldBrush;
    // Kept as an index, since later operations may make the vector move its storage.
    m_nGroupStart = m_ops.size();
    m_groupKey.clear();
    // The key, the origin and the area are filled in when the group closes.
    m_ops.insert(m_ops.end(), {static_cast<float>(CANVAS_GROUP_BEGIN), 0, 0, 0, 0, 0, 0, 0, 0});
}

void CCanvasDC::CloseGroupIfBack() {
    if (!m_bGroupOpen || m_pSelectedPen != m_pGroupBasePen ||
        m_pSelectedBrush != m_pGroupBaseBrush) {
        return;
    }
    m_bGroupOpen = false;
    if (!m_bGroupTouched) {
        // Nothing drawn: no group.
        m_ops.resize(m_nGroupStart);
        return;
    }
    // A group of one call gains nothing from a picture.
    double fKey = -1;
    // The size is tested before KeyOf is called, so that a group too large for a picture takes no
    // place in the key table. The key also stays -1 when that table is full.
    if (m_nGroupCalls > 1 && m_fGroupRight - m_fGroupLeft <= kMaxGroupSide &&
        m_fGroupBottom - m_fGroupTop <= kMaxGroupSide) {
        fKey = m_pKeys->KeyOf(m_groupKey);
    }
    // The pointer is taken only now that the group's operations are all written, and is used for
    // the last time before the push_back below, which may move the storage.
    float* p = &m_ops[m_nGroupStart + 1];
    p[0] = static_cast<float>(fKey);
    p[1] = static_cast<float>(m_fGroupX);
    p[2] = static_cast<float>(m_fGroupY);
    // The area is relative to the group's origin and rounded outward to whole pixels: with the
    // origin at 10 and a left edge at 8.6, the value is floor(-1.4) = -2.
    p[3] = static_cast<float>(std::floor(m_fGroupLeft - m_fGroupX));
    p[4] = static_cast<float>(std::floor(m_fGroupTop - m_fGroupY));
    p[5] = static_cast<float>(std::ceil(m_fGroupRight - m_fGroupX));
    p[6] = static_cast<float>(std::ceil(m_fGroupBottom - m_fGroupY));
    // Counts the floats between the nine of the header and the end code, which is not yet written:
    // a group starting at 100 in a list of 130 floats has length 21.
    p[7] = static_cast<float>(m_ops.size() - (m_nGroupStart + 9));
    m_ops.push_back(static_cast<float>(CANVAS_GROUP_END));
}

// Appends one number that does not depend on the place of drawing, such as a code, a length or a
// colour. In an open group it also enters the key as a whole number of 1/1024 steps, 0.5 as 512,
// so that tiny rounding differences do not split equal figures.
void CCanvasDC::Put(double f) {
    m_ops.push_back(static_cast<float>(f));
    if (m_bGroupOpen) {
        m_groupKey.push_back(static_cast<std::int64_t>(std::nearbyint(f * kKeySteps)));
    }
}

void CCanvasDC::PutPoint(double x, double y) {
    if (m_bGroupOpen) {
        if (!m_bGroupHasOrigin) {
            // The origin is the whole device pixel at or before the first point, so that
            // the key keeps the fraction of a pixel at which the group is drawn.
            m_bGroupHasOrigin = true;
            m_fGroupX = std::floor(x);
            m_fGroupY = std::floor(y);
        }
        m_ops.push_back(static_cast<float>(x));
        m_ops.push_back(static_cast<float>(y));
        m_groupKey.push_back(
            static_cast<std::int64_t>(std::nearbyint((x - m_fGroupX) * kKeySteps)));
        m_groupKey.push_back(
            static_cast<std::int64_t>(std::nearbyint((y - m_fGroupY) * kKeySteps)));
        return;
    }
    m_ops.push_back(static_cast<float>(x));
    m_ops.push_back(static_cast<float>(y));
}

void CCanvasDC::PutColour(COLORREF clr) {
    Put(CanvasColour(clr));
}

// Expects scaled device pixels before the world transform, with the edges in order. It widens the
// area of the whole drawing and, in an open group, that of the group.
void CCanvasDC::Touch(double left, double top, double right, double bottom) {
    if (m_bTransformed) {
        // The rectangle's corners where the transform puts them.
        CDeviceRect r{1e300, 1e300, -1e300, -1e300};
        // All four corners are needed: under a rotation any of them may become the outermost.
        for (const CPointF p : {CPointF(left, top), CPointF(right, top), CPointF(left, bottom),
                                CPointF(right, bottom)}) {
            // The rectangle is scaled already, so the transform's move is scaled to match, as
            // PutTransform does: at scale 2 a move of 5 counts as 10.
            const CPointF q = XFORM{m_xform.eM11, m_xform.eM12,           m_xform.eM21,
                                    m_xform.eM22, m_xform.eDx * m_fScale, m_xform.eDy * m_fScale}
                                  .Apply(p);
            r = {std::min(r.left, q.x), std::min(r.top, q.y), std::max(r.right, q.x),
                 std::max(r.bottom, q.y)};
        }
        left = r.left;
        top = r.top;
        right = r.right;
        bottom = r.bottom;
    }
    if (!m_bTouched) {
        m_bTouched = true;
        m_touched = {left, top, right, bottom};
    } else {
        m_touched = {std::min(m_touched.left, left), std::min(m_touched.top, top),
                     std::max(m_touched.right, right), std::max(m_touched.bottom, bottom)};
    }
    if (!m_bGroupOpen) {
        return;
    }
    // Counts touches, not drawing calls: a polygon or pie with a visible pen touches once for its
    // fill and once for its outline, so on its own it passes the test for more than one call in
    // CloseGroupIfBack.
    ++m_nGroupCalls;
    if (!m_bGroupTouched) {
        m_bGroupTouched = true;
        m_fGroupLeft = left;
        m_fGroupTop = top;
        m_fGroupRight = right;
        m_fGroupBottom = bottom;
        return;
    }
    m_fGroupLeft = std::min(m_fGroupLeft, left);
    m_fGroupTop = std::min(m_fGroupTop, top);
    m_fGroupRight = std::max(m_fGroupRight, right);
    m_fGroupBottom = std::max(m_fGroupBottom, bottom);
}

void CCanvasDC::TouchStroke(const CDeviceRect& r) {
    // Half the pen lies on either side of the path: a width of 3 widens the box by 1.5 + 1 = 2.5
    // pixels on each side.
    const double m = PenWidth() / 2 + kRimMargin;
    Touch(r.left - m, r.top - m, r.right + m, r.bottom + m);
}

// ---- the calls ----------------------------------------------------------------------------

// A brush that holds no drawing object fills nothing.
void CCanvasDC::DoFillRect(const CRect& rect, const CBrush& brush) {
    // The colour comes from the brush passed in, not from m_crBrush, so the selected brush has no
    // influence here.
    if (!brush.IsCreated()) {
        return;
    }
    DoFillSolidRect(rect.left, rect.top, rect.Width(), rect.Height(), brush.GetColor());
}

void CCanvasDC::DoFillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
    const CDeviceRect r = Area(CPoint(x, y), CPoint(x + cx, y + cy));
    // A rectangle with no area after mapping writes nothing, and so neither widens the extent nor
    // counts in a group.
    if (r.Width() <= 0 || r.Height() <= 0) {
        return;
    }
    // The order of the operands is a contract with the readers of the list; Describe takes them in
    // this same order. A change to one operation has to be made on both sides.
    Put(CANVAS_FILL_RECT);
    PutPoint(r.left, r.top);
    Put(r.Width());
    Put(r.Height());
    PutColour(clr);
    Touch(r.left - kRimMargin, r.top - kRimMargin, r.right + kRimMargin, r.bottom + kRimMargin);
}

void CCanvasDC::DoLineTo(CPoint from, CPoint to, const CPen&) {
    if (from == to || m_nPenStyle == PS_NULL) {
        return;
    }
    // The end point is left out: a line of one step is a dot at its start.
    const CScaled a = Centre(from);
    const CScaled b = LineEnd(from, to);
    // The exact comparison works because LineEnd returns the start itself, without rounding, for a
    // line of one step. The dot has no style operand, as there is no length to divide into dashes.
    if (a.x == b.x && a.y == b.y) {
        Put(CANVAS_DOT);
        PutPoint(a.x, a.y);
        Put(PenWidth());
        PutColour(m_crPen);
    } else {
        Put(CANVAS_LINE);
        PutPoint(a.x, a.y);
        PutPoint(b.x, b.y);
        Put(PenWidth());
        PutColour(m_crPen);
        Put(StrokeStyle());
    }
    // The ends are sorted because a line may run left or up, while Touch needs its edges in order.
    TouchStroke({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
}

void CCanvasDC::DoArc(const CRect& box, CPoint start, CPoint end, const CPen&) {
    if (m_nPenStyle == PS_NULL) {
        return;
    }
    // The rays are the mapping's, so that a ray along an axis stays along it.
    const CDeviceRect outline = m_mapping.Outline(box);
    const CSweep s = SweepOf(m_mapping, outline, start, end);
    const CEllipse e = Ellipse(outline);
    Put(CANVAS_ARC);
    PutEllipse(e);
    Put(s.fStart);
    Put(s.fSweep);
    Put(PenWidth());
    PutColour(m_crPen);
    Put(StrokeStyle());
    // The centre is left out of the bounds, as an arc has no edges running to it.
    TouchStroke(ArcBounds(e.cx, e.cy, e.rx, e.ry, s.fStart, s.fSweep, false));
}

// The inside is filled between corners and the outline stroked through centres, so that a
// pie with no pen fills exactly the squares inside its box.
void CCanvasDC::DoPie(const CRect& box, CPoint start, CPoint end, const CPen&, const CBrush&) {
    const CDeviceRect outline = m_mapping.Outline(box);
    // One sweep, measured on the outline, serves both the fill and the stroke, so that their
    // straight edges run at the same angles although the two ellipses differ in size.
    const CSweep s = SweepOf(m_mapping, outline, start, end);
    const CEllipse inside = Ellipse(m_mapping.Interior(box));
    Put(CANVAS_PIE_FILL);
    PutEllipse(inside);
    Put(s.fStart);
    Put(s.fSweep);
    PutColour(m_crBrush);
    const CDeviceRect filled =
        ArcBounds(inside.cx, inside.cy, inside.rx, inside.ry, s.fStart, s.fSweep, true);
    Touch(filled.left - kRimMargin, filled.top - kRimMargin, filled.right + kRimMargin,
          filled.bottom + kRimMargin);
    // The outline is written after the fill and so lies over its rim. With PS_NULL the fill
    // remains alone.
    if (m_nPenStyle != PS_NULL) {
        const CEllipse e = Ellipse(outline);
        Put(CANVAS_PIE_STROKE);
        PutEllipse(e);
        Put(s.fStart);
        Put(s.fSweep);
        Put(PenWidth());
        PutColour(m_crPen);
        Put(StrokeStyle());
        TouchStroke(ArcBounds(e.cx, e.cy, e.rx, e.ry, s.fStart, s.fSweep, true));
    }
}

// The fill runs through the corners of the points' unit squares, the outline through their
// centres.
void CCanvasDC::DoPolygon(const CPoint* lpPoints, int nCount, const CPen&, const CBrush&) {
    // The point count comes first among the operands, so that a reader knows how many pairs follow
    // the fixed ones.
    Put(CANVAS_POLY_FILL);
    Put(nCount);
    PutColour(m_crBrush);
    // The box starts inside out, so that the first point sets all four edges. At least one point
    // is needed for it to become a real rectangle.
    CDeviceRect box{1e300, 1e300, -1e300, -1e300};
    for (int i = 0; i < nCount; ++i) {
        const CScaled p = Corner(lpPoints[i]);
        PutPoint(p.x, p.y);
        box = {std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x),
               std::max(box.bottom, p.y)};
    }
    Touch(box.left - kRimMargin, box.top - kRimMargin, box.right + kRimMargin,
          box.bottom + kRimMargin);
    if (m_nPenStyle == PS_NULL) {
        return;
    }
    Put(CANVAS_POLY_STROKE);
    Put(nCount);
    Put(PenWidth());
    PutColour(m_crPen);
    Put(StrokeStyle());
    CDeviceRect line{1e300, 1e300, -1e300, -1e300};
    // The points are mapped a second time because the outline takes their centres, where the fill
    // took corners; its box differs for the same reason.
    for (int i = 0; i < nCount; ++i) {
        const CScaled p = Centre(lpPoints[i]);
        PutPoint(p.x, p.y);
        line = {std::min(line.left, p.x), std::min(line.top, p.y), std::max(line.right, p.x),
                std::max(line.bottom, p.y)};
    }
    TouchStroke(line);
}

// ---- figures at fractional positions -----------------------------------------------------

void CCanvasDC::DoPolygonF(const CPointF* lpPoints, int nCount, const CPen&, const CBrush&) {
    // Here fill and outline run through the same positions, unlike in DoPolygon, so the points are
    // mapped once and kept, and one box serves both.
    std::vector<CScaled> points;
    CDeviceRect box{1e300, 1e300, -1e300, -1e300};
    for (int i = 0; i < nCount; ++i) {
        const CScaled p = PointF(lpPoints[i]);
        points.push_back(p);
        box = {std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x),
               std::max(box.bottom, p.y)};
    }
    Put(CANVAS_POLY_FILL);
    Put(nCount);
    PutColour(m_crBrush);
    for (const CScaled& p : points) {
        PutPoint(p.x, p.y);
    }
    Touch(box.left - kRimMargin, box.top - kRimMargin, box.right + kRimMargin,
          box.bottom + kRimMargin);
    if (m_nPenStyle == PS_NULL) {
        return;
    }
    Put(CANVAS_POLY_STROKE);
    Put(nCount);
    Put(PenWidth());
    PutColour(m_crPen);
    Put(StrokeStyle());
    for (const CScaled& p : points) {
        PutPoint(p.x, p.y);
    }
    TouchStroke(box);
}

void CCanvasDC::DoPolylineF(const CPointF* lpPoints, int nCount, const CPen&) {
    if (m_nPenStyle == PS_NULL) {
        return;
    }
    // The operands are those of CANVAS_POLY_STROKE in the same order; the code alone tells the two
    // apart. The points are written once, so they need no storage on the way.
    Put(CANVAS_POLYLINE);
    Put(nCount);
    Put(PenWidth());
    PutColour(m_crPen);
    Put(StrokeStyle());
    CDeviceRect box{1e300, 1e300, -1e300, -1e300};
    for (int i = 0; i < nCount; ++i) {
        const CScaled p = PointF(lpPoints[i]);
        PutPoint(p.x, p.y);
        box = {std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x),
               std::max(box.bottom, p.y)};
    }
    TouchStroke(box);
}

// ---- text ---------------------------------------------------------------------------------

int CCanvasDC::DoGetDeviceCaps(int nIndex) const {
    // Just the two resolutions are known; any other index gives 0.
    return nIndex == LOGPIXELSX || nIndex == LOGPIXELSY ? m_nDpi : 0;
}

std::string CCanvasDC::FontCss(int nWeight, double fPixels) {
    char buf[96];
    // Four significant digits are kept, so 13.33333 pixels with FW_DONTCARE reads "400 13.33px"
    // before the family names.
    std::snprintf(buf, sizeof buf, "%d %.4gpx \"DejaVu Sans\", sans-serif",
                  nWeight == FW_DONTCARE ? FW_NORMAL : nWeight, fPixels);
    return buf;
}

double CCanvasDC::FontPixels(const CFont& font) const {
    // The height goes from logical units through the mapping to scaled canvas pixels, the unit in
    // which PutText writes the size; measuring and drawing therefore agree.
    return PlainFontHeight(font, m_mapping.GetMapMode(), m_nDpi) * m_mapping.ScaleY() * m_fScale;
}

double CCanvasDC::Advance(const std::string& str, const CFont& font) const {
    if (m_pMeasure == nullptr) {
        return CDC::DoGetTextExtent(str, font).cx;
    }
    // The measure gives the width at a reference size, which is scaled in proportion: a font of
    // half that size gets half the width. The last factor turns pixels into logical units, and
    // callers that place text divide by it to get pixels back.
    return m_pMeasure->TextAdvance(str, font.GetWeight()) * FontPixels(font) /
           ICanvasTextMeasure::REFERENCE_PIXELS * LogicalPerPixel();
}

CSizeF CCanvasDC::DoGetTextExtent(const std::string& str, const CFont& font) const {
    return CSizeF(Advance(str, font), DoGetTextMetrics(font).fHeight);
}

CTextMetrics CCanvasDC::DoGetTextMetrics(const CFont& font) const {
    if (m_pMeasure == nullptr) {
        return CDC::DoGetTextMetrics(font);
    }
    // The ascent and the descent in whole pixels of the device, rounded up, as a font
    // rasteriser gives them (and as the PDF writer's lines are spaced).
    const CTextMetrics m = m_pMeasure->FontMetrics(font.GetWeight());
    const double f = FontPixels(font) / ICanvasTextMeasure::REFERENCE_PIXELS;
    // Rounding happens in pixels, before the return to logical units. The 1e-6 keeps calculation
    // noise from adding a pixel: 12.0000001 stays 12, while 12.01 becomes 13.
    const double fAscent = std::ceil(m.fAscent * f - 1e-6) * LogicalPerPixel();
    const double fDescent = std::ceil(m.fDescent * f - 1e-6) * LogicalPerPixel();
    return CTextMetrics{fAscent, fDescent, fAscent + fDescent};
}

// The lines as the text breaks them (spaces for breaks with DT_SINGLELINE) and, with
// DT_WORDBREAK, between words where a line would be wider than fWidth; a word wider than
// that on its own takes a line.
std::vector<std::string> CCanvasDC::TextLines(const std::string& str, double fWidth, UINT nFormat,
                                              const CFont& font) const {
    std::vector<std::string> given;
    if ((nFormat & DT_SINGLELINE) != 0) {
        std::string s = str;
        std::replace(s.begin(), s.end(), '\n', ' ');
        std::replace(s.begin(), s.end(), '\r', ' ');
        given.push_back(s);
    } else {
        std::size_t nFrom = 0;
        for (std::size_t nBreak; (nBreak = str.find('\n', nFrom)) != std::string::npos;
             nFrom = nBreak + 1) {
            given.push_back(str.substr(nFrom, nBreak - nFrom));
        }
        // The rest after the last break is added even when it is empty, so "a\n" gives two lines
        // and an empty text gives one.
        given.push_back(str.substr(nFrom));
    }
    if ((nFormat & DT_WORDBREAK) == 0) {
        return given;
    }
    std::vector<std::string> lines;
    for (const std::string& strLine : given) {
        std::string strRow;
        std::size_t nFrom = 0;
        // The comparison includes size() so that an empty line still makes one pass and a space at
        // the end yields a last empty word, which keeps that space in the row. The loop ends
        // because nFrom then becomes size() + 1.
        while (nFrom <= strLine.size()) {
            std::size_t nSpace = strLine.find(' ', nFrom);
            if (nSpace == std::string::npos) {
                nSpace = strLine.size();
            }
            const std::string strWord = strLine.substr(nFrom, nSpace - nFrom);
            const std::string strLonger = strRow.empty() ? strWord : strRow + " " + strWord;
            // The whole row is measured, spaces included. If each character takes 10 and fWidth is
            // 50, "aa bb cc" keeps "aa bb" at exactly 50 and moves "cc" down, as 80 is too wide.
            // An empty row accepts any word, so that a word that is too wide does not push out an
            // empty line before it.
            if (!strRow.empty() && Advance(strLonger, font) > fWidth) {
                lines.push_back(strRow);
                strRow = strWord;
            } else {
                strRow = strLonger;
            }
            nFrom = nSpace + 1;
        }
        lines.push_back(strRow);
    }
    return lines;
}

CSizeF CCanvasDC::DoGetTextBox(const std::string& str, const CRectF& rect, UINT nFormat,
                               const CFont& font) const {
    // Lines come from TextLines with the same width as in DoDrawText, so the measured box matches
    // the lines drawn. The height of rect has no influence, and the result is in logical units.
    double fWidest = 0;
    const std::vector<std::string> lines = TextLines(str, rect.cx, nFormat, font);
    for (const std::string& strLine : lines) {
        fWidest = std::max(fWidest, Advance(strLine, font));
    }
    return CSizeF(fWidest, static_cast<double>(lines.size()) * DoGetTextMetrics(font).fHeight);
}

void CCanvasDC::PutText(double x, double y, const std::string& str, const CFont& font, COLORREF clr,
                        const CDeviceRect* pBox) {
    // UTF-8 to code points; a malformed byte stands for itself.
    std::vector<int> code;
    // Here x and y are the left end of the baseline in scaled pixels. The number of leading one
    // bits in the first byte gives the length n, and the mask 0x7F >> n removes them: E2 80 A6
    // gives n = 3, starts with 2 and ends as 0x2026.
    for (std::size_t i = 0; i < str.size();) {
        const auto c = static_cast<unsigned char>(str[i]);
        const int n = c < 0x80         ? 1
                      : (c >> 5) == 6  ? 2
                      : (c >> 4) == 14 ? 3
                      : (c >> 3) == 30 ? 4
                                       : 1;
        int cp = n == 1 ? c : c & (0x7F >> n);
        // The length is checked before any following byte is read, so a sequence cut off at the
        // end of the text counts as malformed.
        bool bOk = i + n <= str.size();
        for (int k = 1; bOk && k < n; ++k) {
            const auto d = static_cast<unsigned char>(str[i + k]);
            bOk = (d & 0xC0) == 0x80;
            cp = (cp << 6) | (d & 0x3F);
        }
        code.push_back(bOk ? cp : c);
        // After a malformed sequence decoding moves on by one byte, so a valid character right
        // behind a stray lead byte is not lost.
        i += bOk ? n : 1;
    }
    if (code.empty()) {
        return;
    }
    const double fPixels = FontPixels(font);
    Put(CANVAS_TEXT);
    PutPoint(x, y);
    Put(fPixels);
    Put(font.GetWeight() == FW_DONTCARE ? FW_NORMAL : font.GetWeight());
    PutColour(clr);
    if (pBox != nullptr) {
        PutPoint(pBox->left, pBox->top);
        Put(pBox->Width());
        Put(pBox->Height());
    } else {
        // Four zeros keep the number of operands fixed; a width and height of zero mean no box.
        // They go through Put, since PutPoint would record them relative to the group's origin and
        // make the key depend on the place.
        Put(0);
        Put(0);
        Put(0);
        Put(0);
    }
    Put(static_cast<double>(code.size()));
    for (int cp : code) {
        Put(cp);
    }
    // What the line may cover: its advance, and a font's height above and below the
    // baseline, enough for any accent or tail.
    const double fWidth = Advance(str, font) / LogicalPerPixel();
    // With a box the text is clipped to it, so the box bounds whatever the line covers.
    if (pBox != nullptr) {
        Touch(pBox->left, pBox->top, pBox->right, pBox->bottom);
    } else {
        // A font of 20 pixels at (100, 50) with an advance of 60 touches from (90, 20) to (170,
        // 70).
        Touch(x - fPixels / 2, y - fPixels * 1.5, x + fWidth + fPixels / 2, y + fPixels);
    }
}

void CCanvasDC::DoTextOut(double x, double y, const std::string& str, const CFont& font,
                          COLORREF clr, UINT nAlign) {
    CScaled at = PointF(CPointF(x, y));
    // TA_CENTER contains the bit of TA_RIGHT, and TA_BASELINE that of TA_BOTTOM, so each serves as
    // the mask of its direction and the results can be compared as whole values.
    const UINT nAcross = nAlign & TA_CENTER;
    const UINT nDown = nAlign & TA_BASELINE;
    if (nAcross != TA_LEFT) {
        const double fWidth = Advance(str, font) / LogicalPerPixel();
        at.x -= nAcross == TA_CENTER ? fWidth / 2 : fWidth;
    }
    const CTextMetrics m = DoGetTextMetrics(font);
    // PutText wants the baseline: from the top it lies one ascent down, from the bottom one
    // descent up, and TA_BASELINE needs no change.
    if (nDown == TA_TOP) {
        at.y += m.fAscent / LogicalPerPixel();
    } else if (nDown == TA_BOTTOM) {
        at.y -= m.fDescent / LogicalPerPixel();
    }
    PutText(at.x, at.y, str, font, clr, nullptr);
}

void CCanvasDC::DoDrawText(const std::string& str, const CRectF& rect, UINT nFormat,
                           const CFont& font, COLORREF clr) {
    const CScaled a = PointF(CPointF(rect.x, rect.y));
    const CScaled b = PointF(CPointF(rect.x + rect.cx, rect.y + rect.cy));
    const CDeviceRect box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                          std::max(a.y, b.y)};
    // Wrapping and the ellipsis test compare logical widths with rect.cx, while placing the lines
    // below works in scaled pixels; hence the divisions by LogicalPerPixel.
    const std::vector<std::string> lines = TextLines(str, rect.cx, nFormat, font);
    const CTextMetrics m = DoGetTextMetrics(font);
    const double fLine = m.fHeight / LogicalPerPixel();
    const double fBlock = fLine * static_cast<double>(lines.size());
    // DT_BOTTOM wins over DT_VCENTER, and without either the text starts at the top. A block
    // taller than the box is still centred: 30 in a height of 20 starts 5 above it.
    double y = box.top;
    if ((nFormat & DT_BOTTOM) != 0) {
        y = box.bottom - fBlock;
    } else if ((nFormat & DT_VCENTER) != 0) {
        y = box.top + (box.Height() - fBlock) / 2;
    }
    const bool bClip = (nFormat & DT_NOCLIP) == 0;
    // Each line is a copy, because the ellipsis below may shorten it.
    for (std::string strLine : lines) {
        if ((nFormat & DT_END_ELLIPSIS) != 0 && Advance(strLine, font) > rect.cx) {
            // Whole code points off the end until the line and an ellipsis fit.
            static const std::string kEllipsis = "\xE2\x80\xA6";
            // Stops at the latest when the line is empty, so the ellipsis is drawn even in a box
            // too narrow for it.
            while (!strLine.empty() && Advance(strLine + kEllipsis, font) > rect.cx) {
                std::size_t nCut = strLine.size() - 1;
                // Bytes of the form 10xxxxxx continue a character, so the cut moves back to the
                // byte that starts it: for a two-byte letter at the end both bytes go.
                while (nCut > 0 && (static_cast<unsigned char>(strLine[nCut]) & 0xC0) == 0x80) {
                    --nCut;
                }
                strLine.resize(nCut);
            }
            strLine += kEllipsis;
        }
        // Measured after any shortening, so that right and centred alignment use the text that is
        // drawn.
        const double fWidth = Advance(strLine, font) / LogicalPerPixel();
        double x = box.left;
        if ((nFormat & DT_RIGHT) != 0) {
            x = box.right - fWidth;
        } else if ((nFormat & DT_CENTER) != 0) {
            x = box.left + (box.Width() - fWidth) / 2;
        }
        PutText(x, y + m.fAscent / LogicalPerPixel(), strLine, font, clr, bClip ? &box : nullptr);
        y += fLine;
    }
}

// ---- placement ----------------------------------------------------------------------------

// The canvas takes the world transform over its own scale: the device pixels that the
// calls give are scaled already, so the transform's move is scaled, its turn is not.
void CCanvasDC::PutTransform(const XFORM& xform) {
    Put(CANVAS_TRANSFORM);
    Put(xform.eM11);
    Put(xform.eM12);
    Put(xform.eM21);
    Put(xform.eM22);
    Put(xform.eDx * m_fScale);
    Put(xform.eDy * m_fScale);
}

void CCanvasDC::DoSetWorldTransform(const XFORM& xform) {
    // An unchanged transform writes nothing. m_xform is what Touch and the clip methods compare
    // with and use, so it has to follow what the list last put in force.
    if (xform == m_xform) {
        return;
    }
    m_xform = xform;
    m_bTransformed = xform != XFORM::Identity();
    PutTransform(xform);
}

void CCanvasDC::PutClip(const CClipRect& clip) {
    // A copy is used because the rectangle is read in the map mode it was given in, which may
    // differ from the current one; m_mapping itself must not change.
    CMapping mapping = m_mapping;
    mapping.SetMapMode(clip.nMapMode);
    const CDevicePoint a = mapping.Corner(CPointF(clip.rect.x, clip.rect.y));
    const CDevicePoint b =
        mapping.Corner(CPointF(clip.rect.x + clip.rect.cx, clip.rect.y + clip.rect.cy));
    Put(CANVAS_CLIP);
    // The edges are scaled but not snapped: corners at 3 and 7 under scale 1.5 give 4.5 and a
    // width of 6. The minimum and the absolute values keep the rectangle upright if the mapping
    // turns an axis round.
    Put(std::min(a.x, b.x) * m_fScale);
    Put(std::min(a.y, b.y) * m_fScale);
    Put(std::abs(b.x - a.x) * m_fScale);
    Put(std::abs(b.y - a.y) * m_fScale);
}

void CCanvasDC::DoIntersectClipRect(const CRectF& rect) {
    // The current transform is already in force in the list, so the rectangle needs no transform
    // of its own written before it.
    PutClip(CClipRect{rect, m_mapping.GetMapMode(), m_xform});
}

// Each rectangle under the transform it was given under, then the transform in force again.
void CCanvasDC::DoSetClip(const std::vector<CClipRect>& clip) {
    // The reset comes first so that the rectangles are applied from a clean start rather than on
    // top of the earlier clip; an empty list leaves the reset alone.
    Put(CANVAS_CLIP_RESET);
    for (const CClipRect& c : clip) {
        if (c.xform != m_xform) {
            PutTransform(c.xform);
        }
        PutClip(c);
        if (c.xform != m_xform) {
            PutTransform(m_xform);
        }
    }
}

// ---- description -------------------------------------------------------------------------

namespace {
// The three decimals ensure a point at which the removal of zeros stops, so 100 gives "100" and
// not "1". A small negative such as -0.0001 would end as "-0" and is written as "0".
std::string Num(float f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(f));
    std::string s = buf;
    // 1.500 -> 1.5, 2.000 -> 2
    while (s.back() == '0') {
        s.pop_back();
    }
    if (s.back() == '.') {
        s.pop_back();
    }
    return s == "-0" ? "0" : s;
}
std::string Colour(float f) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%06X", static_cast<unsigned>(f));
    return buf;
}
// The blank is part of the name, so callers append it without a test; other values than 1 and 2
// add nothing.
const char* StyleName(float f) {
    return f == 1 ? " dash" : f == 2 ? " dot" : "";
}
}  // namespace

std::string CCanvasDC::Describe(const std::vector<float>& ops) {
    std::string s;
    std::size_t i = 0;
    // The operands of one operation, read in order before any is written.
    std::vector<float> a;
    // Copies the next n operands into a, whose places start at zero: a list that ends too early
    // gives zeros instead of a read past its end.
    auto take = [&](std::size_t n) {
        a.assign(n, 0.0f);
        for (std::size_t k = 0; k < n && i < ops.size(); ++k) {
            a[k] = ops[i++];
        }
    };
    auto pt = [&](std::size_t k) { return Num(a[k]) + "," + Num(a[k + 1]); };
    // Reads pairs straight from the list at i, so it must run after take has moved past the fixed
    // operands. An incomplete last pair is left unread.
    auto points = [&](int n) {
        std::string out;
        for (int k = 0; k < n && i + 1 < ops.size(); ++k) {
            out += " " + Num(ops[i]) + "," + Num(ops[i + 1]);
            i += 2;
        }
        return out;
    };
    while (i < ops.size()) {
        const int op = static_cast<int>(ops[i++]);
        switch (op) {
            case CANVAS_FILL_RECT:
                take(5);
                s += "FillRect " + pt(0) + " " + Num(a[2]) + "x" + Num(a[3]) + " " + Colour(a[4]);
                break;
            case CANVAS_LINE:
                take(7);
                s += "Line " + pt(0) + " " + pt(2) + " w" + Num(a[4]) + " " + Colour(a[5]) +
                     StyleName(a[6]);
                break;
            case CANVAS_DOT:
                take(4);
                s += "Dot " + pt(0) + " w" + Num(a[2]) + " " + Colour(a[3]);
                break;
            case CANVAS_ARC:
            case CANVAS_PIE_STROKE:
                take(9);
                s += std::string(op == CANVAS_ARC ? "Arc " : "PieStroke ") + pt(0) + " r" + pt(2) +
                     " a" + Num(a[4]) + "+" + Num(a[5]) + " w" + Num(a[6]) + " " + Colour(a[7]) +
                     StyleName(a[8]);
                break;
            case CANVAS_PIE_FILL:
                take(7);
                s += "PieFill " + pt(0) + " r" + pt(2) + " a" + Num(a[4]) + "+" + Num(a[5]) + " " +
                     Colour(a[6]);
                break;
            case CANVAS_POLY_FILL:
                take(2);
                s += "PolyFill " + Colour(a[1]) + points(static_cast<int>(a[0]));
                break;
            case CANVAS_POLY_STROKE:
                take(4);
                s += "PolyStroke w" + Num(a[1]) + " " + Colour(a[2]) + StyleName(a[3]) +
                     points(static_cast<int>(a[0]));
                break;
            case CANVAS_GROUP_BEGIN:
                // The contents of the group follow as ordinary lines up to EndGroup; the length is
                // printed but not used to skip them.
                take(8);
                s += "Group " + Num(a[0]) + " at " + pt(1) + " area " + pt(3) + " " + pt(5) +
                     " length " + Num(a[7]);
                break;
            case CANVAS_GROUP_END:
                s += "EndGroup";
                break;
            case CANVAS_TRANSFORM:
                take(6);
                s += "Transform " + Num(a[0]) + " " + Num(a[1]) + " " + Num(a[2]) + " " +
                     Num(a[3]) + " " + pt(4);
                break;
            case CANVAS_CLIP_RESET:
                s += "ClipReset";
                break;
            case CANVAS_CLIP:
                take(4);
                s += "Clip " + pt(0) + " " + Num(a[2]) + "x" + Num(a[3]);
                break;
            case CANVAS_TEXT: {
                // Ten operands: position, size, weight, colour, the four of the box, and last in
                // a[9] the number of code points that follow.
                take(10);
                std::string text;
                for (int k = 0; k < static_cast<int>(a[9]) && i < ops.size(); ++k) {
                    const auto cp = static_cast<unsigned>(ops[i++]);
                    // Encodes the code points as UTF-8 again: 0x2026 gives E2 80 A6. A malformed
                    // byte that PutText kept as its own value, such as 0xFF, comes out as the
                    // two-byte character of that number.
                    if (cp < 0x80) {
                        text += static_cast<char>(cp);
                    } else if (cp < 0x800) {
                        text += static_cast<char>(0xC0 | (cp >> 6));
                        text += static_cast<char>(0x80 | (cp & 0x3F));
                    } else if (cp < 0x10000) {
                        text += static_cast<char>(0xE0 | (cp >> 12));
                        text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                        text += static_cast<char>(0x80 | (cp & 0x3F));
                    } else {
                        text += static_cast<char>(0xF0 | (cp >> 18));
                        text += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                        text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                        text += static_cast<char>(0x80 | (cp & 0x3F));
                    }
                }
                s += "Text " + pt(0) + " " + Num(a[2]) + "px w" + Num(a[3]) + " " + Colour(a[4]);
                if (a[7] != 0 || a[8] != 0) {
                    s += " in " + pt(5) + " " + Num(a[7]) + "x" + Num(a[8]);
                }
                s += " \"" + text + "\"";
                break;
            }
            case CANVAS_POLYLINE:
                take(4);
                s += "Polyline w" + Num(a[1]) + " " + Colour(a[2]) + StyleName(a[3]) +
                     points(static_cast<int>(a[0]));
                break;
            default:
                s += "Unknown " + std::to_string(op);
                // The number of operands of an unknown code is not known, so the next code cannot
                // be found and reading ends here.
                i = ops.size();
                break;
        }
        s += '\n';
    }
    return s;
}
