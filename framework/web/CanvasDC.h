// A device context for a browser's 2D canvas. Each drawing call becomes one operation of a
// list of numbers, in device pixels of the canvas's backing store, which the page's script
// plays on the canvas in one go: one crossing between WebAssembly and the script per paint,
// not one per call. The list is plain data, so it can be compared call by call off the
// browser.
//
// Device pixels: a logical point goes through CMapping at the device's resolution and is
// then scaled by the device pixel ratio, so that on a screen one logical unit is one CSS
// pixel, drawn sharp on a high-density screen. Every edge between two unit squares is then
// put on the nearest whole device pixel, and what lies between two edges keeps its place
// between them, so that at a fractional ratio (1.25, 1.5) figures that meet along such an
// edge, like neighbouring cells, leave no light seam between them. At a whole ratio nothing
// moves.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/DC.h"
#include "framework/Mapping.h"

// The operations. Each opcode is followed by its operands; colours are 0xRRGGBB, angles
// degrees counterclockwise as seen, from the direction of growing x (as CMapping::RayAngle
// gives them), pen styles 0 solid, 1 dash, 2 dot.
enum ECanvasOp : int {
    CANVAS_FILL_RECT = 1,  // x, y, w, h, colour
    CANVAS_LINE,           // x1, y1, x2, y2, width, colour, style
    CANVAS_DOT,            // x, y, width, colour: a line of one step
    CANVAS_ARC,            // cx, cy, rx, ry, start, sweep, width, colour, style
    CANVAS_PIE_FILL,       // cx, cy, rx, ry, start, sweep, colour
    CANVAS_PIE_STROKE,     // cx, cy, rx, ry, start, sweep, width, colour, style
    CANVAS_POLY_FILL,      // n, colour, then n points x, y (even-odd rule)
    CANVAS_POLY_STROKE,    // n, width, colour, style, then n points x, y (closed)
    // A group: the calls from a tool selection until the selection is back where it was
    // (one cell of the maze). Its key names the calls relative to the group's origin, so
    // that the script may draw a repeated group from a picture of its first drawing.
    CANVAS_GROUP_BEGIN,  // key, x, y (the group's origin, whole device pixels), left,
                         // top, right, bottom (what its calls may touch, from the origin),
                         // length (the numbers from here to its GROUP_END)
    CANVAS_GROUP_END,    // (none)
    // The transform that the coordinates after it are drawn under, as the canvas's
    // setTransform takes it, over the canvas's own; the identity is none.
    CANVAS_TRANSFORM,   // a, b, c, d, e, f
    CANVAS_CLIP_RESET,  // (none): unclipped again, the transform kept
    CANVAS_CLIP,        // left, top, width, height, under the transform in force
    // One line of text from its baseline's left end, in the face of every text (see
    // CCanvasDC::FontCss), cut to a box unless the box is empty (all 0).
    CANVAS_TEXT,      // x, y, size (pixels), weight, colour, box left, top, width,
                      // height, n, then n code points
    CANVAS_POLYLINE,  // n, width, colour, style, then n points x, y (open)
};

// What the page measures text with: a font of the canvas, as CCanvasDC::FontCss names it,
// 100 pixels large. Without one the device context measures plainly (see CDC).
class ICanvasTextMeasure {
public:
    static constexpr double REFERENCE_PIXELS = 100;
    virtual ~ICanvasTextMeasure() = default;
    // The advance of one line of UTF-8 text in the font of that weight, in pixels.
    virtual double TextAdvance(const std::string& str, int nWeight) = 0;
    // The font's ascent and descent, in pixels.
    virtual CTextMetrics FontMetrics(int nWeight) = 0;
};

// The keys of groups: the same calls at the same fraction of a pixel get the same key in
// every device context that shares this table, so that the page's pictures of them stay
// good from one paint to the next.
class CCanvasGroupKeys {
public:
    // At most this many keys are given; a group seen after that gets none (-1).
    static constexpr int MAX_KEYS = 4096;
    int KeyOf(const std::vector<std::int64_t>& calls);
    int Count() const { return m_nCount; }

private:
    struct CEntry {
        std::vector<std::int64_t> calls;
        int nKey;
    };
    std::unordered_multimap<std::uint64_t, CEntry> m_keys;  // by a hash of the calls
    int m_nCount = 0;
};

class CCanvasDC : public CDC {
public:
    // fScale is the device pixel ratio on a screen, 1 on a printed page; nDpi the
    // resolution that MM_LOENGLISH maps hundredths of an inch at.
    explicit CCanvasDC(double fScale = 1.0, BOOL bPrinting = FALSE,
                       int nDpi = CMapping::kDefaultDpi);

    const std::vector<float>& GetOps() const { return m_ops; }
    void ClearOps() { m_ops.clear(); }
    // The device pixels that the operations so far may touch, whole pixels around them;
    // empty (all 0) before the first.
    CRect GetExtent() const;
    // The device pixels that FillRect fills for rect under the mapping mode in force (and no
    // world transform): its edges on whole pixels, as every figure's edges are put.
    CRect DeviceRect(const CRect& rect) const;

    // Groups and their keys, from pKeys, which must outlive this device context: a
    // group's key is the same number wherever the same calls come again at the same
    // fraction of a pixel. Null (the default) marks no group.
    void SetGroupKeys(CCanvasGroupKeys* pKeys) { m_pKeys = pKeys; }

    // Text is measured through pMeasure, which must outlive this device context; null
    // (the default): the plain measure.
    void SetTextMeasure(ICanvasTextMeasure* pMeasure) { m_pMeasure = pMeasure; }
    // The canvas font of a weight at a size in pixels: the face of every text, DejaVu Sans,
    // or the browser's sans-serif where that is not installed.
    static std::string FontCss(int nWeight, double fPixels);

