// The whole program on the fake platform under long random streams of every command id,
// window resizes, view sizes and paints. After every step the document must still lie
// whole inside its own allocation, with nothing outside its 50x50 array and nothing
// beyond the largest grid changed, the dig cursor where every cell read stays in the
// array, each generated maze one tree, and each paint and printed page inside the maze's
// rectangle. Also the fake platform's own window arithmetic at the ends of the int range.
//
// TRESSALINE_STREAM_SEQUENCES=N runs N sequences (each a fresh start of the program) from
// sequence TRESSALINE_STREAM_FIRST (1); TRESSALINE_PAINT_STRIDE=1 paints at every client
// side from 0 to 32,767 instead of every 257th one, the ends and some unit thresholds.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/Tressaline.h"
#include "framework/FrameWnd.h"
#include "framework/PrintInfo.h"
#include "framework/View.h"
#include "maze/TressalineDoc.h"
#include "res/Resources.h"
#include "res/resource.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/MazeInvariants.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestSettings.h"
#include "view/TressalineView.h"

// ---------------------------------------------------------------------------------------
// Every allocation of this test program lies between two guard zones of a known byte, so
// that a write just past either end of an object (the document's array above all) shows.

namespace {
struct BlockHeader {
    std::size_t nSize;
    std::uint64_t nMagic;
};
constexpr std::uint64_t kBlockMagic = 0x5452455353424C4BULL;
constexpr std::size_t kGuard = 64;  // bytes on each side
constexpr unsigned char kGuardByte = 0xA5;
constexpr std::size_t kFront = sizeof(BlockHeader) + kGuard;  // a multiple of 16
static_assert(kFront % alignof(std::max_align_t) == 0);

long g_nBrokenGuardsOnDelete = 0;

void* AllocateGuarded(std::size_t n) {
    auto* p = static_cast<unsigned char*>(std::malloc(kFront + n + kGuard));
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    auto* h = reinterpret_cast<BlockHeader*>(p);
    h->nSize = n;
    h->nMagic = kBlockMagic;
    std::memset(p + sizeof(BlockHeader), kGuardByte, kGuard);
    std::memset(p + kFront + n, kGuardByte, kGuard);
    return p + kFront;
}

// Empty when the block that p begins is whole; else what is wrong with it.
std::string BlockDamage(const void* pObject) {
    const auto* p = static_cast<const unsigned char*>(pObject) - kFront;
    const auto* h = reinterpret_cast<const BlockHeader*>(p);
    if (h->nMagic != kBlockMagic) {
        return "no block begins at this object, or its header was overwritten";
    }
    for (std::size_t i = 0; i < kGuard; ++i) {
        if (p[sizeof(BlockHeader) + i] != kGuardByte) {
            return "written " + std::to_string(kGuard - i) + " bytes before the object";
        }
    }
    for (std::size_t i = kGuard; i-- > 0;) {
        if (p[kFront + h->nSize + i] != kGuardByte) {
            return "written " + std::to_string(i + 1) + " bytes past the end of the object";
        }
    }
    return {};
}

void FreeGuarded(void* pObject) {
    if (pObject == nullptr) {
        return;
    }
    if (!BlockDamage(pObject).empty()) {
        ++g_nBrokenGuardsOnDelete;
    }
    std::free(static_cast<unsigned char*>(pObject) - kFront);
}
}  // namespace

