#include "PainterDC.h"

#include "SeamPlanner.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <optional>

namespace {

// Opcodes of a group's call list, each followed by its operands: points as x, y relative to
// the group's first point, colours as COLORREF.
enum : std::int32_t {
    kOpPen = 1,  // style, width (two words), colour: the selected pen from here on
    kOpBrush,    // colour: the selected brush from here on
    kOpFill,     // two corners, colour: a rectangle fill
    kOpLine,     // from, to
    kOpArc,      // box corners, start, end
    kOpPie,      // box corners, start, end
    kOpPolygon,  // count, points
};
// The header of a call list: render hints, then the pen (style, width in two words, colour)
// and the brush colour selected when the group began.
constexpr int kHeaderWords = 6;
// A group ends after this many calls, and before a call that would make it wider or taller
// than kMaxGroupSide device pixels; a call larger than that on its own is drawn at once.
constexpr int kMaxGroupCalls = 256;
constexpr int kMaxGroupSide = 1024;
// Pixels beyond a pen's half width, and beyond a filled outline, that antialiasing may
// touch.
constexpr int kRimMargin = 2;
// Points further from the origin than this are never gathered, so that their differences
// fit in 32 bits.
constexpr int kMaxRecordedCoordinate = 1 << 28;

std::atomic<int> g_nCacheDefault{-1};  // -1: not yet read from the environment

QColor ToColor(COLORREF clr) {
    return QColor(GetRValue(clr), GetGValue(clr), GetBValue(clr));
}

QPointF ToPoint(CDevicePoint p) {
    return QPointF(p.x, p.y);
}

QTransform ToTransform(const XFORM& x) {
    return QTransform(x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy);
}

// A fractional logical rectangle on the device, kept as a corner and a size: in MM_TEXT the
// very numbers given.
QRectF ToRect(const CMapping& m, const CRectF& rect) {
    const CDevicePoint corner = m.Corner(CPointF(rect.x, rect.y));
    const CDevicePoint size = m.Offset(CSizeF(rect.cx, rect.cy));
    return QRectF(corner.x, corner.y, size.x, size.y).normalized();
}

QPolygonF ToPolygon(const CMapping& m, const CPointF* lpPoints, int nCount) {
    QPolygonF points(nCount);
    for (int i = 0; i < nCount; ++i) {
        points[i] = ToPoint(m.Corner(lpPoints[i]));
    }
    return points;
}

// A pen's width as two words of a call list, and back.
void SplitWidth(double fWidth, std::int32_t* pWords) {
    std::memcpy(pWords, &fWidth, sizeof fWidth);
}
double JoinWidth(const std::int32_t* pWords) {
    double fWidth = 0;
    std::memcpy(&fWidth, pWords, sizeof fWidth);
    return fWidth;
}

QRectF ToRect(const CDeviceRect& r) {
    return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom));
}

Qt::PenStyle ToPenStyle(int nStyle) {
    switch (nStyle & PS_STYLE_MASK) {
        case PS_NULL:
            return Qt::NoPen;
        case PS_DASH:
            return Qt::DashLine;
        case PS_DOT:
            return Qt::DotLine;
        default:
            return Qt::SolidLine;  // PS_SOLID, and PS_INSIDEFRAME drawn as solid
    }
}

// Wide pens have round caps and joins unless their style says otherwise. A pen of one pixel
// has no visible cap; a square one makes it cover exactly the pixels from its start up to
// the one before its end.
QPen MakePen(const CMapping& mapping, int nStyle, double fLogicalWidth, COLORREF clr) {
    const double fWidth = mapping.PenWidth(fLogicalWidth);
    Qt::PenCapStyle cap = fWidth > 1.0 ? Qt::RoundCap : Qt::SquareCap;
    if ((nStyle & PS_ENDCAP_MASK) == PS_ENDCAP_SQUARE) {
        cap = Qt::SquareCap;
    } else if ((nStyle & PS_ENDCAP_MASK) == PS_ENDCAP_FLAT) {
        cap = Qt::FlatCap;
    }
    Qt::PenJoinStyle join = Qt::RoundJoin;
    if ((nStyle & PS_JOIN_MASK) == PS_JOIN_BEVEL) {
        join = Qt::BevelJoin;
    } else if ((nStyle & PS_JOIN_MASK) == PS_JOIN_MITER) {
        join = Qt::MiterJoin;
    }
    return QPen(QBrush(ToColor(clr)), fWidth, ToPenStyle(nStyle), cap, join);
}

bool IsNullPen(int nStyle) {
    return (nStyle & PS_STYLE_MASK) == PS_NULL;
}

// The elliptic arc of rect from fStart counterclockwise over fSweep degrees; a pie when
// bPie, closed through the centre.
QPainterPath ArcPath(const CDeviceRect& rect, double fStart, double fSweep, bool bPie) {
    QPainterPath path;
    if (bPie) {
        path.moveTo(ToPoint(rect.Centre()));
    } else {
        path.arcMoveTo(ToRect(rect), fStart);
    }
    path.arcTo(ToRect(rect), fStart, fSweep);
    if (bPie) {
        path.closeSubpath();
    }
    return path;
}

// ---- the drawing of each call, on any painter ----------------------------------------
// Painter state is set only where it differs (QPainter ignores a pen or brush equal to the
// current one), so runs of figures with the same tools change no state.

// The inside of a figure with brush, no outline.
void FillPath(QPainter& p, const QBrush& brush, const QPainterPath& path) {
    p.setPen(Qt::NoPen);
    p.setBrush(brush);
    p.drawPath(path);
}

