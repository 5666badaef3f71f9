// Fills of one group of drawing calls made to meet without seams on vector targets.
//
// An antialiasing viewer (a PDF or SVG renderer) covers the pixel at an edge in part, fill by
// fill. Where two fills of a colour meet edge to edge, the pixel on their common edge keeps a
// share of what lay beneath them: a faint line of the background through a passage. Where a
// later fill of another colour covers an earlier one up to a common edge, the earlier fill's
// share shows through the later one's edge: a faint line of the earlier colour.
//
// A fill whose straight edge meets another fill of its colour reaches into it, within its
// outline. The group's fills are then looked at
// along the sides of the box that holds them all (for a cell of the maze, the cell's edges,
// where the fills of neighbouring cells meet). There:
// - where a later fill of another colour lies along the same stretch of a side as an earlier
//   one, the earlier fill leaves out what the later one covers, so that only the later fill
//   has an edge there;
// - every stretch of the right or the bottom side that a fill reaches between two strokes
//   that come to the side (a passage between its walls) is extended outward, under the
//   figure drawn next on that side, so that the fills on either side of the
//   edge overlap instead of meeting. The left and top sides get theirs from the figures
//   drawn before, which are extended the same way; only where nothing was filled before
//   beyond them (the maze's entrance, say) do they reach out themselves.
// Stretches near strokes are left alone: walls cover the edge there, and an extension would
// reach over the neighbour's wall.
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class CSeamPlanner {
public:
    // fReachX, fReachY: how far, in device lengths along x and y, a fill reaches over a side
    // into its neighbour (a pixel of the coarsest viewer, at least).
    CSeamPlanner(double fReachX, double fReachY);

    // A pie's sector: its centre, radii and the angles of its sweep, in degrees.
    struct CSector {
        QPointF centre;
        double rx = 0;
        double ry = 0;
        double fStart = 0;
        double fSweep = 0;
    };
    // A fill, in drawing order: its outline in device coordinates, its colour, the straight
    // edges of that outline (pairs of points), of which those that run along x or y matter,
    // and whether the outline is a plain rectangle, or the sector of a pie. Returns the
    // fill's number.
    int AddFill(const QPainterPath& shape, QRgb colour, const std::vector<QPointF>& edges,
                bool bRect, const CSector* pSector = nullptr);
    // A stroke's centre line as device points (a line, or the two ends of an arc), and how
    // far on either side of it the stroke covers.
    void AddStroke(const std::vector<QPointF>& centre, double fHalfWidth, bool bEndsOnly);

    // The boxes of the fills drawn before this group (none when not given), in device
    // coordinates that lie offset from the group's; kept by the caller for as long as the
    // planner is used.
    void SetEarlierFills(const std::vector<QRectF>* pEarlier, QPointF offset = QPointF());
    // What the plan asked of the earlier fills: each box, in the group's coordinates, and
    // whether it overlapped one. A plan holds wherever the same boxes get the same answers.
    struct CQuery {
        QRectF rect;
        bool bOver = false;
    };
    const std::vector<CQuery>& Queries() const { return m_queries; }
    // Whether earlier fills (offset as for SetEarlierFills) give every question of the plan
    // the answer it got.
    bool AnswersAlike(const std::vector<QRectF>* pEarlier, QPointF offset) const;

    // Works out the cuts and extensions; call once, after every fill and stroke is added.
    void Plan();
    // Whether fill n is drawn otherwise than as added, and the outline to draw instead (an
    // odd-even path: the shape, less its notches, with its extensions).
    bool IsChanged(int n) const { return m_fills[static_cast<std::size_t>(n)].bChanged; }
    const QPainterPath& Outline(int n) const { return m_fills[static_cast<std::size_t>(n)].path; }
    // Whether fill n's outline is still a plain rectangle (grown), and which.
    bool IsRectangle(int n, QRectF* pRect) const;

private:
    struct CInterval {
        double a;
        double b;
    };
    struct CFill {
        QPainterPath shape;
        QRgb colour = 0;
        std::vector<QPointF> edges;
        bool bRect = false;
        bool bSector = false;
        CSector sector;
        int nOrder = 0;  // place among the fills and strokes, in drawing order
        QRectF box;      // the outline's bounding box
        QPainterPath path;
        QPainterPath extra;          // what it reaches out with, beside its edges
        std::vector<QRectF> strips;  // the same, where it is a rectangle
        QRectF grown;                // a rectangle with what it reaches out with over whole sides
        bool bCut = false;           // a later fill was cut out of it
        std::vector<std::size_t> cutBy;  // the fills cut out of it, each once
        bool bChanged = false;
    };
    struct CStroke {
        std::vector<QPointF> centre;
        double fHalfWidth;
        bool bEndsOnly;
        int nOrder;
    };
    // One side of the box: x = fAt (bVertical) or y = fAt, with the box on the side of
    // nInward (+1: growing x or y, -1: falling).
    struct CSide {
        bool bVertical;
        double fAt;
        int nInward;
    };

    // An edge of a fill along x = fAt (or y = fAt) from a to b, the fill on the side of
    // nInside (+1: growing x or y).
    struct CEdge {
        double fAt = 0;
        double a = 0;
        double b = 0;
        int nInside = 0;
    };
    std::vector<CEdge> Edges(const CFill& f, bool bVertical) const;
    void JoinInside();
    // Whether a fill of another colour than colour, or a stroke, drawn after the item nFrom
    // and before nTo, comes near rect.
    bool DrawnBetween(int nFrom, int nTo, const QRectF& rect, QRgb colour) const;
    // A part of rect, a strip along y (bVertical) or x, that lies inside the sector, when
    // four corners will do.
    bool InSector(const CSector& sector, const QRectF& rect, bool bVertical,
                  QPolygonF* pInside) const;
    // Whether the fill's outline holds point p.
    static bool Contains(const CFill& f, QPointF p);
    // The band between two sectors of one centre and sweep, inner inside outer.
    static QPainterPath Ring(const CSector& outer, const CSector& inner);
    // Whether fill b lies wholly inside fill a, as far as their kinds tell (false when
    // they do not).
    bool Holds(const CFill& a, const CFill& b) const;
    // Whether rect overlaps a fill drawn before the group.
    bool OverEarlierFills(const QRectF& rect) const;
    static bool Overlaps(const std::vector<QRectF>* pEarlier, const QRectF& rect);

    // The stretches along side s that fill f reaches with an edge lying on the side.
    std::vector<CInterval> Contact(const CFill& f, const CSide& s) const;
    // The stretches along side s within reach of a stroke of the group.
    std::vector<CInterval> NearStrokes(const CSide& s) const;
    // The rectangle from stretch iv of side s, nDepth device units deep (inward when
    // positive, outward when negative).
    QRectF Strip(const CSide& s, const CInterval& iv, double fDepth) const;

    double m_fReachX;
    double m_fReachY;
    std::vector<CFill> m_fills;
    std::vector<CStroke> m_strokes;
    int m_nOrder = 0;
    const std::vector<QRectF>* m_pEarlier = nullptr;
    QPointF m_earlierOffset;
    mutable std::vector<CQuery> m_queries;
};

