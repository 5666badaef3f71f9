/*
 * Starts and ends the program and turns its command line into one action. AfxWinMain stores the
 * arguments in the application object that the CWinApp constructor registered, runs InitInstance
 * and then the platform's message loop. ParseCommandLine feeds the arguments one by one to
 * ParseParam, and ProcessShellCommand then creates, opens or prints a document through the first
 * template. The outcome stays in m_bShellCommandFailed, from which ExitInstance derives its exit
 * code. The functions at the end work without an application object, for options that are answered
 * on standard output.
 */
#include "WinApp.h"

#include <strings.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "AfxRes.h"
#include "DocTemplate.h"
#include "Document.h"
#include "FrameWnd.h"
#include "Platform.h"
#include "Resources.h"

namespace {
// The most recently constructed application; a destructor clears this only while its own object is
// still the registered one.
CWinApp* g_pApp = nullptr;

bool EqualsNoCase(const char* a, const char* b) {
    return ::strcasecmp(a, b) == 0;
}

// The flags of the standard syntax; an argument starting with '/' that is none of them is
// a path (on this system absolute paths start with '/').
bool IsKnownFlag(const char* p) {
    static constexpr const char* kFlags[] = {"p", "pt", "dde", "Automation", "Embedding"};
    for (const char* f : kFlags) {
        if (EqualsNoCase(p, f)) {
            return true;
        }
    }
    return false;
}
}  // namespace

void CCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL) {
    // The first error is kept: once an argument was refused, later ones are ignored.
    if (!m_strError.empty()) {
        return;
    }
    // Messages quote the argument with its leading sign, which pszParam has lost; a direct call
    // has no such text and quotes pszParam.
    const std::string strTyped = m_strAsTyped.empty() ? std::string(pszParam) : m_strAsTyped;
    if (bFlag) {
        if (EqualsNoCase(pszParam, "p")) {
            m_nShellCommand = FilePrint;
            m_nPending = 1;
        } else if (EqualsNoCase(pszParam, "pt")) {
            m_nShellCommand = FilePrintTo;
            m_nPending = 2;
        } else if (EqualsNoCase(pszParam, "dde") || EqualsNoCase(pszParam, "Automation") ||
                   EqualsNoCase(pszParam, "Embedding")) {
            m_strError = "The option \"" + strTyped + "\" is not supported on this system.";
        } else {
            m_strError = "Unknown option \"" + strTyped + "\".";
        }
        return;
    }
    // For "/pt a.txt lp drv" the flag sets 2 pending arguments, a.txt lowers that to 1 and lp to
    // 0, so drv reaches the branch that accepts and drops it. Without a flag, a.txt turns FileNew
    // into FileOpen, and a second name is an error.
    if (m_strFileName.empty()) {
        m_strFileName = pszParam;
        if (m_nShellCommand == FileNew) {
            m_nShellCommand = FileOpen;
        }
        if (m_nPending > 0) {
            --m_nPending;
        }
    } else if (m_nShellCommand == FilePrintTo && m_strPrinterName.empty()) {
        m_strPrinterName = pszParam;
        if (m_nPending > 0) {
            --m_nPending;
        }
    } else if (m_nShellCommand == FilePrintTo && m_nPending == 0) {
        // The standard syntax allows a driver and a port after the printer; they are not
        // needed to choose a printer here.
    } else {
        m_strError = "Unexpected argument \"" + strTyped + "\": only one file can be opened.";
    }
}

CWinApp::CWinApp(LPCTSTR lpszAppName) {
    if (lpszAppName != nullptr) {
        m_strAppName = lpszAppName;
    }
    g_pApp = this;
}

CWinApp::~CWinApp() {
    if (g_pApp == this) {
        g_pApp = nullptr;
    }
}

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

CWinApp* AfxGetApp() {
    return g_pApp;
}

