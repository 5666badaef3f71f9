// The maze document: construction, the size levels with their check marks, File > New,
// its message map, and that it stores and reads nothing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/Archive.h"
#include "framework/File.h"
#include "framework/View.h"
#include "maze/TressalineDoc.h"
#include "res/resource.h"
#include "tests/support/TempDir.h"

namespace {

// A view that counts the updates it is told of and remembers the last one's arguments.
class CCountingView : public CView {
public:
    void OnDraw(CDC*) override {}
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override {
        ++m_nUpdates;
        m_pLastSender = pSender;
        m_lLastHint = lHint;
        m_pLastHint = pHint;
    }
    int m_nUpdates = 0;
    CView* m_pLastSender = this;  // anything but null until an update arrives
    LPARAM m_lLastHint = -1;
    CObject* m_pLastHint = this;
};

// Level, grid and cursor of a document, for before-and-after comparisons.
struct Snapshot {
    int nLevel, nRows, nCols, nX, nY;
    std::int32_t aCell[MAX_GRID][MAX_GRID];
    explicit Snapshot(const CTressalineDoc& d)
        : nLevel(d.m_nLevel), nRows(d.m_nRows), nCols(d.m_nCols), nX(d.m_nX), nY(d.m_nY) {
        std::memcpy(aCell, d.m_aCell, sizeof aCell);
    }
    bool operator==(const Snapshot&) const = default;
};

// Every cell of the current grid is CELL_BORDER on the two-cell ring and CELL_EMPTY inside.
::testing::AssertionResult IsClearedGrid(const CTressalineDoc& d) {
    for (int y = 0; y < d.m_nRows; ++y) {
        for (int x = 0; x < d.m_nCols; ++x) {
            const bool bRing = x < 2 || y < 2 || x >= d.m_nCols - 2 || y >= d.m_nRows - 2;
            const std::int32_t want = bRing ? CELL_BORDER : CELL_EMPTY;
            if (d.m_aCell[y][x] != want) {
                return ::testing::AssertionFailure() << "cell (" << x << ", " << y << ") is "
                                                     << d.m_aCell[y][x] << ", not " << want;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

BOOL Command(CTressalineDoc& d, UINT nID) {
    return d.OnCmdMsg(nID, CN_COMMAND, nullptr);
}

struct LevelRow {
    const char* pszLabel;
    UINT nID;
    int nLevel, nRows, nCols, nCentreX, nCentreY;
    bool bCentres;  // the size command puts the cursor on the centre cell
};
constexpr LevelRow kLevels[] = {
    {"6x8", ID_SIZE_6X8, 2, 10, 12, 6, 5, true},
    {"9x12", ID_SIZE_9X12, 3, 13, 16, 8, 6, true},
    {"12x16", ID_SIZE_12X16, 4, 16, 20, 10, 8, true},
    {"15x20", ID_SIZE_15X20, 5, 19, 24, 12, 9, true},
    {"18x24", ID_SIZE_18X24, 6, 22, 28, 14, 11, false},
    {"21x28", ID_SIZE_21X28, 7, 25, 32, 16, 12, false},
    {"24x32", ID_SIZE_24X32, 8, 28, 36, 18, 14, false},
};

// The update handlers, reached through the document's command route, check the item of
// the current level alone and do nothing else to any item.
::testing::AssertionResult CheckMarkOnlyAt(CTressalineDoc& d, int nLevel) {
    for (const LevelRow& row : kLevels) {
        CCmdUI ui(row.nID);
        if (!d.OnCmdMsg(row.nID, CN_UPDATE_COMMAND_UI, &ui)) {
            return ::testing::AssertionFailure() << row.pszLabel << ": no update handler";
        }
        const int want = row.nLevel == nLevel ? 1 : 0;
        if (!ui.m_bCheckChanged || ui.m_nCheck != want || ui.m_bEnableChanged) {
            return ::testing::AssertionFailure()
                   << row.pszLabel << ": check " << ui.m_nCheck << " (set " << ui.m_bCheckChanged
                   << "), enable touched " << ui.m_bEnableChanged << "; wanted check " << want;
        }
    }
    return ::testing::AssertionSuccess();
}

class DocTest : public ::testing::Test {
protected:
    DocTest() { doc.AddView(&view); }

    // Declared first so that the document goes first and lets go of the view.
    CCountingView view;
    CTressalineDoc doc;
};

TEST_F(DocTest, StartsAsAnEmptySixByEightGridWithTheCursorInTheCentre) {
    EXPECT_EQ(doc.m_nLevel, 2);
    EXPECT_EQ(doc.m_nRows, 10);
    EXPECT_EQ(doc.m_nCols, 12);
    EXPECT_EQ(doc.m_nX, 6);
    EXPECT_EQ(doc.m_nY, 5);
    EXPECT_TRUE(IsClearedGrid(doc));
    EXPECT_TRUE(CheckMarkOnlyAt(doc, 2));
    EXPECT_FALSE(doc.IsModified());
}

// Each size command, given after a generated maze at the previous level (so the first row
// chooses the size that is already checked), empties the grid of its level, centres the
// cursor for the four smaller levels only, moves the check mark and notifies once.
TEST_F(DocTest, SizeCommandsFollowTheLevelTable) {
    for (const LevelRow& row : kLevels) {
        SCOPED_TRACE(row.pszLabel);
        doc.OnMazeGenerate();
        doc.m_nX = 3;  // a cursor the larger levels must keep
        doc.m_nY = 4;
        view.m_nUpdates = 0;

        ASSERT_TRUE(Command(doc, row.nID));
        EXPECT_EQ(doc.m_nLevel, row.nLevel);
        EXPECT_EQ(doc.m_nRows, row.nRows);
        EXPECT_EQ(doc.m_nCols, row.nCols);
        EXPECT_EQ(std::pair(doc.m_nX, doc.m_nY),
                  row.bCentres ? std::pair(row.nCentreX, row.nCentreY) : std::pair(3, 4));
        EXPECT_TRUE(IsClearedGrid(doc));
        EXPECT_TRUE(CheckMarkOnlyAt(doc, row.nLevel));
        EXPECT_EQ(view.m_nUpdates, 1);
        EXPECT_EQ(view.m_pLastSender, nullptr);
        EXPECT_EQ(view.m_lLastHint, 0);
        EXPECT_EQ(view.m_pLastHint, nullptr);
        EXPECT_FALSE(doc.IsModified());
    }
}

TEST_F(DocTest, LargestSizeRightAfterStartKeepsTheStartCursor) {
    ASSERT_TRUE(Command(doc, ID_SIZE_24X32));
    EXPECT_EQ(std::pair(doc.m_nX, doc.m_nY), std::pair(6, 5));
    EXPECT_EQ(doc.m_nRows, 28);
    EXPECT_EQ(doc.m_nCols, 36);
}

TEST_F(DocTest, SmallerGridLeavesTheCellsBeyondItAsTheyWere) {
    ASSERT_TRUE(Command(doc, ID_SIZE_24X32));
    doc.OnMazeGenerate();
    const Snapshot before(doc);
    ASSERT_NE(before.aCell[20][30], CELL_EMPTY);  // the large maze reaches beyond 10x12

    ASSERT_TRUE(Command(doc, ID_SIZE_6X8));
    EXPECT_TRUE(IsClearedGrid(doc));
    int nKept = 0;
    for (int y = 0; y < MAX_GRID; ++y) {
        for (int x = 0; x < MAX_GRID; ++x) {
            if (y >= doc.m_nRows || x >= doc.m_nCols) {
                ASSERT_EQ(doc.m_aCell[y][x], before.aCell[y][x]) << "(" << x << ", " << y << ")";
                ++nKept;
            }
        }
    }
    EXPECT_EQ(nKept, MAX_GRID * MAX_GRID - 10 * 12);
}

TEST_F(DocTest, FileNewEmptiesTheGridAtTheCurrentLevel) {
    ASSERT_TRUE(Command(doc, ID_SIZE_24X32));
    doc.OnMazeGenerate();
    doc.SetTitle("Maze");
    view.m_nUpdates = 0;

    ASSERT_TRUE(Command(doc, ID_FILE_NEW));
    EXPECT_EQ(doc.m_nLevel, 8);
    EXPECT_EQ(doc.m_nRows, 28);
    EXPECT_EQ(doc.m_nCols, 36);
    EXPECT_EQ(std::pair(doc.m_nX, doc.m_nY), std::pair(18, 14));
    EXPECT_TRUE(IsClearedGrid(doc));
    EXPECT_TRUE(CheckMarkOnlyAt(doc, 8));
    EXPECT_EQ(view.m_nUpdates, 1);
    EXPECT_EQ(view.m_pLastSender, nullptr);
    EXPECT_EQ(doc.GetTitle(), "Maze");
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(DocTest, GenerateThroughTheMapNotifiesOnce) {
    ASSERT_TRUE(Command(doc, ID_MAZE_GENERATE));
    EXPECT_EQ(view.m_nUpdates, 1);
    EXPECT_EQ(view.m_pLastSender, nullptr);
    EXPECT_EQ(view.m_lLastHint, 0);
    EXPECT_EQ(view.m_pLastHint, nullptr);
    EXPECT_NE(doc.m_aCell[2][2] & CELL_NORTH, 0);
    EXPECT_FALSE(doc.IsModified());
}

// Reaches the protected map of the document and of its base.
struct CDocMaps : CTressalineDoc {
    static const AFX_MSGMAP* Own() { return CTressalineDoc::GetThisMessageMap(); }
    static const AFX_MSGMAP* Base() { return CDocument::GetThisMessageMap(); }
};

TEST(DocMap, HoldsExactlyTheCommandsAndUpdatesOfTheDocument) {
    std::vector<std::pair<int, UINT>> entries;
    const AFX_MSGMAP* pMap = CDocMaps::Own();
    for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e->pfn != nullptr; ++e) {
        EXPECT_EQ(e->nMessage, WM_COMMAND);
        entries.emplace_back(e->nCode, e->nID);
    }
    std::vector<std::pair<int, UINT>> want = {{CN_COMMAND, ID_FILE_NEW},
                                              {CN_COMMAND, ID_MAZE_GENERATE}};
    for (const LevelRow& row : kLevels) {
        want.emplace_back(CN_COMMAND, row.nID);
        want.emplace_back(CN_UPDATE_COMMAND_UI, row.nID);
    }
    std::sort(entries.begin(), entries.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(entries, want);
    ASSERT_NE(pMap->pfnGetBaseMap, nullptr);
    EXPECT_EQ(pMap->pfnGetBaseMap(), CDocMaps::Base());
}

TEST_F(DocTest, LeavesOtherCommandsAndUpdatesToTheRestOfTheRoute) {
    const Snapshot before(doc);
    for (const UINT nID : {ID_FILE_SAVE, ID_FILE_OPEN, ID_APP_ABOUT, ID_DIG_STEP, ID_DIG_RESTART,
                           ID_DIG_ALL, ID_HELP_PRICE}) {
        EXPECT_FALSE(Command(doc, nID)) << nID;
    }
    for (const UINT nID : {ID_FILE_NEW, ID_MAZE_GENERATE, ID_DIG_STEP}) {
        CCmdUI ui(nID);
        EXPECT_FALSE(doc.OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &ui)) << nID;
    }
    EXPECT_TRUE(Snapshot(doc) == before);
    EXPECT_EQ(view.m_nUpdates, 0);
}

TEST_F(DocTest, NewDocumentSucceedsAndLeavesTheMaze) {
    Command(doc, ID_SIZE_12X16);
    doc.OnMazeGenerate();
    const Snapshot before(doc);
    doc.SetModifiedFlag(TRUE);
    EXPECT_EQ(doc.OnNewDocument(), TRUE);
    EXPECT_TRUE(Snapshot(doc) == before);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(DocTest, SerializeNeitherWritesNorReads) {
    CTempDir dir;
    ASSERT_FALSE(dir.m_path.empty());
    const std::string input = (dir.m_path / "input.maze").string();
    const std::string output = (dir.m_path / "output.maze").string();
    std::ofstream(input) << "not a maze";
    doc.OnMazeGenerate();
    const Snapshot before(doc);

    std::string error;
    {
        CFile file;
        ASSERT_TRUE(file.Open(output, CFile::modeWrite | CFile::modeCreate, error)) << error;
        CArchive ar(&file, CArchive::store);
        doc.Serialize(ar);
        EXPECT_EQ(ar.BytesWritten(), 0u);
        EXPECT_EQ(ar.BytesRead(), 0u);
    }
    EXPECT_EQ(std::filesystem::file_size(output), 0u);

    {
        CFile file;
        ASSERT_TRUE(file.Open(input, CFile::modeRead, error)) << error;
        CArchive ar(&file, CArchive::load);
        doc.Serialize(ar);
        EXPECT_EQ(ar.BytesRead(), 0u);
        EXPECT_EQ(ar.BytesWritten(), 0u);
        char buf[32] = {};
        EXPECT_EQ(file.Read(buf, sizeof buf - 1), 10u);  // the file is still at its start
        EXPECT_STREQ(buf, "not a maze");
    }
    EXPECT_TRUE(Snapshot(doc) == before);

    // Opening a file through the framework leaves the maze as it was.
    EXPECT_TRUE(doc.OnOpenDocument(input.c_str()));
    EXPECT_TRUE(Snapshot(doc) == before);
    EXPECT_FALSE(doc.IsModified());
}

TEST(DocClass, IsRegisteredAndCreatableByName) {
    const CRuntimeClass* pClass = AfxFindRuntimeClass("CTressalineDoc");
    ASSERT_EQ(pClass, RUNTIME_CLASS(CTressalineDoc));
    EXPECT_EQ(pClass->m_pBaseClass, RUNTIME_CLASS(CDocument));
    EXPECT_EQ(pClass->m_nObjectSize, static_cast<int>(sizeof(CTressalineDoc)));
    std::unique_ptr<CObject> pObject(pClass->CreateObject());
    auto* pDoc = dynamic_cast<CTressalineDoc*>(pObject.get());
    ASSERT_NE(pDoc, nullptr);
    EXPECT_EQ(pDoc->m_nLevel, 2);
    EXPECT_TRUE(IsClearedGrid(*pDoc));
}

}  // namespace
