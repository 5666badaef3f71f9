// What goes where on tressaline-render's output: on a PDF worksheet page the title, the name
// and date lines, one to six mazes in a grid (each turned a quarter turn when that makes it
// larger), their start and finish marks, their captions (number, size, grade and seed) and
// the legend, a crossing with a word on what it means; on a PNG or SVG picture the white
// margin, the marks, the maze and its footer strip. The maze and the legend's crossing are
// drawn by the renderer, through the view. Every text is kept to its own box.
#pragma once

#include <string>
#include <vector>

#include <QFont>
#include <QRectF>
#include <QSize>
#include <QString>

#include "framework/Afx.h"
#include "sheets/MazeSize.h"
#include "sheets/RenderStyle.h"

class CMazeRenderer;
class QPainter;

// What the pages and pictures show besides the maze.
struct CSheetContent {
    CMazeSize size;
    BOOL bMarks = FALSE;     // start and finish marks
    QString strTitle;        // PDF: above the mazes; empty: none
    BOOL bNameLine = FALSE;  // PDF: "Name" and "Date" lines on the maze pages
    int nPerPage = 1;        // PDF: 1, 2, 4 or 6
    BOOL bLegend = FALSE;    // PDF: the legend on every page
    CRenderStyle style;
};

class CPageComposer {
public:
    // The unit at which a page's mazes are drawn, in hundredths of an inch per tenth of a
    // cell before the maze is scaled to its place: fine enough for any line weight.
    static constexpr int SHEET_UNIT = 40;
    // The thinnest wall on paper at line weight 1, in millimetres; thinner at lighter
    // weights, in proportion.
    static constexpr double MIN_WALL_MM = 0.36;

    CPageComposer(CMazeRenderer& renderer, const CSheetContent& content);

    // ---- a PNG or SVG picture of one maze, in pixels ----

    // The strip above and below the maze that holds a mark, at nUnit; 0 without marks.
    int MarkBand(int nUnit) const;
    // The picture: the margin all round, the marks' strips, the maze at nUnit (10 * nUnit
    // pixels a cell) and, when strFooter is not empty, the footer strip that shows it. A
    // maze too narrow for its footer or its marks' labels gets white on both sides, as much
    // as they need.
    QSize PictureSize(int nUnit, int nMargin, const QString& strFooter) const;
    // Where the maze lies in that picture.
    QRect PictureMaze(int nUnit, int nMargin, const QString& strFooter) const;
    // Paints the renderer's current maze as that picture on pPainter's device, from its
    // top-left corner. nDpi: 0 for a picture for the screen (walls 3 pixels at line weight
    // 1, as the program draws them), or the resolution it is printed at (walls in proportion
    // to the cell, as on a printed page, and never thinner than MIN_WALL_MM).
    void PaintPicture(QPainter* pPainter, int nUnit, int nDpi, int nMargin, BOOL bSolution,
                      const QString& strFooter);

    // ---- PDF pages ----