// The outline of a figure with pen, nothing inside.
void StrokePath(QPainter& p, const QPen& pen, const QPainterPath& path) {
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void DrawFill(QPainter& p, const CMapping& m, CPoint a, CPoint b, COLORREF clr) {
    p.fillRect(ToRect(m.Area(a, b)), ToColor(clr));
}

void DrawLine(QPainter& p, const CMapping& m, const QPen& pen, CPoint from, CPoint to) {
    if (from == to || pen.style() == Qt::NoPen) {
        return;
    }
    // A line of one step is its start point alone: a dot of the pen's width.
    const QPointF a = ToPoint(m.Centre(from));
    const QPointF b = ToPoint(m.LineEnd(from, to));
    p.setPen(pen);
    if (a == b) {
        p.drawPoint(a);
    } else {
        p.drawLine(a, b);
    }
}

// The rays of an arc or pie: its start angle and its counterclockwise sweep on outline.
struct CSweep {
    double fStart;
    double fSweep;
};

CSweep SweepOf(const CMapping& m, const CDeviceRect& outline, CPoint start, CPoint end) {
    const double fStart = CMapping::RayAngle(outline, m.Centre(start));
    return {fStart, CMapping::Sweep(fStart, CMapping::RayAngle(outline, m.Centre(end)))};
}

void DrawArc(QPainter& p, const CMapping& m, const QPen& pen, const CRect& box, CPoint start,
             CPoint end) {
    if (pen.style() == Qt::NoPen) {
        return;
    }
    const CDeviceRect outline = m.Outline(box);
    const CSweep s = SweepOf(m, outline, start, end);
    StrokePath(p, pen, ArcPath(outline, s.fStart, s.fSweep, false));
}

void StrokePie(QPainter& p, const CMapping& m, const QPen& pen, const CRect& box, CPoint start,
               CPoint end) {
    if (pen.style() != Qt::NoPen) {
        const CDeviceRect outline = m.Outline(box);
        const CSweep s = SweepOf(m, outline, start, end);
        StrokePath(p, pen, ArcPath(outline, s.fStart, s.fSweep, true));
    }
}

// The inside is filled between corners and the outline stroked through centres, so that a
// pie with no pen fills exactly the squares inside its box.
void DrawPie(QPainter& p, const CMapping& m, const QPen& pen, const QBrush& brush, const CRect& box,
             CPoint start, CPoint end) {
    const CDeviceRect outline = m.Outline(box);
    const CSweep s = SweepOf(m, outline, start, end);
    FillPath(p, brush, ArcPath(m.Interior(box), s.fStart, s.fSweep, true));
    StrokePie(p, m, pen, box, start, end);
}

// The point of the ellipse inscribed in rect at angle fDegrees, counterclockwise as seen;
// whole quarters exactly, so that a ray along an axis gives an edge along it.
QPointF EllipsePoint(const CDeviceRect& rect, double fDegrees) {
    const CDevicePoint c = rect.Centre();
    const double fQuarters = fDegrees / 90.0;
    if (std::abs(fQuarters - std::round(fQuarters)) < 1e-9) {
        static constexpr double kCos[] = {1, 0, -1, 0};
        const int n = ((static_cast<int>(std::round(fQuarters)) % 4) + 4) % 4;
        return QPointF(c.x + rect.Width() / 2 * kCos[n],
                       c.y - rect.Height() / 2 * kCos[(n + 3) % 4]);
    }
    const double f = fDegrees * std::numbers::pi / 180.0;
    return QPointF(c.x + rect.Width() / 2 * std::cos(f), c.y - rect.Height() / 2 * std::sin(f));
}

// A polygon's points on the device: the corners of their unit squares, where its fill runs,
// or their centres, where its outline runs.
QPolygonF PolygonCorners(const CMapping& m, const CPoint* lpPoints, int nCount) {
    QPolygonF corners(nCount);
    for (int i = 0; i < nCount; ++i) {
        corners[i] = ToPoint(m.Corner(lpPoints[i]));
    }
    return corners;
}

QPolygonF PolygonCentres(const CMapping& m, const CPoint* lpPoints, int nCount) {
    QPolygonF centres(nCount);
    for (int i = 0; i < nCount; ++i) {
        centres[i] = ToPoint(m.Centre(lpPoints[i]));
    }
    return centres;
}

void StrokePolygon(QPainter& p, const CMapping& m, const QPen& pen, const CPoint* lpPoints,
                   int nCount) {
    if (pen.style() != Qt::NoPen) {
        QPainterPath stroke;
        stroke.addPolygon(PolygonCentres(m, lpPoints, nCount));
        stroke.closeSubpath();
        StrokePath(p, pen, stroke);
    }
}

void DrawPolygon(QPainter& p, const CMapping& m, const QPen& pen, const QBrush& brush,
                 const CPoint* lpPoints, int nCount) {
    QPainterPath fill;
    fill.addPolygon(PolygonCorners(m, lpPoints, nCount));
    fill.closeSubpath();
    fill.setFillRule(Qt::OddEvenFill);
    FillPath(p, brush, fill);
    StrokePolygon(p, m, pen, lpPoints, nCount);
}

bool Recordable(CPoint p) {
    return std::abs(static_cast<long long>(p.x)) <= kMaxRecordedCoordinate &&
           std::abs(static_cast<long long>(p.y)) <= kMaxRecordedCoordinate;
}

}  // namespace

// ---- extents -----------------------------------------------------------------------------

void CPainterDC::CExtent::Add(int nLeft, int nTop, int nRight, int nBottom) {
    if (bEmpty) {
        *this = {nLeft, nTop, nRight, nBottom, false};
        return;
    }
    left = std::min(left, nLeft);
    top = std::min(top, nTop);
    right = std::max(right, nRight);
    bottom = std::max(bottom, nBottom);
}

// ---- the device context -------------------------------------------------------------------

