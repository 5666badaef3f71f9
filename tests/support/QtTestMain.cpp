// The main() of GoogleTest programs on Qt that need only an application: offscreen unless
// QT_QPA_PLATFORM names another platform, with no printer, setting or runtime file of the
// machine's in use.
#include <gtest/gtest.h>

#include <QApplication>

#include "tests/support/QtProgramSupport.h"
#include "tests/support/QtTestIsolation.h"

int main(int argc, char** argv) {
    CQtTestIsolation isolation;
    UseOffscreenPlatformUnlessSet();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
