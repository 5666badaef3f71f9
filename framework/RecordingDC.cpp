/*
 * Turns drawing calls into text: each recorded call appends one line to m_calls, in call order,
 * and Text joins those lines into one string that can be compared or read. The small helpers above
 * the class methods spell out points, boxes, colours and flag words, and the Describe overloads do
 * the same for pens, brushes, fonts and transforms. Floating-point values go through Number, so
 * that one value is spelled the same way in every line. State such as the pen or the font is
 * written when it is selected, and most drawing lines leave it out, so a line is read together
 * with the selections before it.
 */
#include "RecordingDC.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
std::string Pt(int x, int y) {
    return std::to_string(x) + "," + std::to_string(y);
}
std::string Pt(CPoint p) {
    return Pt(p.x, p.y);
}
// Six digits of the value as it stands, with no reordering of its bytes: 0x0000FF gives 0000FF.
// The mask drops the top byte, which could otherwise make the text longer than six digits.
std::string Hex(COLORREF c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(c & 0xFFFFFF));
    return buf;
}
// Styles without a case here share the word "style", so two of them cannot be told apart in the
// recording.
const char* StyleName(int nStyle) {
    switch (nStyle) {
        case PS_SOLID:
            return "solid";
        case PS_DASH:
            return "dash";
        case PS_DOT:
            return "dot";
        case PS_NULL:
            return "null";
        case PS_INSIDEFRAME:
            return "insideframe";
        default:
            return "style";
    }
}
std::string Box(const CRect& r) {
    return Pt(r.left, r.top) + " " + Pt(r.right, r.bottom);
}
std::string Pt(CPointF p) {
    return CRecordingDC::Number(p.x) + "," + CRecordingDC::Number(p.y);
}
// The second pair is cx and cy as stored, where the CRect overload prints the right and bottom
// edges.
std::string Box(const CRectF& r) {
    return Pt(CPointF(r.x, r.y)) + " " + Pt(CPointF(r.cx, r.cy));
}
// With nCount 0 the result is the bare call name.
std::string Points(const char* pszCall, const CPointF* lpPoints, int nCount) {
    std::string s = pszCall;
    for (int i = 0; i < nCount; ++i) {
        s += ' ';
        s += Pt(lpPoints[i]);
    }
    return s;
}
// Escapes line breaks so that a call stays on one line, and quotes and backslashes so that the end
// of the string is unambiguous: a"b becomes "a\"b". Other bytes, tabs included, pass unchanged.
std::string Quoted(const std::string& str) {
    std::string s = "\"";
    for (const char c : str) {
        switch (c) {
            case '\\':
                s += "\\\\";
                break;
            case '"':
                s += "\\\"";
                break;
            case '\n':
                s += "\\n";
                break;
            case '\r':
                s += "\\r";
                break;
            default:
                s += c;
        }
    }
    return s + '"';
}
// The leading space is part of the word, so a caller can append the result without a check; a cap
// that is neither square nor flat adds nothing.
const char* CapName(int nCap) {
    switch (nCap) {
        case PS_ENDCAP_SQUARE:
            return " square";
        case PS_ENDCAP_FLAT:
            return " flat";
        default:
            return "";
    }
}
const char* JoinName(int nJoin) {
    switch (nJoin) {
        case PS_JOIN_BEVEL:
            return " bevel";
        case PS_JOIN_MITER:
            return " miter";
        default:
            return "";
    }
}
const char* FamilyName(int nFamily) {
    switch (nFamily) {
        case FF_ROMAN:
            return " roman";
        case FF_SWISS:
            return " swiss";
        case FF_MODERN:
            return " modern";
        case FF_SCRIPT:
            return " script";
        case FF_DECORATIVE:
            return " decorative";
        default:
            return "";
    }
}
std::string AlignName(UINT nAlign) {
    // In the Win32 values TA_CENTER (6) contains the bit of TA_RIGHT (2), and TA_BASELINE (24)
    // that of TA_BOTTOM (8). So each group is cut out and compared whole; a plain bit test for
    // TA_RIGHT would also match centred text. For example 10 gives "right|bottom" and 30 gives
    // "center|baseline".
    const UINT nAcross = nAlign & TA_CENTER;
    const UINT nDown = nAlign & TA_BASELINE;
    std::string s = nAcross == TA_CENTER ? "center" : nAcross == TA_RIGHT ? "right" : "left";
    s += nDown == TA_BASELINE ? "|baseline" : nDown == TA_BOTTOM ? "|bottom" : "|top";
    return s;
}
// Centre wins over right and vcenter over bottom when both bits are set; with none of them the
// text is "left|top". Flags not tested here leave no trace in the line.
std::string FormatName(UINT nFormat) {
    std::string s = (nFormat & DT_CENTER) != 0  ? "center"
                    : (nFormat & DT_RIGHT) != 0 ? "right"
                                                : "left";
    s += (nFormat & DT_VCENTER) != 0 ? "|vcenter" : (nFormat & DT_BOTTOM) != 0 ? "|bottom" : "|top";
    if ((nFormat & DT_WORDBREAK) != 0) {
        s += "|wordbreak";
    }
    if ((nFormat & DT_SINGLELINE) != 0) {
        s += "|singleline";
    }
    if ((nFormat & DT_NOCLIP) != 0) {
        s += "|noclip";
    }
    if ((nFormat & DT_END_ELLIPSIS) != 0) {
        s += "|end_ellipsis";
    }
    return s;
}
}  // namespace

