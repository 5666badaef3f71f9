// The program's resources as data: menu and accelerator table 128, the string table, the
// About dialog template, the two icons and the version block.
#pragma once

#include "framework/Resources.h"

// The whole set, to be handed to AfxSetResourceSet before the application starts.
const CResourceSet& TressalineResources();
