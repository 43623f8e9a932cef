// The network settings of a run, from the settings record as the program
// starts: what the network dialog stored takes effect here.
#pragma once

#include "network/network.h"

struct Settings;

NetSettings NetStartSettings(const Settings& settings, bool clientMode);
