#include "maze/TressalineDoc.h"

#include <cstdlib>
#include <ctime>

#include "res/resource.h"

namespace {
// Per direction (0 east, 1 north, 2 west, 3 south): column and row change.
constexpr int kDx[4] = {1, 0, -1, 0};
constexpr int kDy[4] = {0, -1, 0, 1};
// The only value a crossing in each direction may pass over: a straight passage running
// across the way (north-south for east and west, east-west for north and south).
constexpr std::int32_t kAcross[4] = {CELL_NORTH | CELL_SOUTH, CELL_EAST | CELL_WEST,
                                     CELL_NORTH | CELL_SOUTH, CELL_EAST | CELL_WEST};

// A level's grid has 3 * level + 4 rows and 4 * level + 4 columns, border ring included.
constexpr int kFirstLevel = 2;        // "6x8", the level at start-up
constexpr int kLastCentredLevel = 5;  // larger levels keep the cursor where it was
}  // namespace

IMPLEMENT_DYNCREATE(CTressalineDoc, CDocument)

BEGIN_MESSAGE_MAP(CTressalineDoc, CDocument)
ON_COMMAND(ID_FILE_NEW, OnFileNew)
ON_COMMAND(ID_MAZE_GENERATE, OnMazeGenerate)
ON_COMMAND(ID_SIZE_6X8, OnSize6x8)
ON_COMMAND(ID_SIZE_9X12, OnSize9x12)
ON_COMMAND(ID_SIZE_12X16, OnSize12x16)
ON_COMMAND(ID_SIZE_15X20, OnSize15x20)
ON_COMMAND(ID_SIZE_18X24, OnSize18x24)
ON_COMMAND(ID_SIZE_21X28, OnSize21x28)
ON_COMMAND(ID_SIZE_24X32, OnSize24x32)
ON_UPDATE_COMMAND_UI(ID_SIZE_6X8, OnUpdateSize6x8)
ON_UPDATE_COMMAND_UI(ID_SIZE_9X12, OnUpdateSize9x12)
ON_UPDATE_COMMAND_UI(ID_SIZE_12X16, OnUpdateSize12x16)
ON_UPDATE_COMMAND_UI(ID_SIZE_15X20, OnUpdateSize15x20)
ON_UPDATE_COMMAND_UI(ID_SIZE_18X24, OnUpdateSize18x24)
ON_UPDATE_COMMAND_UI(ID_SIZE_21X28, OnUpdateSize21x28)
ON_UPDATE_COMMAND_UI(ID_SIZE_24X32, OnUpdateSize24x32)
END_MESSAGE_MAP()

// The array is zeroed once so that no cell ever holds an indeterminate value; only the
// current grid is cleared from then on.
CTressalineDoc::CTressalineDoc() : m_aCell{} {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    m_nLevel = kFirstLevel;
    m_nCols = 12;
    m_nRows = 10;
    m_nX = 6;
    m_nY = 5;
    ClearMaze();
}

CTressalineDoc::~CTressalineDoc() = default;

// The maze is never stored: nothing is written and nothing is read.
void CTressalineDoc::Serialize(CArchive&) {}

BOOL CTressalineDoc::OnNewDocument() {
    return CDocument::OnNewDocument() ? TRUE : FALSE;
}

void CTressalineDoc::ClearMaze() {
    for (int y = 0; y < m_nRows; ++y) {
        for (int x = 0; x < m_nCols; ++x) {
            m_aCell[y][x] = CELL_EMPTY;
        }
    }
    for (int y = 0; y < m_nRows; ++y) {
        m_aCell[y][0] = m_aCell[y][1] = CELL_BORDER;
        m_aCell[y][m_nCols - 2] = m_aCell[y][m_nCols - 1] = CELL_BORDER;
    }
    for (int x = 0; x < m_nCols; ++x) {
        m_aCell[0][x] = m_aCell[1][x] = CELL_BORDER;
        m_aCell[m_nRows - 2][x] = m_aCell[m_nRows - 1][x] = CELL_BORDER;
    }
}

void CTressalineDoc::CentreCursor() {
    // With an even interior width (or height) this is the right (or lower) middle cell.
    m_nX = (m_nCols - 4) / 2 + 2;
    m_nY = (m_nRows - 4) / 2 + 2;
}

void CTressalineDoc::Move(int d) {
    d &= 3;
    m_aCell[m_nY][m_nX] |= 1 << d;  // the opening toward d: CELL_EAST << d
    m_nX += kDx[d];
    m_nY += kDy[d];
    m_aCell[m_nY][m_nX] |= 1 << ((d + 2) & 3);  // the opening back
}