std::string CRecordingDC::Number(double f) {
    if (f == 0) {
        return "0";  // and not "-0"
    }
    // A NaN never equals itself, so the read-back test below would fail at every number of
    // decimals.
    if (!std::isfinite(f)) {
        return std::isnan(f) ? "nan" : f > 0 ? "inf" : "-inf";
    }
    // Fixed notation, never an exponent: the fewest decimals that read back as f. (Not
    // std::to_chars, which some standard libraries lack for doubles.) The buffer holds the
    // longest such number, that of the smallest double with all its 1074 decimals.
    char buf[1100];
    // Tries 0, 1, 2... decimals until the text reads back as exactly f: 2.5 fails as "2" and stops
    // at "2.5", while 12 stops at once as "12". A double needs no more than 1074 decimals to be
    // exact, so the loop ends.
    for (int nDecimals = 0;; ++nDecimals) {
        const int n = std::snprintf(buf, sizeof buf, "%.*f", nDecimals, f);
        if (n <= 0 || n >= static_cast<int>(sizeof buf) || nDecimals >= 1074 ||
            std::strtod(buf, nullptr) == f) {
            // The C library writes the locale's decimal point; a call's line always has '.'.
            std::string strNumber(buf, n > 0 && n < static_cast<int>(sizeof buf) ? n : 0);
            const char chPoint = *std::localeconv()->decimal_point;
            // Must come after the read-back: strtod expects the same locale's decimal point that
            // snprintf wrote.
            std::replace(strNumber.begin(), strNumber.end(), chPoint, '.');
            return strNumber;
        }
    }
}

// Order is eM11, eM12, eM21, eM22, eDx, eDy, so the identity reads "1,0,0,1,0,0".
std::string CRecordingDC::Describe(const XFORM& x) {
    std::string s;
    for (const double f : {x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy}) {
        s += s.empty() ? "" : ",";
        s += Number(f);
    }
    return s;
}

std::string CRecordingDC::Describe(const CFont& font) {
    std::string s = "font " + Quoted(font.GetFaceName()) + " ";
    // The "pt" suffix keeps a 12-point font apart from one whose height is 12.
    s += font.IsPointFont() ? Number(font.GetPointSize()) + "pt" : Number(font.GetHeight());
    s += FamilyName(font.GetFamily());
    if (font.GetWeight() != FW_NORMAL) {
        s += " weight " + std::to_string(font.GetWeight());
    }
    return s;
}

// Sets what DoGetDeviceCaps answers; it adds no line to the recording.
void CRecordingDC::SetLogPixels(int nDpiX, int nDpiY) {
    m_nDpiX = nDpiX;
    m_nDpiY = nDpiY;
}

std::string CRecordingDC::Describe(const CPen& pen) {
    return std::string("pen ") + StyleName(pen.GetLineStyle()) + " " + Number(pen.GetWidthF()) +
           " " + Hex(pen.GetColor()) + CapName(pen.GetEndCap()) + JoinName(pen.GetJoin());
}

std::string CRecordingDC::Describe(const CBrush& brush) {
    return "brush " + Hex(brush.GetColor());
}

// Every line ends in a newline, the last one too; with no calls the result is empty. The recording
// is kept, so later calls add to it.
std::string CRecordingDC::Text() const {
    std::string s;
    for (const std::string& line : m_calls) {
        s += line;
        s += '\n';
    }
    return s;
}

// The document's name is not recorded. Like the other job calls, it returns a positive value,
// which is success in GDI.
int CRecordingDC::StartDoc(const char*) {
    m_calls.emplace_back("StartDoc");
    return 1;
}
int CRecordingDC::StartPage() {
    m_calls.emplace_back("StartPage");
    return 1;
}
int CRecordingDC::EndPage() {
    m_calls.emplace_back("EndPage");
    return 1;
}
int CRecordingDC::EndDoc() {
    m_calls.emplace_back("EndDoc");
    return 1;
}
int CRecordingDC::AbortDoc() {
    m_calls.emplace_back("AbortDoc");
    return 1;
}

