// The web page's start-up: the program's resources and classes on the web platform, and
// what a page adds to the desktop program: links that name a maze by its size and seed, the
// seed of every maze shown, the last size chosen, kept by the browser, and games played on
// the maze shown.
#include <emscripten.h>

#include <memory>
#include <random>
#include <string>

#include "framework/FrameWnd.h"
#include "framework/Resources.h"
#include "framework/WinApp.h"
#include "framework/web/BrowserHost.h"
#include "framework/web/WebPlatform.h"
#include "maze/TressalineDoc.h"
#include "res/Resources.h"
#include "res/resource.h"
#include "sheets/MazeSize.h"
#include "site/PlayGame.h"
#include "view/TressalineView.h"

namespace {
// The size of a page that names none and has none kept: the desktop program's first size.
constexpr CMazeSize kDefaultSize = CMazeSize::OfLevel(2);

CBrowserHost g_host;
CWebPlatform g_platform(g_host);

// The seed of the maze shown; none while the grid is empty (after File > New or a size).
bool g_bHasSeed = false;
unsigned g_nSeed = 0;

CTressalineDoc* Document() {
    CWinApp* pApp = AfxGetApp();
    CFrameWnd* pFrame = pApp != nullptr ? pApp->m_pMainWnd : nullptr;
    return pFrame != nullptr ? dynamic_cast<CTressalineDoc*>(pFrame->GetActiveDocument()) : nullptr;
}

CTressalineView* View() {
    CWinApp* pApp = AfxGetApp();
    CFrameWnd* pFrame = pApp != nullptr ? pApp->m_pMainWnd : nullptr;
    return pFrame != nullptr ? dynamic_cast<CTressalineView*>(pFrame->GetActiveView()) : nullptr;
}

CMazeSize SizeOf(const CTressalineDoc& doc) {
    return CMazeSize(doc.m_nRows - 4, doc.m_nCols - 4);
}

unsigned NewSeed() {
    std::random_device device;
    return static_cast<unsigned>(device());
}

// A seed as a link writes it: decimal digits, 0 to 4294967295.
bool ParseSeed(const std::string& s, unsigned& rSeed) {
    if (s.empty() || s.size() > 10) {
        return false;
    }
    unsigned long long n = 0;
    for (const char ch : s) {
        if (ch < '0' || ch > '9') {
            return false;
        }
        n = n * 10 + static_cast<unsigned>(ch - '0');
    }
    if (n > 0xFFFFFFFFull) {
        return false;
    }
    rSeed = static_cast<unsigned>(n);
    return true;
}

// clang-format off
EM_JS(void, site_maze_changed, (const char* size, int hasSeed, double seed), {
    if (Module.onMazeChanged) Module.onMazeChanged(UTF8ToString(size), hasSeed ? seed : null);
});
// clang-format on

void Report() {
    if (const CTressalineDoc* pDoc = Document()) {
        site_maze_changed(SizeOf(*pDoc).Label().c_str(), g_bHasSeed ? 1 : 0,
                          static_cast<double>(g_nSeed));
    }
}

// Makes and shows the maze of this size and seed: the maze that tressaline-render makes for
// them.
void ShowMaze(const CMazeSize& size, unsigned nSeed) {
    CTressalineDoc* pDoc = Document();
    if (pDoc == nullptr) {
        return;
    }
    MakeMaze(*pDoc, size, nSeed);
    g_bHasSeed = true;
    g_nSeed = nSeed;
}

bool IsSizeCommand(UINT nID) {
    switch (nID) {
        case ID_SIZE_6X8:
        case ID_SIZE_9X12:
        case ID_SIZE_12X16:
        case ID_SIZE_15X20:
        case ID_SIZE_18X24:
        case ID_SIZE_21X28:
        case ID_SIZE_24X32:
            return true;
        default:
            return false;
    }
}

// ---- a game ---------------------------------------------------------------------------------

// The game on the maze shown, if one is on, and the view's client size and the device pixel
// ratio it started at: a game ends when either changes, as when the maze changes.
std::unique_ptr<CPlayGame> g_pGame;
CRect g_gameClient;
double g_fGameRatio = 0;

// A finger is wider than a small cell: a drag starts this near the marker, in CSS pixels.
constexpr int kMarkerReach = 22;

// clang-format off
EM_JS(void, site_play_changed, (const char* event, const char* state, int blocked), {
    if (Module.onPlayChanged) {
        Module.onPlayChanged(UTF8ToString(event), JSON.parse(UTF8ToString(state)), blocked);
    }
});
EM_JS(double, site_device_pixel_ratio, (), { return Module.webHost.devicePixelRatio(); });
// clang-format on

void TellPlay(const char* pszEvent, int nBlocked = -1) {
    const std::string state = g_pGame ? g_pGame->Describe() : std::string("null");
    site_play_changed(pszEvent, state.c_str(), nBlocked);
}

CRect ViewClient() {
    CRect client;
    if (CTressalineView* pView = View()) {
        pView->GetClientRect(&client);
    }
    return client;
}

// Ends the game, if one is on: the view is drawn again without it. pszWhy says why, for
// the page: "stopped", "maze" (the maze changed) or "resized".
void EndGame(const char* pszWhy) {
    if (!g_pGame) {
        return;
    }
    g_pGame.reset();
    g_platform.SetOverlay(nullptr);
    if (CTressalineView* pView = View()) {
        pView->Invalidate(TRUE);
    }
    TellPlay(pszWhy);
}

// The game, when one is on and still on its maze; a game whose maze has gone ends here.
CPlayGame* Game() {
    if (g_pGame && !g_pGame->IsOnItsMaze()) {
        EndGame("maze");
    }
    return g_pGame.get();
}

// After a move: the cells it changed drawn again, and the page told.
void Moved(CMazeWalker::EMove result, const std::vector<CPoint>& cells, int nBlocked) {
    CPlayGame* pGame = g_pGame.get();
    if (pGame != nullptr && !cells.empty()) {
        g_platform.DrawOverIn(pGame->CellRects(cells),
                              [&](CDC* pDC, std::size_t i) { pGame->DrawCells(pDC, {cells[i]}); });
    }
    switch (result) {
        case CMazeWalker::MOVE_FINISHED:
            TellPlay("finished");
            break;
        case CMazeWalker::MOVE_BLOCKED:
            TellPlay(cells.empty() ? "blocked" : "moved", nBlocked);
            break;
        default:
            TellPlay("moved");
            break;
    }
}
}  // namespace

