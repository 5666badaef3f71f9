#include "tests/support/QtProgramTestMain.h"

#include <gtest/gtest.h>

#include "app/framework/WinApp.h"
#include "tests/support/QtProgramSupport.h"

CQtPlatform* g_pPlatform = nullptr;

int main(int argc, char** argv) {
    CQtProgramApplication application(argc, argv);
    CQtPlatform platform;
    g_pPlatform = &platform;
    InstallQtProgramPlatform(platform);
    ::testing::InitGoogleTest(&argc, argv);
    const int nResult = RUN_ALL_TESTS();
    AfxWinTerm();
    return nResult;
}
