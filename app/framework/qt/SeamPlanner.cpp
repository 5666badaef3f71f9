#include "SeamPlanner.h"

#include <algorithm>
#include <cmath>

namespace {

// How far a fill reaches into another fill of its colour that it meets, in reaches: hidden
// within the other's outline anyway.
constexpr double kJoinReach = 1.5;
// How far what reaches out goes under the walls on either side of it, as a share of the
// width that a wall covers.
constexpr double kUnderWall = 1.0 / 6;

// Device coordinates closer than this (relative to their size) lie on the same line.
bool Same(double a, double b) {
    return std::abs(a - b) <= 1e-6 * (1.0 + std::abs(a) + std::abs(b));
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
                          bool bRect) {
    m_fills.push_back({shape, colour, edges, bRect, m_nOrder++, QPainterPath(), false});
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
                const double m = (e.a + e.b) / 2;
                const double fOff = -e.nInside * 1e-3 * fReach;
                const QPointF probe =
                    bVertical ? QPointF(e.fAt + fOff, m) : QPointF(m, e.fAt + fOff);
                for (std::size_t i = 0; i < m_fills.size(); ++i) {
                    const CFill& into = m_fills[i];
                    if (i == j || into.colour != m_fills[j].colour || !into.shape.contains(probe)) {
                        continue;
                    }
                    const CSide outward{bVertical, e.fAt, -e.nInside};
                    const QRectF rect = Strip(outward, {e.a, e.b}, fReach);
                    if (i < j &&
                        DrawnBetween(into.nOrder, m_fills[j].nOrder, rect, m_fills[j].colour)) {
                        continue;
                    }
                    QPainterPath strip;
                    if (into.bRect) {
                        strip.addRect(rect.intersected(into.shape.boundingRect()));
                    } else {
                        strip.addRect(rect);
                        strip = strip.intersected(into.shape);
                    }
                    CFill& f = m_fills[j];
                    f.path = f.path.united(strip);
                    f.bChanged = true;
                }
            }
        }
    }
}

void CSeamPlanner::SetEarlierFills(const std::vector<QRectF>* pEarlier) {
    m_pEarlier = pEarlier;
}

bool CSeamPlanner::OverEarlierFills(const QRectF& rect) const {
    if (m_pEarlier == nullptr) {
        return false;
    }
    return std::any_of(m_pEarlier->begin(), m_pEarlier->end(),
                       [&](const QRectF& r) { return r.intersects(rect); });
}

bool CSeamPlanner::DrawnBetween(int nFrom, int nTo, const QRectF& rect, QRgb colour) const {
    for (const CFill& f : m_fills) {
        if (f.nOrder > nFrom && f.nOrder < nTo && f.colour != colour &&
            f.shape.boundingRect().intersects(rect)) {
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
        e.nInside = f.shape.contains(plus) ? 1 : -1;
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
        box = box.isNull() ? f.shape.boundingRect() : box.united(f.shape.boundingRect());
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
    }
    JoinInside();
    for (const CSide& s : sides) {
        const double fReach = s.bVertical ? m_fReachX : m_fReachY;
        std::vector<CIntervals> contacts;
        for (const CFill& f : m_fills) {
            contacts.push_back(toPairs(Contact(f, s)));
        }
        const CIntervals near = toPairs(NearStrokes(s));
        // What reaches out between two walls goes a little under each of them, so that its
        // edge and a wall's never fall on one line.
        CIntervals underWalls;
        for (const auto& iv : near) {
            const double fIn = kUnderWall * (iv.second - iv.first);
            underWalls.emplace_back(iv.first + fIn, iv.second - fIn);
        }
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
                if (!Intersected(contacts[i], contacts[j]).empty()) {
                    f.path = f.path.subtracted(m_fills[j].shape);
                    f.bChanged = true;
                }
                covered.insert(covered.end(), contacts[j].begin(), contacts[j].end());
            }
            CIntervals open;
            for (const CPiece& p : Less(contacts[i], Merged(covered))) {
                open.emplace_back(p.a, p.b);
            }
            // Of what stays, the stretches between two strokes that reach the side (a
            // passage between its walls) reach out to the neighbour beyond a right or a
            // bottom side: the figures are drawn in rows from the top and from the left, so
            // that the neighbour there comes later and covers what reaches over with its own
            // fills and walls. The neighbour before reached over to this group likewise.
            for (const CPiece& p : Less(Merged(open), underWalls)) {
                if (!p.bLowFromCut || !p.bHighFromCut) {
                    continue;
                }
                if (s.nInward > 0 && OverEarlierFills(Strip(s, {p.a, p.b}, -fReach))) {
                    continue;
                }
                f.path.setFillRule(Qt::OddEvenFill);
                f.path.addRect(Strip(s, {p.a, p.b}, -fReach));
                f.bChanged = true;
            }
        }
    }
}
