// The application: its one object, theApp, ties the maze document, the main frame and the
// maze view into one single-document template and runs the command line at start-up.
#pragma once

#include <string>

#include "framework/WinApp.h"

class CTressalineApp : public CWinApp {
public:
    CTressalineApp();
    ~CTressalineApp() override = default;

    BOOL InitInstance() override;

    // What --help prints for the program started as pszProgram.
    static std::string HelpText(const char* pszProgram);

    void OnAppAbout();

    DECLARE_MESSAGE_MAP()
};

extern CTressalineApp theApp;
