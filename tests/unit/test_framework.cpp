// The framework core: runtime-class records and their registry, message maps and their
// chains, command and update routing, and the document's views, notifications, new
// document, serialisation and modified flag.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "framework/Archive.h"
#include "framework/DocTemplate.h"
#include "framework/Document.h"
#include "framework/File.h"
#include "framework/FrameWnd.h"
#include "framework/View.h"
#include "framework/WinApp.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TempDir.h"

namespace {

// Who handled a command or an update: each probe handler appends its letter.
std::string g_trace;

// The names say which probes hold an entry for the command, and the values run on from 40001, so
// ID_EVERYONE is 40005. ID_NOBODY stands in no map and shows what an unhandled command returns.
enum : UINT {
    ID_VIEW_ONLY = 40001,
    ID_DOC_ONLY,
    ID_FRAME_ONLY,
    ID_APP_ONLY,
    ID_EVERYONE,
    ID_DOC_FRAME_APP,
    ID_FRAME_APP,
    ID_NOBODY,
    ID_DERIVED_ONLY,
};

}  // namespace

// The probe classes live outside the anonymous namespace so that their records carry
// plain names.
class CProbeFrame : public CFrameWnd {
    // Declares the runtime-class record and the factory that the document template uses to create
    // the frame; IMPLEMENT_DYNCREATE below defines them.
    DECLARE_DYNCREATE(CProbeFrame)
public:
    // Makes the map of this class reachable from the tests, which pass it to AfxFindMessageEntry
    // or compare it with another map.
    static const AFX_MSGMAP* Map() { return GetThisMessageMap(); }
    void OnCmd() { g_trace += "f"; }
    // Besides its letter the handler leaves a check mark, so a test can see both who answered and
    // that the CCmdUI it passed was the one changed.
    void OnUpdateCmd(CCmdUI* pCmdUI) {
        g_trace += "f";
        pCmdUI->SetCheck(1);
    }
    DECLARE_MESSAGE_MAP()
};

// Gives the tests something to observe in a document: a value that is stored and loaded, a count
// of DeleteContents calls and a report of its own destruction.
class CProbeDoc : public CDocument {
    DECLARE_DYNCREATE(CProbeDoc)
public:
    // The flag belongs to the test and has to outlive the document. It is null unless a test sets
    // it, hence the check.
    ~CProbeDoc() override {
        if (m_pbDeleted != nullptr) {
            *m_pbDeleted = true;
        }
    }
    static const AFX_MSGMAP* Map() { return GetThisMessageMap(); }
    void OnCmd() { g_trace += "d"; }
    void OnUpdateCmd(CCmdUI* pCmdUI) {
        g_trace += "d";
        pCmdUI->SetCheck(1);
    }
    // Counts its calls and empties the value, so a test can tell a document that was emptied from
    // one that happened to hold 0.
    void DeleteContents() override {
        ++m_nDeleteContents;
        m_nValue = 0;
    }
    // Stores and loads one 32-bit value.
    void Serialize(CArchive& ar) override {
        // One function serves both directions, so the archive's mode decides. The four bytes are
        // written as they lie in memory and read back the same way.
        if (ar.IsStoring()) {
            ar.Write(&m_nValue, sizeof m_nValue);
        } else {
            ar.Read(&m_nValue, sizeof m_nValue);
        }
    }
    std::int32_t m_nValue = 0;
    int m_nDeleteContents = 0;
    bool* m_pbDeleted = nullptr;
    DECLARE_MESSAGE_MAP()
};

// Stands first in the command route, so its letter wins wherever the view has an entry.
class CProbeView : public CView {
    DECLARE_DYNCREATE(CProbeView)
public:
    static const AFX_MSGMAP* Map() { return GetThisMessageMap(); }
    void OnDraw(CDC*) override {}
    void OnCmd() { g_trace += "v"; }
    void OnUpdateCmd(CCmdUI* pCmdUI) {
        g_trace += "v";
        pCmdUI->SetCheck(1);
    }
    DECLARE_MESSAGE_MAP()
};