BOOL CTressalineDoc::Dig() {
    int a = std::rand() & 7;  // option tried first: 0-3 plain steps, 4-7 crossings
    for (int nAttempt = 0; nAttempt < 8; ++nAttempt) {
        BOOL bDug = FALSE;
        if (a < 4) {
            if (m_aCell[m_nY + kDy[a]][m_nX + kDx[a]] == CELL_EMPTY) {
                Move(a);
                bDug = TRUE;
            }
        } else {
            // Each crossing starts where the previous one of this attempt ended.
            for (int d = a - 4; d < 4; ++d) {
                if (m_aCell[m_nY + kDy[d]][m_nX + kDx[d]] == kAcross[d] &&
                    m_aCell[m_nY + 2 * kDy[d]][m_nX + 2 * kDx[d]] == CELL_EMPTY) {
                    Move(d);
                    m_aCell[m_nY][m_nX] = CELL_CROSSING;
                    Move(d);
                    bDug = TRUE;
                }
            }
        }
        if (bDug) {
            return TRUE;
        }
        a = (a + 1) & 7;
    }
    return FALSE;
}

BOOL CTressalineDoc::CanDig(int x, int y) const {
    for (int d = 0; d < 4; ++d) {
        if (m_aCell[y + kDy[d]][x + kDx[d]] == CELL_EMPTY) {
            return TRUE;
        }
    }
    for (int d = 0; d < 4; ++d) {
        if (m_aCell[y + kDy[d]][x + kDx[d]] == kAcross[d] &&
            m_aCell[y + 2 * kDy[d]][x + 2 * kDx[d]] == CELL_EMPTY) {
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CTressalineDoc::IsStart(int x, int y) const {
    return m_aCell[y][x] != CELL_EMPTY && CanDig(x, y);
}

BOOL CTressalineDoc::PickStart() {
    const int nInnerCols = m_nCols - 4;
    const int nInnerRows = m_nRows - 4;
    for (int nTry = 0; nTry < 10; ++nTry) {
        const int x = std::rand() % nInnerCols + 2;  // the column is drawn first
        const int y = std::rand() % nInnerRows + 2;
        if (IsStart(x, y)) {
            m_nX = x;
            m_nY = y;
            return TRUE;
        }
    }
    // Scan every interior cell once in reading order, wrapping from the bottom-right
    // interior cell to the top-left one, starting at a random cell.
    const int x0 = std::rand() % nInnerCols + 2;
    const int y0 = std::rand() % nInnerRows + 2;
    int x = x0;
    int y = y0;
    do {
        if (IsStart(x, y)) {
            m_nX = x;
            m_nY = y;
            return TRUE;
        }
        if (++x == m_nCols - 2) {
            x = 2;
            if (++y == m_nRows - 2) {
                y = 2;
            }
        }
    } while (x != x0 || y != y0);
    return FALSE;
}

void CTressalineDoc::OnMazeGenerate() {
    CentreCursor();
    ClearMaze();
    Dig();  // always a plain step on the empty grid; no break-off draw follows it
    while (PickStart()) {
        // A run: dig until a dead end, or break off after a successful dig, 1 in 97.
        while (Dig() && std::rand() % 97 != 0) {
        }
    }
    m_aCell[2][2] |= CELL_NORTH;                      // entrance
    m_aCell[m_nRows - 3][m_nCols - 3] |= CELL_SOUTH;  // exit
    UpdateAllViews(nullptr, 0, nullptr);
}

void CTressalineDoc::OnFileNew() {
    CentreCursor();
    ClearMaze();
    UpdateAllViews(nullptr, 0, nullptr);
}

void CTressalineDoc::SetLevel(int nLevel) {
    m_nLevel = nLevel;
    m_nRows = 3 * nLevel + 4;
    m_nCols = 4 * nLevel + 4;
    if (nLevel <= kLastCentredLevel) {
        CentreCursor();
    }
    ClearMaze();
    UpdateAllViews(nullptr, 0, nullptr);
}

void CTressalineDoc::OnSize6x8() {
    SetLevel(2);
}
void CTressalineDoc::OnSize9x12() {
    SetLevel(3);
}
void CTressalineDoc::OnSize12x16() {
    SetLevel(4);
}
void CTressalineDoc::OnSize15x20() {
    SetLevel(5);
}
void CTressalineDoc::OnSize18x24() {
    SetLevel(6);
}
void CTressalineDoc::OnSize21x28() {
    SetLevel(7);
}
void CTressalineDoc::OnSize24x32() {
    SetLevel(8);
}

void CTressalineDoc::OnUpdateSize6x8(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(m_nLevel == 2 ? 1 : 0);
}
void CTressalineDoc::OnUpdateSize9x12(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(m_nLevel == 3 ? 1 : 0);
}
void CTressalineDoc::OnUpdateSize12x16(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(m_nLevel == 4 ? 1 : 0);
}
void CTressalineDoc::OnUpdateSize15x20(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(m_nLevel == 5 ? 1 : 0);
}
void CTressalineDoc::OnUpdateSize18x24(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(m_nLevel == 6 ? 1 : 0);
}
void CTressalineDoc::OnUpdateSize21x28(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(m_nLevel == 7 ? 1 : 0);
}
void CTressalineDoc::OnUpdateSize24x32(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(m_nLevel == 8 ? 1 : 0);
}
