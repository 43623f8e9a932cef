// The bars of the unit-set windows: toolbar 129 for the G family and 130
// for the older family, which has no connect button; both show the unit's
// room, group, program and operation in the status bar.
#pragma once

#include "foundation/frame/window_bars.h"

CWindowBars GSetWindowBars();
CWindowBars KSetWindowBars();
