// The maze document: the grid of cell codes, the size level, the dig cursor and the
// generator that fills the grid with a maze whose passages may cross.
#pragma once

#include <cstdint>

#include "framework/Document.h"
#include "maze/RandomSequence.h"

// Cell codes. An ordinary passage cell is the sum of its opening bits (1 to 15).
constexpr std::int32_t CELL_EMPTY = 0;
constexpr std::int32_t CELL_EAST = 1;
constexpr std::int32_t CELL_NORTH = 2;
constexpr std::int32_t CELL_WEST = 4;
constexpr std::int32_t CELL_SOUTH = 8;
constexpr std::int32_t CELL_BORDER = 16;
constexpr std::int32_t CELL_CROSSING = 31;  // CELL_BORDER plus all four openings

// Side of the cell array; the largest grid uses 28 rows and 36 columns of it.
constexpr int MAX_GRID = 50;

class CTressalineDoc : public CDocument {
    DECLARE_DYNCREATE(CTressalineDoc)
public:
    CTressalineDoc();
    ~CTressalineDoc() override;
    void Serialize(CArchive& ar) override;
    BOOL OnNewDocument() override;

    // Grid state, read directly by the view.
    std::int32_t m_nLevel;                     // 2 to 8
    std::int32_t m_nCols;                      // 4 * level + 4, border included
    std::int32_t m_nRows;                      // 3 * level + 4, border included
    std::int32_t m_aCell[MAX_GRID][MAX_GRID];  // [row][column]
    std::int32_t m_nX;                         // dig cursor: column
    std::int32_t m_nY;                         // dig cursor: row
    // What generation draws from: seeded from the clock when the document is made, and
    // seeded again by whoever wants the maze of a given seed.
    CRandomSequence m_random;

    // Empties the current grid and writes its two-cell border ring.
    void ClearMaze();
    // Sets the opening bit on the cursor cell, steps in direction d (0 east, 1 north,
    // 2 west, 3 south) and sets the matching bit on the cell entered.
    void Move(int d);
    // One dig from the cursor: a plain step or one to four crossings. FALSE, with nothing
    // changed, when no option is possible.
    BOOL Dig();
    // TRUE when a dig would be possible with the cursor on (x, y).
    BOOL CanDig(int x, int y) const;
    // Puts the cursor on a maze cell that can still dig; FALSE, cursor unchanged, if none.
    BOOL PickStart();

    // Commands.
    void OnFileNew();
    void OnMazeGenerate();
    void OnSize6x8();
    void OnSize9x12();
    void OnSize12x16();
    void OnSize15x20();
    void OnSize18x24();
    void OnSize21x28();
    void OnSize24x32();
    void OnUpdateSize6x8(CCmdUI* pCmdUI);
    void OnUpdateSize9x12(CCmdUI* pCmdUI);
    void OnUpdateSize12x16(CCmdUI* pCmdUI);
    void OnUpdateSize15x20(CCmdUI* pCmdUI);
    void OnUpdateSize18x24(CCmdUI* pCmdUI);
    void OnUpdateSize21x28(CCmdUI* pCmdUI);
    void OnUpdateSize24x32(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()

    // Puts the cursor on the centre cell of the current grid.
    void CentreCursor();
    // Switches to a size level and empties its grid; the four smaller levels also centre
    // the cursor. Notifies the views.
    void SetLevel(int nLevel);
};