CPainterDC::CPainterDC(QPainter* pPainter, BOOL bPrinting)
    : m_pPainter(pPainter != nullptr ? pPainter : &m_inactive) {
    m_bPrinting = bPrinting;
    const QPaintDevice* pDevice = m_pPainter->device();
    if (pDevice != nullptr) {
        m_mapping.SetResolution(pDevice->logicalDpiX(), pDevice->logicalDpiY());
    }
    m_pPainter->setRenderHint(QPainter::Antialiasing, kAntialias);
    if (m_pPainter->isActive()) {
        m_baseTransform = m_pPainter->worldTransform();
        m_bBaseClip = m_pPainter->hasClipping();
        if (m_bBaseClip) {
            m_baseClip = m_pPainter->clipPath();
        }
    }
    m_nSelectedPen = GetCurrentPen()->GetId();
    m_nSelectedBrush = GetCurrentBrush()->GetId();
    DoSelectPen(*GetCurrentPen());
    DoSelectBrush(*GetCurrentBrush());
    const QPaintEngine* pEngine = m_pPainter->isActive() ? m_pPainter->paintEngine() : nullptr;
    m_bRasterTarget = pEngine != nullptr && pEngine->type() == QPaintEngine::Raster;
    m_bVectorTarget = pEngine != nullptr && !m_bRasterTarget;
    m_pCache = GetPictureCacheDefault() ? &CPictureCache::Shared() : nullptr;
    m_pSeamPlans = &CSeamPlanCache::Shared();
    m_key.reserve(512);
    UpdateRecording();
}

CPainterDC::~CPainterDC() {
    ReleasePainter();
}

void CPainterDC::ReleasePainter() {
    Flush();
    RestorePainter();
    m_pPainter = &m_inactive;
}

QPainter* CPainterDC::GetPainter() {
    Flush();
    m_nCanBlit = -1;  // the caller may change the painter's state
    return m_pPainter;
}

bool CPainterDC::GetPictureCacheDefault() {
    int nOn = g_nCacheDefault.load();
    if (nOn < 0) {
        const char* pszValue = std::getenv("TRESSALINE_PICTURE_CACHE");
        nOn = pszValue != nullptr && std::strcmp(pszValue, "0") == 0 ? 0 : 1;
        g_nCacheDefault.store(nOn);
    }
    return nOn != 0;
}

void CPainterDC::SetPictureCacheDefault(bool bOn) {
    g_nCacheDefault.store(bOn ? 1 : 0);
}

void CPainterDC::SetPictureCache(CPictureCache* pCache) {
    Flush();
    m_pCache = pCache;
    UpdateRecording();
}

void CPainterDC::SetSeamPlanCache(CSeamPlanCache* pPlans) {
    Flush();
    m_pSeamPlans = pPlans;
}

void CPainterDC::UpdateRecording() {
    m_bRecording = m_bVectorTarget ||
                   (m_pCache != nullptr && m_bRasterTarget && m_mapping.GetMapMode() == MM_TEXT);
}

void CPainterDC::DoSetMapMode(int nMapMode) {
    Flush();
    m_mapping.SetMapMode(nMapMode);
    UpdatePen();
    UpdateRecording();
}

// A tool that holds no drawing object cannot be selected: the one before stays in use.
void CPainterDC::DoSelectPen(const CPen& pen) {
    const std::uint64_t nOld = m_nSelectedPen;
    m_nSelectedPen = pen.GetId();
    if (m_bRecording && !m_bPending) {
        OpenGroup(nOld, m_nSelectedBrush);
    }
    if (pen.IsCreated()) {
        m_nPenStyle = pen.GetStyle();
        m_fPenWidth = pen.GetWidthF();
        m_crPen = pen.GetColor();
        UpdatePen();
        if (m_bPending) {
            AddWord(kOpPen);
            AddPenWords();
        }
    }
    EndGroupIfBack();
}

void CPainterDC::DoSelectBrush(const CBrush& brush) {
    const std::uint64_t nOld = m_nSelectedBrush;
    m_nSelectedBrush = brush.GetId();
    if (m_bRecording && !m_bPending) {
        OpenGroup(m_nSelectedPen, nOld);
    }
    if (brush.IsCreated()) {
        m_crBrush = brush.GetColor();
        m_bBrushStale = true;
        if (m_bPending) {
            AddWord(kOpBrush);
            AddWord(static_cast<std::int32_t>(m_crBrush));
        }
    }
    EndGroupIfBack();
}

void CPainterDC::UpdatePen() {
    m_bPenStale = true;
}

const QPen& CPainterDC::Pen() {
    if (m_bPenStale) {
        m_pen = MakePen(m_mapping, m_nPenStyle, m_fPenWidth, m_crPen);
        m_bPenStale = false;
    }
    return m_pen;
}

const QBrush& CPainterDC::Brush() {
    if (m_bBrushStale) {
        m_brush = QBrush(ToColor(m_crBrush));
        m_bBrushStale = false;
    }
    return m_brush;
}

int CPainterDC::StrokeMargin() const {
    // Calls are gathered in MM_TEXT only, where a pen is its width in pixels, one at least.
    const int nWidth = static_cast<int>(std::ceil(std::max(1.0, m_fPenWidth)));
    return (nWidth + 1) / 2 + kRimMargin;
}

// ---- groups -------------------------------------------------------------------------------

void CPainterDC::OpenGroup(std::uint64_t nBasePen, std::uint64_t nBaseBrush) {
    m_bPending = true;
    m_nBasePen = nBasePen;
    m_nBaseBrush = nBaseBrush;
    RestartGroup();
}

void CPainterDC::AddPenWords() {
    AddWord(m_nPenStyle);
    std::int32_t words[2];
    SplitWidth(m_fPenWidth, words);
    AddWord(words[0]);
    AddWord(words[1]);
    AddWord(static_cast<std::int32_t>(m_crPen));
}

void CPainterDC::RestartGroup() {
    m_key.clear();
    AddWord(0);  // the render hints, written when the group is drawn
    AddPenWords();
    AddWord(static_cast<std::int32_t>(m_crBrush));
    m_bHaveFirst = false;
    m_bOnlyFills = true;
    m_nCalls = 0;
    m_extent = CExtent();
}

void CPainterDC::EndGroupIfBack() {
    if (m_bPending && m_nSelectedPen == m_nBasePen && m_nSelectedBrush == m_nBaseBrush) {
        Flush();
    }
}

