#include "foundation/frame/app_host.h"

namespace {
// Set and read on the user-interface thread only.
IAppHost* g_pAppHost = nullptr;
}  // namespace

void SetAppHost(IAppHost* host) { g_pAppHost = host; }
IAppHost* GetAppHost() { return g_pAppHost; }
Settings* GetAppSettings() { return g_pAppHost ? &g_pAppHost->GetSettings() : nullptr; }
