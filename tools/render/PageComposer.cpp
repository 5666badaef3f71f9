#include "tools/render/PageComposer.h"

#include <algorithm>
#include <cmath>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "framework/qt/PainterDC.h"
#include "tools/render/MazeRenderer.h"

namespace {

// Around the page's parts, in millimetres.
constexpr double kTitleMm = 12.0;      // the title's line
constexpr double kNamesMm = 12.0;      // the name and date line
constexpr double kFurnitureGapMm = 3;  // between those and the mazes
constexpr double kBandMm = 7.0;        // a mark's strip, one maze a page
constexpr double kSmallBandMm = 5.0;   // the same, several mazes a page
constexpr double kSmallCaptionMm = 6.0;
constexpr double kGapAcrossMm = 8.0;  // between the mazes of a row
constexpr double kGapDownMm = 6.0;    // between rows of mazes
constexpr double kRuleMm = 0.3;       // the name and date lines

// The picture's mark strip: 6 units, at least 18 pixels.
constexpr int kPictureBandUnits = 6;
constexpr int kPictureBandLeast = 18;

// The type of every text: a plain sans serif, the same wherever the file is made, and one
// face only, at any size. A PDF embeds each face it uses, in an order that its writer takes
// from a hash table seeded anew in every process; with a single face there is no order, and
// the same options give the same bytes.
QFont SheetFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// The grids that n mazes can be laid out in, rows by columns, the squarest first.
struct CGrid {
    int nRows;
    int nCols;
};
std::vector<CGrid> GridsFor(int n) {
    switch (n) {
        case 2:
            return {{2, 1}, {1, 2}};
        case 4:
            return {{2, 2}, {4, 1}, {1, 4}};
        case 6:
            return {{3, 2}, {2, 3}, {6, 1}, {1, 6}};
        default:
            return {{1, 1}};
    }
}

// An arrow along the y axis at x, from y0 to its tip at y1, as one filled outline: a shaft
// fShaft wide and a head fHead wide and fLength long.
QPainterPath Arrow(double x, double y0, double y1, double fShaft, double fHead, double fLength) {
    const double d = y1 > y0 ? 1.0 : -1.0;
    const double yNeck = y1 - d * fLength;
    QPainterPath path;
    path.moveTo(x - fShaft / 2, y0);
    path.lineTo(x - fShaft / 2, yNeck);
    path.lineTo(x - fHead / 2, yNeck);
    path.lineTo(x, y1);
    path.lineTo(x + fHead / 2, yNeck);
    path.lineTo(x + fShaft / 2, yNeck);
    path.lineTo(x + fShaft / 2, y0);
    path.closeSubpath();
    return path;
}

}  // namespace

CPageComposer::CPageComposer(CMazeRenderer& renderer, const CSheetContent& content)
    : m_renderer(renderer), m_content(content) {}

CStrokeRule CPageComposer::Strokes(int nUnit, double fBaseScale, double fMmPerLogical) const {
    const int nWeight = m_content.style.GetWeight();
    CStrokeRule rule;
    if (fMmPerLogical <= 0 && fBaseScale == 1.0 && nWeight == 100) {
        return rule;  // the program's own walls
    }
    rule.fScale = fBaseScale * nWeight / 100.0;
    rule.nMin = 1;
    if (fMmPerLogical > 0) {
        rule.nMin =
            std::max(1, static_cast<int>(std::ceil(MIN_WALL_MM * nWeight / 100.0 / fMmPerLogical)));
    }
    // A wall covers half its width on each side of its line: at most a quarter of the
    // passage's 4 units on each side, so that half the passage always stays open.
    rule.nMax = std::max(3, 2 * nUnit);
    rule.nMin = std::min(rule.nMin, rule.nMax);
    return rule;
}

// ---- pictures ----------------------------------------------------------------------

int CPageComposer::MarkBand(int nUnit) const {
    return m_content.bMarks ? std::max(kPictureBandLeast, kPictureBandUnits * nUnit) : 0;
}

QSize CPageComposer::PictureSize(int nUnit, int nMargin, BOOL bFooter) const {
    const QSize maze = m_renderer.PictureSize(nUnit, bFooter);
    return QSize(maze.width() + 2 * nMargin, maze.height() + 2 * MarkBand(nUnit) + 2 * nMargin);
}

