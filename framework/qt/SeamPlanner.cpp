#include "SeamPlanner.h"

#include <algorithm>
#include <cmath>

namespace {

// How far a fill reaches into another fill of its colour that it meets, in reaches: hidden
// within the other's outline anyway.
constexpr double kJoinReach = 1.5;
// Points along an edge at which the fills on either side of it are looked at.
constexpr int kJoinSamples = 8;

// Device coordinates closer than this (relative to their size) lie on the same line.
bool Same(double a, double b) {
    return std::abs(a - b) <= 1e-6 * (1.0 + std::abs(a) + std::abs(b));
}

// Twice the signed area of a closed polygon: positive when it turns clockwise on a device
// whose y grows downward.
double TwiceArea(const QPolygonF& polygon) {
    double a = 0;
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        const QPointF& p = polygon[i];
        const QPointF& q = polygon[(i + 1) % polygon.size()];
        a += p.x() * q.y() - q.x() * p.y();
    }
    return a;
}

// The pieces of path, each turned to go round the way that the largest piece of like does.
QPainterPath TurnedLike(const QPainterPath& path, const QPainterPath& like) {
    double fLargest = 0;
    for (const QPolygonF& polygon : like.toSubpathPolygons()) {
        const double a = TwiceArea(polygon);
        if (std::abs(a) > std::abs(fLargest)) {
            fLargest = a;
        }
    }
    QPainterPath out;
    out.setFillRule(path.fillRule());
    QPainterPath piece;
    auto flush = [&] {
        if (piece.elementCount() == 0) {
            return;
        }
        const QList<QPolygonF> polygons = piece.toSubpathPolygons();
        const double a = polygons.isEmpty() ? 0 : TwiceArea(polygons.front());
        out.addPath(a * fLargest < 0 ? piece.toReversed() : piece);
        piece = QPainterPath();
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
            case QPainterPath::MoveToElement:
                flush();
                piece.moveTo(e);
                break;
            case QPainterPath::LineToElement:
                piece.lineTo(e);
                break;
            case QPainterPath::CurveToElement:
                piece.cubicTo(e, path.elementAt(i + 1), path.elementAt(i + 2));
                i += 2;
                break;
            case QPainterPath::CurveToDataElement:
                break;  // read with its curve
        }
    }
    flush();
    return out;
}

// The points by which a straight edge from p to q goes around strip, which lies along it
// outside the outline: false if it does not lie along the edge, within its ends.
bool Detour(QPointF p, QPointF q, const QRectF& strip, QPointF detour[4], double* pFrom) {
    const bool bAlongX = Same(p.y(), q.y());
    const bool bAlongY = Same(p.x(), q.x());
    if (bAlongX == bAlongY) {
        return false;  // slanted, or no length
    }
    const double fAt = bAlongX ? p.y() : p.x();
    const double fLow = bAlongX ? strip.top() : strip.left();
    const double fHigh = bAlongX ? strip.bottom() : strip.right();
    if (!Same(fAt, fLow) && !Same(fAt, fHigh)) {
        return false;
    }
    const double fOuter = Same(fAt, fLow) ? fHigh : fLow;
    const double a = bAlongX ? p.x() : p.y();
    const double b = bAlongX ? q.x() : q.y();
    const double s0 = bAlongX ? strip.left() : strip.top();
    const double s1 = bAlongX ? strip.right() : strip.bottom();
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    if ((s0 < lo && !Same(s0, lo)) || (s1 > hi && !Same(s1, hi))) {
        return false;
    }
    // In the edge's direction: the near end of the strip first.
    const double first = a < b ? s0 : s1;
    const double last = a < b ? s1 : s0;
    auto at = [&](double along, double across) {
        return bAlongX ? QPointF(along, across) : QPointF(across, along);
    };
    detour[0] = at(first, fAt);
    detour[1] = at(first, fOuter);
    detour[2] = at(last, fOuter);
    detour[3] = at(last, fAt);
    *pFrom = std::abs(first - a);
    return true;
}