void CPainterDC::Flush() {
    if (!m_bPending) {
        return;
    }
    DrawGroup();
    m_bPending = false;
    m_key.clear();
    m_bHaveFirst = false;
}

bool CPainterDC::BeginCall(std::int32_t nOp, const CPoint* pPoints, int nPoints, int nExtentPoints,
                           int nMargin) {
    if (!m_bRecording) {
        return false;
    }
    bool bFits = true;
    for (int i = 0; i < nPoints && bFits; ++i) {
        bFits = Recordable(pPoints[i]);
    }
    CExtent extent;
    for (int i = 0; i < nExtentPoints && bFits; ++i) {
        extent.Add(pPoints[i].x, pPoints[i].y, pPoints[i].x, pPoints[i].y);
    }
    extent.left -= nMargin;
    extent.top -= nMargin;
    extent.right += nMargin;
    extent.bottom += nMargin;
    bFits = bFits && extent.right - extent.left <= kMaxGroupSide &&
            extent.bottom - extent.top <= kMaxGroupSide;
    if (!bFits) {
        // Drawn at once, after everything before it; the group goes on after it.
        if (m_bPending) {
            DrawGroup();
            RestartGroup();
        }
        return false;
    }
    if (!m_bPending) {
        OpenGroup(m_nSelectedPen, m_nSelectedBrush);
    } else if (m_bHaveFirst) {
        CExtent joined = m_extent;
        joined.Add(extent.left, extent.top, extent.right, extent.bottom);
        if (m_nCalls >= kMaxGroupCalls || joined.right - joined.left > kMaxGroupSide ||
            joined.bottom - joined.top > kMaxGroupSide) {
            DrawGroup();
            RestartGroup();
        }
    }
    if (!m_bHaveFirst) {
        m_first = pPoints[0];
        m_bHaveFirst = true;
    }
    m_extent.Add(extent.left, extent.top, extent.right, extent.bottom);
    m_bOnlyFills = m_bOnlyFills && nOp == kOpFill;
    ++m_nCalls;
    AddWord(nOp);
    for (int i = 0; i < nPoints; ++i) {
        AddWord(pPoints[i].x - m_first.x);
        AddWord(pPoints[i].y - m_first.y);
    }
    return true;
}

bool CPainterDC::CanBlit() {
    if (m_nCanBlit < 0) {
        m_nCanBlit = PainterAllowsBlits() ? 1 : 0;
    }
    return m_nCanBlit != 0;
}

bool CPainterDC::PainterAllowsBlits() const {
    const QPainter& p = *m_pPainter;
    if (p.compositionMode() != QPainter::CompositionMode_SourceOver || p.opacity() != 1.0) {
        return false;
    }
    const QPaintDevice* pDevice = p.device();
    if (pDevice == nullptr || pDevice->devicePixelRatio() != 1.0) {
        return false;
    }
    const QTransform t = p.combinedTransform();
    return t.type() <= QTransform::TxTranslate && t.dx() == std::round(t.dx()) &&
           t.dy() == std::round(t.dy());
}

void CPainterDC::DrawGroup() {
    if (!m_bHaveFirst) {
        return;  // selections only: nothing to draw
    }
    m_key[0] = static_cast<std::int32_t>(m_pPainter->renderHints());
    if (m_bVectorTarget) {
        if (m_bOnlyFills) {
            Replay(*m_pPainter);
            NoteDrawnFills();
        } else {
            DrawSeamless();
        }
        return;
    }
    // Rectangle fills alone cost no more to draw than to blit.
    if (m_bOnlyFills || m_pCache == nullptr || !CanBlit()) {
        Replay(*m_pPainter);
        return;
    }
    bool bKeep = false;
    const CPictureCache::CPicture* pPicture = m_pCache->Find(m_key, &bKeep);
    CPictureCache::CPicture made;
    if (pPicture == nullptr && bKeep) {
        made = MakePicture();
        pPicture = m_pCache->Insert(m_key, made);
        if (pPicture == nullptr) {
            pPicture = &made;  // too large to keep: blitted this once
        }
    }
    if (pPicture == nullptr) {
        Replay(*m_pPainter);
        return;
    }
    for (const CPictureCache::CPiece& piece : pPicture->pieces) {
        m_pPainter->drawImage(QPoint(m_first.x + piece.offset.x(), m_first.y + piece.offset.y()),
                              piece.image);
    }
}

template <typename Visit>
void CPainterDC::ForEachCall(Visit visit) {
    ForEachCallFrom(m_first, visit);
}

template <typename Visit>
void CPainterDC::ForEachCallFrom(CPoint origin, Visit visit) {
    const std::int32_t* k = m_key.data();
    const std::size_t n = m_key.size();
    auto at = [&](std::size_t i) { return CPoint(k[i] + origin.x, k[i + 1] + origin.y); };
    QPen pen = MakePen(m_mapping, k[1], JoinWidth(k + 2), static_cast<COLORREF>(k[4]));
    QBrush brush(ToColor(static_cast<COLORREF>(k[5])));
    std::size_t i = kHeaderWords;
    while (i < n) {
        CGroupCall call;
        call.nOp = k[i++];
        switch (call.nOp) {
            case kOpPen:
                pen =
                    MakePen(m_mapping, k[i], JoinWidth(k + i + 1), static_cast<COLORREF>(k[i + 3]));
                i += 4;
                continue;
            case kOpBrush:
                brush = QBrush(ToColor(static_cast<COLORREF>(k[i])));
                i += 1;
                continue;
            case kOpFill:
                call.a = at(i);
                call.b = at(i + 2);
                call.clr = static_cast<COLORREF>(k[i + 4]);
                i += 5;
                break;
            case kOpLine:
                call.a = at(i);
                call.b = at(i + 2);
                i += 4;
                break;
            case kOpArc:
            case kOpPie:
                call.a = at(i);
                call.b = at(i + 2);
                call.start = at(i + 4);
                call.end = at(i + 6);
                i += 8;
                break;
            case kOpPolygon: {
                call.nCount = k[i++];
                m_points.clear();
                for (int j = 0; j < call.nCount; ++j, i += 2) {
                    m_points.push_back(at(i));
                }
                call.pPoints = m_points.data();
                break;
            }
            default:
                return;  // not written by this device context
        }
        visit(call, pen, brush);
    }
}