// None of them is inlined: the compiler would otherwise see malloc() paired with operator
// delete, or operator new with free(), and warn.
[[gnu::noinline]] void* operator new(std::size_t n) {
    return AllocateGuarded(n);
}
[[gnu::noinline]] void* operator new[](std::size_t n) {
    return AllocateGuarded(n);
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    FreeGuarded(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
    FreeGuarded(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    FreeGuarded(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
    FreeGuarded(p);
}

namespace {

using maze_invariants::IsMaze;
using maze_invariants::Places;
using maze_invariants::Stage;

// The largest grid: 28 rows by 36 columns. No cell beyond it is ever read or written.
constexpr int kMaxRows = 28;
constexpr int kMaxCols = 36;
// The largest side of a widget; every side the desktop can give lies within it.
constexpr int kLargestWidget = 16777215;

// ---------------------------------------------------------------------------------------
// Paints checked call by call: where the maze must be, and a device context that holds
// every point drawn against it.

// The layout of a paint, worked out in 64 bits from the client size and the interior.
struct Layout {
    std::int64_t unit, left, top, width, height;
};

Layout ExpectedLayout(std::int64_t cx, std::int64_t cy, std::int64_t nCols, std::int64_t nRows) {
    Layout l{};
    l.unit = std::min(cx / (10 * nCols), cy / (10 * nRows));
    l.width = 10 * l.unit * nCols;
    l.height = 10 * l.unit * nRows;
    l.left = (cx - l.width) / 2;
    l.top = (cy - l.height) / 2;
    return l;
}

// What one paint or one printed page drew, as far as it matters here.
struct PaintRecord {
    long nFills = 0;  // FillRect calls: the background, once per page
    long nCells = 0;  // cells begun: the passage brush, then the null pen, selected
    long nPages = 0;  // StartPage calls
    long nOutside = 0;
    CRect fill;  // the last FillRect
    std::string firstOutside;
};

// Draws nothing; notes every call and whether its points lie where a maze may draw: every
// point inside the maze rectangle (the far edges one further, where the walls of a straight
// passage end), but the corners of the box of an arc or a pie, which may lie up to 7 units
// beyond it, the reach of a turn's outer arc past its cell (in logical coordinates, y
// negated when printing).
class CBoundsDC : public CDC {
public:
    CBoundsDC(BOOL bPrinting, const Layout& l) {
        m_bPrinting = bPrinting;
        const std::int64_t reach = 7 * l.unit;
        m_inside = {l.left, l.top, l.left + l.width + 1, l.top + l.height + 1};
        m_reach = {l.left - reach, l.top - reach, l.left + l.width + reach + 1,
                   l.top + l.height + reach + 1};
        if (bPrinting) {
            for (Box* b : {&m_inside, &m_reach}) {
                *b = {b->x0, -b->y1, b->x1, -b->y0};
            }
        }
    }
    PaintRecord record;

    int StartPage() override {
        ++record.nPages;
        return 1;
    }

protected:
    void DoSelectPen(const CPen& pen) override {
        record.nCells += m_bWhiteBrush && pen.GetStyle() == PS_NULL;
        m_bWhiteBrush = false;
    }
    void DoSelectBrush(const CBrush& brush) override {
        m_bWhiteBrush = brush.GetColor() == RGB(255, 255, 255);
    }
    void DoFillRect(const CRect& rect, const CBrush&) override {
        ++record.nFills;
        record.fill = rect;
        Point("FillRect", rect.left, rect.top);
        Point("FillRect", rect.right, rect.bottom);
    }
    void DoFillSolidRect(int x, int y, int cx, int cy, COLORREF) override {
        Point("FillSolidRect", x, y);
        Point("FillSolidRect", std::int64_t{x} + cx, std::int64_t{y} + cy);
    }
    void DoMoveTo(int x, int y) override { Point("MoveTo", x, y); }
    void DoLineTo(CPoint from, CPoint to, const CPen&) override {
        Point("LineTo", from.x, from.y);
        Point("LineTo", to.x, to.y);
    }
    void DoArc(const CRect& box, CPoint start, CPoint end, const CPen&) override {
        Figure("Arc", box, start, end);
    }
    void DoPie(const CRect& box, CPoint start, CPoint end, const CPen&, const CBrush&) override {
        Figure("Pie", box, start, end);
    }
    void DoPolygon(const CPoint* lpPoints, int nCount, const CPen&, const CBrush&) override {
        for (int i = 0; i < nCount; ++i) {
            Point("Polygon", lpPoints[i].x, lpPoints[i].y);
        }
    }

private:
    struct Box {
        std::int64_t x0, y0, x1, y1;
    };
    void Figure(const char* pszCall, const CRect& box, CPoint start, CPoint end) {
        Point(pszCall, box.left, box.top, m_reach);
        Point(pszCall, box.right, box.bottom, m_reach);
        Point(pszCall, start.x, start.y);
        Point(pszCall, end.x, end.y);
    }
    void Point(const char* pszCall, std::int64_t x, std::int64_t y) {
        Point(pszCall, x, y, m_inside);
    }
    void Point(const char* pszCall, std::int64_t x, std::int64_t y, const Box& b) {
        if (x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1) {
            return;
        }
        if (record.nOutside++ == 0) {
            record.firstOutside = std::string(pszCall) + " at " + std::to_string(x) + "," +
                                  std::to_string(y) + " outside " + std::to_string(b.x0) + "," +
                                  std::to_string(b.y0) + " " + std::to_string(b.x1) + "," +
                                  std::to_string(b.y1);
        }
    }
    Box m_inside{}, m_reach{};
    bool m_bWhiteBrush = false;
};

// One page of the maze as it must be: the background exactly on the maze rectangle, once,
// every interior cell begun once, and nothing outside the allowed box.
::testing::AssertionResult IsWholePage(const PaintRecord& r, const Layout& l, int nCells,
                                       bool bPrinting) {
    const int sign = bPrinting ? -1 : 1;
    const CRect want(static_cast<int>(l.left), static_cast<int>(sign * l.top),
                     static_cast<int>(l.left + l.width),
                     static_cast<int>(sign * (l.top + l.height)));
    if (r.nFills != 1 || !(r.fill == want)) {
        return ::testing::AssertionFailure()
               << r.nFills << " background fills, the last at " << r.fill.left << "," << r.fill.top
               << " " << r.fill.right << "," << r.fill.bottom << ", not " << want.left << ","
               << want.top << " " << want.right << "," << want.bottom;
    }
    if (r.nCells != nCells) {
        return ::testing::AssertionFailure() << r.nCells << " cells painted, not " << nCells;
    }
    if (r.nOutside != 0) {
        return ::testing::AssertionFailure()
               << r.nOutside << " points outside the maze, the first: " << r.firstOutside;
    }
    return ::testing::AssertionSuccess();
}

// The fake platform, printing and previewing into bounds-checking device contexts laid out
// for the view's current client size, and keeping what each page drew.
class CStreamPlatform : public CFakePlatform {
public:
    std::unique_ptr<CDC> CreatePrinterDC(CPrintInfo*) override {
        if (failPrinterDC) {
            return nullptr;
        }
        return std::make_unique<CJobDC>(*this);
    }
    void PrintPreview(CView* pView, CPrintInfo* pInfo) override {
        CJobDC dc(*this);
        pView->PrintPages(&dc, pInfo);
    }
    Layout pageLayout{};            // set before each print command
    std::vector<PaintRecord> jobs;  // one per print job or preview, in order

private:
    class CJobDC : public CBoundsDC {
    public:
        explicit CJobDC(CStreamPlatform& platform)
            : CBoundsDC(TRUE, platform.pageLayout), m_platform(platform) {}
        ~CJobDC() override { m_platform.jobs.push_back(record); }

    private:
        CStreamPlatform& m_platform;
    };
};

// ---------------------------------------------------------------------------------------
// The fake platform's window arithmetic.

struct WindowCase {
    const char* pszName;
    int x, y, cx, cy;   // asked for
    CRect rect;         // the outer rectangle it must hold
    CSize frameClient;  // the client of a frame of that rectangle
};

constexpr int kMax = INT_MAX;
constexpr int kMin = INT_MIN;

// clang-format off
const WindowCase kWindowCases[] = {
    {"ordinary",           100, 80, 400, 400,              {100, 80, 500, 480},         {392, 354}},
    {"largest at 0,0",     0, 0, kMax, kMax,               {0, 0, kMax, kMax},          {kMax - 8, kMax - 46}},
    {"largest at 100,80",  100, 80, kMax, kMax,            {100, 80, kMax, kMax},       {kMax - 108, kMax - 126}},
    {"one short at 1,1",   1, 1, kMax - 1, kMax - 1,       {1, 1, kMax, kMax},          {kMax - 9, kMax - 47}},
    {"at the far corner",  kMax, kMax, 10, 10,             {kMax, kMax, kMax, kMax},    {0, 0}},
    {"largest from below", kMin + 1, kMin + 1, kMax, kMax, {kMin + 1, kMin + 1, 0, 0},  {kMax - 8, kMax - 46}},
    {"negative position",  -100, -50, 300, 300,            {-100, -50, 200, 250},       {292, 254}},
    {"below decorations",  10, 10, 7, 45,                  {10, 10, 17, 55},            {0, 0}},
    {"the decorations",    10, 10, 8, 46,                  {10, 10, 18, 56},            {0, 0}},
    {"above decorations",  10, 10, 9, 47,                  {10, 10, 19, 57},            {1, 1}},
    {"nothing",            10, 10, 0, 0,                   {10, 10, 10, 10},            {0, 0}},
    {"negative sides",     10, 10, -5, -1,                 {10, 10, 10, 10},            {0, 0}},
    {"least sides",        10, 10, kMin + 1, kMin + 1,     {10, 10, 10, 10},            {0, 0}},
};
// clang-format on

TEST(FakePlatformWindows, CreatedFramesKeepTheirEdgesInTheIntRange) {
    for (const WindowCase& c : kWindowCases) {
        SCOPED_TRACE(c.pszName);
        CFakePlatform platform;
        CREATESTRUCT cs;
        cs.x = c.x;
        cs.y = c.y;
        cs.cx = c.cx;
        cs.cy = c.cy;
        const HWND h = platform.CreateFrameWindow(nullptr, cs, nullptr, nullptr, nullptr);
        EXPECT_EQ(platform.GetWindowRect(h), c.rect);
        EXPECT_EQ(CFakePlatform::W(h)->client, c.frameClient);
        EXPECT_EQ(platform.GetClientRect(h), CRect(0, 0, c.frameClient.cx, c.frameClient.cy));
    }
    // CW_USEDEFAULT asks for the default position and size.
    CFakePlatform platform;
    CREATESTRUCT cs;
    cs.cx = kMax;
    const HWND h = platform.CreateFrameWindow(nullptr, cs, nullptr, nullptr, nullptr);
    EXPECT_EQ(platform.GetWindowRect(h), CRect(100, 80, kMax, 560));
    EXPECT_EQ(CFakePlatform::W(h)->client, CSize(kMax - 108, 434));
}

// Windows that note the client sizes their WM_SIZE messages carry.
class CFrameSizeNotes : public CFrameWnd {
public:
    void OnSize(UINT, int cx, int cy) { sizes.emplace_back(cx, cy); }
    std::vector<CSize> sizes;
    DECLARE_MESSAGE_MAP()
};
class CChildSizeNotes : public CWnd {
public:
    void OnSize(UINT, int cx, int cy) { sizes.emplace_back(cx, cy); }
    std::vector<CSize> sizes;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFrameSizeNotes, CFrameWnd)
ON_WM_SIZE()
END_MESSAGE_MAP()
BEGIN_MESSAGE_MAP(CChildSizeNotes, CWnd)
ON_WM_SIZE()
END_MESSAGE_MAP()

// Moved frames and child windows; a child's client is its whole rectangle. Each move
// reports its new client size to the window through WM_SIZE when the size changed.
TEST(FakePlatformWindows, MovedWindowsKeepTheirEdgesInTheIntRange) {
    for (const WindowCase& c : kWindowCases) {
        SCOPED_TRACE(c.pszName);
        CFakePlatform platform;
        CREATESTRUCT cs;
        CFrameSizeNotes frame;
        CChildSizeNotes child;
        const HWND hFrame = platform.CreateFrameWindow(&frame, cs, nullptr, nullptr, nullptr);
        const HWND hChild = platform.CreateChildWindow(&child, hFrame, cs);
        frame.m_hWnd = hFrame;
        child.m_hWnd = hChild;
        const CRect frameBefore = platform.GetWindowRect(hFrame);
        const CRect childBefore = platform.GetWindowRect(hChild);

        platform.MoveWindow(hFrame, c.x, c.y, c.cx, c.cy, FALSE);
        platform.MoveWindow(hChild, c.x, c.y, c.cx, c.cy, FALSE);
        const CSize childClient(c.rect.Width(), c.rect.Height());
        EXPECT_EQ(platform.GetWindowRect(hFrame), c.rect);
        EXPECT_EQ(CFakePlatform::W(hFrame)->client, c.frameClient);
        EXPECT_EQ(platform.GetWindowRect(hChild), c.rect);
        EXPECT_EQ(CFakePlatform::W(hChild)->client, childClient);
        const bool bFrameResized =
            frameBefore.Width() != c.rect.Width() || frameBefore.Height() != c.rect.Height();
        const bool bChildResized =
            childBefore.Width() != c.rect.Width() || childBefore.Height() != c.rect.Height();
        EXPECT_EQ(frame.sizes,
                  bFrameResized ? std::vector<CSize>{c.frameClient} : std::vector<CSize>{});
        EXPECT_EQ(child.sizes,
                  bChildResized ? std::vector<CSize>{childClient} : std::vector<CSize>{});
        frame.m_hWnd = nullptr;
        child.m_hWnd = nullptr;
    }
}

// The main frame through the whole program: a user resize to any size, the extremes of
// the int range included, leaves a frame of at least 300 by 300 whose edges lie in the int
// range and a view that fills its client area.
class ProgramWindows : public ::testing::Test {
protected:
    void SetUp() override {
        AfxSetResourceSet(&TressalineResources());
        AfxSetPlatform(&platform);
        char arg0[] = "tressaline";
        char* argv[] = {arg0, nullptr};
        ASSERT_EQ(AfxWinMain(1, argv), 0);
        ASSERT_NE(theApp.m_pMainWnd, nullptr);
    }
    void TearDown() override {
        AfxWinTerm();
        AfxSetPlatform(nullptr);
        AfxSetResourceSet(nullptr);
    }
    CStreamPlatform platform;
};

TEST_F(ProgramWindows, UserResizeToAnySizeLeavesAFrameOfAtLeast300By300) {
    struct Case {
        int cx, cy;
    };
    const Case kCases[] = {{kMax, kMax},
                           {kMax - 1, 300},
                           {kMin, kMin},
                           {-1, -1},
                           {0, 0},
                           {299, kMax},
                           {kLargestWidget, kLargestWidget},
                           {32767, 32767},
                           {400, 400}};
    const HWND hFrame = theApp.m_pMainWnd->m_hWnd;
    CFakePlatform::Window* pFrame = CFakePlatform::W(hFrame);
    CFakePlatform::Window* pView = CFakePlatform::W(theApp.m_pMainWnd->GetActiveView()->m_hWnd);
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.cx) + " by " + std::to_string(c.cy));
        const int x = pFrame->rect.left, y = pFrame->rect.top;
        platform.UserResize(hFrame, c.cx, c.cy);
        const CRect r = pFrame->rect;
        EXPECT_EQ(r.left, x);
        EXPECT_EQ(r.top, y);
        EXPECT_GE(r.right, r.left);
        EXPECT_GE(r.bottom, r.top);
        const std::int64_t nWant[2] = {std::clamp<std::int64_t>(c.cx, 300, std::int64_t{kMax} - x),
                                       std::clamp<std::int64_t>(c.cy, 300, std::int64_t{kMax} - y)};
        EXPECT_EQ(r.Width(), nWant[0]);
        EXPECT_EQ(r.Height(), nWant[1]);
        EXPECT_EQ(pFrame->client, CSize(r.Width() - CFakePlatform::kFrameExtraWidth,
                                        r.Height() - CFakePlatform::kFrameExtraHeight));
        EXPECT_EQ(pView->client, pFrame->client);
    }
}

// ---------------------------------------------------------------------------------------
// Paints at every client size the desktop can give.

// The client sides to paint at: every stride-th one from 0 to 32,767, the ten smallest and
// the ten largest, and for an interior of n cells the first and the last three unit
// thresholds 10 * n * k with their neighbours (with stride 1, every side).
std::vector<int> SidesToPaint(int nStride, int nInterior) {
    std::vector<int> sides;
    for (int n = 0; n <= 32767; n += nStride) {
        sides.push_back(n);
    }
    for (int n = 0; n < 10; ++n) {
        sides.push_back(n);
        sides.push_back(32767 - n);
    }
    const int nStep = 10 * nInterior, nLastK = 32767 / nStep;
    for (int k : {1, 2, 3, nLastK - 2, nLastK - 1, nLastK}) {
        for (int n : {k * nStep - 1, k * nStep, k * nStep + 1}) {
            if (n >= 0 && n <= 32767) {
                sides.push_back(n);
            }
        }
    }
    std::sort(sides.begin(), sides.end());
    sides.erase(std::unique(sides.begin(), sides.end()), sides.end());
    return sides;
}

// Each side from 0 to 32,767 with the other side at its largest, then at 300, and the
// largest widget: the background exactly on the maze rectangle, every cell once, nothing
// outside the maze, on the screen and on paper, at every level.
TEST_F(ProgramWindows, EveryPaintStaysInsideTheMazeAtEveryClientSize) {
    std::string error;
    const std::optional<long> nStride = CountSetting("TRESSALINE_PAINT_STRIDE", 257, 32768, error);
    ASSERT_TRUE(nStride.has_value()) << error;
    CView* pView = theApp.m_pMainWnd->GetActiveView();
    auto* pDoc = dynamic_cast<CTressalineDoc*>(pView->GetDocument());
    ASSERT_NE(pDoc, nullptr);
    const HWND hView = pView->m_hWnd;
    long nPaints = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const UINT nSize : {ID_SIZE_6X8, ID_SIZE_9X12, ID_SIZE_12X16, ID_SIZE_15X20, ID_SIZE_18X24,
                             ID_SIZE_21X28, ID_SIZE_24X32}) {
        ASSERT_TRUE(platform.Command(theApp.m_pMainWnd->m_hWnd, nSize));
        pDoc->m_random.Seed(nSize);
        ASSERT_TRUE(platform.Command(theApp.m_pMainWnd->m_hWnd, ID_MAZE_GENERATE));
        const int nCols = pDoc->m_nCols - 4, nRows = pDoc->m_nRows - 4;
        std::vector<CSize> sizes;
        for (int cx : SidesToPaint(static_cast<int>(*nStride), nCols)) {
            sizes.emplace_back(cx, 32767);
            sizes.emplace_back(cx, 300);
        }
        for (int cy : SidesToPaint(static_cast<int>(*nStride), nRows)) {
            sizes.emplace_back(32767, cy);
            sizes.emplace_back(300, cy);
        }
        sizes.emplace_back(kLargestWidget, kLargestWidget);
        sizes.emplace_back(kLargestWidget, 0);
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const CSize size = sizes[i];
            platform.SetClientSize(hView, size.cx, size.cy);
            const Layout l = ExpectedLayout(size.cx, size.cy, nCols, nRows);
            // Paper at every 7th size: the same layout, y negated.
            const int nTargets = i % 7 == 0 ? 2 : 1;
            for (int nTarget = 0; nTarget < nTargets; ++nTarget) {
                const bool bPrinting = nTarget == 1;
                CBoundsDC dc(bPrinting ? TRUE : FALSE, l);
                if (bPrinting) {
                    pView->OnDraw(&dc);
                } else {
                    platform.Paint(hView, &dc);
                }
                ++nPaints;
                ASSERT_TRUE(IsWholePage(dc.record, l, nCols * nRows, bPrinting))
                    << "level " << pDoc->m_nLevel << ", client " << size.cx << " by " << size.cy
                    << (bPrinting ? " on paper" : " on the screen");
            }
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "%ld paints inside their mazes, client sides at stride %ld and the unit thresholds, %.1f "
        "s\n",
        nPaints, *nStride, seconds);
}