// path with its straight edges going around the strips that lie along them; the strips that
// lie along none are added to pLoose.
QPainterPath Spliced(const QPainterPath& path, const std::vector<QRectF>& strips,
                     std::vector<QRectF>* pLoose) {
    std::vector<bool> used(strips.size(), false);
    QPainterPath out;
    out.setFillRule(path.fillRule());
    auto to = [&](QPointF p) {
        const QPointF c = out.currentPosition();
        if (!Same(c.x(), p.x()) || !Same(c.y(), p.y())) {
            out.lineTo(p);
        }
    };
    QPointF last;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
            case QPainterPath::MoveToElement:
                out.moveTo(e);
                last = e;
                break;
            case QPainterPath::LineToElement: {
                struct CHit {
                    double fFrom;
                    QPointF points[4];
                };
                std::vector<CHit> hits;
                for (std::size_t n = 0; n < strips.size(); ++n) {
                    CHit hit{};
                    if (!used[n] && Detour(last, e, strips[n], hit.points, &hit.fFrom)) {
                        used[n] = true;
                        hits.push_back(hit);
                    }
                }
                std::sort(hits.begin(), hits.end(),
                          [](const CHit& x, const CHit& y) { return x.fFrom < y.fFrom; });
                for (const CHit& hit : hits) {
                    for (const QPointF& p : hit.points) {
                        to(p);
                    }
                }
                to(e);
                last = e;
                break;
            }
            case QPainterPath::CurveToElement:
                out.cubicTo(e, path.elementAt(i + 1), path.elementAt(i + 2));
                last = path.elementAt(i + 2);
                i += 2;
                break;
            case QPainterPath::CurveToDataElement:
                break;
        }
    }
    for (std::size_t n = 0; n < strips.size(); ++n) {
        if (!used[n]) {
            pLoose->push_back(strips[n]);
        }
    }
    return out;
}

using CIntervals = std::vector<std::pair<double, double>>;

// The intervals in order, overlapping and touching ones merged.
CIntervals Merged(CIntervals v) {
    std::sort(v.begin(), v.end());
    CIntervals out;
    for (const auto& iv : v) {
        if (iv.second <= iv.first) {
            continue;
        }
        if (!out.empty() && iv.first <= out.back().second) {
            out.back().second = std::max(out.back().second, iv.second);
        } else {
            out.push_back(iv);
        }
    }
    return out;
}

CIntervals Intersected(const CIntervals& a, const CIntervals& b) {
    CIntervals out;
    for (const auto& x : a) {
        for (const auto& y : b) {
            const double lo = std::max(x.first, y.first);
            const double hi = std::min(x.second, y.second);
            if (lo < hi) {
                out.emplace_back(lo, hi);
            }
        }
    }
    return Merged(out);
}

// a less b; each piece also says whether its two ends are ends of b's intervals (true) or
// of a's own (false).
struct CPiece {
    double a;
    double b;
    bool bLowFromCut;
    bool bHighFromCut;
};

std::vector<CPiece> Less(const CIntervals& a, const CIntervals& b) {
    std::vector<CPiece> out;
    for (const auto& x : a) {
        double lo = x.first;
        bool bLowCut = false;
        for (const auto& y : b) {
            if (y.second <= lo || y.first >= x.second) {
                continue;
            }
            if (y.first > lo) {
                out.push_back({lo, y.first, bLowCut, true});
            }
            lo = std::max(lo, y.second);
            bLowCut = true;
        }
        if (lo < x.second) {
            out.push_back({lo, x.second, bLowCut, false});
        }
    }
    return out;
}

}  // namespace

CSeamPlanner::CSeamPlanner(double fReachX, double fReachY)
    : m_fReachX(fReachX), m_fReachY(fReachY) {}

int CSeamPlanner::AddFill(const QPainterPath& shape, QRgb colour, const std::vector<QPointF>& edges,
                          bool bRect, const CSector* pSector) {
    CFill f;
    f.shape = shape;
    f.colour = colour;
    f.edges = edges;
    f.bRect = bRect;
    f.bSector = pSector != nullptr;
    if (pSector != nullptr) {
        f.sector = *pSector;
    }
    f.nOrder = m_nOrder++;
    f.box = shape.boundingRect();
    m_fills.push_back(std::move(f));
    return static_cast<int>(m_fills.size()) - 1;
}

void CSeamPlanner::AddStroke(const std::vector<QPointF>& centre, double fHalfWidth,
                             bool bEndsOnly) {
    m_strokes.push_back({centre, fHalfWidth, bEndsOnly, m_nOrder++});
}

