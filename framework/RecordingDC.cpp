#include "RecordingDC.h"

#include <cstdio>

namespace {
std::string Pt(int x, int y) {
    return std::to_string(x) + "," + std::to_string(y);
}
std::string Pt(CPoint p) {
    return Pt(p.x, p.y);
}
std::string Hex(COLORREF c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(c & 0xFFFFFF));
    return buf;
}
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
}  // namespace

std::string CRecordingDC::Describe(const CPen& pen) {
    return std::string("pen ") + StyleName(pen.GetStyle()) + " " + std::to_string(pen.GetWidth()) +
           " " + Hex(pen.GetColor());
}

std::string CRecordingDC::Describe(const CBrush& brush) {
    return "brush " + Hex(brush.GetColor());
}

std::string CRecordingDC::Text() const {
    std::string s;
    for (const std::string& line : m_calls) {
        s += line;
        s += '\n';
    }
    return s;
}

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
void CRecordingDC::DoFillRect(const CRect& rect, const CBrush& brush) {
    m_calls.push_back("FillRect " + Box(rect) + " " + Describe(brush));
}
void CRecordingDC::DoFillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
    m_calls.push_back("FillSolidRect " + Pt(x, y) + " " + Pt(cx, cy) + " " + Hex(clr));
}
void CRecordingDC::DoMoveTo(int x, int y) {
    m_calls.push_back("MoveTo " + Pt(x, y));
}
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
