// The desktop program's set-up on Qt for tests and benchmarks that start it in their own
// process, as the program's main sets it up.
#pragma once

#include <QApplication>

#include "framework/qt/QtPlatform.h"

// Chooses the offscreen platform unless QT_QPA_PLATFORM names one. Call it before the
// application is made.
inline void UseOffscreenPlatformUnlessSet() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

// The Qt application of a process that starts the program: offscreen unless QT_QPA_PLATFORM
// names another platform, the program's organisation and application names, and Qt's
// messages passed on except the offscreen platform's notes that it cannot raise windows or
// grab the keyboard, which say nothing about the program.
class CQtProgramApplication {
public:
    CQtProgramApplication(int& argc, char** argv);
    CQtProgramApplication(const CQtProgramApplication&) = delete;
    CQtProgramApplication& operator=(const CQtProgramApplication&) = delete;

private:
    // Made before the application, which reads the platform choice when it is made.
    struct CBeforeApplication {
        CBeforeApplication();
    };
    CBeforeApplication m_before;
    QApplication m_application;
};

// Installs the platform and the program's resources for the framework.
void InstallQtProgramPlatform(CQtPlatform& platform);