std::vector<CSeamPlanner::CInterval> CSeamPlanner::Contact(const CFill& f, const CSide& s) const {
    CIntervals v;
    for (std::size_t i = 0; i + 1 < f.edges.size(); i += 2) {
        const QPointF p = f.edges[i];
        const QPointF q = f.edges[i + 1];
        if (s.bVertical && Same(p.x(), s.fAt) && Same(q.x(), s.fAt)) {
            v.emplace_back(std::min(p.y(), q.y()), std::max(p.y(), q.y()));
        } else if (!s.bVertical && Same(p.y(), s.fAt) && Same(q.y(), s.fAt)) {
            v.emplace_back(std::min(p.x(), q.x()), std::max(p.x(), q.x()));
        }
    }
    std::vector<CInterval> out;
    for (const auto& iv : Merged(v)) {
        out.push_back({iv.first, iv.second});
    }
    return out;
}

// A stroke covers the side where its centre line comes within its half width of it: around
// each end that comes that close, and along each stretch of a line that runs that close.
std::vector<CSeamPlanner::CInterval> CSeamPlanner::NearStrokes(const CSide& s) const {
    CIntervals v;
    auto across = [&](QPointF p) { return s.bVertical ? p.x() : p.y(); };
    auto along = [&](QPointF p) { return s.bVertical ? p.y() : p.x(); };
    for (const CStroke& stroke : m_strokes) {
        const double h = stroke.fHalfWidth;
        for (const QPointF& p : stroke.centre) {
            const double d = std::abs(across(p) - s.fAt);
            if (d <= h) {
                const double r = std::sqrt(h * h - d * d);
                v.emplace_back(along(p) - r, along(p) + r);
            }
        }
        if (stroke.bEndsOnly) {
            continue;
        }
        for (std::size_t i = 0; i + 1 < stroke.centre.size(); ++i) {
            // The part of the segment within h of the side's line, widened by h.
            const QPointF p = stroke.centre[i];
            const QPointF q = stroke.centre[i + 1];
            const double dp = across(p) - s.fAt;
            const double dq = across(q) - s.fAt;
            double t0 = 0;
            double t1 = 1;
            if (!Same(dp, dq)) {
                const double ta = (-h - dp) / (dq - dp);
                const double tb = (h - dp) / (dq - dp);
                t0 = std::max(0.0, std::min(ta, tb));
                t1 = std::min(1.0, std::max(ta, tb));
            } else if (std::abs(dp) > h) {
                continue;
            }
            if (t0 > t1) {
                continue;
            }
            const double a = along(p) + (along(q) - along(p)) * t0;
            const double b = along(p) + (along(q) - along(p)) * t1;
            v.emplace_back(std::min(a, b) - h, std::max(a, b) + h);
        }
    }
    std::vector<CInterval> out;
    for (const auto& iv : Merged(v)) {
        out.push_back({iv.first, iv.second});
    }
    return out;
}

QRectF CSeamPlanner::Strip(const CSide& s, const CInterval& iv, double fDepth) const {
    const double a = s.fAt;
    const double b = s.fAt + s.nInward * fDepth;
    if (s.bVertical) {
        return QRectF(QPointF(std::min(a, b), iv.a), QPointF(std::max(a, b), iv.b));
    }
    return QRectF(QPointF(iv.a, std::min(a, b)), QPointF(iv.b, std::max(a, b)));
}