// A document class derived from a probe, with one entry of its own and one that overrides
// an entry of its base.
class CProbeDerivedDoc : public CProbeDoc {
public:
    // Hides the function of the same name in CProbeDoc. GetThisMessageMap is looked up in the
    // scope of the class, so the two functions return two different maps.
    static const AFX_MSGMAP* Map() { return GetThisMessageMap(); }
    // The capital letter tells this handler from the "d" of the base class in the trace.
    void OnDerived() { g_trace += "D"; }
    DECLARE_MESSAGE_MAP()
};

// The last stop of the route. It has no runtime-class macros because the fixture holds it as a
// plain member and nothing creates it by record.
class CProbeApp : public CWinApp {
public:
    CProbeApp() : CWinApp("Probe") {}
    void OnCmd() { g_trace += "a"; }
    void OnUpdateCmd(CCmdUI* pCmdUI) {
        g_trace += "a";
        pCmdUI->SetCheck(1);
    }
    DECLARE_MESSAGE_MAP()
};

// Registered in this order by static initialisation.
IMPLEMENT_DYNCREATE(CProbeFrame, CFrameWnd)
IMPLEMENT_DYNCREATE(CProbeDoc, CDocument)
IMPLEMENT_DYNCREATE(CProbeView, CView)

BEGIN_MESSAGE_MAP(CProbeView, CView)
ON_COMMAND(ID_VIEW_ONLY, OnCmd)
ON_COMMAND(ID_EVERYONE, OnCmd)
ON_UPDATE_COMMAND_UI(ID_VIEW_ONLY, OnUpdateCmd)
ON_UPDATE_COMMAND_UI(ID_EVERYONE, OnUpdateCmd)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CProbeDoc, CDocument)
ON_COMMAND(ID_DOC_ONLY, OnCmd)
ON_COMMAND(ID_EVERYONE, OnCmd)
ON_COMMAND(ID_DOC_FRAME_APP, OnCmd)
ON_UPDATE_COMMAND_UI(ID_DOC_ONLY, OnUpdateCmd)
ON_UPDATE_COMMAND_UI(ID_EVERYONE, OnUpdateCmd)
ON_UPDATE_COMMAND_UI(ID_DOC_FRAME_APP, OnUpdateCmd)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CProbeFrame, CFrameWnd)
ON_COMMAND(ID_FRAME_ONLY, OnCmd)
ON_COMMAND(ID_EVERYONE, OnCmd)
ON_COMMAND(ID_DOC_FRAME_APP, OnCmd)
ON_COMMAND(ID_FRAME_APP, OnCmd)
ON_UPDATE_COMMAND_UI(ID_FRAME_ONLY, OnUpdateCmd)
ON_UPDATE_COMMAND_UI(ID_EVERYONE, OnUpdateCmd)
ON_UPDATE_COMMAND_UI(ID_DOC_FRAME_APP, OnUpdateCmd)
ON_UPDATE_COMMAND_UI(ID_FRAME_APP, OnUpdateCmd)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CProbeApp, CWinApp)
ON_COMMAND(ID_APP_ONLY, OnCmd)
ON_COMMAND(ID_EVERYONE, OnCmd)
ON_COMMAND(ID_DOC_FRAME_APP, OnCmd)
ON_COMMAND(ID_FRAME_APP, OnCmd)
ON_UPDATE_COMMAND_UI(ID_APP_ONLY, OnUpdateCmd)
ON_UPDATE_COMMAND_UI(ID_EVERYONE, OnUpdateCmd)
ON_UPDATE_COMMAND_UI(ID_DOC_FRAME_APP, OnUpdateCmd)
ON_UPDATE_COMMAND_UI(ID_FRAME_APP, OnUpdateCmd)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CProbeDerivedDoc, CProbeDoc)
ON_COMMAND(ID_DERIVED_ONLY, OnDerived)
ON_COMMAND(ID_EVERYONE, OnDerived)
END_MESSAGE_MAP()

