// What goes where on tressaline-render's output: on a PDF worksheet page the title, the name
// and date lines, one to six mazes in a grid (each turned a quarter turn when that makes it
// larger), their start and finish marks, their captions (number, size, grade and seed) and
// the legend, a crossing with a word on what it means; on a PNG or SVG picture the white
// margin, the marks, the maze and its footer strip. Everything is drawn through a device
// context in MM_TEXT, one logical unit a device pixel: the maze and the legend's crossing by
// the renderer, through the view, and the rest here, each text kept to its own box. Text is
// measured through the device context it is drawn on, so a layout is the same on every
// device context that measures alike.
#pragma once

#include <string>
#include <vector>

#include "framework/Afx.h"
#include "sheets/MazeSize.h"
#include "sheets/RenderStyle.h"

class CDC;
class CFont;
class CMazeRenderer;

// What the pages and pictures show besides the maze.
struct CSheetContent {
    CMazeSize size;
    BOOL bMarks = FALSE;     // start and finish marks
    std::string strTitle;    // UTF-8. PDF: above the mazes; empty: none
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
    // The face of every text.
    static constexpr const char* FACE = "DejaVu Sans";

    CPageComposer(CMazeRenderer& renderer, const CSheetContent& content);

    // ---- a PNG or SVG picture of one maze, in pixels ----
    // pDC measures the marks' labels and the footer: a device context like the one that the
    // picture is painted on (any resolution will do, since their sizes are in pixels).

    // The strip above and below the maze that holds a mark, at nUnit; 0 without marks.
    int MarkBand(int nUnit) const;
    // The picture: the margin all round, the marks' strips, the maze at nUnit (10 * nUnit
    // pixels a cell) and, when strFooter is not empty, the footer strip that shows it. A
    // maze too narrow for its footer or its marks' labels gets white on both sides, as much
    // as they need.
    CSize PictureSize(CDC* pDC, int nUnit, int nMargin, const std::string& strFooter) const;
    // Where the maze lies in that picture.
    CRect PictureMaze(CDC* pDC, int nUnit, int nMargin, const std::string& strFooter) const;
    // Paints the renderer's current maze as that picture into pDC, from the origin. nDpi: 0
    // for a picture for the screen (walls 3 pixels at line weight 1, as the program draws
    // them), or the resolution it is printed at (walls in proportion to the cell, as on a
    // printed page, and never thinner than MIN_WALL_MM). pDC comes back as it was given.
    void PaintPicture(CDC* pDC, int nUnit, int nDpi, int nMargin, BOOL bSolution,
                      const std::string& strFooter);

    // ---- PDF pages ----

    // Lays the pages out in area (device pixels of pDC's device, whose resolution
    // GetDeviceCaps gives); with bCaptions every maze has a caption line beneath it. The
    // legend goes where the mazes leave room for it, or else beneath them or beside them,
    // whichever leaves them larger. Every page is then painted into a device context that
    // measures as pDC does.
    void LayOutPage(CDC* pDC, const CRectF& area, BOOL bCaptions);
    int GetSlots() const { return static_cast<int>(m_slots.size()); }
    // Whether the mazes are turned a quarter turn (anticlockwise: the entrance comes to the
    // bottom left, the exit to the top right).
    BOOL IsTurned() const { return m_bTurned; }
    // Where slot nSlot's maze lies on the page, its field only, as seen on the page.
    CRectF SlotMaze(int nSlot) const;
    // Device pixels per cell of the mazes on the page.
    double CellSize() const { return m_fCell; }
    // Device pixels across a wall of the mazes on the page.
    double WallWidth() const;
    // Where the legend lies on the page, and its crossing's square and its words' box in
    // it; all empty without one.
    CRectF LegendBox() const { return m_legend; }
    CRectF LegendCell() const { return m_legendCell; }
    CRectF LegendWords() const { return m_legendWords; }
    // The title, the legend and, on maze pages, the name and date lines. pDC comes back as
    // it was given, here and in PaintSlot.
    void PaintFurniture(CDC* pDC, BOOL bAnswers);
    // The renderer's current maze in slot nSlot, with its marks and its caption (UTF-8; none
    // when empty); with bSolution its way is drawn.
    void PaintSlot(CDC* pDC, int nSlot, BOOL bSolution, const std::string& strCaption);

private:
    struct CSlot {
        CRectF rect;  // the whole slot: block and caption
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
    void PlaceSlots(const CFit& fit, const CRectF& space);
    double UsedBottom() const;
    double UsedRight() const;
    // The width that the mazes of a row leave unused in their slots, all told.
    double UsedSpareWidth() const;
    // The legend's parts in its box, as the layout so far puts them: the crossing's square
    // and the words' box.
    CRectF PlaceLegendCell(CDC* pDC) const;
    CRectF PlaceLegendWords(CDC* pDC) const;
    BOOL CreateLegendFont(CFont& font) const;
    void PaintLegend(CDC* pDC);

    double Mm(double fMm) const { return fMm * m_fDpi / 25.4; }
    // The labels' type at marks of size fSize (a mark's strip, unwidened), and the widest
    // label's width in it.
    static BOOL CreateLabelFont(CFont& font, double fSize);
    static double LabelWidth(CDC* pDC, double fSize);
    // Draws the arrows of the marks around a field of fWidth by fHeight pixels whose top-left
    // corner is the origin, in strips of fBand pixels, for cells of fCell pixels, at marks of
    // size fSize.
    void PaintArrows(CDC* pDC, double fWidth, double fHeight, double fCell, double fBand,
                     double fSize) const;
    // Draws the labels in the strips beside their arrows, toward the middle of the maze, each
    // where it fits: in the field's width and fRoom pixels more on either side.
    void PaintLabels(CDC* pDC, double fWidth, double fHeight, double fCell, double fBand,
                     double fRoom) const;
    // The picture's width inside its margin.
    int PictureWidth(CDC* pDC, int nUnit, const std::string& strFooter) const;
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
    CRectF m_area;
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
    CRectF m_legend;  // empty: none
    CRectF m_legendCell;
    CRectF m_legendWords;
};