const char* AfxGetAppName() {
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr) {
        return "";
    }
    // Loaded on first use and kept in m_strAppName, so the returned pointer holds only until that
    // string changes. If the resource is missing, the title stays empty and the next call looks
    // again.
    if (pApp->m_strAppName.empty()) {
        AfxLoadString(AFX_IDS_APP_TITLE, pApp->m_strAppName);
    }
    return pApp->m_strAppName.c_str();
}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT) {
    CWinApp* pApp = AfxGetApp();
    HWND hOwner =
        pApp != nullptr && pApp->m_pMainWnd != nullptr ? pApp->m_pMainWnd->m_hWnd : nullptr;
    return AfxGetPlatform().MessageBox(hOwner, lpszText != nullptr ? lpszText : "", AfxGetAppName(),
                                       nType);
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::Run() {
    return AfxGetPlatform().Run();
}

int CWinApp::ExitInstance() {
    return m_bShellCommandFailed ? 1 : 0;
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU) {
    m_nMaxMRU = nMaxMRU;
    AfxGetPlatform().LoadProfileSettings(AfxGetAppName());
}

// Takes ownership: the template must come from new, and is deleted by ClearDocTemplates or
// together with the application. The commands here use the first one added.
void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
    m_templates.emplace_back(pTemplate);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
    for (std::size_t i = 0; i < m_args.size(); ++i) {
        const char* p = m_args[i].c_str();
        const BOOL bLast = i + 1 == m_args.size();
        // "-p" and "/P" are flags; "/home/a.txt" is a path because "home/a.txt" is no known flag;
        // a lone "-" is an ordinary argument. An unknown "-x" still counts as a flag, so that
        // ParseParam can refuse it.
        const bool bFlag = (p[0] == '-' && p[1] != '\0') || (p[0] == '/' && IsKnownFlag(p + 1));
        rCmdInfo.m_strAsTyped = m_args[i];
        rCmdInfo.ParseParam(bFlag ? p + 1 : p, bFlag, bLast);
        rCmdInfo.m_strAsTyped.clear();
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo) {
    // Failed until done. A print job ends the program even when done, so the result alone
    // cannot tell.
    m_bShellCommandFailed = TRUE;
    if (!rCmdInfo.m_strError.empty()) {
        AfxMessageBox(rCmdInfo.m_strError.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    switch (rCmdInfo.m_nShellCommand) {
        case CCommandLineInfo::FileNew:
            // The command route is asked first, so a program that handles ID_FILE_NEW itself
            // replaces the default OnFileNew.
            if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr)) {
                OnFileNew();
            }
            // Neither route leaves a result here, so the existence of a main window decides
            // success.
            m_bShellCommandFailed = m_pMainWnd == nullptr;
            return !m_bShellCommandFailed;
        case CCommandLineInfo::FileOpen:
            m_bShellCommandFailed = OpenDocumentFile(rCmdInfo.m_strFileName.c_str()) == nullptr;
            return !m_bShellCommandFailed;
        case CCommandLineInfo::FilePrint:
        case CCommandLineInfo::FilePrintTo: {
            if (rCmdInfo.m_strFileName.empty() ||
                (rCmdInfo.m_nShellCommand == CCommandLineInfo::FilePrintTo &&
                 rCmdInfo.m_strPrinterName.empty())) {
                AfxMessageBox(rCmdInfo.m_nShellCommand == CCommandLineInfo::FilePrint
                                  ? "Usage: /p file"
                                  : "Usage: /pt file printer",
                              MB_OK | MB_ICONEXCLAMATION);
                return FALSE;
            }
            if (m_templates.empty() || m_templates.front()->OpenDocumentFile(
                                           rCmdInfo.m_strFileName.c_str(), FALSE) == nullptr) {
                return FALSE;
            }
            // Both fields must be set before the command is sent: the printer name has to be in
            // place while the job runs, and an old m_bPrintJobDone would pass for this job's
            // success.
            m_strPrintTo = rCmdInfo.m_strPrinterName;
            m_bPrintJobDone = FALSE;
            if (m_pMainWnd != nullptr) {
                MSG msg;
                msg.message = WM_COMMAND;
                msg.wParam = ID_FILE_PRINT_DIRECT;
                // SendMessage returns only after the handler has run, so the result can be read
                // below. It also makes this id the current command, by which CView::OnFilePrint
                // sets m_bDirect.
                m_pMainWnd->SendMessage(msg);
            }
            m_strPrintTo.clear();
            m_bShellCommandFailed = !m_bPrintJobDone;
            return FALSE;  // the job is over, done or not; the program ends
        }
        case CCommandLineInfo::FileNothing:
            m_bShellCommandFailed = FALSE;
            return TRUE;
    }
    return FALSE;
}

CDocument* CWinApp::OpenDocumentFile(LPCTSTR lpszFileName) {
    return m_templates.empty() ? nullptr : m_templates.front()->OpenDocumentFile(lpszFileName);
}

void CWinApp::OnFileNew() {
    if (!m_templates.empty()) {
        m_templates.front()->OpenDocumentFile(nullptr);
    }
}

void CWinApp::OnFileOpen() {
    if (m_templates.empty()) {
        return;
    }
    std::string filter;
    m_templates.front()->GetDocString(filter, CDocTemplate::filterName);
    std::string path;
    HWND hOwner = m_pMainWnd != nullptr ? m_pMainWnd->m_hWnd : nullptr;
    if (!AfxGetPlatform().GetOpenFileName(hOwner, filter.empty() ? nullptr : filter.c_str(),
                                          path)) {
        return;
    }
    OpenDocumentFile(path.c_str());
}

void CWinApp::OnFilePrintSetup() {
    AfxGetPlatform().DoPrinterSetup(m_pMainWnd != nullptr ? m_pMainWnd->m_hWnd : nullptr);
}

void CWinApp::OnAppExit() {
    if (m_pMainWnd != nullptr) {
        MSG msg;
        // WM_CLOSE goes through the window's message handling, unlike CloseAllDocuments, which
        // destroys the window outright.
        msg.message = WM_CLOSE;
        m_pMainWnd->SendMessage(msg);
    }
}

void CWinApp::CloseAllDocuments() {
    if (m_pMainWnd != nullptr) {
        m_pMainWnd->DestroyWindow();
    }
}

int AfxWinMain(int argc, char** argv) {
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr) {
        return -1;
    }
    // Skips the program name; with argc 0 the range is empty.
    pApp->m_args.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
    AfxGetAppName();  // settles the title before anything shows it
    // FALSE need not mean failure: ProcessShellCommand also returns it after a finished print job.
    // The base ExitInstance then yields 0, and 1 when the command failed.
    if (!pApp->InitInstance()) {
        if (pApp->m_pMainWnd != nullptr) {
            pApp->m_pMainWnd->DestroyWindow();
        }
        return pApp->ExitInstance();
    }
    const int nResult = pApp->Run();
    pApp->ExitInstance();
    return nResult;
}