void CPainterDC::Replay(QPainter& painter, int nOnly, const CSeamPlanner* pPlan,
                        const std::vector<int>* pFillOfCall, QPointF planOffset) {
    int nCall = -1;
    ForEachCall([&](const CGroupCall& c, const QPen& pen, const QBrush& brush) {
        ++nCall;
        if (nOnly >= 0 && nCall != nOnly) {
            return;
        }
        const int nFill = pPlan != nullptr ? (*pFillOfCall)[static_cast<std::size_t>(nCall)] : -1;
        const CRect box(c.a.x, c.a.y, c.b.x, c.b.y);
        if (nFill >= 0 && pPlan->IsChanged(nFill)) {
            // The fill as the planner changed it, then the call's outline as ever.
            QRectF rect;
            if (c.nOp == kOpFill && pPlan->IsRectangle(nFill, &rect)) {
                painter.fillRect(rect.translated(planOffset), ToColor(c.clr));
                return;
            }
            const QPainterPath outline = pPlan->Outline(nFill).translated(planOffset);
            if (c.nOp == kOpFill) {
                FillPath(painter, QBrush(ToColor(c.clr)), outline);
            } else if (c.nOp == kOpPie) {
                FillPath(painter, brush, outline);
                StrokePie(painter, m_mapping, pen, box, c.start, c.end);
            } else if (c.nOp == kOpPolygon) {
                FillPath(painter, brush, outline);
                StrokePolygon(painter, m_mapping, pen, c.pPoints, c.nCount);
            }
            return;
        }
        switch (c.nOp) {
            case kOpFill:
                DrawFill(painter, m_mapping, c.a, c.b, c.clr);
                break;
            case kOpLine:
                DrawLine(painter, m_mapping, pen, c.a, c.b);
                break;
            case kOpArc:
                DrawArc(painter, m_mapping, pen, box, c.start, c.end);
                break;
            case kOpPie:
                DrawPie(painter, m_mapping, pen, brush, box, c.start, c.end);
                break;
            case kOpPolygon:
                DrawPolygon(painter, m_mapping, pen, brush, c.pPoints, c.nCount);
                break;
            default:
                break;
        }
    });
}

void CPainterDC::DrawSeamless() {
    // Fills reach two logical units over a side, and at least a pixel at 72 dots per inch as
    // the page comes out, whatever the painter scales by.
    const QTransform t = m_pPainter->combinedTransform();
    const double fScale = std::max(1e-9, std::hypot(t.m11(), t.m12()));
    const QPaintDevice* pDevice = m_pPainter->device();
    const double fPixel72 =
        (pDevice != nullptr ? pDevice->logicalDpiX() : CMapping::kDefaultDpi) / 72.0 / fScale;
    // Whole device units, so that grown rectangles keep whole-number corners to write.
    const double fReachX = std::ceil(std::max(2 * m_mapping.ScaleX(), fPixel72));
    const double fReachY = std::ceil(std::max(2 * m_mapping.ScaleY(), fPixel72));
    // Where the group's first point lies on the device; the plan is made around the origin.
    const QPointF offset = ToPoint(m_mapping.Corner(m_first));

    // The calls, and everything else that shapes the plan: the mapping and the reach.
    std::vector<std::int32_t> key = m_key;
    key.push_back(m_mapping.GetMapMode());
    for (const double f : {m_mapping.ScaleX(), m_mapping.ScaleY(), fReachX, fReachY}) {
        std::int32_t words[2];
        std::memcpy(words, &f, sizeof words);
        key.insert(key.end(), words, words + 2);
    }
    const CSeamPlanCache::CEntry* pEntry =
        m_pSeamPlans != nullptr ? m_pSeamPlans->Find(key, &m_drawnFills, offset) : nullptr;
    std::optional<CSeamPlanCache::CEntry> made;  // planned here, when none was found
    if (pEntry == nullptr) {
        made.emplace(CSeamPlanCache::CEntry{CSeamPlanner(fReachX, fReachY), {}});
        PlanSeams(offset, &made->plan, &made->fillOfCall);
        pEntry = m_pSeamPlans != nullptr ? m_pSeamPlans->Insert(std::move(key), std::move(*made))
                                         : &*made;
    }
    Replay(*m_pPainter, -1, &pEntry->plan, &pEntry->fillOfCall, offset);
    NoteDrawnFills();
}

