#include "tests/support/QtProgramTestMain.h"

#include <gtest/gtest.h>

#include "framework/WinApp.h"
#include "tests/support/QtProgramSupport.h"
#include "tests/support/QtTestIsolation.h"

CQtPlatform* g_pPlatform = nullptr;

int main(int argc, char** argv) {
    // First of all: no printer, setting or runtime file of the machine's is used.
    CQtTestIsolation isolation;
    CQtProgramApplication application(argc, argv);
    CQtPlatform platform;
    g_pPlatform = &platform;
    InstallQtProgramPlatform(platform);
    ::testing::InitGoogleTest(&argc, argv);
    const int nResult = RUN_ALL_TESTS();
    AfxWinTerm();
    return nResult;
}
