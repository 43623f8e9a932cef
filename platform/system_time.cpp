/*
 * Packs separate calendar fields into a SYSTEMTIME and adds the weekday when the date passes a
 * coarse range check.
 */
#include "platform/system_time.h"

#include "platform/clock.h"

namespace platform {

SYSTEMTIME MakeSystemTime(int year, int month, int day, int hour, int minute, int second) {
    SYSTEMTIME t;
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    t.wHour = static_cast<WORD>(hour);
    t.wMinute = static_cast<WORD>(minute);
    t.wSecond = static_cast<WORD>(second);
    // The day limit is the same for all months, so 31 April also reaches DayOfWeek.
    if (year >= 1601 && month >= 1 && month <= 12 && day >= 1 && day <= 31)
        t.wDayOfWeek = static_cast<WORD>(DayOfWeek(year, month, day));
    return t;
}

}  // namespace platform