QRect CPageComposer::PictureMaze(int nUnit, int nMargin) const {
    const QSize maze = m_renderer.PictureSize(nUnit, FALSE);
    return QRect(QPoint(nMargin, nMargin + MarkBand(nUnit)), maze);
}

void CPageComposer::PaintPicture(QPainter* pPainter, int nUnit, int nDpi, int nMargin,
                                 BOOL bSolution, const QString& strFooter) {
    const QSize size = PictureSize(nUnit, nMargin, !strFooter.isEmpty());
    const QRect maze = PictureMaze(nUnit, nMargin);
    pPainter->fillRect(QRect(QPoint(0, 0), size), Qt::white);
    // On paper a pixel is 25.4 / dpi mm, and walls keep the proportion of the screen's at
    // unit 4: 3 pixels to a cell of 40.
    const CStrokeRule strokes =
        nDpi > 0 ? Strokes(nUnit, nUnit / 4.0, 25.4 / nDpi) : Strokes(nUnit, 1.0, 0);
    const bool bMoved = maze.topLeft() != QPoint(0, 0);
    if (bMoved) {
        pPainter->save();
        pPainter->translate(maze.topLeft());
    }
    {
        CPainterDC dc(pPainter, FALSE);
        m_renderer.Draw(&dc, nUnit, bSolution, m_content.style, strokes);
    }
    if (m_content.bMarks) {
        const double fCell = 10.0 * nUnit;
        PaintMarks(pPainter, maze.width(), maze.height(), fCell, MarkBand(nUnit));
    }
    if (bMoved) {
        pPainter->restore();
    }
    if (!strFooter.isEmpty()) {
        const int nStrip = m_renderer.FooterHeight(nUnit);
        QFont font = SheetFont();
        font.setPixelSize(std::max(9, nStrip * 6 / 10));
        pPainter->setFont(font);
        pPainter->setPen(Qt::black);
        pPainter->drawText(
            QRect(maze.left(), maze.bottom() + 1 + MarkBand(nUnit), maze.width(), nStrip),
            Qt::AlignCenter, strFooter);
    }
}

// ---- marks -------------------------------------------------------------------------

// The start mark points down into the entrance in the middle of the first cell's north
// edge; the finish mark points down, out of the exit in the middle of the last cell's
// south edge. Each label sits beside its arrow, toward the middle of the maze, when the
// maze is wide enough for it.
void CPageComposer::PaintMarks(QPainter* pPainter, double fWidth, double fHeight, double fCell,
                               double fBand) const {
    const double fShaft = std::max(1.0, 0.14 * fBand);
    const double fHead = 0.55 * fBand;
    const double fLength = 0.45 * fBand;
    const double fGap = 0.06 * fBand;
    const double xStart = fCell / 2;
    const double xFinish = fWidth - fCell / 2;

    pPainter->save();
    pPainter->setRenderHint(QPainter::Antialiasing, true);
    pPainter->setPen(Qt::NoPen);
    const COLORREF crStart = m_content.style.StartColour();
    const COLORREF crFinish = m_content.style.FinishColour();
    const QColor start(GetRValue(crStart), GetGValue(crStart), GetBValue(crStart));
    const QColor finish(GetRValue(crFinish), GetGValue(crFinish), GetBValue(crFinish));
    pPainter->setBrush(start);
    pPainter->drawPath(Arrow(xStart, -fBand + fGap, -fGap, fShaft, fHead, fLength));
    pPainter->setBrush(finish);
    pPainter->drawPath(
        Arrow(xFinish, fHeight + fGap, fHeight + fBand - fGap, fShaft, fHead, fLength));

    QFont font = SheetFont();
    font.setPixelSize(std::max(1, static_cast<int>(0.5 * fBand)));
    pPainter->setFont(font);
    const QFontMetricsF metrics(font, pPainter->device());
    const double fSpace = fHead / 2 + 0.25 * fBand;
    const QString strStart = QStringLiteral("Start");
    const QString strFinish = QStringLiteral("Finish");
    const double fStartWidth = metrics.horizontalAdvance(strStart);
    const double fFinishWidth = metrics.horizontalAdvance(strFinish);
    if (xStart + fSpace + fStartWidth <= fWidth) {
        pPainter->setPen(start);
        pPainter->drawText(QRectF(xStart + fSpace, -fBand, fStartWidth + fBand, fBand),
                           Qt::AlignLeft | Qt::AlignVCenter, strStart);
    }
    if (xFinish - fSpace - fFinishWidth >= 0) {
        pPainter->setPen(finish);
        pPainter->drawText(
            QRectF(xFinish - fSpace - fFinishWidth - fBand, fHeight, fFinishWidth + fBand, fBand),
            Qt::AlignRight | Qt::AlignVCenter, strFinish);
    }
    pPainter->restore();
}