// A fill whose straight edge faces another fill of its colour, just across the edge, reaches
// kJoinReach reaches over into that fill, within its outline, so that the edge lies inside colour
// on both of its sides. Reaching into a later fill hides under it; reaching into an earlier one is
// given up where anything drawn in between (a fill of another colour, a stroke) comes near.
void CSeamPlanner::JoinInside() {
    for (std::size_t j = 0; j < m_fills.size(); ++j) {
        for (const bool bVertical : {true, false}) {
            const double fReach = kJoinReach * (bVertical ? m_fReachX : m_fReachY);
            for (const CEdge& e : Edges(m_fills[j], bVertical)) {
                const double fOff = -e.nInside * 1e-3 * fReach;
                // A reach deep on this side: overlapping by less than that is meeting.
                const double fDeep = e.nInside * fReach;
                auto at = [&](double t, double d) {
                    return bVertical ? QPointF(e.fAt + d, t) : QPointF(t, e.fAt + d);
                };
                for (std::size_t i = 0; i < m_fills.size(); ++i) {
                    const CFill& into = m_fills[i];
                    if (i == j || into.colour != m_fills[j].colour) {
                        continue;
                    }
                    // Somewhere along the edge, the other fill just across it and not a reach
                    // deep on this side of it too (where it is, the two overlap and nothing
                    // shows between them).
                    bool bMeets = false;
                    for (int k = 1; k < kJoinSamples && !bMeets; ++k) {
                        const double t = e.a + (e.b - e.a) * k / kJoinSamples;
                        bMeets = Contains(into, at(t, fOff)) && !Contains(into, at(t, fDeep));
                    }
                    if (!bMeets) {
                        continue;
                    }
                    const CSide outward{bVertical, e.fAt, -e.nInside};
                    const QRectF rect = Strip(outward, {e.a, e.b}, fReach);
                    if (i < j &&
                        DrawnBetween(into.nOrder, m_fills[j].nOrder, rect, m_fills[j].colour)) {
                        continue;
                    }
                    CFill& f = m_fills[j];
                    f.bChanged = true;
                    if (into.bRect) {
                        f.strips.push_back(rect.intersected(into.box));
                        continue;
                    }
                    QPainterPath strip;
                    QPolygonF inside;
                    if (into.bSector && InSector(into.sector, rect, bVertical, &inside)) {
                        strip.addPolygon(inside);
                        strip.closeSubpath();
                    } else {
                        strip.addRect(rect);
                        strip = strip.intersected(into.shape);
                    }
                    f.extra = f.extra.isEmpty() ? strip : f.extra.united(strip);
                }
            }
        }
    }
}

// A four-sided part of the strip rect, from the side that faces the sector's centre out,
// that lies in the circle of the sector's smaller radius: its ends along the strip's length
// (y when bVertical) on that circle at the strip's two long edges, so that, the circle
// being round, the chord between them stays inside. Inside the sector when all four
// corners are, for a sector of half a turn or less.
bool CSeamPlanner::InSector(const CSector& sector, const QRectF& rect, bool bVertical,
                            QPolygonF* pInside) const {
    if (sector.fSweep > 180.0 + 1e-9) {
        return false;
    }
    const double r = std::min(sector.rx, sector.ry);
    const QPointF c = sector.centre;
    // The strip's long edges as distances from the centre across, and its extent along.
    const double fAcrossA = bVertical ? rect.left() - c.x() : rect.top() - c.y();
    const double fAcrossB = bVertical ? rect.right() - c.x() : rect.bottom() - c.y();
    const double fFrom = bVertical ? rect.top() : rect.left();
    const double fTo = bVertical ? rect.bottom() : rect.right();
    const double fCentre = bVertical ? c.y() : c.x();
    QPolygonF inside;
    for (const double fAcross : {fAcrossA, fAcrossB}) {
        if (std::abs(fAcross) >= r) {
            return false;
        }
        const double fHalf = std::sqrt(r * r - fAcross * fAcross);
        const double lo = std::max(fFrom, fCentre - fHalf);
        const double hi = std::min(fTo, fCentre + fHalf);
        if (lo >= hi) {
            return false;
        }
        const double fAt = (bVertical ? c.x() : c.y()) + fAcross;
        const QPointF p = bVertical ? QPointF(fAt, lo) : QPointF(lo, fAt);
        const QPointF q = bVertical ? QPointF(fAt, hi) : QPointF(hi, fAt);
        if (inside.isEmpty()) {
            inside << p << q;
        } else {
            inside << q << p;
        }
    }
    for (const QPointF& p : inside) {
        // Counterclockwise as seen, from the direction of growing x; y grows downward.
        const double fAngle =
            std::atan2(c.y() - p.y(), p.x() - c.x()) * 180.0 / 3.14159265358979323846;
        double fOff = std::fmod(fAngle - sector.fStart, 360.0);
        if (fOff < 0) {
            fOff += 360.0;
        }
        if (fOff > sector.fSweep + 1e-9 && fOff < 360.0 - 1e-9) {
            return false;
        }
    }
    *pInside = inside;
    return true;
}

QPainterPath CSeamPlanner::Ring(const CSector& outer, const CSector& inner) {
    auto box = [](const CSector& c) {
        return QRectF(c.centre.x() - c.rx, c.centre.y() - c.ry, 2 * c.rx, 2 * c.ry);
    };
    QPainterPath ring;
    ring.arcMoveTo(box(outer), outer.fStart);
    ring.arcTo(box(outer), outer.fStart, outer.fSweep);
    QPainterPath back;
    back.arcMoveTo(box(inner), inner.fStart + inner.fSweep);
    ring.lineTo(back.currentPosition());
    ring.arcTo(box(inner), inner.fStart + inner.fSweep, -inner.fSweep);
    ring.closeSubpath();
    return ring;
}