namespace {

// A view that keeps the framework's default update.
class CPlainView : public CView {
public:
    // Overrides just the drawing, so updates take the path that CView itself provides.
    void OnDraw(CDC*) override {}
};

// ---- Runtime classes -----------------------------------------------------------------

TEST(RuntimeClass, RecordsDescribeTheirClasses) {
    // One expected record per probe class; the loop below puts the same questions to all three.
    struct Row {
        const CRuntimeClass* pClass;
        const char* pszName;
        int nSize;
        const CRuntimeClass* pBase;
    };
    const Row kRows[] = {
        {RUNTIME_CLASS(CProbeFrame), "CProbeFrame", sizeof(CProbeFrame), RUNTIME_CLASS(CFrameWnd)},
        {RUNTIME_CLASS(CProbeDoc), "CProbeDoc", sizeof(CProbeDoc), RUNTIME_CLASS(CDocument)},
        {RUNTIME_CLASS(CProbeView), "CProbeView", sizeof(CProbeView), RUNTIME_CLASS(CView)},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.pszName);
        EXPECT_STREQ(row.pClass->m_lpszClassName, row.pszName);
        EXPECT_EQ(row.pClass->m_nObjectSize, row.nSize);
        // 0xFFFF is the schema number MFC gives to a class that is not declared as serialisable.
        EXPECT_EQ(row.pClass->m_wSchema, 0xFFFFu);
        EXPECT_EQ(row.pClass->m_pBaseClass, row.pBase);
        EXPECT_TRUE(row.pClass->IsDerivedFrom(row.pBase));
        EXPECT_TRUE(row.pClass->IsDerivedFrom(RUNTIME_CLASS(CCmdTarget)));
        EXPECT_TRUE(row.pClass->IsDerivedFrom(&CObject::classCObject));
        // CreateObject hands over a new object that the caller has to delete, which the unique_ptr
        // does at the end of the round.
        std::unique_ptr<CObject> pObject(row.pClass->CreateObject());
        ASSERT_NE(pObject, nullptr);
        // Asked through a CObject pointer, so the answer has to come from the override in the
        // created class.
        EXPECT_EQ(pObject->GetRuntimeClass(), row.pClass);
        EXPECT_TRUE(pObject->IsKindOf(row.pBase));
    }
}

TEST(RuntimeClass, IsDerivedFromFollowsOnlyTheBaseChain) {
    // The search climbs from a class to its bases and counts the class itself as a match. It does
    // not go sideways to another branch, nor down from CView to CProbeView, and it ends at
    // CObject, whose base pointer is null.
    EXPECT_TRUE(RUNTIME_CLASS(CProbeView)->IsDerivedFrom(RUNTIME_CLASS(CWnd)));
    EXPECT_TRUE(RUNTIME_CLASS(CProbeView)->IsDerivedFrom(RUNTIME_CLASS(CProbeView)));
    EXPECT_FALSE(RUNTIME_CLASS(CProbeView)->IsDerivedFrom(RUNTIME_CLASS(CDocument)));
    EXPECT_FALSE(RUNTIME_CLASS(CProbeFrame)->IsDerivedFrom(RUNTIME_CLASS(CView)));
    EXPECT_FALSE(RUNTIME_CLASS(CView)->IsDerivedFrom(RUNTIME_CLASS(CProbeView)));
    EXPECT_EQ(CObject::classCObject.m_pBaseClass, nullptr);
}

