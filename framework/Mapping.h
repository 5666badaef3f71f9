// The mapping from logical to device coordinates of a device context: the mapping mode,
// the device's resolution and the direction of y.
//
// A logical point (x, y) names a square of one logical unit on the device. Lines, arcs and
// outlines run through the centres of such squares, so that a pen three units wide covers
// one unit on each side of its line. Filled areas run between their corners: a rectangle
// fill covers the squares from its left and top edges up to, not including, its right and
// bottom edges, and the inside of a filled figure covers the squares whose centres lie
// inside its outline, its left and top included. The corner is the square's top-left as
// seen on the device, whichever way the logical y grows, so a figure drawn with every y
// negated in MM_LOENGLISH is the figure drawn in MM_TEXT, scaled.
#pragma once

#include "Afx.h"

// A position on the device, in device pixels; fractional where a logical unit covers a
// fraction of a pixel or several pixels.
struct CDevicePoint {
    double x = 0;
    double y = 0;
    friend constexpr bool operator==(const CDevicePoint&, const CDevicePoint&) = default;
};

// A rectangle on the device by its edges, always with left <= right and top <= bottom.
struct CDeviceRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    constexpr double Width() const { return right - left; }
    constexpr double Height() const { return bottom - top; }
    constexpr CDevicePoint Centre() const { return {(left + right) / 2, (top + bottom) / 2}; }
    friend constexpr bool operator==(const CDeviceRect&, const CDeviceRect&) = default;
};

class CMapping {
public:
    static constexpr int kDefaultDpi = 96;

    // MM_TEXT: one logical unit per device pixel, y growing downward. MM_LOENGLISH: one
    // hundredth of an inch at the given resolution, y growing upward. Both keep the logical
    // origin on the device origin.
    CMapping() = default;
    CMapping(int nMapMode, int nDpiX, int nDpiY);

    // FALSE, and the mapping unchanged, for a mode other than MM_TEXT and MM_LOENGLISH.
    BOOL SetMapMode(int nMapMode);
    // Dots per inch of the device; FALSE, and the mapping unchanged, unless both are positive.
    BOOL SetResolution(int nDpiX, int nDpiY);
    int GetMapMode() const { return m_nMapMode; }

    // Device pixels per logical unit, along x and along y (always positive).
    double ScaleX() const;
    double ScaleY() const;

    // The device corner of the unit square that p names: where fills begin and end.
    CDevicePoint Corner(CPoint p) const;
    // The device position of a fractional logical point, mapped as a corner is.
    CDevicePoint Corner(CPointF p) const;
    // The device displacement of a logical one, signed: y turns over where logical y grows
    // upward.
    CDevicePoint Offset(CSizeF size) const;
    // The centre of that square: where lines, arcs and outlines run.
    CDevicePoint Centre(CPoint p) const;
    // The area between the corners of a and b, whichever way round they lie.
    CDeviceRect Area(CPoint a, CPoint b) const;
    // The outline of a figure bounded by box, right and bottom edges excluded as seen on
    // the device: it runs through the centres of the box's outermost unit squares.
    CDeviceRect Outline(const CRect& box) const;
    // The inside of that figure when filled: the outline moved half a unit up and left, so
    // that it runs between corners (one unit narrower and lower than Area of the box).
    CDeviceRect Interior(const CRect& box) const;

    // Device lengths of a logical width and height, whatever their sign.
    double Width(int cx) const;
    double Height(int cy) const;
    // The device width of a pen fWidth logical units wide; never less than one pixel, so
    // that width 0 is one pixel as well.
    double PenWidth(double fWidth) const;

    // Where a line from a to b stops: its end point is excluded, so it stops one step short
    // of b along the longer of its two extents (at a itself for a line of one step). Its
    // device position, on the centre line.
    CDevicePoint LineEnd(CPoint a, CPoint b) const;

    // The angle in degrees, counterclockwise as seen on the device from the direction of
    // growing device x, of the ray from the centre of the ellipse inscribed in rect through
    // the device point p, as the ellipse's parametric angle (so that the ellipse point at
    // that angle lies on the ray); in [0, 360). A point at the centre gives 0.
    static double RayAngle(const CDeviceRect& rect, CDevicePoint p);
    // The counterclockwise sweep from angle fStart to angle fEnd, in (0, 360]: equal angles
    // sweep the whole ellipse.
    static double Sweep(double fStart, double fEnd);

private:
    double YSign() const { return m_nMapMode == MM_LOENGLISH ? -1.0 : 1.0; }

    int m_nMapMode = MM_TEXT;
    int m_nDpiX = kDefaultDpi;
    int m_nDpiY = kDefaultDpi;
};
