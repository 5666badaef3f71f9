#include "app/Tressaline.h"

#include "app/AboutDialog.h"
#include "frame/MainFrame.h"
#include "maze/TressalineDoc.h"
#include "res/resource.h"
#include "view/TressalineView.h"

// The title comes from string AFX_IDS_APP_TITLE.
CTressalineApp::CTressalineApp() : CWinApp(nullptr) {}

// The one application object. It is built during static initialisation, after the runtime
// classes of the frame, the document and the view have been registered (the program links
// their objects first).
CTressalineApp theApp;

BEGIN_MESSAGE_MAP(CTressalineApp, CWinApp)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
ON_COMMAND(ID_FILE_OPEN, CWinApp::OnFileOpen)
ON_COMMAND(ID_FILE_PRINT_SETUP, CWinApp::OnFilePrintSetup)
END_MESSAGE_MAP()

BOOL CTressalineApp::InitInstance() {
    // No recent-file list.
    LoadStdProfileSettings(0);

    // The framework owns the template from here on.
    AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CTressalineDoc),
                                          RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(CTressalineView)));

    // With no arguments this runs File New, which creates the document, the frame and the
    // view and shows the window.
    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    if (!ProcessShellCommand(cmdInfo)) {
        return FALSE;
    }
    return TRUE;
}

void CTressalineApp::OnAppAbout() {
    CAboutDialog aboutDlg;
    aboutDlg.DoModal();  // OK and cancel alike just close it
}

std::string CTressalineApp::HelpText(const char* pszProgram) {
    return AfxCommandLineHelp(
        pszProgram,
        "Generates random mazes whose passages may cross over one another, draws them\n"
        "in a window and prints them. Nothing is read from FILE: the maze starts empty.\n"
        "The options of the window system, such as -display DISPLAY and -platform NAME,\n"
        "are accepted too.\n");
}