// A class may have a record without a factory. CreateObject then returns null, so callers have to
// check the result.
TEST(RuntimeClass, ClassesWithoutFactoryCreateNothing) {
    EXPECT_EQ(RUNTIME_CLASS(CView)->m_pfnCreateObject, nullptr);
    EXPECT_EQ(RUNTIME_CLASS(CView)->CreateObject(), nullptr);
    EXPECT_EQ(RUNTIME_CLASS(CDocument)->CreateObject(), nullptr);
    EXPECT_EQ(RUNTIME_CLASS(CDocument)->m_wSchema, 0xFFFFu);
}

TEST(RuntimeClass, RegistryKeepsRegistrationOrderAndFindsByName) {
    const auto classes = AfxRegisteredClasses();
    // A class that is not found gives classes.size(), one past the last valid index, which is what
    // the later comparisons rely on.
    auto indexOf = [&](const CRuntimeClass* p) {
        return std::find(classes.begin(), classes.end(), p) - classes.begin();
    };
    const auto nFrame = indexOf(RUNTIME_CLASS(CProbeFrame));
    const auto nDoc = indexOf(RUNTIME_CLASS(CProbeDoc));
    const auto nView = indexOf(RUNTIME_CLASS(CProbeView));
    // One bound is enough for all three: together with the two comparisons below, nFrame < nDoc <
    // nView < size means that each was found. The order follows from the IMPLEMENT_DYNCREATE
    // lines, since static objects of one source file are initialised from top to bottom.
    ASSERT_LT(nView, static_cast<std::ptrdiff_t>(classes.size()));
    EXPECT_LT(nFrame, nDoc);
    EXPECT_LT(nDoc, nView);
    for (const CRuntimeClass* p : classes) {
        // A class registered twice would be counted twice here.
        EXPECT_EQ(std::count(classes.begin(), classes.end(), p), 1) << p->m_lpszClassName;
    }
    EXPECT_NE(indexOf(RUNTIME_CLASS(CFrameWnd)), static_cast<std::ptrdiff_t>(classes.size()))
        << "the framework's frame class dropped out of the registry";
    EXPECT_EQ(std::count(classes.begin(), classes.end(), RUNTIME_CLASS(CView)), 0)
        << "a class without factory is not registered";

    EXPECT_EQ(AfxFindRuntimeClass("CProbeDoc"), RUNTIME_CLASS(CProbeDoc));
    EXPECT_EQ(AfxFindRuntimeClass("CFrameWnd"), RUNTIME_CLASS(CFrameWnd));
    // "CProbe" is the beginning of three registered names, so a null result shows that whole names
    // are compared.
    EXPECT_EQ(AfxFindRuntimeClass("CProbe"), nullptr);
    EXPECT_EQ(AfxFindRuntimeClass(""), nullptr);
}

// ---- Message maps --------------------------------------------------------------------

TEST(MessageMap, ChainsToTheBaseClassMap) {
    // CProbeDerivedDoc -> CProbeDoc -> CDocument -> CCmdTarget, which ends the chain.
    const AFX_MSGMAP* pMap = CProbeDerivedDoc::Map();
    ASSERT_NE(pMap->pfnGetBaseMap, nullptr);
    EXPECT_EQ(pMap->pfnGetBaseMap(), CProbeDoc::Map());
    int nLinks = 0;
    // Follows the link functions until a map has none. The three steps go to CProbeDoc, to
    // CDocument and to CCmdTarget, and the last has a null pointer there.
    for (const AFX_MSGMAP* p = pMap; p->pfnGetBaseMap != nullptr; p = p->pfnGetBaseMap()) {
        ++nLinks;
    }
    EXPECT_EQ(nLinks, 3);

    // Window messages of a base map are found through the derived one.
    EXPECT_NE(AfxFindMessageEntry(CProbeFrame::Map(), WM_SIZE, 0, 0), nullptr);
    EXPECT_NE(AfxFindMessageEntry(CProbeFrame::Map(), WM_CLOSE, 0, 0), nullptr);
    EXPECT_NE(AfxFindMessageEntry(CProbeView::Map(), WM_PAINT, 0, 0), nullptr);
    // WM_SIZE was found in the frame's chain above but is not in the view's: a lookup follows the
    // base classes and does not reach into another window's map.
    EXPECT_EQ(AfxFindMessageEntry(CProbeView::Map(), WM_SIZE, 0, 0), nullptr);
    // A command entry is not an update entry.
    EXPECT_NE(AfxFindMessageEntry(CProbeDoc::Map(), WM_COMMAND, CN_COMMAND, ID_DOC_ONLY), nullptr);
    // The derived class has a command entry for this number and no update entry, so the code has
    // to take part in the match along with the number.
    EXPECT_EQ(AfxFindMessageEntry(CProbeDerivedDoc::Map(), WM_COMMAND, CN_UPDATE_COMMAND_UI,
                                  ID_DERIVED_ONLY),
              nullptr);
}

