#include "maze/TressalineDoc.h"

#include <bit>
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
    m_random.Seed(static_cast<unsigned>(std::time(nullptr)));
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

namespace {

// Which cells of the current grid are CELL_EMPTY: per row a bit mask (bit x for column x,
// columns 0 to m_nCols - 1, at most 36) and their number. Generation keeps one beside the
// grid as it digs, so that picking a start need not look at every cell.
class CEmptyCells {
public:
    // Read from the grid as it stands.
    explicit CEmptyCells(const CTressalineDoc& doc) : m_aRow{} {
        for (int y = 0; y < doc.m_nRows; ++y) {
            const std::int32_t* pRow = doc.m_aCell[y];
            for (int x = 0; x < doc.m_nCols; ++x) {
                m_aRow[y] |= std::uint64_t{pRow[x] == CELL_EMPTY} << x;
            }
            m_nCount += std::popcount(m_aRow[y]);
        }
    }
    // Cell (x, y) of the grid is about to gain an opening, so it is empty no longer.
    void Fill(int x, int y) {
        const std::uint64_t nBit = std::uint64_t{1} << x;
        if ((m_aRow[y] & nBit) != 0) {
            m_aRow[y] &= ~nBit;
            --m_nCount;
        }
    }
    bool None() const { return m_nCount == 0; }
    // The cells of row y that have an empty cell one or two cells away along the row or
    // the column and are not empty themselves: every start lies among them, because a
    // plain step enters an empty neighbour and a crossing lands on an empty cell two away.
    // Row y lies in the interior, so rows y - 2 to y + 2 lie in the grid.
    std::uint64_t Near(int y) const {
        const std::uint64_t e = m_aRow[y];
        const std::uint64_t nNear = e >> 1 | e >> 2 | e << 1 | e << 2 | m_aRow[y - 1] |
                                    m_aRow[y - 2] | m_aRow[y + 1] | m_aRow[y + 2];
        return nNear & ~e;
    }

private:
    std::uint64_t m_aRow[MAX_GRID];
    int m_nCount = 0;
};

// For the single steps the view calls: they keep no record of empty cells.
struct CNoRecord {
    void Fill(int, int) {}
};

template <class TRecord>
void MoveCursor(CTressalineDoc& doc, int d, TRecord& record) {
    d &= 3;
    record.Fill(doc.m_nX, doc.m_nY);
    doc.m_aCell[doc.m_nY][doc.m_nX] |= 1 << d;  // the opening toward d: CELL_EAST << d
    doc.m_nX += kDx[d];
    doc.m_nY += kDy[d];
    record.Fill(doc.m_nX, doc.m_nY);
    doc.m_aCell[doc.m_nY][doc.m_nX] |= 1 << ((d + 2) & 3);  // the opening back
}

template <class TRecord>
BOOL DigOnce(CTressalineDoc& doc, TRecord& record) {
    auto& cell = doc.m_aCell;
    int a = doc.m_random.Next() & 7;  // option tried first: 0-3 plain steps, 4-7 crossings
    for (int nAttempt = 0; nAttempt < 8; ++nAttempt) {
        BOOL bDug = FALSE;
        if (a < 4) {
            if (cell[doc.m_nY + kDy[a]][doc.m_nX + kDx[a]] == CELL_EMPTY) {
                MoveCursor(doc, a, record);
                bDug = TRUE;
            }
        } else {
            // Each crossing starts where the previous one of this attempt ended.
            for (int d = a - 4; d < 4; ++d) {
                if (cell[doc.m_nY + kDy[d]][doc.m_nX + kDx[d]] == kAcross[d] &&
                    cell[doc.m_nY + 2 * kDy[d]][doc.m_nX + 2 * kDx[d]] == CELL_EMPTY) {
                    MoveCursor(doc, d, record);
                    cell[doc.m_nY][doc.m_nX] = CELL_CROSSING;  // was a passage, never empty
                    MoveCursor(doc, d, record);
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

// A cell already in the maze from which a dig is possible.
bool IsStart(const CTressalineDoc& doc, int x, int y) {
    return doc.m_aCell[y][x] != CELL_EMPTY && doc.CanDig(x, y);
}

// Puts the cursor on the first start at or after (x0, y0) in reading order over the
// interior, wrapping from the bottom-right interior cell to the top-left one. Only the
// cells that empty knows to lie near an empty cell are looked at; IsStart decides each, so
// the result is that of a scan of every cell.
BOOL ScanForStart(CTressalineDoc& doc, const CEmptyCells& empty, int x0, int y0) {
    if (empty.None()) {
        return FALSE;  // nothing left to dig into
    }
    const std::uint64_t nInterior = ((std::uint64_t{1} << (doc.m_nCols - 4)) - 1) << 2;
    // The first start of row y among the cells set in nMask, west to east.
    auto first = [&](int y, std::uint64_t nMask) {
        for (nMask &= empty.Near(y) & nInterior; nMask != 0; nMask &= nMask - 1) {
            const int x = std::countr_zero(nMask);
            if (IsStart(doc, x, y)) {
                doc.m_nX = x;
                doc.m_nY = y;
                return true;
            }
        }
        return false;
    };
    const std::uint64_t nFromX0 = ~std::uint64_t{0} << x0;
    if (first(y0, nFromX0)) {
        return TRUE;
    }
    for (int y = y0 + 1 == doc.m_nRows - 2 ? 2 : y0 + 1; y != y0;
         y = y + 1 == doc.m_nRows - 2 ? 2 : y + 1) {
        if (first(y, ~std::uint64_t{0})) {
            return TRUE;
        }
    }
    return first(y0, ~nFromX0) ? TRUE : FALSE;
}

// PickStart, with the empty cells known during generation, or else read from the grid
// when the scan needs them.
BOOL PickStartIn(CTressalineDoc& doc, const CEmptyCells* pEmpty) {
    const int nInnerCols = doc.m_nCols - 4;
    const int nInnerRows = doc.m_nRows - 4;
    if (pEmpty != nullptr && pEmpty->None()) {
        // No cell can dig: the tries and the scan start draw their values all the same.
        for (int nDraw = 0; nDraw < 22; ++nDraw) {
            doc.m_random.Next();
        }
        return FALSE;
    }
    for (int nTry = 0; nTry < 10; ++nTry) {
        const int x = doc.m_random.Next() % nInnerCols + 2;  // the column is drawn first
        const int y = doc.m_random.Next() % nInnerRows + 2;
        if (IsStart(doc, x, y)) {
            doc.m_nX = x;
            doc.m_nY = y;
            return TRUE;
        }
    }
    // The scan start, then every interior cell once from there.
    const int x0 = doc.m_random.Next() % nInnerCols + 2;
    const int y0 = doc.m_random.Next() % nInnerRows + 2;
    if (pEmpty != nullptr) {
        return ScanForStart(doc, *pEmpty, x0, y0);
    }
    return ScanForStart(doc, CEmptyCells(doc), x0, y0);
}

}  // namespace

void CTressalineDoc::Move(int d) {
    CNoRecord none;
    MoveCursor(*this, d, none);
}

BOOL CTressalineDoc::Dig() {
    CNoRecord none;
    return DigOnce(*this, none);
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

BOOL CTressalineDoc::PickStart() {
    return PickStartIn(*this, nullptr);
}

void CTressalineDoc::OnMazeGenerate() {
    CentreCursor();
    ClearMaze();
    // Every change to the grid from here to the entrance goes through digs that keep this
    // record, so it stays exact without another look at the grid.
    CEmptyCells empty(*this);
    DigOnce(*this, empty);  // always a plain step on the empty grid; no break-off draw follows
    while (PickStartIn(*this, &empty)) {
        // A run: dig until a dead end, or break off after a successful dig, 1 in 97.
        while (DigOnce(*this, empty) && m_random.Next() % 97 != 0) {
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
