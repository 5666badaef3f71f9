// A device context that draws nothing and writes each call as one line of text with its
// logical arguments, e.g. "Pie 52,72 69,89 61,72 61,88" or "SelectObject pen solid 3 000000".
// Colours are COLORREF values in six hex digits (0xBBGGRR).
#pragma once

#include <string>
#include <vector>

#include "DC.h"

class CRecordingDC : public CDC {
public:
    explicit CRecordingDC(BOOL bPrinting = FALSE) { m_bPrinting = bPrinting; }

    const std::vector<std::string>& Calls() const { return m_calls; }
    // All calls, one per line, each line ending in '\n'.
    std::string Text() const;
    void Clear() { m_calls.clear(); }

    static std::string Describe(const CPen& pen);
    static std::string Describe(const CBrush& brush);

    int StartDoc(const char* pszDocName) override;
    int StartPage() override;
    int EndPage() override;
    int EndDoc() override;
    int AbortDoc() override;

protected:
    void DoSetMapMode(int nMapMode) override;
    void DoSelectPen(const CPen& pen) override;
    void DoSelectBrush(const CBrush& brush) override;
    void DoFillRect(const CRect& rect, const CBrush& brush) override;
    void DoFillSolidRect(int x, int y, int cx, int cy, COLORREF clr) override;
    void DoMoveTo(int x, int y) override;
    void DoLineTo(CPoint from, CPoint to, const CPen& pen) override;
    void DoArc(const CRect& box, CPoint start, CPoint end, const CPen& pen) override;
    void DoPie(const CRect& box, CPoint start, CPoint end, const CPen& pen,
               const CBrush& brush) override;
    void DoPolygon(const CPoint* lpPoints, int nCount, const CPen& pen,
                   const CBrush& brush) override;

private:
    std::vector<std::string> m_calls;
};