TEST(MessageMap, DerivedEntriesComeBeforeTheBaseOnes) {
    struct Row {
        const char* pszName;
        UINT nID;
        const char* pszTrace;
        BOOL bHandled;
    };
    const Row kRows[] = {
        {"own entry", ID_DERIVED_ONLY, "D", TRUE},
        {"base entry", ID_DOC_ONLY, "d", TRUE},
        {"own entry over the base one", ID_EVERYONE, "D", TRUE},
        {"no entry", ID_NOBODY, "", FALSE},
    };
    // Called directly on a document without views, so no frame or application can answer in its
    // place and the result depends on the map chain alone.
    CProbeDerivedDoc doc;
    for (const Row& row : kRows) {
        g_trace.clear();
        EXPECT_EQ(doc.OnCmdMsg(row.nID, CN_COMMAND, nullptr), row.bHandled) << row.pszName;
        // For ID_EVERYONE the trace is "D" and not "Dd": the search stops at the first match and
        // the base handler does not run as well.
        EXPECT_EQ(g_trace, row.pszTrace) << row.pszName;
    }
}

// Follows the object from its untouched state through several requests. The changed flags are kept
// apart from the values, so a check set to 0 can be told from one that nobody set.
TEST(CmdUI, ReadsBackWhatHandlersAsked) {
    CCmdUI ui(ID_VIEW_ONLY);
    EXPECT_EQ(ui.m_nID, static_cast<UINT>(ID_VIEW_ONLY));
    EXPECT_FALSE(ui.m_bCheckChanged);
    EXPECT_FALSE(ui.m_bEnableChanged);
    EXPECT_EQ(ui.m_nCheck, 0);
    EXPECT_TRUE(ui.m_bEnabled);
    // Called without an argument, SetCheck asks for 1; Enable() below likewise means TRUE.
    ui.SetCheck();
    EXPECT_TRUE(ui.m_bCheckChanged);
    EXPECT_EQ(ui.m_nCheck, 1);
    ui.SetCheck(0);
    EXPECT_EQ(ui.m_nCheck, 0);
    // Two check requests have gone by and the enable flag is still clear, so the two settings do
    // not affect each other.
    EXPECT_FALSE(ui.m_bEnableChanged);
    ui.Enable(FALSE);
    EXPECT_TRUE(ui.m_bEnableChanged);
    EXPECT_FALSE(ui.m_bEnabled);
    ui.Enable();
    EXPECT_TRUE(ui.m_bEnabled);
}

// ---- Routing through a document template on the fake platform ------------------------

