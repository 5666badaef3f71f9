#include "Platform.h"

#include <cstdio>
#include <cstdlib>

namespace {
IPlatform* g_pPlatform = nullptr;
}

void AfxSetPlatform(IPlatform* pPlatform) {
    g_pPlatform = pPlatform;
}

IPlatform& AfxGetPlatform() {
    if (g_pPlatform == nullptr) {
        std::fputs("tressaline: no platform has been set up\n", stderr);
        std::abort();
    }
    return *g_pPlatform;
}
