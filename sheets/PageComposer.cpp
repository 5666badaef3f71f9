#include "sheets/PageComposer.h"

#include <algorithm>
#include <cmath>

#include "framework/DC.h"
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

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The type of every text: a plain sans serif, the same wherever the file is made, and one
// face only, at any size. A PDF embeds each face it uses, in an order that its writer takes
// from a hash table seeded anew in every process; with a single face there is no order, and
// the same options give the same bytes.
BOOL CreateSheetFont(CFont& font, int nPixels) {
    return font.CreateFont(nPixels, CPageComposer::FACE, FF_SWISS);
}
BOOL CreateSheetPointFont(CFont& font, double fPoints) {
    return font.CreatePointFont(fPoints, CPageComposer::FACE, FF_SWISS);
}

// The advance of str in font on pDC, in its logical units.
double Advance(CDC* pDC, CFont& font, const std::string& str) {
    CFont* pOld = pDC->SelectObject(&font);
    const double fAdvance = pDC->GetTextExtent(str).cx;
    pDC->SelectObject(pOld);
    return fAdvance;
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
// fShaft wide and a head fHead wide and fLength long. Its seven corners go round it.
constexpr int kArrowPoints = 7;
void DrawArrow(CDC* pDC, double x, double y0, double y1, double fShaft, double fHead,
               double fLength) {
    const double d = y1 > y0 ? 1.0 : -1.0;
    const double yNeck = y1 - d * fLength;
    const CPointF points[kArrowPoints] = {
        {x - fShaft / 2, y0},   {x - fShaft / 2, yNeck}, {x - fHead / 2, yNeck}, {x, y1},
        {x + fHead / 2, yNeck}, {x + fShaft / 2, yNeck}, {x + fShaft / 2, y0}};
    pDC->Polygon(points, kArrowPoints);
}

// Draws text in box, and nothing outside it: a text that would reach out of its box (marks
// stacked over a letter, say) is cut at the box's edges.
void DrawTextIn(CDC* pDC, const CRectF& box, UINT nFormat, const std::string& strText) {
    pDC->SaveDC();
    pDC->IntersectClipRect(box);
    pDC->DrawText(strText, box, nFormat);
    pDC->RestoreDC(-1);
}

// The same with the text's baseline starting at (x, yBaseline).
void DrawTextAt(CDC* pDC, const CRectF& box, double x, double yBaseline,
                const std::string& strText) {
    pDC->SaveDC();
    pDC->IntersectClipRect(box);
    pDC->SetTextAlign(TA_LEFT | TA_BASELINE);
    pDC->TextOut(x, yBaseline, strText);
    pDC->RestoreDC(-1);
}

// One line, in the middle of its box across and down.
constexpr UINT kCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;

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

BOOL CPageComposer::CreateLabelFont(CFont& font, double fSize) {
    return CreateSheetFont(font, std::max(1, static_cast<int>(0.5 * fSize)));
}

double CPageComposer::LabelWidth(CDC* pDC, double fSize) {
    CFont font;
    CreateLabelFont(font, fSize);
    return std::max(Advance(pDC, font, "Start"), Advance(pDC, font, "Finish"));
}

// The start mark points down into the entrance in the middle of the first cell's north
// edge; the finish mark points down, out of the exit in the middle of the last cell's
// south edge. Each arrow runs across its strip; its head and shaft keep the marks' size
// when a strip is wider.
void CPageComposer::PaintArrows(CDC* pDC, double fWidth, double fHeight, double fCell, double fBand,
                                double fSize) const {
    const double fShaft = std::max(1.0, 0.14 * fSize);
    const double fHead = 0.55 * fSize;
    const double fLength = 0.45 * fSize;
    const double fGap = 0.06 * fSize;
    CPen none(PS_NULL, 0, kBlack);
    CBrush start(m_content.style.StartColour());
    CBrush finish(m_content.style.FinishColour());
    pDC->SaveDC();
    pDC->SelectObject(&none);
    pDC->SelectObject(&start);
    DrawArrow(pDC, fCell / 2, -fBand + fGap, -fGap, fShaft, fHead, fLength);
    pDC->SelectObject(&finish);
    DrawArrow(pDC, fWidth - fCell / 2, fHeight + fGap, fHeight + fBand - fGap, fShaft, fHead,
              fLength);
    pDC->RestoreDC(-1);
}

// Each label sits in its arrow's strip, beside the arrow toward the middle of the maze, when
// there is room for it.
void CPageComposer::PaintLabels(CDC* pDC, double fWidth, double fHeight, double fCell, double fBand,
                                double fRoom) const {
    CFont font;
    CreateLabelFont(font, fBand);
    const double fSpace = 0.55 * fBand / 2 + 0.25 * fBand;
    const double xStart = fCell / 2;
    const double xFinish = fWidth - fCell / 2;
    pDC->SaveDC();
    pDC->SelectObject(&font);
    const double fStartWidth = pDC->GetTextExtent("Start").cx;
    const double fFinishWidth = pDC->GetTextExtent("Finish").cx;
    if (xStart + fSpace + fStartWidth <= fWidth + fRoom) {
        pDC->SetTextColor(m_content.style.StartColour());
        const double fRight = std::min(xStart + fSpace + fStartWidth + fBand, fWidth + fRoom);
        DrawTextIn(pDC, CRectF(xStart + fSpace, -fBand, fRight - xStart - fSpace, fBand),
                   DT_LEFT | DT_VCENTER | DT_SINGLELINE, "Start");
    }
    if (xFinish - fSpace - fFinishWidth >= -fRoom) {
        pDC->SetTextColor(m_content.style.FinishColour());
        const double fLeft = std::max(xFinish - fSpace - fFinishWidth - fBand, -fRoom);
        DrawTextIn(pDC, CRectF(fLeft, fHeight, xFinish - fSpace - fLeft, fBand),
                   DT_RIGHT | DT_VCENTER | DT_SINGLELINE, "Finish");
    }
    pDC->RestoreDC(-1);
}

// ---- pictures ----------------------------------------------------------------------

int CPageComposer::MarkBand(int nUnit) const {
    return m_content.bMarks ? std::max(kPictureBandLeast, kPictureBandUnits * nUnit) : 0;
}

int CPageComposer::PictureWidth(CDC* pDC, int nUnit, const std::string& strFooter) const {
    const int nMaze = m_renderer.PictureSize(nUnit, FALSE).cx;
    double fNeed = nMaze;
    if (!strFooter.empty()) {
        // The footer's text and half a strip's height on either side of it.
        const int nStrip = m_renderer.FooterHeight(nUnit);
        CFont font;
        CreateSheetFont(font, std::max(9, nStrip * 6 / 10));
        fNeed = std::max(fNeed, Advance(pDC, font, strFooter) + nStrip);
    }
    if (m_content.bMarks) {
        // Each label from its arrow toward the middle, the maze in the middle of the
        // picture: the start label's right end and the finish label's left end inside it.
        const double fBand = MarkBand(nUnit);
        const double fReach =
            5.0 * nUnit + 0.55 * fBand / 2 + 0.25 * fBand + LabelWidth(pDC, fBand);
        fNeed = std::max(fNeed, 2 * fReach - nMaze + 1);
    }
    int nWidth = static_cast<int>(std::ceil(fNeed));
    // The same white on both sides.
    nWidth += (nWidth - nMaze) % 2;
    return nWidth;
}

CSize CPageComposer::PictureSize(CDC* pDC, int nUnit, int nMargin,
                                 const std::string& strFooter) const {
    const CSize maze = m_renderer.PictureSize(nUnit, !strFooter.empty());
    return CSize(PictureWidth(pDC, nUnit, strFooter) + 2 * nMargin,
                 maze.cy + 2 * MarkBand(nUnit) + 2 * nMargin);
}

CRect CPageComposer::PictureMaze(CDC* pDC, int nUnit, int nMargin,
                                 const std::string& strFooter) const {
    const CSize maze = m_renderer.PictureSize(nUnit, FALSE);
    const int nSide = (PictureWidth(pDC, nUnit, strFooter) - maze.cx) / 2;
    const int nLeft = nMargin + nSide;
    const int nTop = nMargin + MarkBand(nUnit);
    return CRect(nLeft, nTop, nLeft + maze.cx, nTop + maze.cy);
}

void CPageComposer::PaintPicture(CDC* pDC, int nUnit, int nDpi, int nMargin, BOOL bSolution,
                                 const std::string& strFooter) {
    const CSize size = PictureSize(pDC, nUnit, nMargin, strFooter);
    const CRect maze = PictureMaze(pDC, nUnit, nMargin, strFooter);
    pDC->FillSolidRect(0, 0, size.cx, size.cy, kWhite);
    // On paper a pixel is 25.4 / dpi mm, and walls keep the proportion of the screen's at
    // unit 4: 3 pixels to a cell of 40.
    const CStrokeRule strokes =
        nDpi > 0 ? Strokes(nUnit, nUnit / 4.0, 25.4 / nDpi) : Strokes(nUnit, 1.0, 0);
    pDC->SaveDC();
    if (maze.left != 0 || maze.top != 0) {
        pDC->ModifyWorldTransform(XFORM::Translation(maze.left, maze.top), MWT_LEFTMULTIPLY);
    }
    pDC->SaveDC();
    m_renderer.Draw(pDC, nUnit, bSolution, m_content.style, strokes);
    pDC->RestoreDC(-1);
    if (m_content.bMarks) {
        const double fCell = 10.0 * nUnit;
        const double fBand = MarkBand(nUnit);
        PaintArrows(pDC, maze.Width(), maze.Height(), fCell, fBand, fBand);
        PaintLabels(pDC, maze.Width(), maze.Height(), fCell, fBand, maze.left - nMargin);
    }
    pDC->RestoreDC(-1);
    if (!strFooter.empty()) {
        const int nStrip = m_renderer.FooterHeight(nUnit);
        CFont font;
        CreateSheetFont(font, std::max(9, nStrip * 6 / 10));
        pDC->SaveDC();
        pDC->SelectObject(&font);
        pDC->SetTextColor(kBlack);
        DrawTextIn(pDC,
                   CRectF(nMargin, maze.bottom + MarkBand(nUnit), size.cx - 2 * nMargin, nStrip),
                   kCentred, strFooter);
        pDC->RestoreDC(-1);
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

void CPageComposer::PlaceSlots(const CFit& fit, const CRectF& space) {
    m_fCell = fit.fCell;
    m_bTurned = fit.bTurned;
    m_fBand = m_bTurned ? m_fTurnedBand : m_fMark;
    m_slots.clear();
    const double fSlotW = (space.cx - (fit.nCols - 1) * Mm(kGapAcrossMm)) / fit.nCols;
    const double fSlotH = (space.cy - (fit.nRows - 1) * Mm(kGapDownMm)) / fit.nRows;
    for (int i = 0; i < fit.nRows * fit.nCols && i < m_content.nPerPage; ++i) {
        const int r = i / fit.nCols;
        const int c = i % fit.nCols;
        m_slots.push_back(CSlot{CRectF(space.x + c * (fSlotW + Mm(kGapAcrossMm)),
                                       space.y + r * (fSlotH + Mm(kGapDownMm)), fSlotW, fSlotH)});
    }
}

double CPageComposer::UsedBottom() const {
    double fBottom = m_area.y;
    for (int i = 0; i < GetSlots(); ++i) {
        const CRectF field = SlotMaze(i);
        fBottom = std::max(fBottom, (m_bTurned ? field.Bottom() : field.Bottom() + m_fBand) +
                                        (m_bCaptions ? m_fCaption : 0.0));
    }
    return fBottom;
}

double CPageComposer::UsedSpareWidth() const {
    if (m_slots.empty()) {
        return 0.0;
    }
    const CRectF field = SlotMaze(0);
    const double fBlock = m_bTurned ? field.cx + 2 * m_fBand : field.cx;
    int nCols = 0;
    for (const CSlot& slot : m_slots) {
        nCols += slot.rect.y == m_slots.front().rect.y ? 1 : 0;
    }
    return nCols * (m_slots.front().rect.cx - fBlock);
}

double CPageComposer::UsedRight() const {
    double fRight = m_area.x;
    for (int i = 0; i < GetSlots(); ++i) {
        const CRectF field = SlotMaze(i);
        fRight = std::max(fRight, m_bTurned ? field.Right() + m_fBand : field.Right());
    }
    return fRight;
}

void CPageComposer::LayOutPage(CDC* pDC, const CRectF& area, BOOL bCaptions) {
    m_area = area;
    m_fDpi = pDC->GetDeviceCaps(LOGPIXELSY);
    m_bCaptions = bCaptions;
    const int nPerPage = m_content.nPerPage;
    m_fTitle = m_content.strTitle.empty() ? 0.0 : Mm(kTitleMm);
    m_fNames = m_content.bNameLine ? Mm(kNamesMm) : 0.0;
    m_fMark = m_content.bMarks ? Mm(nPerPage == 1 ? kBandMm : kSmallBandMm) : 0.0;
    // Across a turned maze's strips a label lies upright, beside its arrow.
    m_fTurnedBand = m_content.bMarks ? std::max(m_fMark, LabelWidth(pDC, m_fMark) + Mm(1)) : 0.0;
    m_fCaption = !bCaptions ? 0.0 : nPerPage == 1 ? m_fDpi / 3.0 : Mm(kSmallCaptionMm);
    const double fTop =
        area.y + m_fTitle + m_fNames + (m_fTitle + m_fNames > 0 ? Mm(kFurnitureGapMm) : 0);
    const CRectF space(area.x, fTop, area.cx, std::max(1.0, area.Bottom() - fTop));
    PlaceSlots(Fit(space.cx, space.cy), space);
    m_legend = CRectF();
    m_legendCell = CRectF();
    m_legendWords = CRectF();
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
    auto placed = [&]() {
        m_legendCell = PlaceLegendCell(pDC);
        m_legendWords = PlaceLegendWords(pDC);
    };
    if (area.Bottom() - UsedBottom() >= fStrip) {
        m_legend = CRectF(area.x, UsedBottom() + Mm(kLegendGapMm), area.cx, Mm(kLegendCellMm));
        placed();
        return;
    }
    const CFit fit = Fit(space.cx, space.cy);
    CFont words;
    CreateLegendFont(words);
    double fNarrowest = Mm(kLegendCellMm);
    const std::string strWords = kLegendWords;
    for (std::size_t nFrom = 0; nFrom <= strWords.size();) {
        std::size_t nSpace = strWords.find(' ', nFrom);
        if (nSpace == std::string::npos) {
            nSpace = strWords.size();
        }
        fNarrowest =
            std::max(fNarrowest, Advance(pDC, words, strWords.substr(nFrom, nSpace - nFrom)));
        nFrom = nSpace + 1;
    }
    fNarrowest += Mm(1) + Mm(kLegendGapMm);
    const double fSpare =
        std::max(0.0, std::min(Mm(kLegendColumnMm + kLegendGapMm), UsedSpareWidth()));
    const double fColumn = std::max(fNarrowest, fSpare);
    const CFit beneath = Fit(space.cx, std::max(1.0, space.cy - fStrip));
    const CFit beside = Fit(std::max(1.0, space.cx - fColumn), space.cy);
    if (std::max(beneath.fCell, beside.fCell) < kLegendLeast * fit.fCell && m_content.bMarks &&
        !m_bTurned) {
        // The first maze of the bottom row: its bottom strip, up to where the finish's label
        // begins.
        const int nFirst = (GetSlots() - 1) / fit.nCols * fit.nCols;
        const CRectF field = SlotMaze(nFirst);
        CFont labels;
        CreateLabelFont(labels, m_fMark);
        const double fFinish = m_fCell / 2 + 0.55 * m_fMark / 2 + 0.25 * m_fMark +
                               Advance(pDC, labels, "Finish") + m_fMark;
        const CRectF room(field.x, field.Bottom(), field.cx - fFinish, m_fBand);
        m_nLegend = LEGEND_IN_MARKS;
        m_legend = room;
        placed();
        if (m_legendWords.Right() <= room.Right() && room.cx > 0) {
            return;
        }
        m_nLegend = LEGEND_BENEATH;
    }
    if (beneath.fCell >= beside.fCell) {
        PlaceSlots(beneath, CRectF(space.x, space.y, space.cx, std::max(1.0, space.cy - fStrip)));
        m_legend = CRectF(
            area.x, std::min(UsedBottom() + Mm(kLegendGapMm), area.Bottom() - Mm(kLegendCellMm)),
            area.cx, Mm(kLegendCellMm));
    } else {
        PlaceSlots(beside, CRectF(space.x, space.y, std::max(1.0, space.cx - fColumn), space.cy));
        const double fLeft = std::max(UsedRight(), area.Right() - fColumn) + Mm(kLegendGapMm);
        m_legend = CRectF(fLeft, space.y, area.Right() - fLeft, UsedBottom() - space.y);
        m_nLegend = LEGEND_BESIDE;
    }
    placed();
}

CRectF CPageComposer::SlotMaze(int nSlot) const {
    const CRectF& slot = m_slots[static_cast<std::size_t>(nSlot)].rect;
    const double fW = m_fCell * m_content.size.GetCols();
    const double fH = m_fCell * m_content.size.GetRows();
    // The block: the field and its two mark strips, across the field's north and south
    // edges, which a turn brings to its west and east.
    const double fBlockW = m_bTurned ? fH + 2 * m_fBand : fW;
    const double fLeft = slot.x + (slot.cx - fBlockW) / 2;
    return m_bTurned ? CRectF(fLeft + m_fBand, slot.y, fH, fW)
                     : CRectF(fLeft, slot.y + m_fBand, fW, fH);
}

// ---- the legend --------------------------------------------------------------------

// The legend's type, sized in device pixels so that it measures the same on any device.
BOOL CPageComposer::CreateLegendFont(CFont& font) const {
    if (m_nLegend == LEGEND_IN_MARKS) {
        return CreateLabelFont(font, m_fMark);
    }
    return CreateSheetFont(font, std::max(1, static_cast<int>(kLegendPoints / 72.0 * m_fDpi)));
}

// Beneath the mazes: the square at the left of the words, the two together in the strip's
// middle. Beside them: the square above the words, the two at the foot of the column. In a
// maze's strip: the square at the strip's left, as high as the strip, the words after it.
CRectF CPageComposer::PlaceLegendCell(CDC* pDC) const {
    switch (m_nLegend) {
        case LEGEND_BESIDE: {
            const double fCell = Mm(kLegendCellMm);
            return CRectF(m_legend.x + m_legend.cx / 2 - fCell / 2,
                          PlaceLegendWords(pDC).y - Mm(1.5) - fCell, fCell, fCell);
        }
        case LEGEND_IN_MARKS: {
            const double fCell = 0.9 * m_legend.cy;
            return CRectF(m_legend.x, m_legend.y + m_legend.cy / 2 - fCell / 2, fCell, fCell);
        }
        default: {
            const double fCell = Mm(kLegendCellMm);
            CFont font;
            CreateLegendFont(font);
            const double fWords = Advance(pDC, font, kLegendWords);
            const double fGroup = fCell + Mm(2.5) + fWords;
            return CRectF(m_legend.x + m_legend.cx / 2 - fGroup / 2, m_legend.y, fCell, fCell);
        }
    }
}

CRectF CPageComposer::PlaceLegendWords(CDC* pDC) const {
    CFont font;
    CreateLegendFont(font);
    if (m_nLegend == LEGEND_BESIDE) {
        CRectF lines(0, 0, m_legend.cx, m_area.cy);
        CFont* pOld = pDC->SelectObject(&font);
        pDC->DrawText(kLegendWords, &lines, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
        pDC->SelectObject(pOld);
        const double fHeight = lines.cy + Mm(0.5);
        return CRectF(m_legend.x, m_legend.Bottom() - fHeight, m_legend.cx, fHeight);
    }
    const CRectF cell = PlaceLegendCell(pDC);
    const double fGap = m_nLegend == LEGEND_IN_MARKS ? 0.4 * m_legend.cy : Mm(2.5);
    return CRectF(cell.Right() + fGap, m_legend.y, Advance(pDC, font, kLegendWords) + fGap,
                  m_legend.cy);
}

void CPageComposer::PaintLegend(CDC* pDC) {
    // The crossing and half of each of its neighbours: the square is two cells across.
    const CRectF& square = m_legendCell;
    const double fCell = square.cx / 2;
    const double fScale = SheetScale(fCell);
    pDC->SaveDC();
    pDC->IntersectClipRect(square);
    // The crossing as the page's mazes show theirs: turned with them.
    if (m_bTurned) {
        pDC->ModifyWorldTransform(
            XFORM::Translation(square.x + fCell / 2, square.Bottom() - fCell / 2),
            MWT_LEFTMULTIPLY);
        pDC->ModifyWorldTransform(XFORM::QuarterTurns(1), MWT_LEFTMULTIPLY);
    } else {
        pDC->ModifyWorldTransform(XFORM::Translation(square.x + fCell / 2, square.y + fCell / 2),
                                  MWT_LEFTMULTIPLY);
    }
    pDC->ModifyWorldTransform(XFORM::Scaling(fScale, fScale), MWT_LEFTMULTIPLY);
    m_renderer.DrawCrossing(pDC, SHEET_UNIT, m_content.style, SheetStrokes(fCell));
    pDC->RestoreDC(-1);
    CFont font;
    CreateLegendFont(font);
    pDC->SaveDC();
    pDC->SelectObject(&font);
    pDC->SetTextColor(kBlack);
    DrawTextIn(pDC, m_legendWords,
               m_nLegend == LEGEND_BESIDE ? DT_CENTER | DT_TOP | DT_WORDBREAK
                                          : DT_LEFT | DT_VCENTER | DT_SINGLELINE,
               kLegendWords);
    pDC->RestoreDC(-1);
}

void CPageComposer::PaintFurniture(CDC* pDC, BOOL bAnswers) {
    pDC->SaveDC();
    pDC->SetTextColor(kBlack);
    if (!m_content.strTitle.empty()) {
        // The title at 18 points, smaller (to 8) when it is too long for the page, and cut
        // short with an ellipsis when even that is too long.
        CFont font;
        CreateSheetPointFont(font, 18.0);
        const double fWidth = Advance(pDC, font, m_content.strTitle);
        CFont smaller;
        CFont* pFont = &font;
        if (fWidth > m_area.cx) {
            CreateSheetPointFont(smaller, std::max(8.0, 18.0 * m_area.cx / fWidth));
            pFont = &smaller;
        }
        CFont* pOld = pDC->SelectObject(pFont);
        DrawTextIn(pDC, CRectF(m_area.x, m_area.y, m_area.cx, m_fTitle), kCentred | DT_END_ELLIPSIS,
                   m_content.strTitle);
        pDC->SelectObject(pOld);
    }
    if (m_content.bNameLine && !bAnswers) {
        CFont font;
        CreateSheetPointFont(font, 12.0);
        CPen rule(PS_SOLID | PS_ENDCAP_SQUARE | PS_JOIN_BEVEL, Mm(kRuleMm), kBlack);
        CFont* pOldFont = pDC->SelectObject(&font);
        CPen* pOldPen = pDC->SelectObject(&rule);
        const double fTop = m_area.y + m_fTitle;
        const double fBaseline = fTop + 0.7 * m_fNames;
        const double fSplit = m_area.x + 0.62 * m_area.cx;
        auto field = [&](const std::string& strLabel, double fFrom, double fTo) {
            DrawTextAt(pDC, CRectF(fFrom, fTop, fTo - fFrom, m_fNames), fFrom, fBaseline, strLabel);
            const double fStart = fFrom + pDC->GetTextExtent(strLabel).cx + Mm(2);
            const CPointF line[] = {{fStart, fBaseline + Mm(0.8)}, {fTo, fBaseline + Mm(0.8)}};
            pDC->Polyline(line, 2);
        };
        field("Name", m_area.x, fSplit - Mm(6));
        field("Date", fSplit, m_area.Right());
        pDC->SelectObject(pOldPen);
        pDC->SelectObject(pOldFont);
    }
    pDC->RestoreDC(-1);
    if (m_legend.cx > 0 && m_legend.cy > 0) {
        PaintLegend(pDC);
    }
}

void CPageComposer::PaintSlot(CDC* pDC, int nSlot, BOOL bSolution, const std::string& strCaption) {
    const CRectF field = SlotMaze(nSlot);
    const double fW = m_fCell * m_content.size.GetCols();
    const double fH = m_fCell * m_content.size.GetRows();
    const double fScale = SheetScale(m_fCell);
    const CStrokeRule strokes = SheetStrokes(m_fCell);

    pDC->SaveDC();
    // From here the origin is the field's top-left corner as the maze sees it, x along its
    // rows and y down its columns, in page pixels.
    if (m_bTurned) {
        pDC->ModifyWorldTransform(XFORM::Translation(field.x, field.Bottom()), MWT_LEFTMULTIPLY);
        pDC->ModifyWorldTransform(XFORM::QuarterTurns(1), MWT_LEFTMULTIPLY);
    } else {
        pDC->ModifyWorldTransform(XFORM::Translation(field.x, field.y), MWT_LEFTMULTIPLY);
    }
    pDC->SaveDC();
    pDC->ModifyWorldTransform(XFORM::Scaling(fScale, fScale), MWT_LEFTMULTIPLY);
    m_renderer.Draw(pDC, SHEET_UNIT, bSolution, m_content.style, strokes);
    pDC->RestoreDC(-1);
    if (m_content.bMarks) {
        PaintArrows(pDC, fW, fH, m_fCell, m_fBand, m_fMark);
        if (!m_bTurned) {
            PaintLabels(pDC, fW, fH, m_fCell, m_fBand, 0.0);
        }
    }
    pDC->RestoreDC(-1);
    if (m_content.bMarks && m_bTurned) {
        // Upright, whatever the turn: each label across its strip, next to its arrow on the
        // side of the maze's middle, above the start at the bottom left and below the finish
        // at the top right.
        CFont font;
        CreateLabelFont(font, m_fMark);
        pDC->SaveDC();
        pDC->SelectObject(&font);
        const double fHeight = pDC->GetTextMetrics().fHeight;
        const double fOff = m_fCell / 2 + 0.55 * m_fMark / 2 + 0.1 * m_fMark;
        const double yStart = field.Bottom() - fOff - fHeight;
        const double yFinish = field.y + fOff;
        pDC->SetTextColor(m_content.style.StartColour());
        DrawTextIn(pDC, CRectF(field.x - m_fBand, yStart, m_fBand, fHeight), kCentred, "Start");
        pDC->SetTextColor(m_content.style.FinishColour());
        DrawTextIn(pDC, CRectF(field.Right(), yFinish, m_fBand, fHeight), kCentred, "Finish");
        pDC->RestoreDC(-1);
    }

    if (!strCaption.empty() && m_bCaptions) {
        const CRectF& slot = m_slots[static_cast<std::size_t>(nSlot)].rect;
        const double fBlockBottom = m_bTurned ? field.Bottom() : field.Bottom() + m_fBand;
        CFont font;
        CreateSheetPointFont(font, m_content.nPerPage == 1 ? 11.0 : 9.0);
        pDC->SaveDC();
        pDC->SelectObject(&font);
        pDC->SetTextColor(kBlack);
        DrawTextIn(pDC, CRectF(slot.x, fBlockBottom, slot.cx, m_fCaption), kCentred, strCaption);
        pDC->RestoreDC(-1);
    }
}