class FrameworkTest : public ::testing::Test {
protected:
    // The platform has to be in place before the template opens the document, because that creates
    // windows. Opening with a null path makes a new document with its frame and view, which are
    // then picked up through the application's main window. The trace is cleared last so that
    // nothing from the start-up stays in it.
    FrameworkTest() {
        AfxSetPlatform(&platform);
        pTemplate = new CSingleDocTemplate(128, RUNTIME_CLASS(CProbeDoc),
                                           RUNTIME_CLASS(CProbeFrame), RUNTIME_CLASS(CProbeView));
        app.AddDocTemplate(pTemplate);
        // The cast gives null for a document of another type as well as for no document, and SetUp
        // catches both.
        pDoc = dynamic_cast<CProbeDoc*>(pTemplate->OpenDocumentFile(nullptr));
        pFrame = app.m_pMainWnd;
        pView = pFrame != nullptr ? pFrame->GetActiveView() : nullptr;
        g_trace.clear();
    }
    // The body runs before the members are destroyed, so the application and the platform still
    // exist while AfxWinTerm does its work; the platform is unhooked after that.
    ~FrameworkTest() override {
        AfxWinTerm();
        AfxSetPlatform(nullptr);
    }
    // Fatal assertions cannot be used in a constructor. Here a failure keeps the test body from
    // running, so the tests may use the pointers without checking them again.
    void SetUp() override {
        ASSERT_NE(pDoc, nullptr);
        ASSERT_NE(pFrame, nullptr);
        ASSERT_NE(pView, nullptr);
        ASSERT_EQ(pView->GetDocument(), pDoc);
    }
    // Leads from a framework window to the fake platform's record of it, where the invalidations
    // are counted. The window must already have its handle.
    static CFakePlatform::Window* W(const CWnd* pWnd) { return CFakePlatform::W(pWnd->m_hWnd); }

    CFakePlatform platform;  // outlives the application and its windows
    CProbeApp app;
    CSingleDocTemplate* pTemplate = nullptr;
    CProbeDoc* pDoc = nullptr;
    CFrameWnd* pFrame = nullptr;
    CView* pView = nullptr;
};

struct RouteRow {
    const char* pszName;
    UINT nID;
    const char* pszTrace;
    BOOL bHandled;
};
// No trace is longer than one letter: the first target with an entry ends the route. Leaving out
// the view, then the document, then the frame shows who comes next.
constexpr RouteRow kRoutes[] = {
    {"view only", ID_VIEW_ONLY, "v", TRUE},
    {"document only", ID_DOC_ONLY, "d", TRUE},
    {"frame only", ID_FRAME_ONLY, "f", TRUE},
    {"application only", ID_APP_ONLY, "a", TRUE},
    {"everyone: the view first", ID_EVERYONE, "v", TRUE},
    {"document, frame and application: the document first", ID_DOC_FRAME_APP, "d", TRUE},
    {"frame and application: the frame first", ID_FRAME_APP, "f", TRUE},
    {"nobody", ID_NOBODY, "", FALSE},
};

TEST_F(FrameworkTest, CommandsGoToViewDocumentFrameApplicationInThatOrder) {
    for (const RouteRow& row : kRoutes) {
        g_trace.clear();
        // Sent to the frame's window handle, so the command passes through the window's own
        // message handling and not just through OnCmdMsg.
        EXPECT_EQ(platform.Command(pFrame->m_hWnd, row.nID), row.bHandled) << row.pszName;
        EXPECT_EQ(g_trace, row.pszTrace) << row.pszName;
    }
}

TEST_F(FrameworkTest, UpdatesGoToViewDocumentFrameApplicationInThatOrder) {
    for (const RouteRow& row : kRoutes) {
        g_trace.clear();
        CCmdUI ui(row.nID);
        // Uses the same table as the commands, so both kinds of message are held to one order. For
        // ID_NOBODY the object must come back untouched, with no check requested.
        EXPECT_EQ(pFrame->UpdateCommandUI(&ui), row.bHandled) << row.pszName;
        EXPECT_EQ(g_trace, row.pszTrace) << row.pszName;
        EXPECT_EQ(ui.m_bCheckChanged, row.bHandled != FALSE) << row.pszName;
        EXPECT_EQ(ui.m_nCheck, row.bHandled ? 1 : 0) << row.pszName;
    }
}

// ---- The document --------------------------------------------------------------------