bool CSeamPlanner::Contains(const CFill& f, QPointF p) {
    if (f.bRect) {
        return p.x() >= f.box.left() && p.x() < f.box.right() && p.y() >= f.box.top() &&
               p.y() < f.box.bottom();
    }
    return f.box.contains(p) && f.shape.contains(p);
}

// Rectangles in rectangles, and sectors about one centre within the sweep and the radii of
// a larger one.
bool CSeamPlanner::Holds(const CFill& a, const CFill& b) const {
    if (a.bRect && b.bRect) {
        const QRectF ra = a.box;
        const QRectF rb = b.box;
        return rb.left() >= ra.left() && rb.right() <= ra.right() && rb.top() >= ra.top() &&
               rb.bottom() <= ra.bottom();
    }
    if (!a.bSector || !b.bSector) {
        return false;
    }
    const CSector& p = a.sector;
    const CSector& q = b.sector;
    if (!Same(p.centre.x(), q.centre.x()) || !Same(p.centre.y(), q.centre.y()) ||
        q.rx > p.rx + 1e-9 || q.ry > p.ry + 1e-9) {
        return false;
    }
    // q's sweep, from p's start, within p's.
    double fFrom = std::fmod(q.fStart - p.fStart, 360.0);
    if (fFrom < 0) {
        fFrom += 360.0;
    }
    if (fFrom > 360.0 - 1e-9) {
        fFrom = 0;
    }
    return fFrom + q.fSweep <= p.fSweep + 1e-9;
}

bool CSeamPlanner::IsRectangle(int n, QRectF* pRect) const {
    const CFill& f = m_fills[static_cast<std::size_t>(n)];
    if (!f.bRect || f.bCut || !f.extra.isEmpty() || !f.strips.empty()) {
        return false;
    }
    *pRect = f.grown;
    return true;
}

void CSeamPlanner::SetEarlierFills(const std::vector<QRectF>* pEarlier, QPointF offset) {
    m_pEarlier = pEarlier;
    m_earlierOffset = offset;
}

bool CSeamPlanner::Overlaps(const std::vector<QRectF>* pEarlier, const QRectF& rect) {
    return pEarlier != nullptr && std::any_of(pEarlier->begin(), pEarlier->end(),
                                              [&](const QRectF& r) { return r.intersects(rect); });
}

bool CSeamPlanner::OverEarlierFills(const QRectF& rect) const {
    const bool bOver = Overlaps(m_pEarlier, rect.translated(m_earlierOffset));
    m_queries.push_back({rect, bOver});
    return bOver;
}

bool CSeamPlanner::AnswersAlike(const std::vector<QRectF>* pEarlier, QPointF offset) const {
    return std::all_of(m_queries.begin(), m_queries.end(), [&](const CQuery& q) {
        return Overlaps(pEarlier, q.rect.translated(offset)) == q.bOver;
    });
}

bool CSeamPlanner::DrawnBetween(int nFrom, int nTo, const QRectF& rect, QRgb colour) const {
    for (const CFill& f : m_fills) {
        if (f.nOrder > nFrom && f.nOrder < nTo && f.colour != colour && f.box.intersects(rect)) {
            return true;
        }
    }
    for (const CStroke& s : m_strokes) {
        if (s.nOrder <= nFrom || s.nOrder >= nTo) {
            continue;
        }
        for (const QPointF& p : s.centre) {
            if (rect.adjusted(-s.fHalfWidth, -s.fHalfWidth, s.fHalfWidth, s.fHalfWidth)
                    .contains(p)) {
                return true;
            }
        }
        QRectF line;
        for (const QPointF& p : s.centre) {
            line = line.isNull() ? QRectF(p, p) : line.united(QRectF(p, p));
        }
        if (!s.bEndsOnly && line.adjusted(-s.fHalfWidth, -s.fHalfWidth, s.fHalfWidth, s.fHalfWidth)
                                .intersects(rect)) {
            return true;
        }
    }
    return false;
}