extern "C" {
// Opens the page's first maze: the one that the link's size and seed name. Without a size
// (null) the kept one (or the default) is taken, without a seed a new one. Returns a message
// for the page, empty when the link was good; a bad value gives the default in its place.
EMSCRIPTEN_KEEPALIVE const char* tressaline_site_open(const char* pszSize, const char* pszSeed,
                                                      const char* pszKeptSize) {
    static std::string s_message;
    s_message.clear();
    const std::string strKept = pszKeptSize != nullptr ? pszKeptSize : "";

    CMazeSize size = kDefaultSize;
    std::string error;
    CMazeSize kept;
    if (!strKept.empty() && CMazeSize::Parse(strKept, kept, error)) {
        size = kept;  // a kept value that is no size is ignored
    }
    if (pszSize != nullptr && !CMazeSize::Parse(pszSize, size, error)) {
        s_message = "This link's size cannot be used: " + error + ". Here is a " + size.Label() +
                    " maze instead.";
    }
    unsigned nSeed = 0;
    if (pszSeed == nullptr) {
        nSeed = NewSeed();
    } else if (!ParseSeed(pszSeed, nSeed)) {
        nSeed = NewSeed();
        s_message += (s_message.empty() ? "" : " ");
        s_message += "This link's seed '" + std::string(pszSeed) +
                     "' cannot be used: a seed is a whole number from 0 to 4294967295. This "
                     "maze has a new seed, " +
                     std::to_string(nSeed) + ".";
    }
    ShowMaze(size, nSeed);
    Report();
    return s_message.c_str();
}
}

