// The web page's start-up: the program's resources and classes on the web platform, and
// what a page adds to the desktop program: links that name a maze by its size and seed, the
// seed of every maze shown, and the last size chosen, kept by the browser.
#include <emscripten.h>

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
#include "tools/render/MazeSize.h"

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
        Report();
    });
    AfxSetPlatform(&g_platform);
    CBrowserHost::AttachPlatform(&g_platform);

    char szProgram[] = "tressaline";
    char* argv[] = {szProgram, nullptr};
    // The page's events drive the program from here on; nothing ends it.
    return AfxWinMain(1, argv);
}
