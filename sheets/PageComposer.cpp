#include "sheets/PageComposer.h"

#include <algorithm>
#include <cmath>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "framework/qt/PainterDC.h"
#include "sheets/MazeRenderer.h"

namespace {

// Around the page's parts, in millimetres.
constexpr double kTitleMm = 12.0;      // the title's line
constexpr double kNamesMm = 12.0;      // the name and date line
constexpr double kFurnitureGapMm = 3;  // between those and the mazes
constexpr double kBandMm = 7.0;        // a mark's strip, one maze a page
constexpr double kSmallBandMm = 5.0;   // the same, several mazes a page
constexpr double kSmallCaptionMm = 6.0;
constexpr double kGapAcrossMm = 8.0;      // between the mazes of a row
constexpr double kGapDownMm = 6.0;        // between rows of mazes
constexpr double kRuleMm = 0.3;           // the name and date lines
constexpr double kLegendCellMm = 7.0;     // the legend's square: a crossing, half its neighbours
constexpr double kLegendGapMm = 1.5;      // between the legend and the mazes
constexpr double kLegendColumnMm = 36.0;  // the legend's column beside the mazes, at most
constexpr double kLegendPoints = 9.0;
// The least share of their size that the mazes keep when they make room for the legend,
// before it goes into a maze's strip instead.
constexpr double kLegendLeast = 0.97;

// What the legend says beside its crossing.
const char* const kLegendWords = "Where two passages cross, one runs under the other.";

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

// Draws text in box, and nothing outside it: a text that would reach out of its box (marks
// stacked over a letter, say) is cut at the box's edges.
void DrawTextIn(QPainter* pPainter, const QRectF& box, int nFlags, const QString& strText) {
    pPainter->save();
    pPainter->setClipRect(box, Qt::IntersectClip);
    pPainter->drawText(box, nFlags, strText);
    pPainter->restore();
}

void DrawTextAt(QPainter* pPainter, const QRectF& box, QPointF baseline, const QString& strText) {
    pPainter->save();
    pPainter->setClipRect(box, Qt::IntersectClip);
    pPainter->drawText(baseline, strText);
    pPainter->restore();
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
    // passage's 4 units on each side, so that half the passage always stays open, even
    // where that leaves a wall thinner than the least.
    rule.nMax = std::max(3, 2 * nUnit);
    return rule;
}

// The view's printing layout at SHEET_UNIT: a cell of 10 * SHEET_UNIT hundredths of an inch,
// which the painter scales to a cell of fSize pixels.
double CPageComposer::SheetScale(double fSize) const {
    return fSize / (10.0 * SHEET_UNIT * m_fDpi / 100.0);
}

CStrokeRule CPageComposer::SheetStrokes(double fSize) const {
    return Strokes(SHEET_UNIT, SHEET_UNIT / 4.0, 0.254 * SheetScale(fSize));
}

double CPageComposer::WallWidth() const {
    // The cell painter's wall pen is 3 logical units wide; a logical unit is a hundredth of
    // an inch before the scale.
    return SheetStrokes(m_fCell).Width(3) * SheetScale(m_fCell) * m_fDpi / 100.0;
}

// ---- marks -------------------------------------------------------------------------

QFont CPageComposer::LabelFont(double fSize) {
    QFont font = SheetFont();
    font.setPixelSize(std::max(1, static_cast<int>(0.5 * fSize)));
    return font;
}

double CPageComposer::LabelWidth(double fSize) {
    const QFontMetricsF metrics(LabelFont(fSize));
    return std::max(metrics.horizontalAdvance(QStringLiteral("Start")),
                    metrics.horizontalAdvance(QStringLiteral("Finish")));
}

// The start mark points down into the entrance in the middle of the first cell's north
// edge; the finish mark points down, out of the exit in the middle of the last cell's
// south edge. Each arrow runs across its strip; its head and shaft keep the marks' size
// when a strip is wider.
void CPageComposer::PaintArrows(QPainter* pPainter, double fWidth, double fHeight, double fCell,
                                double fBand, double fSize) const {
    const double fShaft = std::max(1.0, 0.14 * fSize);
    const double fHead = 0.55 * fSize;
    const double fLength = 0.45 * fSize;
    const double fGap = 0.06 * fSize;
    pPainter->save();
    pPainter->setRenderHint(QPainter::Antialiasing, true);
    pPainter->setPen(Qt::NoPen);
    const COLORREF crStart = m_content.style.StartColour();
    const COLORREF crFinish = m_content.style.FinishColour();
    pPainter->setBrush(QColor(GetRValue(crStart), GetGValue(crStart), GetBValue(crStart)));
    pPainter->drawPath(Arrow(fCell / 2, -fBand + fGap, -fGap, fShaft, fHead, fLength));
    pPainter->setBrush(QColor(GetRValue(crFinish), GetGValue(crFinish), GetBValue(crFinish)));
    pPainter->drawPath(
        Arrow(fWidth - fCell / 2, fHeight + fGap, fHeight + fBand - fGap, fShaft, fHead, fLength));
    pPainter->restore();
}

// Each label sits in its arrow's strip, beside the arrow toward the middle of the maze, when
// there is room for it.
void CPageComposer::PaintLabels(QPainter* pPainter, double fWidth, double fHeight, double fCell,
                                double fBand, double fRoom) const {
    const QFont font = LabelFont(fBand);
    const QFontMetricsF metrics(font);
    const double fSpace = 0.55 * fBand / 2 + 0.25 * fBand;
    const double xStart = fCell / 2;
    const double xFinish = fWidth - fCell / 2;
    const QString strStart = QStringLiteral("Start");
    const QString strFinish = QStringLiteral("Finish");
    const double fStartWidth = metrics.horizontalAdvance(strStart);
    const double fFinishWidth = metrics.horizontalAdvance(strFinish);
    const COLORREF crStart = m_content.style.StartColour();
    const COLORREF crFinish = m_content.style.FinishColour();
    pPainter->save();
    pPainter->setFont(font);
    if (xStart + fSpace + fStartWidth <= fWidth + fRoom) {
        pPainter->setPen(QColor(GetRValue(crStart), GetGValue(crStart), GetBValue(crStart)));
        const double fRight = std::min(xStart + fSpace + fStartWidth + fBand, fWidth + fRoom);
        DrawTextIn(pPainter, QRectF(xStart + fSpace, -fBand, fRight - xStart - fSpace, fBand),
                   Qt::AlignLeft | Qt::AlignVCenter, strStart);
    }
    if (xFinish - fSpace - fFinishWidth >= -fRoom) {
        pPainter->setPen(QColor(GetRValue(crFinish), GetGValue(crFinish), GetBValue(crFinish)));
        const double fLeft = std::max(xFinish - fSpace - fFinishWidth - fBand, -fRoom);
        DrawTextIn(pPainter, QRectF(fLeft, fHeight, xFinish - fSpace - fLeft, fBand),
                   Qt::AlignRight | Qt::AlignVCenter, strFinish);
    }
    pPainter->restore();
}

// ---- pictures ----------------------------------------------------------------------

int CPageComposer::MarkBand(int nUnit) const {
    return m_content.bMarks ? std::max(kPictureBandLeast, kPictureBandUnits * nUnit) : 0;
}

int CPageComposer::PictureWidth(int nUnit, const QString& strFooter) const {
    const int nMaze = m_renderer.PictureSize(nUnit, FALSE).width();
    double fNeed = nMaze;
    if (!strFooter.isEmpty()) {
        // The footer's text and half a strip's height on either side of it.
        const int nStrip = m_renderer.FooterHeight(nUnit);
        QFont font = SheetFont();
        font.setPixelSize(std::max(9, nStrip * 6 / 10));
        fNeed = std::max(fNeed, QFontMetricsF(font).horizontalAdvance(strFooter) + nStrip);
    }
    if (m_content.bMarks) {
        // Each label from its arrow toward the middle, the maze in the middle of the
        // picture: the start label's right end and the finish label's left end inside it.
        const double fBand = MarkBand(nUnit);
        const double fReach = 5.0 * nUnit + 0.55 * fBand / 2 + 0.25 * fBand + LabelWidth(fBand);
        fNeed = std::max(fNeed, 2 * fReach - nMaze + 1);
    }
    int nWidth = static_cast<int>(std::ceil(fNeed));
    // The same white on both sides.
    nWidth += (nWidth - nMaze) % 2;
    return nWidth;
}

QSize CPageComposer::PictureSize(int nUnit, int nMargin, const QString& strFooter) const {
    const QSize maze = m_renderer.PictureSize(nUnit, !strFooter.isEmpty());
    return QSize(PictureWidth(nUnit, strFooter) + 2 * nMargin,
                 maze.height() + 2 * MarkBand(nUnit) + 2 * nMargin);
}

QRect CPageComposer::PictureMaze(int nUnit, int nMargin, const QString& strFooter) const {
    const QSize maze = m_renderer.PictureSize(nUnit, FALSE);
    const int nSide = (PictureWidth(nUnit, strFooter) - maze.width()) / 2;
    return QRect(QPoint(nMargin + nSide, nMargin + MarkBand(nUnit)), maze);
}

void CPageComposer::PaintPicture(QPainter* pPainter, int nUnit, int nDpi, int nMargin,
                                 BOOL bSolution, const QString& strFooter) {
    const QSize size = PictureSize(nUnit, nMargin, strFooter);
    const QRect maze = PictureMaze(nUnit, nMargin, strFooter);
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
        const double fBand = MarkBand(nUnit);
        PaintArrows(pPainter, maze.width(), maze.height(), fCell, fBand, fBand);
        PaintLabels(pPainter, maze.width(), maze.height(), fCell, fBand, maze.left() - nMargin);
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
        DrawTextIn(
            pPainter,
            QRect(nMargin, maze.bottom() + 1 + MarkBand(nUnit), size.width() - 2 * nMargin, nStrip),
            Qt::AlignCenter, strFooter);
    }
}

