// How a maze looks in tressaline-render's output: the colour style (the program's own
// picture) or the ink style (black walls on white, greys where a passage runs beneath a
// crossing, a dark grey way that stays apart from walls and passages when printed in
// greyscale), and the line weight that scales walls and the way without moving a passage.
// The view and the cell painter keep painting the program's colours and its pen; a
// CStyleDC below them maps those to the style's.
#pragma once

#include <climits>

#include "framework/Afx.h"

// Stroke widths of the walls, in logical units: the painter's width times fScale, rounded,
// at least nMin and at most nMax; nMax wins where nMin is the larger.
struct CStrokeRule {
    double fScale = 1.0;
    int nMin = 0;
    int nMax = INT_MAX;
    int Width(int nWidth) const;
    BOOL IsIdentity() const { return fScale == 1.0 && nMin <= 1 && nMax == INT_MAX; }
};

class CRenderStyle {
public:
    // The colours that the view and the cell painter use.
    static constexpr COLORREF PROGRAM_FIELD = RGB(128, 255, 128);    // under the whole maze
    static constexpr COLORREF PROGRAM_PASSAGE = RGB(255, 255, 255);  // passage bands
    static constexpr COLORREF PROGRAM_WALL = RGB(0, 0, 0);           // the wall pen
    static constexpr COLORREF PROGRAM_UNDER_BAND = RGB(0, 128, 0);   // beside a passage beneath
    static constexpr COLORREF PROGRAM_UNDER_SQUARE = RGB(192, 192, 192);  // over it

    // The ink style's greys.
    static constexpr COLORREF INK_UNDER_BAND = RGB(200, 200, 200);
    static constexpr COLORREF INK_UNDER_SQUARE = RGB(176, 176, 176);
    static constexpr COLORREF INK_WAY = RGB(80, 80, 80);

    // The way in the colour style: solid where it runs along a passage or over a crossing,
    // thinner, lighter and broken into dashes where it runs beneath one.
    static constexpr COLORREF COLOUR_WAY = RGB(220, 20, 20);
    static constexpr COLORREF COLOUR_WAY_UNDER = RGB(245, 140, 140);
    // The start and finish marks in the colour style: a blue green and a dark red, apart
    // from the crossings' green and from the way's red.
    static constexpr COLORREF COLOUR_START = RGB(0, 130, 100);
    static constexpr COLORREF COLOUR_FINISH = RGB(150, 0, 0);

    // nWeight: line weight in hundredths (100: the program's).
    explicit CRenderStyle(BOOL bInk = FALSE, int nWeight = 100)
        : m_bInk(bInk), m_nWeight(nWeight) {}

    BOOL IsInk() const { return m_bInk; }
    int GetWeight() const { return m_nWeight; }
    // The program's colours and the style's the same, at the program's line weight.
    BOOL IsProgramPicture() const { return !m_bInk && m_nWeight == 100; }

    // A colour of the program's picture in this style.
    COLORREF Map(COLORREF clr) const;

    // The way at nUnit logical units per tenth of a cell: colour and width along passages
    // and over crossings, then beneath crossings.
    COLORREF WayColour() const { return m_bInk ? INK_WAY : COLOUR_WAY; }
    COLORREF WayUnderColour() const { return m_bInk ? INK_WAY : COLOUR_WAY_UNDER; }
    int WayWidth(int nUnit) const;
    int WayUnderWidth(int nUnit) const;

    COLORREF StartColour() const { return m_bInk ? RGB(0, 0, 0) : COLOUR_START; }
    COLORREF FinishColour() const { return m_bInk ? RGB(0, 0, 0) : COLOUR_FINISH; }

private:
    BOOL m_bInk;
    int m_nWeight;
};