// ---------------------------------------------------------------------------------------
// Command streams.

enum class Kind {
    kNothing,  // no class of the program handles it: nothing may change
    kNew,
    kSize,
    kGenerate,
    kDigStep,
    kDigRestart,
    kDigAll,
    kBox,  // Help > Instructions, Help > Price
    kAbout,
    kPrint,  // a print job or a preview of one page
    kPrintSetup,
    kOpen,
    kExit,
};

struct Command {
    UINT nID;
    const char* pszName;
    Kind kind;
    int nWeight;  // how often, relative to the others
    int nLevel;   // of a size command
};

// Every command id of the program's resources and of the framework, and numbers between
// and beyond them that name no command.
const Command kCommands[] = {
    {ID_DIG_STEP, "ID_DIG_STEP", Kind::kDigStep, 40, 0},
    {ID_DIG_RESTART, "ID_DIG_RESTART", Kind::kDigRestart, 20, 0},
    {ID_DIG_ALL, "ID_DIG_ALL", Kind::kDigAll, 20, 0},
    {ID_SIZE_6X8, "ID_SIZE_6X8", Kind::kSize, 4, 2},
    {ID_MAZE_GENERATE, "ID_MAZE_GENERATE", Kind::kGenerate, 16, 0},
    {ID_SIZE_9X12, "ID_SIZE_9X12", Kind::kSize, 4, 3},
    {ID_SIZE_12X16, "ID_SIZE_12X16", Kind::kSize, 4, 4},
    {ID_SIZE_15X20, "ID_SIZE_15X20", Kind::kSize, 4, 5},
    {ID_SIZE_18X24, "ID_SIZE_18X24", Kind::kSize, 6, 6},
    {ID_SIZE_21X28, "ID_SIZE_21X28", Kind::kSize, 6, 7},
    {ID_SIZE_24X32, "ID_SIZE_24X32", Kind::kSize, 6, 8},
    {ID_HELP_PRICE, "ID_HELP_PRICE", Kind::kBox, 1, 0},
    {ID_HELP_INSTRUCTIONS, "ID_HELP_INSTRUCTIONS", Kind::kBox, 1, 0},
    {ID_FILE_NEW, "ID_FILE_NEW", Kind::kNew, 6, 0},
    {ID_FILE_OPEN, "ID_FILE_OPEN", Kind::kOpen, 1, 0},
    {ID_FILE_CLOSE, "ID_FILE_CLOSE", Kind::kNothing, 1, 0},
    {ID_FILE_SAVE, "ID_FILE_SAVE", Kind::kNothing, 1, 0},
    {ID_FILE_SAVE_AS, "ID_FILE_SAVE_AS", Kind::kNothing, 1, 0},
    {ID_FILE_PAGE_SETUP, "ID_FILE_PAGE_SETUP", Kind::kNothing, 1, 0},
    {ID_FILE_PRINT_SETUP, "ID_FILE_PRINT_SETUP", Kind::kPrintSetup, 1, 0},
    {ID_FILE_PRINT, "ID_FILE_PRINT", Kind::kPrint, 1, 0},
    {ID_FILE_PRINT_DIRECT, "ID_FILE_PRINT_DIRECT", Kind::kPrint, 1, 0},
    {ID_FILE_PRINT_PREVIEW, "ID_FILE_PRINT_PREVIEW", Kind::kPrint, 1, 0},
    {ID_FILE_MRU_FILE1, "ID_FILE_MRU_FILE1", Kind::kNothing, 1, 0},
    {ID_EDIT_CLEAR, "ID_EDIT_CLEAR", Kind::kNothing, 1, 0},
    {ID_EDIT_CLEAR_ALL, "ID_EDIT_CLEAR_ALL", Kind::kNothing, 1, 0},
    {ID_EDIT_COPY, "ID_EDIT_COPY", Kind::kNothing, 1, 0},
    {ID_EDIT_CUT, "ID_EDIT_CUT", Kind::kNothing, 1, 0},
    {ID_EDIT_FIND, "ID_EDIT_FIND", Kind::kNothing, 1, 0},
    {ID_EDIT_PASTE, "ID_EDIT_PASTE", Kind::kNothing, 1, 0},
    {ID_EDIT_REPEAT, "ID_EDIT_REPEAT", Kind::kNothing, 1, 0},
    {ID_EDIT_REPLACE, "ID_EDIT_REPLACE", Kind::kNothing, 1, 0},
    {ID_EDIT_SELECT_ALL, "ID_EDIT_SELECT_ALL", Kind::kNothing, 1, 0},
    {ID_EDIT_UNDO, "ID_EDIT_UNDO", Kind::kNothing, 1, 0},
    {ID_EDIT_REDO, "ID_EDIT_REDO", Kind::kNothing, 1, 0},
    {ID_WINDOW_SPLIT, "ID_WINDOW_SPLIT", Kind::kNothing, 1, 0},
    {ID_APP_ABOUT, "ID_APP_ABOUT", Kind::kAbout, 1, 0},
    {ID_APP_EXIT, "ID_APP_EXIT", Kind::kExit, 1, 0},
    {ID_NEXT_PANE, "ID_NEXT_PANE", Kind::kNothing, 1, 0},
    {ID_PREV_PANE, "ID_PREV_PANE", Kind::kNothing, 1, 0},
    {0, "0", Kind::kNothing, 1, 0},
    {32770, "32770", Kind::kNothing, 1, 0},
    {32774, "32774", Kind::kNothing, 1, 0},
    {32777, "32777", Kind::kNothing, 1, 0},
    {32784, "32784", Kind::kNothing, 1, 0},
    {32787, "32787", Kind::kNothing, 1, 0},
    {65535, "65535", Kind::kNothing, 1, 0},
    {~0u, "UINT_MAX", Kind::kNothing, 1, 0},
};

