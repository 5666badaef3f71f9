// A device context that draws with a QPainter: on a widget, a printer, a preview page, an
// image, an SVG or a PDF file. Logical coordinates go through CMapping at the resolution of
// the painter's device; each drawing call then becomes one or two painter calls.
//
// On a raster target (an image or a widget) in MM_TEXT, where the painter maps by a whole
// pixel translation, the calls are gathered into groups instead: a group runs from a tool
// selection until the selection is back to what it was before (one cell of the maze, say),
// or until it grows too large. A group that has come before is blitted from its picture in
// a CPictureCache; other groups are drawn call by call. Either way the picture is that of
// the calls drawn one by one, within a level or two of antialiased rims. Printers, preview
// pages, PDF and SVG files draw every call as it comes.
//
// Text, the figures at fractional positions, the world transform and the clip are drawn
// and set on the painter as they come, with the calls that a drawing made on the painter
// directly would use: the font as a QFont of the face with its style hint and its pixel or
// point size, text colour as the pen, drawText at a point or in a rectangle, QFontMetricsF
// on the painter's device for every measure, filled paths and lines at the given device
// positions, and setWorldTransform and setClipRect. The same drawing made either way gives
// the same pixels. The world transform goes after the transform that the painter had when
// the device context was made, and that transform and the clip are put back when it goes.
// Fills drawn on a vector target are noted for the seam planner under the world transform
// in force; a new transform starts the notes afresh, as a new device context would.
#pragma once

#include <QBrush>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <cstdint>
#include <vector>

#include "PictureCache.h"
#include "framework/DC.h"
#include "framework/Mapping.h"

class CSeamPlanner;
class CSeamPlanCache;

class CPainterDC : public CDC {
public:
    // Whether the device context turns on the painter's antialiasing.
    static constexpr bool kAntialias = true;

    // Draws with pPainter, which must outlive this device context. bPrinting is what
    // IsPrinting reports (printer and print-preview pages). Without a painter, or with one
    // that is not active, every call draws nothing and Qt warns that it is not active.
    explicit CPainterDC(QPainter* pPainter, BOOL bPrinting = FALSE);
    // Draws what is still pending; puts the painter's transform and clip back.
    ~CPainterDC() override;

    // The painter, with every call made so far drawn on it. Draw on the painter directly,
    // or change its state, only through this, so that nothing pending is drawn after it.
    QPainter* GetPainter();
    const CMapping& GetMapping() const { return m_mapping; }

    // Draws the pending group now.
    void Flush();

    // The cache whose pictures this device context blits on raster targets; null draws
    // every call as it comes. A new device context takes the thread's shared cache, or null
    // when the default is off. Draws what is pending first.
    void SetPictureCache(CPictureCache* pCache);
    CPictureCache* GetPictureCache() const { return m_pCache; }

    // The plans by which groups' fills meet without seams on vector targets are kept in
    // pPlans and reused from it; null plans every group afresh. A new device context takes
    // the thread's shared store. Draws what is pending first.
    void SetSeamPlanCache(CSeamPlanCache* pPlans);

    // Whether new device contexts take the shared cache: yes, unless the environment
    // variable TRESSALINE_PICTURE_CACHE is "0" when this is first asked, or it is set off.
    static bool GetPictureCacheDefault();
    static void SetPictureCacheDefault(bool bOn);

    // The painter's font for font under this device context's mapping.
    QFont MakeFont(const CFont& font) const;

protected:
    // Draws what is pending, puts the painter's transform and clip back and lets go of the
    // painter: for a device context whose painter goes before it does.
    void ReleasePainter();

