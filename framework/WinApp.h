// The application: the one object that starts the program, holds the document templates,
// owns the main window and ends the command route.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CmdTarget.h"
#include "DocTemplate.h"

class CDocTemplate;
class CDocument;
class CFrameWnd;

// What the command line asks for, in the framework's single-document syntax:
//   (nothing)              a new document
//   file                   open the file
//   /p file                print the file on the default printer and end
//   /pt file printer       print the file on that printer and end
// A flag may also begin with '-' ("-p"); flags are not case-sensitive.
class CCommandLineInfo {
public:
    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileNothing = -1 } m_nShellCommand = FileNew;
    BOOL m_bShowSplash = TRUE;
    std::string m_strFileName;
    std::string m_strPrinterName;
    // Set when the command line does not follow the syntax; says why.
    std::string m_strError;

    // Takes one argument; bFlag when it began with '/' or '-' (then without that).
    virtual void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast);
    virtual ~CCommandLineInfo() = default;

private:
    friend class CWinApp;
    int m_nPending = 0;  // arguments still expected after /p or /pt
    // The argument that ParseCommandLine is handing to ParseParam, as typed, for messages;
    // empty when ParseParam is called on its own.
    std::string m_strAsTyped;
};

// The two options that a program answers on standard output without starting: "--help"
// and "--version". They may stand anywhere on the command line; the first one counts.
enum class CInfoOption { None, Help, Version };
CInfoOption AfxFindInfoOption(int argc, char** argv);
// The last part of argv[0], the name under which the program was started; pszDefault
// when there is none.
std::string AfxProgramName(int argc, char** argv, const char* pszDefault);
// The command line above as --help shows it, for a program started as pszProgram: the
// usage lines, pszAbout (whole lines), one line or more per option, the exit status.
std::string AfxCommandLineHelp(const char* pszProgram, const char* pszAbout);
// "<program> <product version>" and the copyright line, from the version block.
std::string AfxVersionText(const char* pszProgram);
// Writes strText to standard output and flushes it: 0 when all of it was written,
// otherwise 1 after saying why on standard error.
int AfxWriteStandardOutput(const std::string& strText, const char* pszProgram);

class CWinApp : public CCmdTarget {
public:
    // Becomes the application of the process; the title comes from lpszAppName or, when
    // that is null, from string AFX_IDS_APP_TITLE.
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance();
    virtual int Run();
    virtual int ExitInstance();

    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    void AddDocTemplate(CDocTemplate* pTemplate);
    const std::vector<std::unique_ptr<CDocTemplate>>& GetDocTemplates() const {
        return m_templates;
    }

    // Fills rCmdInfo from the arguments given to AfxWinMain.
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    // Carries out what the command line asked for; FALSE when it failed or, for a print
    // job, when the program is to end at once.
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);

    virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);

    // The framework's application commands.
    void OnFileNew();
    void OnFileOpen();
    void OnFilePrintSetup();
    void OnAppExit();

    // Ends the program: destroys the main window and its document.
    void CloseAllDocuments();

    std::string m_strAppName;  // the application's title
    CFrameWnd* m_pMainWnd = nullptr;
    UINT m_nMaxMRU = 4;
    std::vector<std::string> m_args;  // the arguments after the program name
    // The printer that a command-line print job names; empty for the current printer.
    std::string m_strPrintTo;
    // Whether the last print job printed its pages to the end; set by the view's print
    // command, read by a command-line print job.
    BOOL m_bPrintJobDone = FALSE;
    // Set when what the command line asked for could not be done; the program then ends
    // with exit code 1.
    BOOL m_bShellCommandFailed = FALSE;

    void ClearDocTemplates() { m_templates.clear(); }

protected:
    DECLARE_MESSAGE_MAP()

private:
    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
};

CWinApp* AfxGetApp();
// The application's title, for message box captions.
const char* AfxGetAppName();
// A modal message box with the application's title as caption.
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);

// The framework's entry point: takes the arguments, runs InitInstance and, when that
// succeeds, the message loop; returns the process exit code. The platform must be set.
int AfxWinMain(int argc, char** argv);
// Undoes AfxWinMain's state so that one process can start the application again (tests).
void AfxWinTerm();