constexpr UINT kSizeIds[] = {ID_SIZE_6X8,   ID_SIZE_9X12,  ID_SIZE_12X16, ID_SIZE_15X20,
                             ID_SIZE_18X24, ID_SIZE_21X28, ID_SIZE_24X32};

// What the stream did and found, over all its sequences.
struct StreamFigures {
    long nSequences = 0;
    long nSteps = 0;
    long nCommands = 0;
    long nMazes = 0;          // generated mazes checked whole
    long nGrowingChecks = 0;  // part-dug grids checked as one tree
    long nPaints = 0;
    long nPages = 0;  // printed and previewed pages
    long nResizes = 0;
    long nUnpaintable = 0;   // paints left out: a view larger than any widget
    long nOffGridSteps = 0;  // stepping commands from a kept cursor outside the interior
    long nOffGridSequences = 0;
    long nRingChangedSequences = 0;
    long nExits = 0;
};

// The document as a whole, to compare before and after a step.
struct DocImage {
    std::int32_t nLevel, nCols, nRows, nX, nY;
    std::int32_t aCell[MAX_GRID][MAX_GRID];
};

DocImage Image(const CTressalineDoc& d) {
    DocImage m;
    m.nLevel = d.m_nLevel;
    m.nCols = d.m_nCols;
    m.nRows = d.m_nRows;
    m.nX = d.m_nX;
    m.nY = d.m_nY;
    std::memcpy(m.aCell, d.m_aCell, sizeof m.aCell);
    return m;
}

