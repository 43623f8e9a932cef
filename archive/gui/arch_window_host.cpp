/*
 * Keeps the installed host in one non-owning pointer, nullptr until set.
 */
#include "archive/gui/arch_window_host.h"

namespace {
IArchWindowHost* g_host = nullptr;
}

void SetArchWindowHost(IArchWindowHost* host) { g_host = host; }
IArchWindowHost* GetArchWindowHost() { return g_host; }