// The group's fills and strokes as the planner sees them, in device coordinates about the
// group's first point: each fill's outline with its straight edges, each stroke's centre
// line and half width.
void CPainterDC::PlanSeams(QPointF offset, CSeamPlanner* pPlan, std::vector<int>* pFillOfCall) {
    CSeamPlanner& plan = *pPlan;
    std::vector<int>& fillOfCall = *pFillOfCall;
    auto halfWidth = [&](const QPen& pen) { return pen.widthF() / 2; };
    ForEachCallFrom(CPoint(0, 0), [&](const CGroupCall& c, const QPen& pen, const QBrush& brush) {
        int nFill = -1;
        const bool bPen = pen.style() != Qt::NoPen;
        const CRect box(c.a.x, c.a.y, c.b.x, c.b.y);
        switch (c.nOp) {
            case kOpFill: {
                const QRectF r = ToRect(m_mapping.Area(c.a, c.b));
                QPainterPath shape;
                shape.addRect(r);
                nFill = plan.AddFill(shape, ToColor(c.clr).rgb(),
                                     {r.topLeft(), r.topRight(), r.topRight(), r.bottomRight(),
                                      r.bottomRight(), r.bottomLeft(), r.bottomLeft(), r.topLeft()},
                                     true);
                break;
            }
            case kOpLine:
                if (bPen && c.a != c.b) {
                    plan.AddStroke(
                        {ToPoint(m_mapping.Centre(c.a)), ToPoint(m_mapping.LineEnd(c.a, c.b))},
                        halfWidth(pen), false);
                }
                break;
            case kOpArc:
                if (bPen) {
                    const CDeviceRect outline = m_mapping.Outline(box);
                    const CSweep s = SweepOf(m_mapping, outline, c.start, c.end);
                    plan.AddStroke({EllipsePoint(outline, s.fStart),
                                    EllipsePoint(outline, s.fStart + s.fSweep)},
                                   halfWidth(pen), true);
                }
                break;
            case kOpPie: {
                const CDeviceRect outline = m_mapping.Outline(box);
                const CDeviceRect inside = m_mapping.Interior(box);
                const CSweep s = SweepOf(m_mapping, outline, c.start, c.end);
                const QPointF centre = ToPoint(inside.Centre());
                const CSeamPlanner::CSector sector{centre, inside.Width() / 2, inside.Height() / 2,
                                                   s.fStart, s.fSweep};
                nFill = plan.AddFill(ArcPath(inside, s.fStart, s.fSweep, true), brush.color().rgb(),
                                     {centre, EllipsePoint(inside, s.fStart), centre,
                                      EllipsePoint(inside, s.fStart + s.fSweep)},
                                     false, &sector);
                if (bPen) {
                    plan.AddStroke({EllipsePoint(outline, s.fStart), ToPoint(outline.Centre()),
                                    EllipsePoint(outline, s.fStart + s.fSweep)},
                                   halfWidth(pen), false);
                }
                break;
            }
            case kOpPolygon: {
                const QPolygonF corners = PolygonCorners(m_mapping, c.pPoints, c.nCount);
                std::vector<QPointF> edges;
                for (int i = 0; i < c.nCount; ++i) {
                    edges.push_back(corners[i]);
                    edges.push_back(corners[(i + 1) % c.nCount]);
                }
                QPainterPath shape;
                shape.addPolygon(corners);
                shape.closeSubpath();
                shape.setFillRule(Qt::OddEvenFill);
                nFill = plan.AddFill(shape, brush.color().rgb(), edges, false);
                if (bPen) {
                    const QPolygonF centres = PolygonCentres(m_mapping, c.pPoints, c.nCount);
                    std::vector<QPointF> around(centres.begin(), centres.end());
                    around.push_back(centres.front());
                    plan.AddStroke(around, halfWidth(pen), false);
                }
                break;
            }
            default:
                break;
        }
        fillOfCall.push_back(nFill);
    });
    plan.SetEarlierFills(&m_drawnFills, offset);
    plan.Plan();
    plan.SetEarlierFills(nullptr);  // the plan is kept beyond this device context
}

void CPainterDC::NoteDrawnFill(const QRectF& rect) {
    if (m_drawnFills.size() >= kMaxDrawnFills) {
        m_drawnFills.erase(m_drawnFills.begin(),
                           m_drawnFills.begin() + static_cast<std::ptrdiff_t>(kMaxDrawnFills / 2));
    }
    m_drawnFills.push_back(rect);
}

void CPainterDC::NoteDrawnFills() {
    ForEachCall([&](const CGroupCall& c, const QPen&, const QBrush&) {
        const CRect box(c.a.x, c.a.y, c.b.x, c.b.y);
        if (c.nOp == kOpFill) {
            NoteDrawnFill(ToRect(m_mapping.Area(c.a, c.b)));
        } else if (c.nOp == kOpPie) {
            NoteDrawnFill(ToRect(m_mapping.Interior(box)));
        } else if (c.nOp == kOpPolygon) {
            NoteDrawnFill(PolygonCorners(m_mapping, c.pPoints, c.nCount).boundingRect());
        }
    });
}

// Each call is drawn alone into a transparent image, which holds what it covers of each
// pixel; the builder stacks these into the layers that give, blitted in order, exactly
// what the calls give one after the other.
CPictureCache::CPicture CPainterDC::MakePicture() {
    const int nLeft = m_extent.left;
    const int nTop = m_extent.top;
    const int nRight = m_extent.right + 1;
    const int nBottom = m_extent.bottom + 1;
    if (nRight <= nLeft || nBottom <= nTop) {
        return {};
    }
    CPictureBuilder builder(QSize(nRight - nLeft, nBottom - nTop));
    QImage call(nRight - nLeft, nBottom - nTop, QImage::Format_ARGB32_Premultiplied);
    for (int nCall = 0; nCall < m_nCalls; ++nCall) {
        call.fill(Qt::transparent);
        {
            QPainter painter(&call);
            painter.setRenderHints(m_pPainter->renderHints());
            painter.translate(-nLeft, -nTop);
            Replay(painter, nCall);
        }
        builder.AddCall(call);
    }
    return builder.Finish(QPoint(nLeft - m_first.x, nTop - m_first.y));
}

// ---- the calls ----------------------------------------------------------------------------

// A brush that holds no drawing object fills nothing.
void CPainterDC::DoFillRect(const CRect& rect, const CBrush& brush) {
    if (!brush.IsCreated()) {
        return;
    }
    const CPoint points[] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    if (BeginCall(kOpFill, points, 2, 2, 0)) {
        AddWord(static_cast<std::int32_t>(brush.GetColor()));
        return;
    }
    DrawFill(*m_pPainter, m_mapping, points[0], points[1], brush.GetColor());
    if (m_bVectorTarget) {
        NoteDrawnFill(ToRect(m_mapping.Area(points[0], points[1])));
    }
}

void CPainterDC::DoFillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
    const CPoint points[] = {{x, y}, {x + cx, y + cy}};
    if (BeginCall(kOpFill, points, 2, 2, 0)) {
        AddWord(static_cast<std::int32_t>(clr));
        return;
    }
    DrawFill(*m_pPainter, m_mapping, points[0], points[1], clr);
    if (m_bVectorTarget) {
        NoteDrawnFill(ToRect(m_mapping.Area(points[0], points[1])));
    }
}