    void DoSetMapMode(int nMapMode) override;
    void DoSelectPen(const CPen& pen) override;
    void DoSelectBrush(const CBrush& brush) override;
    void DoFillRect(const CRect& rect, const CBrush& brush) override;
    void DoFillSolidRect(int x, int y, int cx, int cy, COLORREF clr) override;
    void DoLineTo(CPoint from, CPoint to, const CPen& pen) override;
    void DoArc(const CRect& box, CPoint start, CPoint end, const CPen& pen) override;
    void DoPie(const CRect& box, CPoint start, CPoint end, const CPen& pen,
               const CBrush& brush) override;
    void DoPolygon(const CPoint* lpPoints, int nCount, const CPen& pen,
                   const CBrush& brush) override;
    int DoGetDeviceCaps(int nIndex) const override;
    void DoPolygonF(const CPointF* lpPoints, int nCount, const CPen& pen,
                    const CBrush& brush) override;
    void DoPolylineF(const CPointF* lpPoints, int nCount, const CPen& pen) override;
    void DoTextOut(double x, double y, const std::string& str, const CFont& font, COLORREF clr,
                   UINT nAlign) override;
    void DoDrawText(const std::string& str, const CRectF& rect, UINT nFormat, const CFont& font,
                    COLORREF clr) override;
    CSizeF DoGetTextExtent(const std::string& str, const CFont& font) const override;
    CSizeF DoGetTextBox(const std::string& str, const CRectF& rect, UINT nFormat,
                        const CFont& font) const override;
    CTextMetrics DoGetTextMetrics(const CFont& font) const override;
    void DoSetWorldTransform(const XFORM& xform) override;
    void DoIntersectClipRect(const CRectF& rect) override;
    void DoSetClip(const std::vector<CClipRect>& clip) override;

private:
    // Device area that a group's calls may touch, in the painter's coordinates: calls are
    // gathered in MM_TEXT only, where those are the logical ones.
    struct CExtent {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        bool bEmpty = true;
        void Add(int nLeft, int nTop, int nRight, int nBottom);
    };

    // Marks m_pen for rebuilding from the selected pen's attributes (its width depends on
    // the mapping); Pen and Brush build the painter's tools when a call is drawn at once.
    void UpdatePen();
    const QPen& Pen();
    const QBrush& Brush();
    // How far beyond its centre line a stroke of the selected pen may set pixels.
    int StrokeMargin() const;
    // Whether calls are gathered into groups now.
    void UpdateRecording();

    // Starts a group whose selection, once back at the tools of ids nBasePen and nBaseBrush,
    // ends it.
    void OpenGroup(std::uint64_t nBasePen, std::uint64_t nBaseBrush);
    // Empties the group's call list, keeping its base selection; its header takes the
    // tools selected now.
    void RestartGroup();
    // Ends the group when the selection is back at its base.
    void EndGroupIfBack();
    // Adds a call of opcode nOp with its nPoints points to the pending group and returns
    // true, or returns false when the call is to be drawn at once (whatever was pending is
    // drawn first). The first nExtentPoints points, widened by nMargin pixels, bound what the
    // call may touch; the first of all is the group's first point if it is the first call.
    bool BeginCall(std::int32_t nOp, const CPoint* pPoints, int nPoints, int nExtentPoints,
                   int nMargin);
    void AddWord(std::int32_t w) { m_key.push_back(w); }
    // The selected pen's style, width (two words) and colour.
    void AddPenWords();

