// Basic types, constants and geometry shared by the whole framework.
#pragma once

#include <cstdint>

using BOOL = int;
using UINT = unsigned int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using COLORREF = std::uint32_t;
using LPCTSTR = const char*;
using INT_PTR = std::intptr_t;
using LPARAM = std::intptr_t;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// A colour as 0x00BBGGRR, the byte order the drawing calls and their traces use.
constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int GetGValue(COLORREF c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int GetBValue(COLORREF c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

// Opaque handle of a window; only the platform knows what it points to.
using HWND = struct HWND__*;

struct CPoint {
    int x = 0;
    int y = 0;
    constexpr CPoint() = default;
    constexpr CPoint(int ix, int iy) : x(ix), y(iy) {}
    friend constexpr bool operator==(const CPoint&, const CPoint&) = default;
};

struct CSize {
    int cx = 0;
    int cy = 0;
    constexpr CSize() = default;
    constexpr CSize(int w, int h) : cx(w), cy(h) {}
    friend constexpr bool operator==(const CSize&, const CSize&) = default;
};

// A rectangle by its edges; right and bottom lie just outside it.
struct CRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    constexpr CRect() = default;
    constexpr CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    friend constexpr bool operator==(const CRect&, const CRect&) = default;
};
using LPRECT = CRect*;

// Fractional logical positions and sizes, for figures and text that fall between whole
// units. Unlike a CPoint, which names a unit square, a CPointF is a point of the plane:
// figures drawn through CPointF run exactly through their points.
struct CPointF {
    double x = 0;
    double y = 0;
    constexpr CPointF() = default;
    constexpr CPointF(double fx, double fy) : x(fx), y(fy) {}
    friend constexpr bool operator==(const CPointF&, const CPointF&) = default;
};

struct CSizeF {
    double cx = 0;
    double cy = 0;
    constexpr CSizeF() = default;
    constexpr CSizeF(double w, double h) : cx(w), cy(h) {}
    friend constexpr bool operator==(const CSizeF&, const CSizeF&) = default;
};

// A fractional rectangle by its top-left corner and its size, kept as given so that a
// layout worked out as a corner and a size reaches the device without a rounding step.
struct CRectF {
    double x = 0;
    double y = 0;
    double cx = 0;
    double cy = 0;
    constexpr CRectF() = default;
    constexpr CRectF(double fx, double fy, double w, double h) : x(fx), y(fy), cx(w), cy(h) {}
    constexpr double Right() const { return x + cx; }
    constexpr double Bottom() const { return y + cy; }
    friend constexpr bool operator==(const CRectF&, const CRectF&) = default;
};

// An affine transform of the plane: a point (x, y) goes to
//   (x * eM11 + y * eM21 + eDx, x * eM12 + y * eM22 + eDy).
struct XFORM {
    double eM11 = 1;
    double eM12 = 0;
    double eM21 = 0;
    double eM22 = 1;
    double eDx = 0;
    double eDy = 0;
    friend constexpr bool operator==(const XFORM&, const XFORM&) = default;

    static constexpr XFORM Identity() { return {}; }
    static constexpr XFORM Translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
    static constexpr XFORM Scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    // nTurns quarter turns anticlockwise as seen on a device whose y grows downward (a
    // negative count turns clockwise); exact, without sines and cosines.
    static constexpr XFORM QuarterTurns(int nTurns) {
        switch (((nTurns % 4) + 4) % 4) {
            case 1:
                return {0, -1, 1, 0, 0, 0};
            case 2:
                return {-1, 0, 0, -1, 0, 0};
            case 3:
                return {0, 1, -1, 0, 0, 0};
            default:
                return {};
        }
    }
    // first, then second. Each sum is formed as (a * b + c * d) + e, the order a painter
    // composes its own matrices in, so that a transform built step by step here equals the
    // one built by the same steps on the painter.
    static constexpr XFORM Combine(const XFORM& first, const XFORM& second) {
        return {first.eM11 * second.eM11 + first.eM12 * second.eM21,
                first.eM11 * second.eM12 + first.eM12 * second.eM22,
                first.eM21 * second.eM11 + first.eM22 * second.eM21,
                first.eM21 * second.eM12 + first.eM22 * second.eM22,
                (first.eDx * second.eM11 + first.eDy * second.eM21) + second.eDx,
                (first.eDx * second.eM12 + first.eDy * second.eM22) + second.eDy};
    }
    constexpr CPointF Apply(CPointF p) const {
        return {(p.x * eM11 + p.y * eM21) + eDx, (p.x * eM12 + p.y * eM22) + eDy};
    }
};

// Window creation parameters, as a frame or view may adjust them before creation.
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD FWS_ADDTOTITLE = 0x00008000;

// Styles of dialog templates and their controls.
constexpr DWORD DS_SETFONT = 0x00000040;
constexpr DWORD DS_MODALFRAME = 0x00000080;
constexpr DWORD SS_LEFT = 0x00000000;
constexpr DWORD SS_ICON = 0x00000003;
constexpr DWORD SS_NOPREFIX = 0x00000080;
constexpr DWORD BS_DEFPUSHBUTTON = 0x00000001;

// Version block values: the operating system and the file type.
constexpr DWORD VOS__WINDOWS32 = 0x00000004;
constexpr DWORD VFT_APP = 0x00000001;

struct CREATESTRUCT {
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    int cx = CW_USEDEFAULT;
    int cy = CW_USEDEFAULT;
    DWORD style = 0;
    DWORD dwExStyle = 0;
    const char* lpszName = nullptr;
    const char* lpszClass = nullptr;
    HWND hwndParent = nullptr;
};

// Window messages that travel through message maps.
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_RBUTTONDOWN = 0x0204;

// Size types carried by WM_SIZE.
constexpr UINT SIZE_RESTORED = 0;
constexpr UINT SIZE_MINIMIZED = 1;
constexpr UINT SIZE_MAXIMIZED = 2;

// Mouse key flags carried by mouse messages.
constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;

// A window message with its parameters already unpacked: wParam is the command id of
// WM_COMMAND, the size type of WM_SIZE and the key flags of mouse messages; x and y are
// the new client size of WM_SIZE and the client position of mouse messages.
struct MSG {
    UINT message = 0;
    UINT wParam = 0;
    int x = 0;
    int y = 0;
};

// Show commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

// Message box types and results.
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// Accelerator flags.
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;
constexpr BYTE FEND_OF_TABLE = 0x80;  // marks the last entry of a table

// Virtual keys used by accelerator tables (letters and digits are their ASCII codes).
constexpr WORD VK_BACK = 0x08;
constexpr WORD VK_DELETE = 0x2E;
constexpr WORD VK_INSERT = 0x2D;
constexpr WORD VK_F6 = 0x75;

// Mapping modes of a device context.
constexpr int MM_TEXT = 1;
constexpr int MM_LOENGLISH = 4;

// Pen styles: a line style, with an end cap and a join added to it. The round cap and
// join are the defaults; a pen one device pixel wide has no visible cap.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;
constexpr int PS_STYLE_MASK = 0x0000000F;
constexpr int PS_ENDCAP_ROUND = 0x00000000;
constexpr int PS_ENDCAP_SQUARE = 0x00000100;  // reaches half the width past each end
constexpr int PS_ENDCAP_FLAT = 0x00000200;    // stops at each end
constexpr int PS_ENDCAP_MASK = 0x00000F00;
constexpr int PS_JOIN_ROUND = 0x00000000;
constexpr int PS_JOIN_BEVEL = 0x00001000;
constexpr int PS_JOIN_MITER = 0x00002000;
constexpr int PS_JOIN_MASK = 0x0000F000;

// Font families: what kind of face stands in when the named one is missing.
constexpr int FF_DONTCARE = 0x00;
constexpr int FF_ROMAN = 0x10;   // with serifs
constexpr int FF_SWISS = 0x20;   // without serifs
constexpr int FF_MODERN = 0x30;  // of fixed pitch
constexpr int FF_SCRIPT = 0x40;
constexpr int FF_DECORATIVE = 0x50;

// Font weights, from 1 to 1000.
constexpr int FW_DONTCARE = 0;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;

// Where TextOut's point lies on the text: one horizontal and one vertical flag.
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;

// How DrawText places text in its rectangle: one horizontal and one vertical alignment
// (of the block of its lines), and any of the others.
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;     // lines also broken between words, to fit the width
constexpr UINT DT_SINGLELINE = 0x0020;    // line breaks are drawn as spaces
constexpr UINT DT_NOCLIP = 0x0100;        // text may reach outside the rectangle
constexpr UINT DT_CALCRECT = 0x0400;      // measures the text's lines and draws nothing
constexpr UINT DT_END_ELLIPSIS = 0x8000;  // text too wide ends in an ellipsis

// How ModifyWorldTransform combines its transform with the device context's.
constexpr DWORD MWT_IDENTITY = 1;
constexpr DWORD MWT_LEFTMULTIPLY = 2;   // the new transform first, then the old one
constexpr DWORD MWT_RIGHTMULTIPLY = 3;  // the old transform first, then the new one

// What GetDeviceCaps answers.
constexpr int LOGPIXELSX = 88;  // dots per inch across
constexpr int LOGPIXELSY = 90;  // dots per inch down