// ---- pages -------------------------------------------------------------------------

void CPageComposer::LayOutPage(const QRectF& area, double fDpi, BOOL bCaptions) {
    m_area = area;
    m_fDpi = fDpi;
    m_bCaptions = bCaptions;
    const int nPerPage = m_content.nPerPage;
    m_fTitle = m_content.strTitle.isEmpty() ? 0.0 : Mm(kTitleMm);
    m_fNames = m_content.bNameLine ? Mm(kNamesMm) : 0.0;
    m_fBand = m_content.bMarks ? Mm(nPerPage == 1 ? kBandMm : kSmallBandMm) : 0.0;
    m_fCaption = !bCaptions ? 0.0 : nPerPage == 1 ? fDpi / 3.0 : Mm(kSmallCaptionMm);
    const double fTop =
        area.top() + m_fTitle + m_fNames + (m_fTitle + m_fNames > 0 ? Mm(kFurnitureGapMm) : 0);
    const double fHeight = std::max(1.0, area.bottom() - fTop);
    const double nRows = m_content.size.GetRows();
    const double nCols = m_content.size.GetCols();

    // The grid and the turn that give the largest cells; the first found wins a tie, so a
    // maze is turned only when that makes it larger. Only a maze whose shape goes against
    // its place's is turned (a landscape-shaped maze in a portrait place, or the other way
    // round): a square one, or one that already lies the way its place does, stays upright
    // even where its mark strips would fit better turned.
    m_fCell = -1;
    CGrid best{1, 1};
    for (const CGrid& g : GridsFor(nPerPage)) {
        const double fSlotW = (area.width() - (g.nCols - 1) * Mm(kGapAcrossMm)) / g.nCols;
        const double fSlotH = (fHeight - (g.nRows - 1) * Mm(kGapDownMm)) / g.nRows - m_fCaption;
        const bool bAgainst = nRows != nCols && (nCols > nRows) != (fSlotW > fSlotH);
        for (const bool bTurned : {false, true}) {
            if (bTurned && !bAgainst) {
                continue;
            }
            const double fCell = bTurned ? std::min((fSlotW - 2 * m_fBand) / nRows, fSlotH / nCols)
                                         : std::min(fSlotW / nCols, (fSlotH - 2 * m_fBand) / nRows);
            if (fCell > m_fCell) {
                m_fCell = fCell;
                m_bTurned = bTurned;
                best = g;
            }
        }
    }
    m_fCell = std::max(m_fCell, 1.0);
    m_slots.clear();
    const double fSlotW = (area.width() - (best.nCols - 1) * Mm(kGapAcrossMm)) / best.nCols;
    const double fSlotH = (fHeight - (best.nRows - 1) * Mm(kGapDownMm)) / best.nRows;
    for (int i = 0; i < best.nRows * best.nCols && i < nPerPage; ++i) {
        const int r = i / best.nCols;
        const int c = i % best.nCols;
        m_slots.push_back(CSlot{QRectF(area.left() + c * (fSlotW + Mm(kGapAcrossMm)),
                                       fTop + r * (fSlotH + Mm(kGapDownMm)), fSlotW, fSlotH)});
    }
}

QRectF CPageComposer::SlotMaze(int nSlot) const {
    const QRectF& slot = m_slots[static_cast<std::size_t>(nSlot)].rect;
    const double fW = m_fCell * m_content.size.GetCols();
    const double fH = m_fCell * m_content.size.GetRows();
    // The block: the field and its two mark strips, across the field's north and south
    // edges, which a turn brings to its west and east.
    const double fBlockW = m_bTurned ? fH + 2 * m_fBand : fW;
    const double fLeft = slot.left() + (slot.width() - fBlockW) / 2;
    return m_bTurned ? QRectF(fLeft + m_fBand, slot.top(), fH, fW)
                     : QRectF(fLeft, slot.top() + m_fBand, fW, fH);
}