// ---- the page's play commands ----------------------------------------------------------------
// Each tells the page what changed through Module.onPlayChanged(event, state, blocked):
// event "started", "moved", "blocked" (blocked: the direction tried), "finished", "way" or
// the reason a game ended ("stopped", "maze", "resized"); state as CPlayGame::Describe, or
// null when no game is on.
extern "C" {
// Starts a game on the maze shown, the marker at the entrance (a game on already starts
// again). 0 when there is no maze to play.
EMSCRIPTEN_KEEPALIVE int tressaline_play_start() {
    EndGame("stopped");
    CTressalineView* pView = View();
    g_pGame = CPlayGame::Start(pView);
    if (!g_pGame) {
        TellPlay("none");
        return 0;
    }
    g_gameClient = ViewClient();
    g_fGameRatio = site_device_pixel_ratio();
    g_platform.SetOverlay([](CDC* pDC) {
        if (g_pGame) {
            g_pGame->Draw(pDC);
        }
    });
    pView->Invalidate(TRUE);
    TellPlay("started");
    return 1;
}

EMSCRIPTEN_KEEPALIVE void tressaline_play_end() {
    EndGame("stopped");
}

// One move in direction d (0 east, 1 north, 2 west, 3 south): the walker's result (0 a step,
// 1 a step back, 2 blocked, 3 finished), or -1 with no game on.
EMSCRIPTEN_KEEPALIVE int tressaline_play_move(int d) {
    CPlayGame* pGame = Game();
    if (pGame == nullptr) {
        return -1;
    }
    std::vector<CPoint> cells;
    const CMazeWalker::EMove result = pGame->Move(d, cells);
    Moved(result, cells, d);
    return result;
}

// Takes the last step back: 1 when it did.
EMSCRIPTEN_KEEPALIVE int tressaline_play_undo() {
    CPlayGame* pGame = Game();
    if (pGame == nullptr) {
        return 0;
    }
    std::vector<CPoint> cells;
    const BOOL bDone = pGame->Undo(cells);
    if (bDone) {
        Moved(CMazeWalker::MOVE_BACK, cells, -1);
    }
    return bDone ? 1 : 0;
}

// What lies at a client point (CSS pixels of the canvas): 1 the marker, where a drag
// starts; 2 a cell of the trail before the marker's, which a tap goes back to; 3 such a cell
// near the marker, which a drag or a tap may mean; 0 nothing of the game.
EMSCRIPTEN_KEEPALIVE int tressaline_play_hit(int x, int y) {
    CPlayGame* pGame = Game();
    if (pGame == nullptr || pGame->GetWalk().IsFinished()) {
        return 0;
    }
    const CPoint point(x, y);
    const CMazePlace& at = pGame->GetWalk().GetPlace();
    CPoint cell;
    const BOOL bInMaze = pGame->CellFromPoint(point, cell);
    if (bInMaze && cell.x == at.nCol && cell.y == at.nRow) {
        return 1;
    }
    const BOOL bNear = pGame->IsOnMarker(point, kMarkerReach);
    if (bInMaze) {
        const std::vector<CMazePlace>& trail = pGame->GetWalk().GetTrail();
        for (std::size_t i = 0; i + 1 < trail.size(); ++i) {
            if (trail[i].nCol == cell.x && trail[i].nRow == cell.y) {
                return bNear ? 3 : 2;
            }
        }
    }
    return bNear ? 1 : 0;
}

// A drag's pointer at a client point: the marker goes toward its cell as far as the
// passages lead. The walker's result of the last move, -1 outside the maze or no game.
EMSCRIPTEN_KEEPALIVE int tressaline_play_drag(int x, int y) {
    CPlayGame* pGame = Game();
    CPoint cell;
    if (pGame == nullptr || !pGame->CellFromPoint(CPoint(x, y), cell)) {
        return -1;
    }
    // The cell that a wall last kept the drag from: the pointer moving on inside it is told
    // of once.
    static CPoint s_blockedAt(-1, -1);
    std::vector<CPoint> cells;
    int nBlocked = -1;
    const CMazeWalker::EMove result = pGame->MoveToward(cell, cells, nBlocked);
    const bool bToldAlready = cells.empty() && cell == s_blockedAt;
    s_blockedAt = nBlocked >= 0 ? cell : CPoint(-1, -1);
    if ((!cells.empty() || nBlocked >= 0) && !bToldAlready) {
        Moved(result, cells, nBlocked);
    }
    return result;
}

// A tap at a client point: back along the trail to its cell. 1 when the marker went back.
EMSCRIPTEN_KEEPALIVE int tressaline_play_tap(int x, int y) {
    CPlayGame* pGame = Game();
    CPoint cell;
    if (pGame == nullptr || !pGame->CellFromPoint(CPoint(x, y), cell)) {
        return 0;
    }
    std::vector<CPoint> cells;
    if (!pGame->GoBackToCell(cell, cells)) {
        return 0;
    }
    Moved(CMazeWalker::MOVE_BACK, cells, -1);
    return 1;
}

// Shows the solver's way (bShow 1) or hides it again: the whole picture is drawn again.
EMSCRIPTEN_KEEPALIVE int tressaline_play_show_way(int bShow) {
    CPlayGame* pGame = Game();
    if (pGame == nullptr) {
        return 0;
    }
    pGame->ShowWay(bShow != 0);
    if (CTressalineView* pView = View()) {
        pView->Invalidate(TRUE);
    }
    TellPlay("way");
    return 1;
}

// The game as CPlayGame::Describe tells it, or "null"; valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* tressaline_play_state() {
    static std::string s_state;
    CPlayGame* pGame = Game();
    s_state = pGame != nullptr ? pGame->Describe() : "null";
    return s_state.c_str();
}
}