void CPainterDC::DoLineTo(CPoint from, CPoint to, const CPen&) {
    if (from == to || IsNullPen(m_nPenStyle)) {
        return;
    }
    const CPoint points[] = {from, to};
    if (!BeginCall(kOpLine, points, 2, 2, StrokeMargin())) {
        DrawLine(*m_pPainter, m_mapping, Pen(), from, to);
    }
}

// Arcs and pies stay inside their box, widened by the pen; the part that they sweep is
// found when the picture is cut to what it holds. Their start and end points only give
// directions.
void CPainterDC::DoArc(const CRect& box, CPoint start, CPoint end, const CPen&) {
    if (IsNullPen(m_nPenStyle)) {
        return;
    }
    const CPoint points[] = {{box.left, box.top}, {box.right, box.bottom}, start, end};
    if (!BeginCall(kOpArc, points, 4, 2, StrokeMargin())) {
        DrawArc(*m_pPainter, m_mapping, Pen(), box, start, end);
    }
}

void CPainterDC::DoPie(const CRect& box, CPoint start, CPoint end, const CPen&, const CBrush&) {
    const CPoint points[] = {{box.left, box.top}, {box.right, box.bottom}, start, end};
    if (!BeginCall(kOpPie, points, 4, 2, IsNullPen(m_nPenStyle) ? kRimMargin : StrokeMargin())) {
        DrawPie(*m_pPainter, m_mapping, Pen(), Brush(), box, start, end);
    }
}

void CPainterDC::DoPolygon(const CPoint* lpPoints, int nCount, const CPen&, const CBrush&) {
    if (BeginCall(kOpPolygon, lpPoints, nCount, nCount,
                  IsNullPen(m_nPenStyle) ? kRimMargin : StrokeMargin())) {
        // The count goes between the opcode and the points.
        m_key.insert(m_key.end() - 2 * static_cast<std::ptrdiff_t>(nCount), nCount);
        return;
    }
    DrawPolygon(*m_pPainter, m_mapping, Pen(), Brush(), lpPoints, nCount);
}

// ---- figures at fractional positions ---------------------------------------------------
// Drawn at once, after whatever is pending.

void CPainterDC::DoPolygonF(const CPointF* lpPoints, int nCount, const CPen&, const CBrush&) {
    Flush();
    const QPolygonF points = ToPolygon(m_mapping, lpPoints, nCount);
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    path.setFillRule(Qt::OddEvenFill);
    FillPath(*m_pPainter, Brush(), path);
    if (m_bVectorTarget) {
        NoteDrawnFill(points.boundingRect());
    }
    if (!IsNullPen(m_nPenStyle)) {
        StrokePath(*m_pPainter, Pen(), path);
    }
}

void CPainterDC::DoPolylineF(const CPointF* lpPoints, int nCount, const CPen&) {
    Flush();
    if (IsNullPen(m_nPenStyle)) {
        return;
    }
    const QPolygonF points = ToPolygon(m_mapping, lpPoints, nCount);
    m_pPainter->setPen(Pen());
    if (nCount == 2) {
        m_pPainter->drawLine(QLineF(points[0], points[1]));
    } else {
        m_pPainter->drawPolyline(points);
    }
}

// ---- text ---------------------------------------------------------------------------------

namespace {

QFont::StyleHint ToStyleHint(int nFamily) {
    switch (nFamily) {
        case FF_ROMAN:
            return QFont::Serif;
        case FF_SWISS:
            return QFont::SansSerif;
        case FF_MODERN:
            return QFont::Monospace;
        case FF_SCRIPT:
            return QFont::Cursive;
        case FF_DECORATIVE:
            return QFont::Decorative;
        default:
            return QFont::AnyStyle;
    }
}

int ToAlignment(UINT nFormat) {
    int nFlags = (nFormat & DT_CENTER) != 0  ? Qt::AlignHCenter
                 : (nFormat & DT_RIGHT) != 0 ? Qt::AlignRight
                                             : Qt::AlignLeft;
    nFlags |= (nFormat & DT_VCENTER) != 0  ? Qt::AlignVCenter
              : (nFormat & DT_BOTTOM) != 0 ? Qt::AlignBottom
                                           : Qt::AlignTop;
    if ((nFormat & DT_NOCLIP) != 0) {
        nFlags |= Qt::TextDontClip;
    }
    if ((nFormat & DT_WORDBREAK) != 0) {
        nFlags |= Qt::TextWordWrap;
    }
    return nFlags;
}

}  // namespace

// Only what the font asks for is set on the QFont, so that it is the QFont that a drawing
// made for the painter would make: the face, its style hint, a weight other than the
// normal one, and the size, in pixels where the height is a whole number of them.
QFont CPainterDC::MakeFont(const CFont& font) const {
    QFont qfont =
        font.GetFaceName().empty() ? QFont() : QFont(QString::fromStdString(font.GetFaceName()));
    if (font.GetFamily() != FF_DONTCARE) {
        qfont.setStyleHint(ToStyleHint(font.GetFamily()));
    }
    if (font.GetWeight() != FW_NORMAL && font.GetWeight() != FW_DONTCARE) {
        qfont.setWeight(static_cast<QFont::Weight>(font.GetWeight()));
    }
    if (font.IsPointFont()) {
        qfont.setPointSizeF(font.GetPointSize());
        return qfont;
    }
    const double fPixels = font.GetHeight() * m_mapping.ScaleY();
    if (fPixels == std::floor(fPixels) && fPixels >= 1 && fPixels <= (1 << 24)) {
        qfont.setPixelSize(static_cast<int>(fPixels));
    } else {
        // The painter takes whole pixel sizes only; a fractional one goes as the point size
        // that the device resolves to it.
        qfont.setPointSizeF(fPixels * 72.0 / GetDeviceCaps(LOGPIXELSY));
    }
    return qfont;
}

