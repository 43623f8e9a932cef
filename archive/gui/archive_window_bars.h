// The bars of the event window (toolbar 131) and of the archive window
// (toolbar 132): both page through the months of their files.
#pragma once

#include "foundation/frame/window_bars.h"

CWindowBars EventWindowBars();
CWindowBars ArchiveWindowBars();

// Registers both; the application does it at start-up with the document
// templates, until the windows' own templates bring them.
void RegisterArchiveWindowBars();