// Plans made before, for groups of drawing calls written as words (relative to the group's
// first point, with whatever else shapes the plan). A plan is reused for the same words
// wherever the fills drawn before answer its questions as they did when it was made.
class CSeamPlanCache {
public:
    struct CEntry {
        CSeamPlanner plan;
        std::vector<int> fillOfCall;  // each call's fill number in the plan, or -1
    };

    // The thread's cache.
    static CSeamPlanCache& Shared();

    // A plan for key that holds beside pEarlier, the group placed at offset; null if none.
    const CEntry* Find(const std::vector<std::int32_t>& key, const std::vector<QRectF>* pEarlier,
                       QPointF offset) const;
    // Keeps entry for key (dropping every plan when the cache is full) and returns it.
    const CEntry* Insert(std::vector<std::int32_t> key, CEntry entry);
    // How many plans are kept, and how many times one was found.
    std::size_t Plans() const { return m_nPlans; }
    std::size_t Hits() const { return m_nHits; }

private:
    static constexpr std::size_t kMaxPlans = 4096;
    static constexpr std::size_t kMaxPlansPerKey = 8;

    struct CHash {
        std::size_t operator()(const std::vector<std::int32_t>& words) const;
    };
    std::unordered_map<std::vector<std::int32_t>, std::vector<CEntry>, CHash> m_plans;
    std::size_t m_nPlans = 0;
    mutable std::size_t m_nHits = 0;
};
