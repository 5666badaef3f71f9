/*
 * Converts logical coordinates to device coordinates in two mapping modes and works out lines,
 * boxes and arcs from them. The scales are device units per logical unit; Corner applies them with
 * the y direction, and the point and box functions build on it. A logical unit is treated as a
 * cell with a size, hence the separate corner, centre, outline and interior. Results stay
 * fractional.
 */
#include "Mapping.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {
// Hundredths of an inch in one inch.
constexpr double kLoEnglishPerInch = 100.0;
// Angles closer than this (in degrees) count as the same ray.
constexpr double kSameRay = 1e-9;
}  // namespace

CMapping::CMapping(int nMapMode, int nDpiX, int nDpiY) {
    SetMapMode(nMapMode);
    SetResolution(nDpiX, nDpiY);
}

BOOL CMapping::SetMapMode(int nMapMode) {
    if (nMapMode != MM_TEXT && nMapMode != MM_LOENGLISH) {
        return FALSE;
    }
    m_nMapMode = nMapMode;
    return TRUE;
}

BOOL CMapping::SetResolution(int nDpiX, int nDpiY) {
    if (nDpiX <= 0 || nDpiY <= 0) {
        return FALSE;
    }
    m_nDpiX = nDpiX;
    m_nDpiY = nDpiY;
    return TRUE;
}

double CMapping::ScaleX() const {
    // At 96 dots per inch MM_LOENGLISH gives 0.96 device units per logical unit.
    return m_nMapMode == MM_LOENGLISH ? m_nDpiX / kLoEnglishPerInch : 1.0;
}

double CMapping::ScaleY() const {
    return m_nMapMode == MM_LOENGLISH ? m_nDpiY / kLoEnglishPerInch : 1.0;
}

CDevicePoint CMapping::Corner(CPoint p) const {
    return {p.x * ScaleX(), YSign() * p.y * ScaleY()};
}

CDevicePoint CMapping::Corner(CPointF p) const {
    return {p.x * ScaleX(), YSign() * p.y * ScaleY()};
}

CDevicePoint CMapping::Offset(CSizeF size) const {
    return {size.cx * ScaleX(), YSign() * size.cy * ScaleY()};
}

CDevicePoint CMapping::Centre(CPoint p) const {
    const CDevicePoint c = Corner(p);
    // The half unit goes right and down on the device whatever YSign is, so Corner is the upper
    // left of the cell.
    return {c.x + ScaleX() / 2, c.y + ScaleY() / 2};
}

CDeviceRect CMapping::Area(CPoint a, CPoint b) const {
    const CDevicePoint da = Corner(a);
    const CDevicePoint db = Corner(b);
    // Sorted, because the corners may come in any order and the y direction can swap top and
    // bottom.
    return {std::min(da.x, db.x), std::min(da.y, db.y), std::max(da.x, db.x), std::max(da.y, db.y)};
}

CDeviceRect CMapping::Outline(const CRect& box) const {
    CDeviceRect r = Area(CPoint(box.left, box.top), CPoint(box.right, box.bottom));
    // Half a unit in from each edge; a box narrower than one unit collapses onto its middle.
    const double hx = std::min(ScaleX() / 2, r.Width() / 2);
    const double hy = std::min(ScaleY() / 2, r.Height() / 2);
    r.left += hx;
    r.right -= hx;
    r.top += hy;
    r.bottom -= hy;
    return r;
}

CDeviceRect CMapping::Interior(const CRect& box) const {
    CDeviceRect r = Area(CPoint(box.left, box.top), CPoint(box.right, box.bottom));
    // One unit off the right and the bottom; a box narrower than that collapses.
    r.right = std::max(r.left, r.right - ScaleX());
    r.bottom = std::max(r.top, r.bottom - ScaleY());
    return r;
}

double CMapping::Width(int cx) const {
    return std::abs(static_cast<double>(cx)) * ScaleX();
}

double CMapping::Height(int cy) const {
    return std::abs(static_cast<double>(cy)) * ScaleY();
}

double CMapping::PenWidth(double fWidth) const {
    // At least one device unit, so that a thin pen still shows: at a scale of 0.96 a width of 1
    // gives 1.0 and a width of 5 gives 4.8.
    return std::max(1.0, fWidth * ScaleX());
}

CDevicePoint CMapping::LineEnd(CPoint a, CPoint b) const {
    const CDevicePoint ca = Centre(a);
    const CDevicePoint cb = Centre(b);
    const int nSteps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
    if (nSteps == 0) {
        return ca;
    }
    // The end point is left out: the line stops one step short along the longer axis. From (0, 0)
    // to (4, 2) there are 4 steps, f is 0.75, and the line ends 3 units in x and 1.5 in y from the
    // centre of a.
    const double f = static_cast<double>(nSteps - 1) / nSteps;
    return {ca.x + (cb.x - ca.x) * f, ca.y + (cb.y - ca.y) * f};
}

double CMapping::RayAngle(const CDeviceRect& rect, CDevicePoint p) {
    const CDevicePoint c = rect.Centre();
    double dx = p.x - c.x;
    double dy = c.y - p.y;  // counterclockwise as seen: device y grows downward
    // The parametric angle of the ellipse point on the ray: scale by the radii.
    if (rect.Width() > 0 && rect.Height() > 0) {
        // In a rectangle 20 wide and 10 high, a point 10 right and 5 up of the centre becomes (1,
        // 1), which is 45 degrees.
        dx /= rect.Width() / 2;
        dy /= rect.Height() / 2;
    }
    double fDegrees = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
    if (fDegrees < 0) {
        fDegrees += 360.0;
    }
    // Adding 360 to a tiny negative angle can round to exactly 360, which is folded back to 0.
    return fDegrees >= 360.0 ? 0.0 : fDegrees;
}

double CMapping::Sweep(double fStart, double fEnd) {
    // From 350 to 10 the remainder is -340, so the sweep becomes 20.
    double fSweep = std::fmod(fEnd - fStart, 360.0);
    if (fSweep < 0) {
        fSweep += 360.0;
    }
    // Equal rays mean a full turn, not an empty arc; a sweep just short of 360 counts as equal
    // too.
    if (fSweep < kSameRay || fSweep > 360.0 - kSameRay) {
        return 360.0;
    }
    return fSweep;
}
