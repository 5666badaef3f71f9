// The desktop program: --help and --version answer without a window; otherwise Qt takes its
// own options from the command line, the framework gets the rest and runs the application
// on the Qt platform.
#include <QApplication>

#include "app/Tressaline.h"
#include "framework/Platform.h"
#include "framework/Resources.h"
#include "framework/WinApp.h"
#include "framework/qt/QtPlatform.h"
#include "res/Resources.h"

int main(int argc, char** argv) {
    AfxSetResourceSet(&TressalineResources());

    // Answered before Qt starts, so that they need no display.
    const std::string strProgram = AfxProgramName(argc, argv, "tressaline");
    switch (AfxFindInfoOption(argc, argv)) {
        case CInfoOption::Help:
            return AfxWriteStandardOutput(CTressalineApp::HelpText(strProgram.c_str()),
                                          strProgram.c_str());
        case CInfoOption::Version:
            return AfxWriteStandardOutput(AfxVersionText(strProgram.c_str()), strProgram.c_str());
        case CInfoOption::None:
            break;
    }

    QApplication application(argc, argv);  // removes the options that Qt understands
    QCoreApplication::setOrganizationName(QStringLiteral("Tressaline"));
    QCoreApplication::setApplicationName(QStringLiteral("Tressaline"));
    // Names the desktop entry, which Wayland compositors match the window to.
    QGuiApplication::setDesktopFileName(QStringLiteral("tressaline"));

    CQtPlatform platform;
    AfxSetPlatform(&platform);

    const int nExitCode = AfxWinMain(argc, argv);
    // Whatever windows remain go while the platform is still there.
    AfxWinTerm();
    return nExitCode;
}