void AfxWinTerm() {
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr) {
        return;
    }
    pApp->CloseAllDocuments();
    // Destroying the window may have deleted the object, so the pointer must not be used again.
    pApp->m_pMainWnd = nullptr;
    pApp->ClearDocTemplates();
    pApp->m_args.clear();
    pApp->m_bShellCommandFailed = FALSE;
}

// Compares exactly, case included, unlike the flags of ParseParam, and starts at 1 to skip the
// program name.
CInfoOption AfxFindInfoOption(int argc, char** argv) {
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            return CInfoOption::Help;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            return CInfoOption::Version;
        }
    }
    return CInfoOption::None;
}

std::string AfxProgramName(int argc, char** argv, const char* pszDefault) {
    if (argc < 1 || argv[0] == nullptr) {
        return pszDefault;
    }
    // "/usr/bin/app" gives "app"; a name ending in '/' leaves nothing and gives the default.
    const char* pszSlash = std::strrchr(argv[0], '/');
    const char* pszName = pszSlash != nullptr ? pszSlash + 1 : argv[0];
    return *pszName != '\0' ? pszName : pszDefault;
}

std::string AfxCommandLineHelp(const char* pszProgram, const char* pszAbout) {
    const std::string p = pszProgram;
    std::string text = "Usage: " + p + " [FILE]\n";
    text += "  or:  " + p + " /p FILE\n";
    text += "  or:  " + p + " /pt FILE PRINTER\n";
    text += '\n';
    // pszAbout must end with a line break, so that the next one makes a blank line before the
    // options.
    text += pszAbout;
    text +=
        "\n"
        "  FILE              open FILE as the document\n"
        "  /p FILE           print the document FILE on the current printer, without a\n"
        "                    dialog, and exit\n"
        "  /pt FILE PRINTER  print it on the printer named PRINTER and exit; a driver and\n"
        "                    a port after PRINTER are accepted and not needed\n"
        "      --help        show this help and exit\n"
        "      --version     show the version and exit\n"
        "\n"
        "A flag may begin with '-' as well as '/' and is not case-sensitive: -p, /PT.\n"
        "\n"
        "Exit status: 0 when the window was closed or a print job printed its page;\n"
        "1 when the command line could not be carried out (an unknown option, a file\n"
        "that cannot be opened, a print job that failed), after a message box has said\n"
        "why.\n";
    return text;
}

std::string AfxVersionText(const char* pszProgram) {
    std::string text = pszProgram;
    const CResourceSet* pResources = AfxGetResourceSet();
    const CVersionRes* pVersion = pResources != nullptr ? pResources->pVersion : nullptr;
    if (pVersion == nullptr) {
        return text + "\n";
    }
    for (int i = 0; i < 4; ++i) {
        text += (i == 0 ? ' ' : '.');
        text += std::to_string(pVersion->productVersion[i]);
    }
    text += '\n';
    for (const CVersionStringRes& entry : pVersion->strings) {
        if (std::strcmp(entry.pszKey, "LegalCopyright") == 0 && *entry.pszValue != '\0') {
            text += entry.pszValue;
            text += '\n';
        }
    }
    return text;
}

int AfxWriteStandardOutput(const std::string& strText, const char* pszProgram) {
    // Cleared so that an old error is not reported; zero after a failure selects the general
    // message.
    errno = 0;
    const bool bWritten = std::fwrite(strText.data(), 1, strText.size(), stdout) == strText.size();
    // stdout may be buffered, so a full disk can show up only at the flush.
    if (bWritten && std::fflush(stdout) == 0) {
        return 0;
    }
    const int nError = errno;
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", pszProgram,
                 nError != 0 ? std::strerror(nError) : "write error");
    return 1;
}