std::vector<CSeamPlanner::CEdge> CSeamPlanner::Edges(const CFill& f, bool bVertical) const {
    std::vector<CEdge> out;
    for (std::size_t i = 0; i + 1 < f.edges.size(); i += 2) {
        const QPointF p = f.edges[i];
        const QPointF q = f.edges[i + 1];
        const bool bAlong = bVertical ? Same(p.x(), q.x()) : Same(p.y(), q.y());
        if (!bAlong) {
            continue;
        }
        CEdge e;
        e.fAt = bVertical ? p.x() : p.y();
        e.a = bVertical ? std::min(p.y(), q.y()) : std::min(p.x(), q.x());
        e.b = bVertical ? std::max(p.y(), q.y()) : std::max(p.x(), q.x());
        if (e.b - e.a <= 0) {
            continue;
        }
        // Which side the outline lies on, from a point just off the edge's middle.
        const double fOff = 1e-3 * (bVertical ? m_fReachX : m_fReachY);
        const double m = (e.a + e.b) / 2;
        const QPointF plus = bVertical ? QPointF(e.fAt + fOff, m) : QPointF(m, e.fAt + fOff);
        e.nInside = Contains(f, plus) ? 1 : -1;
        out.push_back(e);
    }
    return out;
}

void CSeamPlanner::Plan() {
    if (m_fills.empty()) {
        return;
    }
    QRectF box;
    for (const CFill& f : m_fills) {
        box = box.isNull() ? f.box : box.united(f.box);
    }
    const CSide sides[] = {{true, box.left(), 1},
                           {true, box.right(), -1},
                           {false, box.top(), 1},
                           {false, box.bottom(), -1}};
    auto toPairs = [](const std::vector<CInterval>& v) {
        CIntervals out;
        for (const CInterval& iv : v) {
            out.emplace_back(iv.a, iv.b);
        }
        return out;
    };
    for (CFill& f : m_fills) {
        f.path = f.shape;
        f.grown = f.box;
    }
    JoinInside();
    for (const CSide& s : sides) {
        const double fReach = s.bVertical ? m_fReachX : m_fReachY;
        std::vector<CIntervals> contacts;
        for (const CFill& f : m_fills) {
            contacts.push_back(toPairs(Contact(f, s)));
        }
        const CIntervals near = toPairs(NearStrokes(s));
        for (std::size_t i = 0; i < m_fills.size(); ++i) {
            if (contacts[i].empty()) {
                continue;
            }
            CFill& f = m_fills[i];
            // Later fills of other colours that lie along the same stretches: the earlier
            // fill gives way to them there.
            CIntervals covered;
            for (std::size_t j = i + 1; j < m_fills.size(); ++j) {
                if (m_fills[j].colour == f.colour) {
                    continue;
                }
                if (!Intersected(contacts[i], contacts[j]).empty() &&
                    std::find(f.cutBy.begin(), f.cutBy.end(), j) == f.cutBy.end()) {
                    f.cutBy.push_back(j);
                    // A later fill that lies wholly inside is a hole, its curves kept as
                    // they are; otherwise it is cut out.
                    if (Holds(f, m_fills[j]) && f.bSector && !f.bCut &&
                        Same(f.sector.fStart, m_fills[j].sector.fStart) &&
                        Same(f.sector.fSweep, m_fills[j].sector.fSweep)) {
                        // Two sectors of one sweep about one centre: the ring between them,
                        // with no edge where the inner one's edges lie.
                        f.path = Ring(f.sector, m_fills[j].sector);
                    } else if (Holds(f, m_fills[j])) {
                        f.path.setFillRule(Qt::OddEvenFill);
                        f.path.addPath(m_fills[j].shape);
                    } else {
                        f.path = f.path.subtracted(m_fills[j].shape);
                    }
                    f.bCut = true;
                    f.bChanged = true;
                }
                covered.insert(covered.end(), contacts[j].begin(), contacts[j].end());
            }
            // Of what stays, a stretch between two strokes that reach the side (a passage
            // between its walls, and no wall along it) reaches out to the neighbour: beyond a
            // right or a bottom side always, since the figures are drawn in rows from the top
            // and from the left and the neighbour there comes later, covering what reaches
            // over with its own fills and walls; beyond a left or a top side only where
            // nothing was filled before (the neighbour before reached over to this one).
            for (const CPiece& piece : Less(contacts[i], Merged(covered))) {
                const std::vector<CPiece> offWalls = Less({{piece.a, piece.b}}, near);
                const bool bBetweenWalls =
                    !offWalls.empty() &&
                    std::all_of(offWalls.begin(), offWalls.end(),
                                [](const CPiece& p) { return p.bLowFromCut && p.bHighFromCut; });
                if (!bBetweenWalls) {
                    continue;
                }
                const QRectF out = Strip(s, {piece.a, piece.b}, -fReach);
                if (s.nInward > 0 && OverEarlierFills(out)) {
                    continue;
                }
                const QRectF r = f.grown;
                const bool bWholeSide =
                    f.bRect && (s.bVertical ? Same(piece.a, r.top()) && Same(piece.b, r.bottom())
                                            : Same(piece.a, r.left()) && Same(piece.b, r.right()));
                if (bWholeSide) {
                    f.grown = f.grown.united(out);
                } else {
                    f.strips.push_back(out);
                }
                f.bChanged = true;
            }
        }
    }
    // A rectangle grown over whole sides is still a rectangle, unless it was cut.
    for (CFill& f : m_fills) {
        if (f.bRect && f.grown != f.box) {
            if (f.bCut) {
                QPainterPath grown;
                grown.addRect(f.grown);
                f.path = f.path.united(grown);
            } else {
                f.path = QPainterPath();
                f.path.addRect(f.grown);
            }
        }
    }
    // What reaches out lies outside the fill, beside its edges: one more part of its outline,
    // each piece turning the same way round as the fill. A viewer that sums what each edge
    // covers of a pixel before it applies the fill rule (as Qt's own rasteriser does, in the
    // print preview) then finds an edge they share cancelled out; pieces that turned the
    // other way would add it twice, a seam of the colour beneath.
    // A strip that lies along a straight edge of the outline goes into the outline itself, a
    // detour of the edge around it: fewer points to write than a part of its own. Strips
    // that overlap each other, or lie along no one edge, become parts.
    for (CFill& f : m_fills) {
        std::vector<QRectF> along;
        std::vector<QRectF> loose;
        for (std::size_t i = 0; i < f.strips.size(); ++i) {
            bool bOverlaps = false;
            for (std::size_t j = 0; j < f.strips.size() && !bOverlaps; ++j) {
                bOverlaps = i != j && f.strips[i].intersects(f.strips[j]);
            }
            (bOverlaps ? loose : along).push_back(f.strips[i]);
        }
        if (!along.empty()) {
            f.path = Spliced(f.path, along, &loose);
        }
        for (const QRectF& r : loose) {
            QPainterPath part;
            part.addRect(r);
            f.extra = f.extra.isEmpty() ? part : f.extra.united(part);
        }
        if (!f.extra.isEmpty()) {
            f.path.setFillRule(Qt::OddEvenFill);
            f.path.addPath(TurnedLike(f.extra, f.path));
        }
    }
}