void CPageComposer::PaintFurniture(QPainter* pPainter, BOOL bAnswers) {
    pPainter->save();
    pPainter->setPen(Qt::black);
    if (!m_content.strTitle.isEmpty()) {
        // The title at 18 points, smaller (to 8) when it is too long for the page, and cut
        // short with an ellipsis when even that is too long.
        QFont font = SheetFont();
        font.setPointSizeF(18.0);
        double fWidth =
            QFontMetricsF(font, pPainter->device()).horizontalAdvance(m_content.strTitle);
        if (fWidth > m_area.width()) {
            font.setPointSizeF(std::max(8.0, 18.0 * m_area.width() / fWidth));
        }
        const QFontMetricsF metrics(font, pPainter->device());
        pPainter->setFont(font);
        pPainter->drawText(QRectF(m_area.left(), m_area.top(), m_area.width(), m_fTitle),
                           Qt::AlignCenter,
                           metrics.elidedText(m_content.strTitle, Qt::ElideRight, m_area.width()));
    }
    if (m_content.bNameLine && !bAnswers) {
        QFont font = SheetFont();
        font.setPointSizeF(12.0);
        pPainter->setFont(font);
        const QFontMetricsF metrics(font, pPainter->device());
        const double fTop = m_area.top() + m_fTitle;
        const double fBaseline = fTop + 0.7 * m_fNames;
        const double fSplit = m_area.left() + 0.62 * m_area.width();
        QPen rule(Qt::black);
        rule.setWidthF(Mm(kRuleMm));
        auto field = [&](const QString& strLabel, double fFrom, double fTo) {
            pPainter->setPen(Qt::black);
            pPainter->drawText(QPointF(fFrom, fBaseline), strLabel);
            pPainter->setPen(rule);
            const double fStart = fFrom + metrics.horizontalAdvance(strLabel) + Mm(2);
            pPainter->drawLine(QPointF(fStart, fBaseline + Mm(0.8)),
                               QPointF(fTo, fBaseline + Mm(0.8)));
        };
        field(QStringLiteral("Name"), m_area.left(), fSplit - Mm(6));
        field(QStringLiteral("Date"), fSplit, m_area.right());
    }
    pPainter->restore();
}

void CPageComposer::PaintSlot(QPainter* pPainter, int nSlot, BOOL bSolution,
                              const QString& strCaption) {
    const QRectF field = SlotMaze(nSlot);
    const double fW = m_fCell * m_content.size.GetCols();
    const double fH = m_fCell * m_content.size.GetRows();
    // The view's printing layout at SHEET_UNIT: a cell of 10 * SHEET_UNIT hundredths of an
    // inch, which the painter scales to a cell of m_fCell pixels.
    const double fScale = m_fCell / (10.0 * SHEET_UNIT * m_fDpi / 100.0);
    const CStrokeRule strokes = Strokes(SHEET_UNIT, SHEET_UNIT / 4.0, 0.254 * fScale);

    pPainter->save();
    // From here the origin is the field's top-left corner as the maze sees it, x along its
    // rows and y down its columns, in page pixels.
    if (m_bTurned) {
        pPainter->translate(field.left(), field.bottom());
        pPainter->rotate(-90.0);
    } else {
        pPainter->translate(field.topLeft());
    }
    pPainter->save();
    pPainter->scale(fScale, fScale);
    {
        CPainterDC dc(pPainter, TRUE);
        m_renderer.Draw(&dc, SHEET_UNIT, bSolution, m_content.style, strokes);
    }
    pPainter->restore();
    if (m_content.bMarks) {
        PaintMarks(pPainter, fW, fH, m_fCell, m_fBand);
    }
    pPainter->restore();

    if (!strCaption.isEmpty() && m_bCaptions) {
        const QRectF& slot = m_slots[static_cast<std::size_t>(nSlot)].rect;
        const double fBlockBottom = m_bTurned ? field.bottom() : field.bottom() + m_fBand;
        QFont font = SheetFont();
        font.setPointSizeF(m_content.nPerPage == 1 ? 11.0 : 9.0);
        pPainter->save();
        pPainter->setFont(font);
        pPainter->setPen(Qt::black);
        pPainter->drawText(QRectF(slot.left(), fBlockBottom, slot.width(), m_fCaption),
                           Qt::AlignCenter, strCaption);
        pPainter->restore();
    }
}
