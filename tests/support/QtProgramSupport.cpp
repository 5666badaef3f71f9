/*
 * Puts a filter in front of Qt's message handler and hands the framework its platform and resource
 * set, keeping the handler it replaced in a file-wide pointer for the messages it lets through.
 */
#include "tests/support/QtProgramSupport.h"

#include <cstdio>

#include "framework/Resources.h"
#include "res/Resources.h"

namespace {

QtMessageHandler g_pfnQtMessages = nullptr;

void FilterMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QStringLiteral("This plugin does not support"))) {
        return;
    }
    if (g_pfnQtMessages != nullptr) {
        g_pfnQtMessages(type, context, message);
    } else {
        // A message that arrives before qInstallMessageHandler has returned finds the pointer
        // still null and goes to stderr.
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
}

}  // namespace

CQtProgramApplication::CBeforeApplication::CBeforeApplication() {
    UseOffscreenPlatformUnlessSet();
    g_pfnQtMessages = qInstallMessageHandler(FilterMessages);
}

CQtProgramApplication::CQtProgramApplication(int& argc, char** argv) : m_application(argc, argv) {
    QCoreApplication::setOrganizationName(QStringLiteral("Tressaline"));
    QCoreApplication::setApplicationName(QStringLiteral("Tressaline"));
}

void InstallQtProgramPlatform(CQtPlatform& platform) {
    AfxSetPlatform(&platform);
    AfxSetResourceSet(&TressalineResources());
}