bool SameDoc(const DocImage& a, const DocImage& b) {
    return a.nLevel == b.nLevel && a.nCols == b.nCols && a.nRows == b.nRows && a.nX == b.nX &&
           a.nY == b.nY && std::memcmp(a.aCell, b.aCell, sizeof a.aCell) == 0;
}

bool InInterior(const DocImage& m, int x, int y) {
    return x >= 2 && y >= 2 && x < m.nCols - 2 && y < m.nRows - 2;
}

bool InGrid(const DocImage& m, int x, int y) {
    return x >= 0 && y >= 0 && x < m.nCols && y < m.nRows;
}

// CanDig, read from an image: a step into an empty neighbour or a crossing over a straight
// passage across the way onto an empty cell.
bool ImageCanDig(const DocImage& m, int x, int y) {
    using maze_invariants::kDx;
    using maze_invariants::kDy;
    for (int d = 0; d < 4; ++d) {
        if (m.aCell[y + kDy[d]][x + kDx[d]] == CELL_EMPTY) {
            return true;
        }
    }
    for (int d = 0; d < 4; ++d) {
        const std::int32_t across = d % 2 == 0 ? 10 : 5;
        if (m.aCell[y + kDy[d]][x + kDx[d]] == across &&
            m.aCell[y + 2 * kDy[d]][x + 2 * kDx[d]] == CELL_EMPTY) {
            return true;
        }
    }
    return false;
}

// One run of the program from its start: random steps, each checked.
class CStream {
public:
    CStream(long nSequence, StreamFigures& figures, const std::filesystem::path& scratch)
        : m_nSequence(nSequence),
          m_rng(static_cast<std::uint32_t>(nSequence)),
          m_figures(figures),
          m_scratch(scratch) {}

    // Empty when every step held; else what failed, with the steps that led there.
    std::string Run() {
        AfxSetPlatform(&m_platform);
        char arg0[] = "tressaline";
        char* argv[] = {arg0, nullptr};
        if (AfxWinMain(1, argv) != 0 || theApp.m_pMainWnd == nullptr) {
            return Failed("the program did not start");
        }
        Doc()->m_random.Seed(static_cast<unsigned>(m_nSequence));
        m_stage = Stage::kGrowing;
        m_image = Image(*Doc());
        std::string failure = Check("start");
        const int nSteps = std::uniform_int_distribution<int>(1, 120)(m_rng);
        for (int i = 0; i < nSteps && failure.empty() && !m_bExited; ++i) {
            failure = Step();
            ++m_figures.nSteps;
        }
        m_figures.nOffGridSequences += m_bOffGrid ? 1 : 0;
        m_figures.nRingChangedSequences += m_bRingChanged ? 1 : 0;
        AfxWinTerm();
        AfxSetPlatform(nullptr);
        ++m_figures.nSequences;
        return failure;
    }

private:
    CTressalineDoc* Doc() const {
        return theApp.m_pMainWnd != nullptr
                   ? dynamic_cast<CTressalineDoc*>(theApp.m_pMainWnd->GetActiveDocument())
                   : nullptr;
    }
    CView* View() const { return theApp.m_pMainWnd->GetActiveView(); }
    HWND Frame() const { return theApp.m_pMainWnd->m_hWnd; }

    int Pick(int nLow, int nHigh) { return std::uniform_int_distribution<int>(nLow, nHigh)(m_rng); }

    // A side the desktop could give a window: mostly small, sometimes at a unit threshold,
    // sometimes anything up to 32,767.
    int AnySide() {
        switch (Pick(0, 5)) {
            case 0:
                return Pick(0, 40);
            case 1:
            case 2:
                return Pick(250, 1200);
            case 3: {
                const int nStep = 10 * (Pick(6, 32) / 2) * 2;  // 60 to 320: 10 x an interior count
                return std::clamp(nStep * Pick(1, 8) + Pick(-1, 1), 0, 32767);
            }
            default:
                return Pick(0, 32767);
        }
    }

