/*
 * Keeps one pointer to the installed host and looks the settings up through it at each call; the
 * pointer is not owned.
 */
#include "foundation/frame/app_host.h"

#include "foundation/settings/settings.h"

namespace {
// Set and read on the user-interface thread only.
IAppHost* g_pAppHost = nullptr;
}  // namespace

void SetAppHost(IAppHost* host) { g_pAppHost = host; }
IAppHost* GetAppHost() { return g_pAppHost; }
Settings* GetAppSettings() { return g_pAppHost ? &g_pAppHost->GetSettings() : nullptr; }

Settings& AppSettingsOrDefaults() {
    // Changes made without a host stay in this record.
    static Settings defaults;
    return g_pAppHost ? g_pAppHost->GetSettings() : defaults;
}