// ---- pages -------------------------------------------------------------------------

CPageComposer::CFit CPageComposer::Fit(double fWidth, double fHeight) const {
    const double nRows = m_content.size.GetRows();
    const double nCols = m_content.size.GetCols();
    // The grid and the turn that give the largest cells; the first found wins a tie, so a
    // maze is turned only when that makes it larger. Only a maze whose shape goes against
    // its place's is turned (a landscape-shaped maze in a portrait place, or the other way
    // round): a square one, or one that already lies the way its place does, stays upright
    // even where its mark strips would fit better turned.
    CFit best;
    for (const CGrid& g : GridsFor(m_content.nPerPage)) {
        const double fSlotW = (fWidth - (g.nCols - 1) * Mm(kGapAcrossMm)) / g.nCols;
        const double fSlotH = (fHeight - (g.nRows - 1) * Mm(kGapDownMm)) / g.nRows - m_fCaption;
        const bool bAgainst = nRows != nCols && (nCols > nRows) != (fSlotW > fSlotH);
        for (const bool bTurned : {false, true}) {
            if (bTurned && !bAgainst) {
                continue;
            }
            const double fCell =
                bTurned ? std::min((fSlotW - 2 * m_fTurnedBand) / nRows, fSlotH / nCols)
                        : std::min(fSlotW / nCols, (fSlotH - 2 * m_fMark) / nRows);
            if (fCell > best.fCell) {
                best = CFit{fCell, bTurned ? TRUE : FALSE, g.nRows, g.nCols};
            }
        }
    }
    best.fCell = std::max(best.fCell, 1.0);
    return best;
}