    std::string Failed(const std::string& what) const {
        std::string text =
            "sequence " + std::to_string(m_nSequence) + ": " + what +
            "\nsteps (replay with TRESSALINE_STREAM_FIRST=" + std::to_string(m_nSequence) +
            " TRESSALINE_STREAM_SEQUENCES=1):";
        for (const std::string& step : m_steps) {
            text += "\n  " + step;
        }
        return text;
    }

    std::string Step() {
        const int nRoll = Pick(0, 99);
        if (nRoll < 58) {
            return RunCommand(PickCommand());
        }
        if (nRoll < 62) {
            return Shrink();
        }
        if (nRoll < 70) {
            return Resize();
        }
        if (nRoll < 76) {
            return SizeView();
        }
        if (nRoll < 98) {
            return PaintView();
        }
        return Click();
    }

    // A larger maze, dug whole or in part, then a smaller one of the sizes that keep the
    // cursor, and stepping from there: the way to a kept cursor outside the interior.
    std::string Shrink() {
        const int nLarge = Pick(7, 8), nSmall = Pick(6, nLarge - 1);
        std::string failure = RunCommand(SizeCommand(nLarge));
        for (int i = Pick(0, 3); i > 0 && failure.empty(); --i) {
            failure = RunCommand(PickCommand(Pick(0, 1) != 0 ? ID_MAZE_GENERATE : ID_DIG_ALL));
        }
        if (failure.empty()) {
            failure = RunCommand(SizeCommand(nSmall));
        }
        for (int i = Pick(0, 6); i > 0 && failure.empty(); --i) {
            const UINT kStepping[] = {ID_DIG_STEP, ID_DIG_STEP, ID_DIG_RESTART, ID_DIG_ALL};
            failure = RunCommand(PickCommand(kStepping[Pick(0, 3)]));
        }
        return failure;
    }

    static const Command& SizeCommand(int nLevel) { return PickCommand(kSizeIds[nLevel - 2]); }

    static const Command& PickCommand(UINT nID) {
        for (const Command& c : kCommands) {
            if (c.nID == nID) {
                return c;
            }
        }
        return kCommands[0];
    }

    const Command& PickCommand() {
        static const int nTotal = [] {
            int n = 0;
            for (const Command& c : kCommands) {
                n += c.nWeight;
            }
            return n;
        }();
        int n = Pick(0, nTotal - 1);
        for (const Command& c : kCommands) {
            if (n < c.nWeight) {
                return c;
            }
            n -= c.nWeight;
        }
        return kCommands[0];
    }

    std::string Resize() {
        int cx = AnySide(), cy = AnySide();
        if (Pick(0, 19) == 0) {  // the ends of the int range, which the fake must take
            const int kEnds[] = {INT_MAX, INT_MAX - 1, kLargestWidget, -1, INT_MIN, 0};
            cx = kEnds[Pick(0, 5)];
            cy = kEnds[Pick(0, 5)];
        }
        m_steps.push_back("resize the frame to " + std::to_string(cx) + " by " +
                          std::to_string(cy));
        const CFakePlatform::Window* w = CFakePlatform::W(Frame());
        const CSize before(w->rect.Width(), w->rect.Height());
        m_platform.UserResize(Frame(), cx, cy);
        ++m_figures.nResizes;
        if (w->rect.right < w->rect.left || w->rect.bottom < w->rect.top || w->rect.Width() < 300 ||
            w->rect.Height() < 300) {
            return Failed("the frame was left at " + std::to_string(w->rect.left) + "," +
                          std::to_string(w->rect.top) + " " + std::to_string(w->rect.right) + "," +
                          std::to_string(w->rect.bottom));
        }
        // A resize to the size the frame has already sends no WM_SIZE, and the view keeps
        // whatever size it was given.
        const bool bResized = before.cx != w->rect.Width() || before.cy != w->rect.Height();
        if (bResized && !(CFakePlatform::W(View()->m_hWnd)->client == w->client)) {
            return Failed("the view does not fill the frame");
        }
        return Check("resize");
    }

    std::string SizeView() {
        const int cx = AnySide(), cy = AnySide();
        m_steps.push_back("view client " + std::to_string(cx) + " by " + std::to_string(cy));
        m_platform.SetClientSize(View()->m_hWnd, cx, cy);
        return Check("view size");
    }

    // The layout a paint of the current view must have.
    Layout PageLayout() const {
        const CSize client = CFakePlatform::W(View()->m_hWnd)->client;
        return ExpectedLayout(client.cx, client.cy, Doc()->m_nCols - 4, Doc()->m_nRows - 4);
    }

    bool Paintable() const {
        const CSize client = CFakePlatform::W(View()->m_hWnd)->client;
        return client.cx <= kLargestWidget && client.cy <= kLargestWidget;
    }

    std::string PaintView() {
        m_steps.emplace_back("paint");
        if (!Paintable()) {
            ++m_figures.nUnpaintable;
            return {};
        }
        const Layout l = PageLayout();
        CBoundsDC dc(FALSE, l);
        m_platform.Paint(View()->m_hWnd, &dc);
        ++m_figures.nPaints;
        const CTressalineDoc* d = Doc();
        const ::testing::AssertionResult ok =
            IsWholePage(dc.record, l, (d->m_nCols - 4) * (d->m_nRows - 4), false);
        if (!ok) {
            return Failed(std::string("paint: ") + ok.message());
        }
        return Check("paint");
    }

    std::string Click() {
        MSG msg;
        msg.message = WM_LBUTTONDOWN;
        msg.wParam = MK_LBUTTON;
        msg.x = Pick(-5, 2000);
        msg.y = Pick(-5, 2000);
        m_steps.push_back("click at " + std::to_string(msg.x) + "," + std::to_string(msg.y));
        View()->SendMessage(msg);
        const DocImage now = Image(*Doc());
        if (!SameDoc(now, m_image)) {
            return Failed("a click changed the document");
        }
        return Check("click");
    }

