// Number parsers of the unit text protocol and the calendar helpers.
#pragma once

#include "platform/win_types.h"

// Leading spaces, then hexadecimal digits up to the first other character or
// `length` characters in all. No digits give 0.
DWORD ParseHex(const char* text, UINT length);
// Leading spaces, any run of '+' and '-' (each '-' toggles the sign), then
// decimal digits, within `length` characters. No digits give 0.
int ParseDecimal(const char* text, UINT length);

// February has 29 days in every year divisible by 4; out-of-range months 31.
int DaysInMonth(WORD month, int year);
// Carries one step of overflow after a small amount was added to one field.
// The day of week is not updated.
void NormalizeSystemTime(SYSTEMTIME* t);
