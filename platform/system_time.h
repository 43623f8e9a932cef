// A local time built from its calendar fields.
#pragma once

#include "platform/win_types.h"

namespace platform {

// The given date and time with zero milliseconds. The weekday is filled in
// when the fields name a calendar month and day; fields out of range are kept
// as given, so that the caller's conversion can refuse them.
SYSTEMTIME MakeSystemTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

}  // namespace platform
