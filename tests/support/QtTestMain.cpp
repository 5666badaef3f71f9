// The main() of GoogleTest programs on Qt that need only an application: offscreen unless
// QT_QPA_PLATFORM names another platform.
#include <gtest/gtest.h>

#include <QApplication>

#include "tests/support/QtProgramSupport.h"

int main(int argc, char** argv) {
    UseOffscreenPlatformUnlessSet();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