int main() {
    AfxSetResourceSet(&TressalineResources());
    // Exit has no meaning on a page, which its browser closes; Print Setup is part of the
    // browser's print dialog.
    g_platform.SetOmittedCommands({ID_APP_EXIT, ID_FILE_PRINT_SETUP});
    // Every maze that Maze > Generate makes gets a seed of its own, shown and put in the
    // page's address, so that the link makes it again.
    g_platform.SetCommandFilter([](UINT nID) -> BOOL {
        if (nID != ID_MAZE_GENERATE) {
            return FALSE;
        }
        if (CTressalineDoc* pDoc = Document()) {
            ShowMaze(SizeOf(*pDoc), NewSeed());
            return TRUE;
        }
        return FALSE;
    });
    g_platform.SetCommandObserver([](UINT nID, BOOL bHandled) {
        if (bHandled && (nID == ID_FILE_NEW || IsSizeCommand(nID))) {
            g_bHasSeed = false;  // the grid is empty now
        }
        // A command that changed the maze (a new one, a new size, an empty grid, a dig)
        // ends the game on it.
        Game();
        Report();
    });
    // Resizing ends the game: its cells are no longer where the player saw them.
    g_platform.SetViewportObserver([] {
        if (g_pGame &&
            (ViewClient() != g_gameClient || site_device_pixel_ratio() != g_fGameRatio)) {
            EndGame("resized");
        }
    });
    AfxSetPlatform(&g_platform);
    CBrowserHost::AttachPlatform(&g_platform);

    char szProgram[] = "tressaline";
    char* argv[] = {szProgram, nullptr};
    // The page's events drive the program from here on; nothing ends it.
    return AfxWinMain(1, argv);
}