    // One operation per line, numbers rounded to 1/1000: "Line 1.5,2.5 9.5,2.5 w3 #000000".
    static std::string Describe(const std::vector<float>& ops);

    // Print job control: the page's operations are kept until the job ends.
    int StartDoc(const char* pszDocName) override;
    int EndDoc() override;

protected:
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
    struct CScaled {
        double x;
        double y;
    };
    // A coordinate of CMapping's device (an edge between unit squares) on the canvas: the
    // nearest whole pixel, halves rounded up, so that a whole-pixel move of a figure moves
    // all of it alike. At a whole ratio every edge is on a whole pixel already.
    double Snap(double f) const {
        return m_bWholeScale ? f * m_fScale : std::floor(f * m_fScale + 0.5);
    }
    CDeviceRect Snap(const CDeviceRect& r) const {
        return {Snap(r.left), Snap(r.top), Snap(r.right), Snap(r.bottom)};
    }
    // A position of CMapping's device along x or y on the canvas: between the edges of the
    // unit square that it lies in, as far on as it lies between them there.
    double MapX(double f) const { return Map(f, m_mapping.ScaleX()); }
    double MapY(double f) const { return Map(f, m_mapping.ScaleY()); }
    double Map(double f, double fUnit) const {
        return m_bWholeScale ? f * m_fScale : MapBetweenEdges(f, fUnit);
    }
    double MapBetweenEdges(double f, double fUnit) const;
    // The corner and the middle of the unit square that p names.
    CScaled Corner(CPoint p) const;
    CScaled Centre(CPoint p) const;
    // CMapping's Area and LineEnd on the canvas.
    CDeviceRect Area(CPoint a, CPoint b) const { return Snap(m_mapping.Area(a, b)); }
    CScaled LineEnd(CPoint a, CPoint b) const;
    // The ellipse inscribed in a rectangle of CMapping's device: its centre placed as any
    // position, its radii scaled.
    struct CEllipse {
        double cx, cy, rx, ry;
    };
    CEllipse Ellipse(const CDeviceRect& r) const {
        return {MapX(r.Centre().x), MapY(r.Centre().y), r.Width() / 2 * m_fScale,
                r.Height() / 2 * m_fScale};
    }
    void PutEllipse(const CEllipse& e);
    double PenWidth() const { return m_mapping.PenWidth(m_nPenWidth) * m_fScale; }
    int StrokeStyle() const { return m_nPenStyle == PS_DASH ? 1 : m_nPenStyle == PS_DOT ? 2 : 0; }

    // Text: a font's size in canvas pixels, the advance and metrics of text in it in
    // logical units, and the lines that DrawText lays out in a width.
    double FontPixels(const CFont& font) const;
    double LogicalPerPixel() const { return 1.0 / (m_mapping.ScaleY() * m_fScale); }
    double Advance(const std::string& str, const CFont& font) const;
    std::vector<std::string> TextLines(const std::string& str, double fWidth, UINT nFormat,
                                       const CFont& font) const;
    void PutText(double x, double y, const std::string& str, const CFont& font, COLORREF clr,
                 const CDeviceRect* pBox);
    void PutTransform(const XFORM& xform);
    void PutClip(const CClipRect& clip);
    // A fractional logical point on the canvas, before the world transform.
    CScaled PointF(CPointF p) const {
        const CDevicePoint d = m_mapping.Corner(p);
        return {d.x * m_fScale, d.y * m_fScale};
    }

    // Appends one number, and takes it into the open group's key.
    void Put(double f);
    void PutPoint(double x, double y);
    void PutColour(COLORREF clr);
    // Widens the extent, and the open group's area, by a device rectangle.
    void Touch(double left, double top, double right, double bottom);
    void TouchStroke(const CDeviceRect& r);

    // Groups: one opens at a selection made while none is open and closes when the
    // selection is back at the pen and brush of that moment.
    void OpenGroupIfNone(const void* pOldPen, const void* pOldBrush);
    void CloseGroupIfBack();

    CMapping m_mapping;
    double m_fScale;
    bool m_bWholeScale;  // the ratio is a whole number
    std::vector<float> m_ops;
    bool m_bTouched = false;
    CDeviceRect m_touched;  // what the operations so far may touch

    int m_nPenStyle = PS_SOLID;
    int m_nPenWidth = 1;
    COLORREF m_crPen = 0;
    COLORREF m_crBrush = RGB(255, 255, 255);
    const void* m_pSelectedPen = nullptr;
    const void* m_pSelectedBrush = nullptr;

    CCanvasGroupKeys* m_pKeys = nullptr;
    ICanvasTextMeasure* m_pMeasure = nullptr;
    int m_nDpi;
    XFORM m_xform;  // the world transform, which Touch takes its rectangles through
    bool m_bTransformed = false;
    bool m_bGroupOpen = false;
    bool m_bGroupHasOrigin = false;
    const void* m_pGroupBasePen = nullptr;
    const void* m_pGroupBaseBrush = nullptr;
    std::size_t m_nGroupStart = 0;  // index of the group's GROUP_BEGIN in m_ops
    double m_fGroupX = 0;           // the group's origin, whole device pixels
    double m_fGroupY = 0;
    double m_fGroupLeft = 0;  // what the group touches, device pixels
    double m_fGroupTop = 0;
    double m_fGroupRight = 0;
    double m_fGroupBottom = 0;
    bool m_bGroupTouched = false;
    int m_nGroupCalls = 0;                 // the drawing calls in the open group
    std::vector<std::int64_t> m_groupKey;  // the group's numbers relative to its origin
};