    std::string RunCommand(const Command& c) {
        m_steps.emplace_back(c.pszName);
        ++m_figures.nCommands;
        const DocImage before = m_image;
        CFakePlatform::Window* pView = CFakePlatform::W(View()->m_hWnd);
        const int nRepaints = pView->nErasingInvalidations;
        const std::size_t nBoxes = m_platform.boxes.size();
        const std::size_t nDialogs = m_platform.dialogs.size();
        const std::size_t nJobs = m_platform.jobs.size();
        const int nSetups = m_platform.nPrinterSetups;
        const bool bFromInterior = InInterior(before, before.nX, before.nY);
        const bool bStepping =
            c.kind == Kind::kDigStep || c.kind == Kind::kDigRestart || c.kind == Kind::kDigAll;

        if (c.kind == Kind::kPrint) {
            if (!Paintable()) {
                m_steps.back() += " (left out: the view is larger than any widget)";
                ++m_figures.nUnpaintable;
                return {};
            }
            m_platform.pageLayout = PageLayout();
            m_platform.printDialogAnswer = Pick(0, 4) != 0 ? TRUE : FALSE;
            m_platform.failPrinterDC = Pick(0, 9) == 0;  // a printer that cannot be used
        }
        if (c.kind == Kind::kOpen) {
            m_platform.openFileAnswer = Pick(0, 1) != 0;
            m_platform.openFilePath =
                (m_scratch / (Pick(0, 1) != 0 ? "maze.tressa" : "none")).string();
        }
        if (c.kind == Kind::kDigStep && !bFromInterior) {
            ++m_figures.nOffGridSteps;
        }

        const BOOL bHandled = m_platform.Command(Frame(), c.nID);

        if (c.kind == Kind::kExit) {
            m_bExited = true;
            ++m_figures.nExits;
            if (theApp.m_pMainWnd != nullptr || !m_platform.bQuitPosted || !bHandled) {
                return Failed("Exit did not close the main window and end the program");
            }
            return {};
        }
        if ((bHandled != FALSE) != (c.kind != Kind::kNothing)) {
            return Failed(std::string(c.pszName) +
                          (bHandled ? " was handled" : " was not handled"));
        }
        CTressalineDoc* pDoc = Doc();
        if (pDoc == nullptr) {
            return Failed("the document is gone");
        }
        const DocImage after = Image(*pDoc);
        const int nNewBoxes = static_cast<int>(m_platform.boxes.size() - nBoxes);
        const int nViewRepaints = pView->nErasingInvalidations - nRepaints;

        switch (c.kind) {
            case Kind::kNothing:
            case Kind::kPrintSetup:
            case Kind::kAbout:
            case Kind::kBox:
            case Kind::kOpen:
            case Kind::kPrint:
                if (!SameDoc(after, before)) {
                    return Failed(std::string(c.pszName) + " changed the document");
                }
                break;
            case Kind::kNew:
            case Kind::kSize:
            case Kind::kGenerate: {
                const int nLevel = c.kind == Kind::kSize ? c.nLevel : before.nLevel;
                if (after.nLevel != nLevel || after.nRows != 3 * nLevel + 4 ||
                    after.nCols != 4 * nLevel + 4) {
                    return Failed("level " + std::to_string(after.nLevel) + ", " +
                                  std::to_string(after.nRows) + " rows, " +
                                  std::to_string(after.nCols) + " columns");
                }
                const bool bCentred = c.kind != Kind::kSize || nLevel <= 5;
                const int xc = (after.nCols - 4) / 2 + 2, yc = (after.nRows - 4) / 2 + 2;
                if (c.kind != Kind::kGenerate &&
                    (bCentred ? (after.nX != xc || after.nY != yc)
                              : (after.nX != before.nX || after.nY != before.nY))) {
                    return Failed("the cursor is at (" + std::to_string(after.nX) + ", " +
                                  std::to_string(after.nY) + ")");
                }
                for (int y = 0; y < MAX_GRID; ++y) {
                    for (int x = 0; x < MAX_GRID; ++x) {
                        if (!InGrid(after, x, y) && after.aCell[y][x] != before.aCell[y][x]) {
                            return Failed("a cell outside the grid changed at (" +
                                          std::to_string(x) + ", " + std::to_string(y) + ")");
                        }
                        if (c.kind != Kind::kGenerate && InGrid(after, x, y) &&
                            after.aCell[y][x] !=
                                (InInterior(after, x, y) ? CELL_EMPTY : CELL_BORDER)) {
                            return Failed("the grid was not cleared at (" + std::to_string(x) +
                                          ", " + std::to_string(y) + ")");
                        }
                    }
                }
                m_stage = c.kind == Kind::kGenerate ? Stage::kFinished : Stage::kGrowing;
                if (c.kind == Kind::kGenerate) {
                    ++m_figures.nMazes;
                }
                break;
            }
            case Kind::kDigStep: {
                const bool bCould = ImageCanDig(before, before.nX, before.nY);
                if (nNewBoxes != (bCould ? 0 : 1) ||
                    (!bCould && m_platform.boxes.back().text != "Cannot Dig")) {
                    return Failed(bCould ? "a box after a dig that was possible"
                                         : "no \"Cannot Dig\" box");
                }
                if (SameDoc(after, before) == bCould) {
                    return Failed(bCould ? "the dig changed nothing"
                                         : "a dig that was not possible changed the document");
                }
                break;
            }
            case Kind::kDigRestart:
                if (after.nX != before.nX || after.nY != before.nY) {
                    if (!InInterior(after, after.nX, after.nY) ||
                        after.aCell[after.nY][after.nX] == CELL_EMPTY ||
                        !ImageCanDig(after, after.nX, after.nY)) {
                        return Failed("the new start cannot dig");
                    }
                }
                if (std::memcmp(after.aCell, before.aCell, sizeof after.aCell) != 0) {
                    return Failed("picking a start changed the grid");
                }
                break;
            case Kind::kDigAll:
                if (ImageCanDig(after, after.nX, after.nY)) {
                    return Failed("dig all stopped where a dig was possible");
                }
                break;
            case Kind::kExit:
                break;
        }
        if (c.kind != Kind::kDigStep && c.kind != Kind::kBox && c.kind != Kind::kOpen &&
            nNewBoxes != 0) {
            return Failed("an unexpected box: " + m_platform.boxes.back().text);
        }
        if (c.kind == Kind::kBox && nNewBoxes != 1) {
            return Failed("no Help box");
        }
        if (c.kind == Kind::kAbout && m_platform.dialogs.size() != nDialogs + 1) {
            return Failed("no About box");
        }
        if (c.kind == Kind::kPrintSetup && m_platform.nPrinterSetups != nSetups + 1) {
            return Failed("no printer setup");
        }
        if (c.kind == Kind::kPrint) {
            // The fake's print dialog, or its choice of printer for a direct job or a
            // preview, gives the answer the stream picked.
            const bool bPreview = c.nID == ID_FILE_PRINT_PREVIEW;
            const bool bGoesOn =
                m_platform.printDialogAnswer != FALSE && (bPreview || !m_platform.failPrinterDC);
            if (m_platform.jobs.size() != nJobs + (bGoesOn ? 1 : 0)) {
                return Failed("not one print job");
            }
            if (bGoesOn) {
                const PaintRecord& job = m_platform.jobs.back();
                const CTressalineDoc* d = Doc();
                const ::testing::AssertionResult ok = IsWholePage(
                    job, m_platform.pageLayout, (d->m_nCols - 4) * (d->m_nRows - 4), true);
                if (job.nPages != 1 || !ok) {
                    return Failed(std::to_string(job.nPages) + " pages: " + ok.message());
                }
                m_figures.nPages += job.nPages;
            }
        }
        // Every command of the document repaints through its views; the stepping commands
        // repaint the view themselves.
        const bool bRepaints =
            bStepping || c.kind == Kind::kNew || c.kind == Kind::kSize || c.kind == Kind::kGenerate;
        if (bRepaints && nViewRepaints != 1) {
            return Failed(std::to_string(nViewRepaints) + " repaints");
        }

        if (bStepping && !bFromInterior) {
            // A kept cursor outside the interior digs where it stands: no maze to check
            // from here until the grid is cleared.
            m_bOffGrid = true;
            for (int y = 0; y < after.nRows; ++y) {
                for (int x = 0; x < after.nCols; ++x) {
                    if (after.aCell[y][x] != before.aCell[y][x]) {
                        m_bDirty = true;
                        if (!InInterior(after, x, y)) {
                            m_bRingChanged = true;
                        }
                    }
                }
            }
        } else if (bStepping) {
            // From inside the interior nothing outside it changes.
            for (int y = 0; y < MAX_GRID; ++y) {
                for (int x = 0; x < MAX_GRID; ++x) {
                    if (!InInterior(after, x, y) && after.aCell[y][x] != before.aCell[y][x]) {
                        return Failed("a dig from the interior changed (" + std::to_string(x) +
                                      ", " + std::to_string(y) + ")");
                    }
                }
            }
        }
        if (c.kind == Kind::kNew || c.kind == Kind::kSize || c.kind == Kind::kGenerate) {
            m_bDirty = false;
        }
        return Check(c.pszName);
    }