    // Lays the pages out in area (device pixels of a device of fDpi dots per inch); with
    // bCaptions every maze has a caption line beneath it. The legend goes where the mazes
    // leave room for it, or else beneath them or beside them, whichever leaves them larger.
    void LayOutPage(const QRectF& area, double fDpi, BOOL bCaptions);
    int GetSlots() const { return static_cast<int>(m_slots.size()); }
    // Whether the mazes are turned a quarter turn (anticlockwise: the entrance comes to the
    // bottom left, the exit to the top right).
    BOOL IsTurned() const { return m_bTurned; }
    // Where slot nSlot's maze lies on the page, its field only, as seen on the page.
    QRectF SlotMaze(int nSlot) const;
    // Device pixels per cell of the mazes on the page.
    double CellSize() const { return m_fCell; }
    // Device pixels across a wall of the mazes on the page.
    double WallWidth() const;
    // Where the legend lies on the page; empty without one.
    QRectF LegendBox() const { return m_legend; }
    // The title, the legend and, on maze pages, the name and date lines.
    void PaintFurniture(QPainter* pPainter, BOOL bAnswers);
    // The renderer's current maze in slot nSlot, with its marks and its caption (none when
    // empty); with bSolution its way is drawn.
    void PaintSlot(QPainter* pPainter, int nSlot, BOOL bSolution, const QString& strCaption);

private:
    struct CSlot {
        QRectF rect;  // the whole slot: block and caption
    };
    // The grid, the turn and the cell that put the mazes largest in a space of fWidth by
    // fHeight pixels.
    struct CFit {
        double fCell = -1;
        BOOL bTurned = FALSE;
        int nRows = 1;
        int nCols = 1;
    };
    CFit Fit(double fWidth, double fHeight) const;
    // The slots of a fit in space, and the bottom and right edges of what their mazes,
    // marks and captions take.
    void PlaceSlots(const CFit& fit, const QRectF& space);
    double UsedBottom() const;
    double UsedRight() const;
    // The width that the mazes of a row leave unused in their slots, all told.
    double UsedSpareWidth() const;
    // The legend's parts in its box: the crossing's square and the words' box.
    QRectF LegendCell() const;
    QRectF LegendWords() const;
    QFont LegendFont() const;
    void PaintLegend(QPainter* pPainter);

    double Mm(double fMm) const { return fMm * m_fDpi / 25.4; }
    // The labels' type at marks of size fSize (a mark's strip, unwidened), and the widest
    // label's width in it.
    static QFont LabelFont(double fSize);
    static double LabelWidth(double fSize);
    // Draws the arrows of the marks around a field of fWidth by fHeight pixels whose top-left
    // corner is the origin, in strips of fBand pixels, for cells of fCell pixels, at marks of
    // size fSize.
    void PaintArrows(QPainter* pPainter, double fWidth, double fHeight, double fCell, double fBand,
                     double fSize) const;
    // Draws the labels in the strips beside their arrows, toward the middle of the maze, each
    // where it fits: in the field's width and fRoom pixels more on either side.
    void PaintLabels(QPainter* pPainter, double fWidth, double fHeight, double fCell, double fBand,
                     double fRoom) const;
    // The picture's width inside its margin.
    int PictureWidth(int nUnit, const QString& strFooter) const;
    // The walls' widths for a maze drawn at nUnit whose logical unit is fMmPerLogical on
    // paper (0: not known, a picture for the screen).
    CStrokeRule Strokes(int nUnit, double fBaseScale, double fMmPerLogical) const;
    // The scale from the view's printing layout at SHEET_UNIT to a square of fSize device
    // pixels a cell, and the walls' widths at it.
    double SheetScale(double fSize) const;
    CStrokeRule SheetStrokes(double fSize) const;

    CMazeRenderer& m_renderer;
    CSheetContent m_content;

    // The page's layout.
    QRectF m_area;
    double m_fDpi = 1200;
    BOOL m_bCaptions = FALSE;
    double m_fTitle = 0;  // heights of the title and of the name lines
    double m_fNames = 0;
    double m_fCaption = 0;     // of a caption line
    double m_fMark = 0;        // of a mark's strip on an upright maze: the marks' size
    double m_fTurnedBand = 0;  // the same on a turned maze, wide enough for an upright label
    double m_fBand = 0;        // of a mark's strip on the page's mazes
    double m_fCell = 0;        // of a cell
    BOOL m_bTurned = FALSE;
    std::vector<CSlot> m_slots;
    // Where the legend goes: nowhere, in a strip beneath the mazes, in a column beside them,
    // or in the empty part of a maze's bottom strip.
    enum ELegend { LEGEND_NONE, LEGEND_BENEATH, LEGEND_BESIDE, LEGEND_IN_MARKS };
    ELegend m_nLegend = LEGEND_NONE;
    QRectF m_legend;  // empty: none
};
