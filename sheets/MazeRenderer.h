// The program's own document and view, off screen: makes a maze from a size and a seed,
// has the view's OnDraw paint it, and draws the way from the entrance to the exit over it.
// The view is given a client size for which its layout puts the maze at the origin with
// exactly the unit asked for, so the picture is the one the program shows at that unit.
#pragma once

#include <memory>
#include <string>

#include "framework/Afx.h"
#include "maze/MazeSolver.h"
#include "sheets/HeadlessPlatform.h"
#include "sheets/MazeSize.h"
#include "sheets/RenderStyle.h"

class CDC;
class CTressalineDoc;
class CTressalineView;

class CMazeRenderer {
public:
    // The way in the program's colours: solid where it runs along a passage or over a
    // crossing, thinner, lighter and broken into dashes where it runs beneath one.
    static constexpr COLORREF SOLUTION_COLOR = CRenderStyle::COLOUR_WAY;
    static constexpr COLORREF SOLUTION_UNDER_COLOR = CRenderStyle::COLOUR_WAY_UNDER;
    // The unit of a printed page's layout, in hundredths of an inch before the page is
    // scaled to its paper: that of the picture on screen at its default size, so that the
    // page keeps the proportions of walls to passages that the screen shows.
    static constexpr int PAGE_UNIT = 4;

    // Makes the platform current for as long as the renderer lives.
    CMazeRenderer();
    ~CMazeRenderer();
    CMazeRenderer(const CMazeRenderer&) = delete;
    CMazeRenderer& operator=(const CMazeRenderer&) = delete;

    // The maze that the program makes at level nLevel (2 to 8) when the random generator
    // is seeded with nSeed: the level's size command, then Maze > Generate. Also solves it.
    void Generate(int nLevel, unsigned nSeed);
    // The maze that seed nSeed gives at any size (see MakeMaze). Also solves it.
    void Generate(const CMazeSize& size, unsigned nSeed);

    const CTressalineDoc& GetDocument() const { return *m_pDoc; }
    const CMazeSolver& GetSolver() const { return m_solver; }
    BOOL IsSolved() const { return m_bSolved; }
    int GetColumns() const;  // interior columns
    int GetRows() const;     // interior rows

    // Draws the maze through the view's OnDraw into pDC at nUnit logical units per tenth
    // of a cell, the maze's top-left corner at the logical origin; then the way, if
    // bSolution. A printing pDC gets the view's printing layout (y negated).
    void Draw(CDC* pDC, int nUnit, BOOL bSolution);
    // The same in a style: the view draws through a CStyleDC that maps its colours and its
    // wall pen (through strokes) to the style's; the way is drawn in the style's colours and
    // widths. The program's picture at the program's weight draws straight into pDC.
    void Draw(CDC* pDC, int nUnit, BOOL bSolution, const CRenderStyle& style,
              const CStrokeRule& strokes);

    // A crossing as the cell painter draws it, with the straight passages that meet it at its
    // four sides, on the maze's field: the crossing's top-left corner at the logical origin,
    // its neighbours a cell away, at nUnit logical units per tenth of a cell, in a style. A
    // printing pDC gets the view's printing mapping (y negated).
    void DrawCrossing(CDC* pDC, int nUnit, const CRenderStyle& style, const CStrokeRule& strokes);

    // The screen picture, in pixels: the maze at nUnit, and a strip for the footer line.
    CSize PictureSize(int nUnit, BOOL bFooter) const;
    int FooterHeight(int nUnit) const;
    // Paints the screen picture into pDC in MM_TEXT, one logical unit a pixel, from the
    // origin; the footer text (UTF-8), when not empty, in the strip under the maze.
    void PaintPicture(CDC* pDC, int nUnit, BOOL bSolution, const std::string& strFooter);
    // Paints a printed page: the view's printing layout at PAGE_UNIT, scaled as one piece
    // to the largest size that fits area (device pixels of pDC's device, which counts its
    // resolution in dots per inch), centred across the area and at its top; the footer
    // text, when not empty, under the maze. pDC comes back in the state it was given in.
    void PaintPage(CDC* pDC, const CRectF& area, BOOL bSolution, const std::string& strFooter);

private:
    // The way into pDC; the arches over it into pCells, which drew the cells.
    void DrawSolution(CDC* pDC, CDC* pCells, int nUnit, int nSign, const CRenderStyle& style);

    CHeadlessPlatform m_platform;
    CTressalineDoc* m_pDoc;  // belongs to the view: it goes when its last view goes
    std::unique_ptr<CTressalineView> m_pView;
    CMazeSolver m_solver;
    BOOL m_bSolved = FALSE;
};
