/*
 * Keeps the installed services in one non-owning pointer, nullptr until set.
 */
#include "archive/gui/event_app_services.h"

namespace {
IEventAppServices* g_pServices = nullptr;
}

void SetEventAppServices(IEventAppServices* services) { g_pServices = services; }
IEventAppServices* GetEventAppServices() { return g_pServices; }
