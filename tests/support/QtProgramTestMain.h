// The main() of GoogleTest programs that start the desktop program in their own process on
// the Qt platform: the application and the platform are set up as the program's main sets
// them up, the tests run, and the program's application state is ended.
#pragma once

#include "framework/qt/QtPlatform.h"

// The platform that main() installed, for the tests.
extern CQtPlatform* g_pPlatform;