TEST_F(FrameworkTest, DocumentKeepsEachViewOnce) {
    ASSERT_EQ(pDoc->GetViews().size(), 1u);
    // The template has already attached this view, so adding it again must leave the count at 1.
    pDoc->AddView(pView);
    EXPECT_EQ(pDoc->GetViews().size(), 1u);

    auto pSecond = std::make_unique<CPlainView>();
    pDoc->AddView(pSecond.get());
    EXPECT_EQ(pDoc->GetViews().size(), 2u);
    EXPECT_EQ(pSecond->GetDocument(), pDoc);
    // The first view is still attached, so the document survives this removal. The second view has
    // to be detached before its unique_ptr deletes it, so that its cleared document pointer can be
    // read.
    pDoc->RemoveView(pSecond.get());
    EXPECT_EQ(pDoc->GetViews().size(), 1u);
    EXPECT_EQ(pSecond->GetDocument(), nullptr);
}

TEST(Document, GoesAwayWithItsLastView) {
    bool bDeleted = false;
    // Allocated with new because the document deletes itself when its last view goes, which a
    // local object could not bear.
    auto* pDoc = new CProbeDoc;
    pDoc->m_pbDeleted = &bDeleted;
    {
        // Destroyed in reverse order at the closing brace: second goes first and is by then the
        // document's last view, while first was detached before.
        CPlainView first, second;
        pDoc->AddView(&first);
        pDoc->AddView(&second);
        pDoc->RemoveView(&first);
        EXPECT_FALSE(bDeleted);
    }  // the second view goes and takes the document with it
    EXPECT_TRUE(bDeleted);
}

TEST_F(FrameworkTest, UpdateAllViewsInvalidatesEveryViewButTheSender) {
    // A second view, wired by hand into the same frame.
    auto* pSecond = new CPlainView;  // deleted with its window
    // Does by hand what the template did for the first view: parent frame, document, then window.
    // Without a window handle there would be no record to count invalidations in.
    pSecond->m_pParentFrame = pFrame;
    pDoc->AddView(pSecond);
    CREATESTRUCT cs;
    pSecond->m_hWnd = platform.CreateChildWindow(pSecond, pFrame->m_hWnd, cs);

    struct Row {
        const char* pszName;
        CView* pSender;
        int nFirst, nSecond;  // invalidations each view gets
    };
    const Row kRows[] = {
        {"no sender", nullptr, 1, 1},
        {"first view sends", pView, 0, 1},
        {"second view sends", pSecond, 1, 0},
    };
    for (const Row& row : kRows) {
        // The counters keep running from row to row and from the start-up, so the test compares
        // differences and not totals.
        const int nFirst = W(pView)->nInvalidations, nSecond = W(pSecond)->nInvalidations;
        const int nErasing = W(pSecond)->nErasingInvalidations;
        pDoc->UpdateAllViews(row.pSender, 0, nullptr);
        EXPECT_EQ(W(pView)->nInvalidations - nFirst, row.nFirst) << row.pszName;
        EXPECT_EQ(W(pSecond)->nInvalidations - nSecond, row.nSecond) << row.pszName;
        // Equal to the number of all invalidations of that view, so each of them also asked for
        // the background to be erased.
        EXPECT_EQ(W(pSecond)->nErasingInvalidations - nErasing, row.nSecond) << row.pszName;
    }
}

TEST_F(FrameworkTest, NewDocumentEmptiesTheDocumentAndClearsItsState) {
    pDoc->m_nValue = 7;
    pDoc->SetPathName("/tmp/somewhere.maze");
    pDoc->SetModifiedFlag();
    ASSERT_TRUE(pDoc->IsModified());
    // Taken as a starting point because opening the document in the fixture may already have
    // emptied it.
    const int nDeletes = pDoc->m_nDeleteContents;

    EXPECT_TRUE(pDoc->OnNewDocument());
    // Exactly one more call, and the value 7 is gone with it; the path and the modified flag are
    // cleared as well.
    EXPECT_EQ(pDoc->m_nDeleteContents, nDeletes + 1);
    EXPECT_EQ(pDoc->m_nValue, 0);
    EXPECT_EQ(pDoc->GetPathName(), "");
    EXPECT_FALSE(pDoc->IsModified());
}

