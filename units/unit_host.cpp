/*
 * Holds the installed host in one pointer and forwards each question to it; without a host the
 * answers are false, 0 and 18, and posts are dropped.
 */
#include "units/unit_host.h"

#include <atomic>

namespace units {

namespace {
std::atomic<UnitHost*> g_host{nullptr};
}

void SetUnitHost(UnitHost* host) { g_host.store(host); }
UnitHost* GetUnitHost() { return g_host.load(); }

bool IsNetClientMode() {
    // Loaded once, so the null test and the call see the same pointer.
    UnitHost* host = g_host.load();
    return host && host->IsNetClientMode();
}

WORD GetNetClientCount() {
    UnitHost* host = g_host.load();
    return host ? host->GetNetClientCount() : 0;
}

void PostToMainFrame(unsigned message, WPARAM wParam, LPARAM lParam) {
    if (UnitHost* host = g_host.load()) host->PostToMainFrame(message, wParam, lParam);
}

WORD GetDefaultProgramTemp() {
    UnitHost* host = g_host.load();
    return host ? host->GetDefaultProgramTemp() : kDefaultProgramTempWithoutHost;
}

}  // namespace units
