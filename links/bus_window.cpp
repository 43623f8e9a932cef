/*
 * Computes places and waits within the bus period from the arguments alone, in milliseconds.
 */
#include "links/bus_window.h"

// The count restarts at each full hour, so a period that does not divide the hour is cut short
// there.
DWORD BusPosition(const SYSTEMTIME& t, DWORD period) {
    const DWORD sinceHour = (t.wMinute * 60u + t.wSecond) * 1000u + t.wMilliseconds;
    return sinceHour % period;
}

DWORD BusTalkWait(DWORD position, DWORD period, DWORD unitBand, DWORD sendMargin) {
    if (position < unitBand) return unitBand - position;
    if (position + sendMargin >= period) return unitBand + (position + sendMargin - period);
    return 0;
}

// From inside the PC window this reaches the following one: position 960, period 1000 and band 200
// give 40 + 200 = 240.
DWORD BusTimeToNextWindow(DWORD position, DWORD period, DWORD unitBand) {
    if (position < unitBand) return unitBand - position;
    return period - position + unitBand;
}
