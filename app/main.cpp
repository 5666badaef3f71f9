// The desktop program: Qt takes its own options from the command line, the framework gets
// the rest and runs the application on the Qt platform.
#include <QApplication>

#include "app/framework/Platform.h"
#include "app/framework/Resources.h"
#include "app/framework/WinApp.h"
#include "app/framework/qt/QtPlatform.h"
#include "res/Resources.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);  // removes the options that Qt understands
    QCoreApplication::setOrganizationName(QStringLiteral("Tressaline"));
    QCoreApplication::setApplicationName(QStringLiteral("Tressaline"));

    CQtPlatform platform;
    AfxSetPlatform(&platform);
    AfxSetResourceSet(&TressalineResources());

    const int nExitCode = AfxWinMain(argc, argv);
    // Whatever windows remain go while the platform is still there.
    AfxWinTerm();
    return nExitCode;
}