TEST_F(FrameworkTest, ModifiedFlagReadsBackWhatWasSet) {
    EXPECT_FALSE(pDoc->IsModified());
    // Without an argument the flag is set; clearing it takes an explicit FALSE.
    pDoc->SetModifiedFlag();
    EXPECT_TRUE(pDoc->IsModified());
    pDoc->SetModifiedFlag(FALSE);
    EXPECT_FALSE(pDoc->IsModified());
}

TEST_F(FrameworkTest, SerializeStoresAndLoadsThroughAnArchive) {
    CTempDir dir;
    ASSERT_FALSE(dir.m_path.empty());
    const std::string path = (dir.m_path / "value.bin").string();
    std::string error;
    pDoc->m_nValue = 0x12345678;
    {
        // The inner block destroys the archive first and the file after it, so everything is on
        // disk when the size is read below.
        CFile file;
        ASSERT_TRUE(file.Open(path, CFile::modeWrite | CFile::modeCreate, error)) << error;
        CArchive ar(&file, CArchive::store);
        EXPECT_TRUE(ar.IsStoring());
        EXPECT_FALSE(ar.IsLoading());
        pDoc->Serialize(ar);
        EXPECT_EQ(ar.BytesWritten(), 4u);
        // The qualified name bypasses the override and runs the base version on the same archive,
        // which must leave the count at 4.
        pDoc->CDocument::Serialize(ar);  // the base stores nothing
        EXPECT_EQ(ar.BytesWritten(), 4u);
    }
    EXPECT_EQ(std::filesystem::file_size(path), 4u);

    // Reset so that the value at the end can have come from the file alone.
    pDoc->m_nValue = 0;
    {
        CFile file;
        ASSERT_TRUE(file.Open(path, CFile::modeRead, error)) << error;
        CArchive ar(&file, CArchive::load);
        EXPECT_TRUE(ar.IsLoading());
        // Runs before the probe's own load: if the base read anything, the four bytes would no
        // longer be there for the next call.
        pDoc->CDocument::Serialize(ar);  // the base loads nothing
        EXPECT_EQ(ar.BytesRead(), 0u);
        pDoc->Serialize(ar);
        EXPECT_EQ(ar.BytesRead(), 4u);
        EXPECT_EQ(ar.BytesWritten(), 0u);
    }
    EXPECT_EQ(pDoc->m_nValue, 0x12345678);

    // Opening loads through Serialize; a file that cannot be opened is reported and
    // leaves the contents as they were.
    pDoc->m_nValue = 5;
    // The value goes from 5 to the stored number without an archive set up by the test, so the
    // document has opened the file and called Serialize itself.
    EXPECT_TRUE(pDoc->OnOpenDocument(path.c_str()));
    EXPECT_EQ(pDoc->m_nValue, 0x12345678);
    EXPECT_FALSE(pDoc->IsModified());

    pDoc->m_nValue = 5;
    const int nDeletes = pDoc->m_nDeleteContents;
    const std::string missing = (dir.m_path / "missing.bin").string();
    EXPECT_FALSE(pDoc->OnOpenDocument(missing.c_str()));
    EXPECT_EQ(pDoc->m_nValue, 5);
    // The unchanged count shows that a file that cannot be opened is noticed before the old
    // contents are emptied.
    EXPECT_EQ(pDoc->m_nDeleteContents, nDeletes);
    // One box in all, so the successful opening above reported nothing.
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text,
              "Cannot open \"" + missing + "\": No such file or directory.");
}

}  // namespace
