#include "Platform.h"

#include <cstdio>
#include <cstdlib>

namespace {
// Each thread draws through the platform it set up: tressaline-render's worker threads each
// have a headless one of their own.
thread_local IPlatform* g_pPlatform = nullptr;
}  // namespace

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
