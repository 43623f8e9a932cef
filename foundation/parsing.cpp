/*
 * Reads numbers from text of a given length and repairs dates after a small step. Both parsers
 * stop at the first character that does not fit and report no error. NormalizeSystemTime works
 * from the seconds up to the year, so that a carry from one field is seen by the next.
 */
#include "foundation/parsing.h"

DWORD ParseHex(const char* text, UINT length) {
    UINT i = 0;
    while (i < length && text[i] == ' ') ++i;
    DWORD value = 0;
    for (; i < length; ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            break;
        // "1F" gives 1, then 1 * 16 + 15 = 31. Beyond eight digits the leading ones drop out of
        // the 32 bits.
        value = value * 16 + static_cast<DWORD>(digit);
    }
    return value;
}

int ParseDecimal(const char* text, UINT length) {
    UINT i = 0;
    while (i < length && text[i] == ' ') ++i;
    bool negative = false;
    // "--5" toggles twice and gives 5; "-+5" gives -5.
    for (; i < length && (text[i] == '+' || text[i] == '-'); ++i)
        if (text[i] == '-') negative = !negative;
    // Unsigned, so that too many digits wrap around instead of overflowing a signed int.
    unsigned value = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + static_cast<unsigned>(text[i] - '0');
    return negative ? -static_cast<int>(value) : static_cast<int>(value);
}

int DaysInMonth(WORD month, int year) {
    switch (month) {
        case 2: return year % 4 == 0 ? 29 : 28;
        case 4:
        case 6:
        case 9:
        case 11: return 30;
        default: return 31;
    }
}

// Second 60 at 23:59 on 31 December runs through every carry and ends as 00:00:00 on 1 January of
// the next year.
void NormalizeSystemTime(SYSTEMTIME* t) {
    if (t->wSecond >= 60) {
        t->wSecond = 0;
        ++t->wMinute;
    }
    if (t->wMinute >= 60) {
        t->wMinute = 0;
        ++t->wHour;
    }
    if (t->wHour >= 24) {
        t->wHour = 0;
        ++t->wDay;
    }
    if (t->wDay > DaysInMonth(t->wMonth, t->wYear)) {
        t->wDay = 1;
        ++t->wMonth;
    } else if (t->wDay == 0) {
        // Day 0 is the day before the first: 0 March 2023 becomes 28 February, and 0 January
        // becomes 31 December of the year before.
        if (t->wMonth <= 1) {
            t->wMonth = 12;
            --t->wYear;
        } else {
            --t->wMonth;
        }
        t->wDay = static_cast<WORD>(DaysInMonth(t->wMonth, t->wYear));
    }
    if (t->wMonth == 0) {
        t->wMonth = 12;
        --t->wYear;
    } else if (t->wMonth > 12) {
        t->wMonth = 1;
        ++t->wYear;
    }
}