void CPageComposer::PlaceSlots(const CFit& fit, const QRectF& space) {
    m_fCell = fit.fCell;
    m_bTurned = fit.bTurned;
    m_fBand = m_bTurned ? m_fTurnedBand : m_fMark;
    m_slots.clear();
    const double fSlotW = (space.width() - (fit.nCols - 1) * Mm(kGapAcrossMm)) / fit.nCols;
    const double fSlotH = (space.height() - (fit.nRows - 1) * Mm(kGapDownMm)) / fit.nRows;
    for (int i = 0; i < fit.nRows * fit.nCols && i < m_content.nPerPage; ++i) {
        const int r = i / fit.nCols;
        const int c = i % fit.nCols;
        m_slots.push_back(
            CSlot{QRectF(space.left() + c * (fSlotW + Mm(kGapAcrossMm)),
                         space.top() + r * (fSlotH + Mm(kGapDownMm)), fSlotW, fSlotH)});
    }
}

double CPageComposer::UsedBottom() const {
    double fBottom = m_area.top();
    for (int i = 0; i < GetSlots(); ++i) {
        const QRectF field = SlotMaze(i);
        fBottom = std::max(fBottom, (m_bTurned ? field.bottom() : field.bottom() + m_fBand) +
                                        (m_bCaptions ? m_fCaption : 0.0));
    }
    return fBottom;
}