    // What holds after every step.
    std::string Check(const char* pszStep) {
        CTressalineDoc* pDoc = Doc();
        CView* pView = View();
        CFrameWnd* pFrame = theApp.m_pMainWnd;
        for (const auto& [pszWhat, pObject] :
             {std::pair<const char*, const void*>{"document", pDoc},
              {"view", pView},
              {"frame", pFrame}}) {
            const std::string damage = BlockDamage(pObject);
            if (!damage.empty()) {
                return Failed(std::string("after ") + pszStep + ", the " + pszWhat + ": " + damage);
            }
        }
        const DocImage now = Image(*pDoc);
        if (now.nLevel < 2 || now.nLevel > 8 || now.nRows != 3 * now.nLevel + 4 ||
            now.nCols != 4 * now.nLevel + 4) {
            return Failed(std::string("after ") + pszStep + ": level " +
                          std::to_string(now.nLevel) + " of " + std::to_string(now.nRows) +
                          " rows and " + std::to_string(now.nCols) + " columns");
        }
        // Every cell a dig reads lies within two of the cursor: inside the array as long as
        // the cursor lies in the interior of the largest grid.
        if (now.nX < 2 || now.nY < 2 || now.nX > kMaxCols - 3 || now.nY > kMaxRows - 3) {
            return Failed(std::string("after ") + pszStep + ": the cursor is at (" +
                          std::to_string(now.nX) + ", " + std::to_string(now.nY) + ")");
        }
        for (int y = 0; y < MAX_GRID; ++y) {
            for (int x = 0; x < MAX_GRID; ++x) {
                if ((y >= kMaxRows || x >= kMaxCols) && now.aCell[y][x] != CELL_EMPTY) {
                    return Failed(std::string("after ") + pszStep +
                                  ": a cell beyond the largest grid changed at (" +
                                  std::to_string(x) + ", " + std::to_string(y) + ")");
                }
            }
        }
        for (int i = 0; i < 7; ++i) {
            CCmdUI ui(kSizeIds[i]);
            if (!pFrame->UpdateCommandUI(&ui) || !ui.m_bCheckChanged ||
                ui.m_nCheck != (now.nLevel == i + 2 ? 1 : 0)) {
                return Failed(std::string("after ") + pszStep + ": the check mark of size " +
                              std::to_string(i + 2));
            }
        }
        if (!m_bDirty) {
            if (m_stage == Stage::kGrowing) {
                ++m_figures.nGrowingChecks;
            }
            const ::testing::AssertionResult ok = IsMaze(*pDoc, m_stage, *m_pPlaces);
            if (!ok) {
                return Failed(std::string("after ") + pszStep + ": " + ok.message());
            }
        }
        m_image = now;
        return {};
    }

    long m_nSequence;
    std::mt19937 m_rng;
    StreamFigures& m_figures;
    std::filesystem::path m_scratch;
    CStreamPlatform m_platform;
    std::unique_ptr<Places> m_pPlaces = std::make_unique<Places>();
    std::vector<std::string> m_steps;
    DocImage m_image{};
    Stage m_stage = Stage::kGrowing;
    bool m_bDirty = false;        // dug from outside the interior since the last clear
    bool m_bOffGrid = false;      // a stepping command ran from outside the interior
    bool m_bRingChanged = false;  // such a command changed the border ring
    bool m_bRingChangedHere = false;
    bool m_bExited = false;
};

// Random sequences of every command, resizes, view sizes, paints and clicks, each from a
// fresh start of the program, checked after every step.
TEST(CommandStream, EveryStepLeavesTheDocumentWholeInsideItsArray) {
    std::string error;
    const std::optional<long> nSequences =
        CountSetting("TRESSALINE_STREAM_SEQUENCES", 500, 100000000, error);
    ASSERT_TRUE(nSequences.has_value()) << error;
    const std::optional<long> nFirst =
        CountSetting("TRESSALINE_STREAM_FIRST", 1, 1000000000, error);
    ASSERT_TRUE(nFirst.has_value()) << error;
    AfxSetResourceSet(&TressalineResources());
    CTempDir scratch;
    ASSERT_FALSE(scratch.m_path.empty()) << "no scratch folder";
    {
        std::ofstream file(scratch.m_path / "maze.tressa", std::ios::binary);
        file << "not a maze at all\n";
        ASSERT_TRUE(file.good());
    }
    StreamFigures figures;
    long nFaults = 0;
    const auto start = std::chrono::steady_clock::now();
    for (long n = *nFirst; n < *nFirst + *nSequences; ++n) {
        CStream stream(n, figures, scratch.m_path);
        const std::string failure = stream.Run();
        if (!failure.empty()) {
            ++nFaults;
            ADD_FAILURE() << failure;
            if (nFaults >= 3) {
                break;
            }
        }
    }
    AfxSetResourceSet(nullptr);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(g_nBrokenGuardsOnDelete, 0) << "blocks written past their ends when freed";
    std::printf(
        "%ld sequences, %ld steps, %ld commands, %ld mazes and %ld part-dug grids checked, "
        "%ld paints, %ld printed pages, %ld resizes, %ld paints left out; %ld sequences dug "
        "from a kept cursor outside the interior (%ld single steps), %ld of them changed the "
        "border ring; %ld exits; %ld faults; %.1f s\n",
        figures.nSequences, figures.nSteps, figures.nCommands, figures.nMazes,
        figures.nGrowingChecks, figures.nPaints, figures.nPages, figures.nResizes,
        figures.nUnpaintable, figures.nOffGridSequences, figures.nOffGridSteps,
        figures.nRingChangedSequences, figures.nExits, nFaults, seconds);
    // The stream must reach what it is for.
    if (*nSequences >= 100) {
        EXPECT_GT(figures.nMazes, *nSequences / 4);
        EXPECT_GT(figures.nOffGridSequences, 0) << "no kept cursor outside the interior dug";
        EXPECT_GT(figures.nPages, 0);
        EXPECT_GT(figures.nExits, 0);
    }
}

}  // namespace