int CPainterDC::DoGetDeviceCaps(int nIndex) const {
    const QPaintDevice* pDevice = m_pPainter->device();
    if (nIndex == LOGPIXELSX) {
        return pDevice != nullptr ? pDevice->logicalDpiX() : CMapping::kDefaultDpi;
    }
    if (nIndex == LOGPIXELSY) {
        return pDevice != nullptr ? pDevice->logicalDpiY() : CMapping::kDefaultDpi;
    }
    return 0;
}

void CPainterDC::DoTextOut(double x, double y, const std::string& str, const CFont& font,
                           COLORREF clr, UINT nAlign) {
    Flush();
    const QFont qfont = MakeFont(font);
    const QString text = QString::fromStdString(str);
    QPointF at = ToPoint(m_mapping.Corner(CPointF(x, y)));
    const UINT nAcross = nAlign & TA_CENTER;
    const UINT nDown = nAlign & TA_BASELINE;
    if (nAcross != TA_LEFT || nDown != TA_BASELINE) {
        const QFontMetricsF metrics(qfont, m_pPainter->device());
        if (nAcross != TA_LEFT) {
            const double fWidth = metrics.horizontalAdvance(text);
            at.rx() -= nAcross == TA_CENTER ? fWidth / 2 : fWidth;
        }
        if (nDown == TA_TOP) {
            at.ry() += metrics.ascent();
        } else if (nDown == TA_BOTTOM) {
            at.ry() -= metrics.descent();
        }
    }
    m_pPainter->setFont(qfont);
    m_pPainter->setPen(ToColor(clr));
    m_pPainter->drawText(at, text);
}

void CPainterDC::DoDrawText(const std::string& str, const CRectF& rect, UINT nFormat,
                            const CFont& font, COLORREF clr) {
    Flush();
    const QFont qfont = MakeFont(font);
    const QRectF box = ToRect(m_mapping, rect);
    QString text = QString::fromStdString(str);
    if ((nFormat & DT_SINGLELINE) != 0) {
        text.replace(QLatin1Char('\r'), QLatin1Char(' '))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    if ((nFormat & DT_END_ELLIPSIS) != 0) {
        const QFontMetricsF metrics(qfont, m_pPainter->device());
        QStringList lines = text.split(QLatin1Char('\n'));
        for (QString& line : lines) {
            line = metrics.elidedText(line, Qt::ElideRight, box.width());
        }
        text = lines.join(QLatin1Char('\n'));
    }
    m_pPainter->setFont(qfont);
    m_pPainter->setPen(ToColor(clr));
    m_pPainter->drawText(box, ToAlignment(nFormat), text);
}

CSizeF CPainterDC::DoGetTextExtent(const std::string& str, const CFont& font) const {
    const QFontMetricsF metrics(MakeFont(font), m_pPainter->device());
    return CSizeF(metrics.horizontalAdvance(QString::fromStdString(str)) / m_mapping.ScaleX(),
                  metrics.height() / m_mapping.ScaleY());
}

// The painter's own layout of the lines in the rectangle's width, as drawText lays them out.
CSizeF CPainterDC::DoGetTextBox(const std::string& str, const CRectF& rect, UINT nFormat,
                                const CFont& font) const {
    const QFontMetricsF metrics(MakeFont(font), m_pPainter->device());
    QString text = QString::fromStdString(str);
    if ((nFormat & DT_SINGLELINE) != 0) {
        text.replace(QLatin1Char('\r'), QLatin1Char(' '))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    const QRectF lines = metrics.boundingRect(ToRect(m_mapping, rect), ToAlignment(nFormat), text);
    return CSizeF(lines.width() / m_mapping.ScaleX(), lines.height() / m_mapping.ScaleY());
}

CTextMetrics CPainterDC::DoGetTextMetrics(const CFont& font) const {
    const QFontMetricsF metrics(MakeFont(font), m_pPainter->device());
    const double fScale = m_mapping.ScaleY();
    return CTextMetrics{metrics.ascent() / fScale, metrics.descent() / fScale,
                        metrics.height() / fScale};
}

// ---- placement ----------------------------------------------------------------------------

void CPainterDC::DoSetWorldTransform(const XFORM& xform) {
    Flush();
    if (xform != m_xform) {
        // The fills noted so far lie where the old transform put them.
        m_drawnFills.clear();
    }
    m_xform = xform;
    m_bPlaced = true;
    m_pPainter->setWorldTransform(ToTransform(xform) * m_baseTransform);
    m_nCanBlit = -1;
}

void CPainterDC::DoIntersectClipRect(const CRectF& rect) {
    Flush();
    m_bClipped = true;
    m_pPainter->setClipRect(ToRect(m_mapping, rect),
                            m_pPainter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void CPainterDC::DoSetClip(const std::vector<CClipRect>& clip) {
    Flush();
    m_bClipped = true;
    ApplyClip(clip);
}

void CPainterDC::ApplyClip(const std::vector<CClipRect>& clip) {
    QPainter& p = *m_pPainter;
    const QTransform now = p.worldTransform();
    if (m_bBaseClip) {
        p.setWorldTransform(m_baseTransform);
        p.setClipPath(m_baseClip, Qt::ReplaceClip);
    } else {
        p.setClipping(false);
    }
    for (const CClipRect& c : clip) {
        CMapping mapping = m_mapping;
        mapping.SetMapMode(c.nMapMode);
        p.setWorldTransform(ToTransform(c.xform) * m_baseTransform);
        p.setClipRect(ToRect(mapping, c.rect),
                      p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    }
    p.setWorldTransform(now);
}

void CPainterDC::RestorePainter() {
    if ((!m_bClipped && !m_bPlaced) || !m_pPainter->isActive()) {
        return;
    }
    if (m_bClipped) {
        ApplyClip({});
    }
    if (m_bPlaced) {
        m_pPainter->setWorldTransform(m_baseTransform);
    }
    m_bClipped = false;
    m_bPlaced = false;
}
