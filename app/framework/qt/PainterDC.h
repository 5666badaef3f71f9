// A device context that draws with a QPainter: on a widget, a printer, a preview page, an
// image, an SVG or a PDF file. Logical coordinates go through CMapping at the resolution of
// the painter's device; each drawing call then becomes one or two painter calls.
#pragma once

#include <QBrush>
#include <QPainter>
#include <QPen>

#include "app/framework/DC.h"
#include "app/framework/Mapping.h"

class QPainterPath;

class CPainterDC : public CDC {
public:
    // Whether the device context turns on the painter's antialiasing.
    static constexpr bool kAntialias = true;

    // Draws with pPainter, which must outlive this device context. bPrinting is what
    // IsPrinting reports (printer and print-preview pages). Without a painter, or with one
    // that is not active, every call draws nothing and Qt warns that it is not active.
    explicit CPainterDC(QPainter* pPainter, BOOL bPrinting = FALSE);

    QPainter* GetPainter() const { return m_pPainter; }
    const CMapping& GetMapping() const { return m_mapping; }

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

private:
    // Rebuilds m_pen from the selected pen's attributes: its width depends on the mapping.
    void UpdatePen();
    // The inside of a figure with the selected brush, no outline.
    void Fill(const QPainterPath& path);
    // The outline of a figure with the selected pen, nothing inside.
    void Stroke(const QPainterPath& path);

    QPainter m_inactive;  // stands in for a missing painter
    QPainter* m_pPainter;
    CMapping m_mapping;
    int m_nPenStyle = PS_SOLID;
    int m_nPenWidth = 1;
    COLORREF m_crPen = 0;
    QPen m_pen;
    QBrush m_brush;
};
