// A device context that draws through another one in a render style: every colour of a
// fill, a pen or a brush goes through the style's map, and every visible pen's width through
// a stroke rule. The view and the cell painter draw into it exactly as into any device
// context; the device context below sees the same calls in the same order, with the
// style's tools.
#pragma once

#include <memory>
#include <vector>

#include "framework/DC.h"
#include "sheets/RenderStyle.h"

class CStyleDC : public CDC {
public:
    // pTarget must outlive this device context, which reports printing when it does and
    // selects back the target's pen and brush when it goes.
    CStyleDC(CDC* pTarget, const CRenderStyle& style, const CStrokeRule& strokes);
    ~CStyleDC() override;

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
    // The style's tool for a tool of the program's, made once and kept while this device
    // context lives, so that the target always sees the same tool for the same one, and
    // different tools for different ones.
    CPen* StyledPen(const CPen& pen);
    CBrush* StyledBrush(const CBrush& brush);

    CDC* m_pTarget;
    CRenderStyle m_style;
    CStrokeRule m_strokes;
    CPen* m_pTargetPen;
    CBrush* m_pTargetBrush;
    // The styled tools, each with the tool of the program's that it stands for.
    struct CStyledPen {
        int nStyle;
        int nWidth;
        COLORREF clr;
        std::unique_ptr<CPen> pStyled;
    };
    struct CStyledBrush {
        COLORREF clr;
        std::unique_ptr<CBrush> pStyled;
    };
    std::vector<CStyledPen> m_pens;
    std::vector<CStyledBrush> m_brushes;
};