    // Draws the pending group's calls: from the cache, into it, or one by one.
    void DrawGroup();
    // Whether a picture blitted at a whole pixel composites as the calls would: source over
    // at full opacity, through a whole-pixel translation, one device pixel per unit. Asked
    // of the painter once, and again after GetPainter.
    bool CanBlit();
    bool PainterAllowsBlits() const;
    // One drawing call of the pending group, decoded.
    struct CGroupCall {
        std::int32_t nOp = 0;
        CPoint a;  // a fill's corners, a line's ends, or an arc's or pie's box
        CPoint b;
        CPoint start;  // an arc's or pie's rays
        CPoint end;
        const CPoint* pPoints = nullptr;  // a polygon's points
        int nCount = 0;
        COLORREF clr = 0;  // a fill's colour
    };
    // Calls visit(call, pen, brush) for each drawing call of the pending group, in order,
    // with the tools selected for it; its points are placed with the group's first point at
    // origin (where it was drawn, unless given).
    template <typename Visit>
    void ForEachCall(Visit visit);
    template <typename Visit>
    void ForEachCallFrom(CPoint origin, Visit visit);
    // The group's calls drawn onto painter, with the tools its header names; only its call
    // numbered nOnly (from 0) when that is not -1. With a plan, the fills that it changes
    // (pFillOfCall gives each call's fill number in it, or -1) are drawn as it says, moved
    // by planOffset from the plan's device coordinates.
    void Replay(QPainter& painter, int nOnly = -1, const CSeamPlanner* pPlan = nullptr,
                const std::vector<int>* pFillOfCall = nullptr, QPointF planOffset = QPointF());
    // On a vector target: the group's calls with their fills made to meet without seams.
    // The plan is made with the group's first point at the device origin, so that a group
    // drawn before at another place, beside fills that answer the plan's questions alike,
    // reuses it.
    void DrawSeamless();
    // Plans the group's fills, the group placed at offset on the device.
    void PlanSeams(QPointF offset, CSeamPlanner* pPlan, std::vector<int>* pFillOfCall);
    // Notes the box of a fill drawn on a vector target, or those of the pending group.
    void NoteDrawnFill(const QRectF& rect);
    void NoteDrawnFills();
    // The fills noted; the older half goes when there are more.
    static constexpr std::size_t kMaxDrawnFills = 8192;
    // The group's picture, cut to what its calls set.
    CPictureCache::CPicture MakePicture();

    // The clip as the painter had it when the device context was made, then clip's
    // rectangles.
    void ApplyClip(const std::vector<CClipRect>& clip);
    // Puts the painter's transform and clip back as they were when the device context was
    // made.
    void RestorePainter();

    QPainter m_inactive;  // stands in for a missing painter
    QPainter* m_pPainter;
    CMapping m_mapping;
    // The painter's transform and clip when the device context was made.
    QTransform m_baseTransform;
    bool m_bBaseClip = false;
    QPainterPath m_baseClip;
    XFORM m_xform;               // the world transform as last set
    bool m_bPlaced = false;      // a world transform has been set
    bool m_bClipped = false;     // the clip has been narrowed
    int m_nPenStyle = PS_SOLID;  // with its cap and join
    double m_fPenWidth = 1;
    COLORREF m_crPen = 0;
    COLORREF m_crBrush = 0;
    QPen m_pen;
    QBrush m_brush;
    bool m_bPenStale = true;
    bool m_bBrushStale = true;

    CPictureCache* m_pCache = nullptr;
    CSeamPlanCache* m_pSeamPlans = nullptr;
    bool m_bRasterTarget = false;  // the painter draws on an image or a widget
    bool m_bVectorTarget = false;  // a printer, a preview page, a PDF or SVG file, a picture
    bool m_bRecording = false;     // calls go into groups
    int m_nCanBlit = -1;           // CanBlit's answer; -1: not asked yet
    // The selected tools as last seen, by their ids (never by address: a tool made where a
    // freed one lay is another tool): a group ends when they are back to the base ones of
    // its start.
    std::uint64_t m_nSelectedPen = 0;
    std::uint64_t m_nSelectedBrush = 0;
    bool m_bPending = false;
    std::uint64_t m_nBasePen = 0;
    std::uint64_t m_nBaseBrush = 0;
    CPictureKey m_key;  // the pending group's call list, coordinates relative to m_first
    CPoint m_first;     // the group's first point
    bool m_bHaveFirst = false;
    bool m_bOnlyFills = true;  // the group holds rectangle fills only
    int m_nCalls = 0;
    CExtent m_extent;
    std::vector<CPoint> m_points;      // scratch for polygons on replay
    std::vector<QRectF> m_drawnFills;  // boxes of the fills drawn on a vector target so far
};