void CRecordingDC::DoSetMapMode(int nMapMode) {
    m_calls.push_back("SetMapMode " + std::to_string(nMapMode));
}
void CRecordingDC::DoSelectPen(const CPen& pen) {
    m_calls.push_back("SelectObject " + Describe(pen));
}
void CRecordingDC::DoSelectBrush(const CBrush& brush) {
    m_calls.push_back("SelectObject " + Describe(brush));
}
// The brush is an argument of this call rather than the selected one, so it is written here.
void CRecordingDC::DoFillRect(const CRect& rect, const CBrush& brush) {
    m_calls.push_back("FillRect " + Box(rect) + " " + Describe(brush));
}
void CRecordingDC::DoFillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
    m_calls.push_back("FillSolidRect " + Pt(x, y) + " " + Pt(cx, cy) + " " + Hex(clr));
}
void CRecordingDC::DoMoveTo(int x, int y) {
    m_calls.push_back("MoveTo " + Pt(x, y));
}
// Only the end point is written, as in the call's own arguments; the start point and the pen are
// dropped.
void CRecordingDC::DoLineTo(CPoint, CPoint to, const CPen&) {
    m_calls.push_back("LineTo " + Pt(to));
}
void CRecordingDC::DoArc(const CRect& box, CPoint start, CPoint end, const CPen&) {
    m_calls.push_back("Arc " + Box(box) + " " + Pt(start) + " " + Pt(end));
}
void CRecordingDC::DoPie(const CRect& box, CPoint start, CPoint end, const CPen&, const CBrush&) {
    m_calls.push_back("Pie " + Box(box) + " " + Pt(start) + " " + Pt(end));
}
void CRecordingDC::DoPolygon(const CPoint* lpPoints, int nCount, const CPen&, const CBrush&) {
    std::string s = "Polygon";
    for (int i = 0; i < nCount; ++i) {
        // Appended in two steps, without a temporary string in between.
        s += ' ';
        s += Pt(lpPoints[i]);
    }
    m_calls.push_back(s);
}

// A query, so it leaves no line; any index but the two resolutions gives 0.
int CRecordingDC::DoGetDeviceCaps(int nIndex) const {
    return nIndex == LOGPIXELSX ? m_nDpiX : nIndex == LOGPIXELSY ? m_nDpiY : 0;
}
void CRecordingDC::DoPolygonF(const CPointF* lpPoints, int nCount, const CPen&, const CBrush&) {
    m_calls.push_back(Points("PolygonF", lpPoints, nCount));
}
void CRecordingDC::DoPolylineF(const CPointF* lpPoints, int nCount, const CPen&) {
    m_calls.push_back(Points("PolylineF", lpPoints, nCount));
}
void CRecordingDC::DoSelectFont(const CFont& font) {
    m_calls.push_back("SelectObject " + Describe(font));
}
void CRecordingDC::DoSetTextColor(COLORREF clr) {
    m_calls.push_back("SetTextColor " + Hex(clr));
}
void CRecordingDC::DoSetTextAlign(UINT nFlags) {
    m_calls.push_back("SetTextAlign " + AlignName(nFlags));
}
void CRecordingDC::DoTextOut(double x, double y, const std::string& str, const CFont&, COLORREF,
                             UINT) {
    m_calls.push_back("TextOut " + Pt(CPointF(x, y)) + " " + Quoted(str));
}
void CRecordingDC::DoDrawText(const std::string& str, const CRectF& rect, UINT nFormat,
                              const CFont&, COLORREF) {
    m_calls.push_back("DrawText " + Box(rect) + " " + FormatName(nFormat) + " " + Quoted(str));
}
void CRecordingDC::DoSetWorldTransform(const XFORM& xform) {
    m_calls.push_back("SetWorldTransform " + Describe(xform));
}
void CRecordingDC::DoIntersectClipRect(const CRectF& rect) {
    m_calls.push_back("IntersectClipRect " + Box(rect));
}
// Writes the whole list of rectangles, each with its own map mode and transform, since its
// coordinates mean nothing without them. One rectangle might read "SetClip 0,0 100,50 mode 1 in
// 1,0,0,1,0,0"; further ones follow after "and", and an empty list is "SetClip none".
void CRecordingDC::DoSetClip(const std::vector<CClipRect>& clip) {
    std::string s = "SetClip";
    if (clip.empty()) {
        s += " none";
    }
    for (std::size_t i = 0; i < clip.size(); ++i) {
        s += i == 0 ? " " : " and ";
        s += Box(clip[i].rect) + " mode " + std::to_string(clip[i].nMapMode) + " in " +
             Describe(clip[i].xform);
    }
    m_calls.push_back(s);
}
void CRecordingDC::DoSaveDC() {
    m_calls.emplace_back("SaveDC");
}
// The number is written as received, so a relative -1 stays -1.
void CRecordingDC::DoRestoreDC(int nSavedDC) {
    m_calls.push_back("RestoreDC " + std::to_string(nSavedDC));
}