double CPageComposer::UsedSpareWidth() const {
    if (m_slots.empty()) {
        return 0.0;
    }
    const QRectF field = SlotMaze(0);
    const double fBlock = m_bTurned ? field.width() + 2 * m_fBand : field.width();
    int nCols = 0;
    for (const CSlot& slot : m_slots) {
        nCols += slot.rect.top() == m_slots.front().rect.top() ? 1 : 0;
    }
    return nCols * (m_slots.front().rect.width() - fBlock);
}

double CPageComposer::UsedRight() const {
    double fRight = m_area.left();
    for (int i = 0; i < GetSlots(); ++i) {
        const QRectF field = SlotMaze(i);
        fRight = std::max(fRight, m_bTurned ? field.right() + m_fBand : field.right());
    }
    return fRight;
}

void CPageComposer::LayOutPage(const QRectF& area, double fDpi, BOOL bCaptions) {
    m_area = area;
    m_fDpi = fDpi;
    m_bCaptions = bCaptions;
    const int nPerPage = m_content.nPerPage;
    m_fTitle = m_content.strTitle.isEmpty() ? 0.0 : Mm(kTitleMm);
    m_fNames = m_content.bNameLine ? Mm(kNamesMm) : 0.0;
    m_fMark = m_content.bMarks ? Mm(nPerPage == 1 ? kBandMm : kSmallBandMm) : 0.0;
    // Across a turned maze's strips a label lies upright, beside its arrow.
    m_fTurnedBand = m_content.bMarks ? std::max(m_fMark, LabelWidth(m_fMark) + Mm(1)) : 0.0;
    m_fCaption = !bCaptions ? 0.0 : nPerPage == 1 ? fDpi / 3.0 : Mm(kSmallCaptionMm);
    const double fTop =
        area.top() + m_fTitle + m_fNames + (m_fTitle + m_fNames > 0 ? Mm(kFurnitureGapMm) : 0);
    const QRectF space(area.left(), fTop, area.width(), std::max(1.0, area.bottom() - fTop));
    PlaceSlots(Fit(space.width(), space.height()), space);
    m_legend = QRectF();
    m_nLegend = LEGEND_NONE;
    if (!m_content.bLegend) {
        return;
    }
    // The legend: in a strip beneath the mazes, as high as its square, or in a column beside
    // them, as narrow as its square and its longest word. Where the mazes leave room for it
    // as they lie, it goes there. Else the mazes give it room, beneath or beside, whichever
    // leaves them larger (a column then takes all the width they can spare), unless that
    // takes more than a few hundredths of their size: then it goes, smaller, into the empty
    // part of the first maze's bottom strip, left of the finish, when it fits there.
    const double fStrip = Mm(kLegendCellMm) + Mm(kLegendGapMm);
    m_nLegend = LEGEND_BENEATH;
    if (area.bottom() - UsedBottom() >= fStrip) {
        m_legend =
            QRectF(area.left(), UsedBottom() + Mm(kLegendGapMm), area.width(), Mm(kLegendCellMm));
        return;
    }
    const CFit fit = Fit(space.width(), space.height());
    const QFontMetricsF words(LegendFont());
    double fNarrowest = Mm(kLegendCellMm);
    for (const QString& strWord : QString::fromUtf8(kLegendWords).split(' ')) {
        fNarrowest = std::max(fNarrowest, words.horizontalAdvance(strWord));
    }
    fNarrowest += Mm(1) + Mm(kLegendGapMm);
    const double fSpare =
        std::max(0.0, std::min(Mm(kLegendColumnMm + kLegendGapMm), UsedSpareWidth()));
    const double fColumn = std::max(fNarrowest, fSpare);
    const CFit beneath = Fit(space.width(), std::max(1.0, space.height() - fStrip));
    const CFit beside = Fit(std::max(1.0, space.width() - fColumn), space.height());
    if (std::max(beneath.fCell, beside.fCell) < kLegendLeast * fit.fCell && m_content.bMarks &&
        !m_bTurned) {
        // The first maze of the bottom row: its bottom strip, up to where the finish's label
        // begins.
        const int nFirst = (GetSlots() - 1) / fit.nCols * fit.nCols;
        const QRectF field = SlotMaze(nFirst);
        const QFontMetricsF labels(LabelFont(m_fMark));
        const double fFinish = m_fCell / 2 + 0.55 * m_fMark / 2 + 0.25 * m_fMark +
                               labels.horizontalAdvance(QStringLiteral("Finish")) + m_fMark;
        const QRectF room(field.left(), field.bottom(), field.width() - fFinish, m_fBand);
        m_nLegend = LEGEND_IN_MARKS;
        m_legend = room;
        if (LegendWords().right() <= room.right() && room.width() > 0) {
            return;
        }
        m_nLegend = LEGEND_BENEATH;
    }
    if (beneath.fCell >= beside.fCell) {
        PlaceSlots(beneath, QRectF(space.left(), space.top(), space.width(),
                                   std::max(1.0, space.height() - fStrip)));
        m_legend =
            QRectF(area.left(),
                   std::min(UsedBottom() + Mm(kLegendGapMm), area.bottom() - Mm(kLegendCellMm)),
                   area.width(), Mm(kLegendCellMm));
    } else {
        PlaceSlots(beside, QRectF(space.left(), space.top(), std::max(1.0, space.width() - fColumn),
                                  space.height()));
        const double fLeft = std::max(UsedRight(), area.right() - fColumn) + Mm(kLegendGapMm);
        m_legend = QRectF(fLeft, space.top(), area.right() - fLeft, UsedBottom() - space.top());
        m_nLegend = LEGEND_BESIDE;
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

// ---- the legend --------------------------------------------------------------------

// The legend's type, sized in device pixels so that it measures the same on any device.
QFont CPageComposer::LegendFont() const {
    if (m_nLegend == LEGEND_IN_MARKS) {
        return LabelFont(m_fMark);
    }
    QFont font = SheetFont();
    font.setPixelSize(std::max(1, static_cast<int>(kLegendPoints / 72.0 * m_fDpi)));
    return font;
}

// Beneath the mazes: the square at the left of the words, the two together in the strip's
// middle. Beside them: the square above the words, the two at the foot of the column. In a
// maze's strip: the square at the strip's left, as high as the strip, the words after it.
QRectF CPageComposer::LegendCell() const {
    switch (m_nLegend) {
        case LEGEND_BESIDE: {
            const double fCell = Mm(kLegendCellMm);
            return QRectF(m_legend.center().x() - fCell / 2, LegendWords().top() - Mm(1.5) - fCell,
                          fCell, fCell);
        }
        case LEGEND_IN_MARKS: {
            const double fCell = 0.9 * m_legend.height();
            return QRectF(m_legend.left(), m_legend.center().y() - fCell / 2, fCell, fCell);
        }
        default: {
            const double fCell = Mm(kLegendCellMm);
            const double fWords =
                QFontMetricsF(LegendFont()).horizontalAdvance(QString::fromUtf8(kLegendWords));
            const double fGroup = fCell + Mm(2.5) + fWords;
            return QRectF(m_legend.center().x() - fGroup / 2, m_legend.top(), fCell, fCell);
        }
    }
}

QRectF CPageComposer::LegendWords() const {
    const QFontMetricsF metrics(LegendFont());
    const QString strWords = QString::fromUtf8(kLegendWords);
    if (m_nLegend == LEGEND_BESIDE) {
        const QRectF lines = metrics.boundingRect(QRectF(0, 0, m_legend.width(), m_area.height()),
                                                  Qt::AlignHCenter | Qt::TextWordWrap, strWords);
        const double fHeight = lines.height() + Mm(0.5);
        return QRectF(m_legend.left(), m_legend.bottom() - fHeight, m_legend.width(), fHeight);
    }
    const QRectF cell = LegendCell();
    const double fGap = m_nLegend == LEGEND_IN_MARKS ? 0.4 * m_legend.height() : Mm(2.5);
    return QRectF(cell.right() + fGap, m_legend.top(), metrics.horizontalAdvance(strWords) + fGap,
                  m_legend.height());
}

void CPageComposer::PaintLegend(QPainter* pPainter) {
    // The crossing and half of each of its neighbours: the square is two cells across.
    const QRectF square = LegendCell();
    const double fCell = square.width() / 2;
    const double fScale = SheetScale(fCell);
    pPainter->save();
    pPainter->setClipRect(square, Qt::IntersectClip);
    // The crossing as the page's mazes show theirs: turned with them.
    if (m_bTurned) {
        pPainter->translate(square.left() + fCell / 2, square.bottom() - fCell / 2);
        pPainter->rotate(-90.0);
    } else {
        pPainter->translate(square.left() + fCell / 2, square.top() + fCell / 2);
    }
    pPainter->scale(fScale, fScale);
    {
        CPainterDC dc(pPainter, TRUE);
        m_renderer.DrawCrossing(&dc, SHEET_UNIT, m_content.style, SheetStrokes(fCell));
    }
    pPainter->restore();
    pPainter->save();
    pPainter->setFont(LegendFont());
    pPainter->setPen(Qt::black);
    DrawTextIn(pPainter, LegendWords(),
               m_nLegend == LEGEND_BESIDE ? Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap
                                          : Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8(kLegendWords));
    pPainter->restore();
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
        DrawTextIn(pPainter, QRectF(m_area.left(), m_area.top(), m_area.width(), m_fTitle),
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
            DrawTextAt(pPainter, QRectF(fFrom, fTop, fTo - fFrom, m_fNames),
                       QPointF(fFrom, fBaseline), strLabel);
            pPainter->setPen(rule);
            const double fStart = fFrom + metrics.horizontalAdvance(strLabel) + Mm(2);
            pPainter->drawLine(QPointF(fStart, fBaseline + Mm(0.8)),
                               QPointF(fTo, fBaseline + Mm(0.8)));
        };
        field(QStringLiteral("Name"), m_area.left(), fSplit - Mm(6));
        field(QStringLiteral("Date"), fSplit, m_area.right());
    }
    pPainter->restore();
    if (!m_legend.isEmpty()) {
        PaintLegend(pPainter);
    }
}

void CPageComposer::PaintSlot(QPainter* pPainter, int nSlot, BOOL bSolution,
                              const QString& strCaption) {
    const QRectF field = SlotMaze(nSlot);
    const double fW = m_fCell * m_content.size.GetCols();
    const double fH = m_fCell * m_content.size.GetRows();
    const double fScale = SheetScale(m_fCell);
    const CStrokeRule strokes = SheetStrokes(m_fCell);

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
        PaintArrows(pPainter, fW, fH, m_fCell, m_fBand, m_fMark);
        if (!m_bTurned) {
            PaintLabels(pPainter, fW, fH, m_fCell, m_fBand, 0.0);
        }
    }
    pPainter->restore();
    if (m_content.bMarks && m_bTurned) {
        // Upright, whatever the turn: each label across its strip, next to its arrow on the
        // side of the maze's middle, above the start at the bottom left and below the finish
        // at the top right.
        const QFont font = LabelFont(m_fMark);
        const double fHeight = QFontMetricsF(font).height();
        const double fOff = m_fCell / 2 + 0.55 * m_fMark / 2 + 0.1 * m_fMark;
        const double yStart = field.bottom() - fOff - fHeight;
        const double yFinish = field.top() + fOff;
        const COLORREF crStart = m_content.style.StartColour();
        const COLORREF crFinish = m_content.style.FinishColour();
        pPainter->save();
        pPainter->setFont(font);
        pPainter->setPen(QColor(GetRValue(crStart), GetGValue(crStart), GetBValue(crStart)));
        DrawTextIn(pPainter, QRectF(field.left() - m_fBand, yStart, m_fBand, fHeight),
                   Qt::AlignCenter, QStringLiteral("Start"));
        pPainter->setPen(QColor(GetRValue(crFinish), GetGValue(crFinish), GetBValue(crFinish)));
        DrawTextIn(pPainter, QRectF(field.right(), yFinish, m_fBand, fHeight), Qt::AlignCenter,
                   QStringLiteral("Finish"));
        pPainter->restore();
    }

    if (!strCaption.isEmpty() && m_bCaptions) {
        const QRectF& slot = m_slots[static_cast<std::size_t>(nSlot)].rect;
        const double fBlockBottom = m_bTurned ? field.bottom() : field.bottom() + m_fBand;
        QFont font = SheetFont();
        font.setPointSizeF(m_content.nPerPage == 1 ? 11.0 : 9.0);
        pPainter->save();
        pPainter->setFont(font);
        pPainter->setPen(Qt::black);
        DrawTextIn(pPainter, QRectF(slot.left(), fBlockBottom, slot.width(), m_fCaption),
                   Qt::AlignCenter, strCaption);
        pPainter->restore();
    }
}
