// Process-wide values of the run that many windows and documents read.
#pragma once

// The run is a network client of another PC; fixed at start-up.
extern bool g_bClientMode;