CSeamPlanCache& CSeamPlanCache::Shared() {
    thread_local CSeamPlanCache cache;
    return cache;
}

std::size_t CSeamPlanCache::CHash::operator()(const std::vector<std::int32_t>& words) const {
    std::uint64_t h = 1469598103934665603ULL;  // FNV-1a
    for (const std::int32_t w : words) {
        h = (h ^ static_cast<std::uint32_t>(w)) * 1099511628211ULL;
    }
    return static_cast<std::size_t>(h);
}

const CSeamPlanCache::CEntry* CSeamPlanCache::Find(const std::vector<std::int32_t>& key,
                                                   const std::vector<QRectF>* pEarlier,
                                                   QPointF offset) const {
    const auto it = m_plans.find(key);
    if (it == m_plans.end()) {
        return nullptr;
    }
    for (const CEntry& e : it->second) {
        if (e.plan.AnswersAlike(pEarlier, offset)) {
            ++m_nHits;
            return &e;
        }
    }
    return nullptr;
}

const CSeamPlanCache::CEntry* CSeamPlanCache::Insert(std::vector<std::int32_t> key, CEntry entry) {
    if (m_nPlans >= kMaxPlans) {
        m_plans.clear();
        m_nPlans = 0;
    }
    std::vector<CEntry>& plans = m_plans[std::move(key)];
    if (plans.size() >= kMaxPlansPerKey) {
        plans.erase(plans.begin());
        --m_nPlans;
    }
    plans.push_back(std::move(entry));
    ++m_nPlans;
    return &plans.back();
}
