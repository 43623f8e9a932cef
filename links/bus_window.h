// Bus window arithmetic of both links. The position is the milliseconds
// since the start of the current hour, modulo the period; the units own
// [0, unitBand) of every period and the PC talks in the rest, as long as a
// request started now still ends before the period does.
#pragma once

#include "platform/win_types.h"

// period must not be 0.
DWORD BusPosition(const SYSTEMTIME& now, DWORD period);
// How long the PC must wait before it may start a request (0: now).
// sendMargin is the room a request needs before the period ends (the MZRL
// link keeps three waits before sending, the '@' link four).
DWORD BusTalkWait(DWORD position, DWORD period, DWORD unitBand, DWORD sendMargin);
// Time from the position to the start of the next PC window.
DWORD BusTimeToNextWindow(DWORD position, DWORD period, DWORD unitBand);
