/*
 * Supplies local time and ticks through a replaceable clock and converts between calendar fields
 * and 100 ns units counted from 1601. Callers reach the clock through g_clock, which is never null
 * because SetClock puts the system clock in place of nullptr. Both conversions work through a day
 * count from 1601-01-01. ManualClock stores its time in the same units, so advancing it is a plain
 * addition.
 */
#include "platform/clock.h"

#include <algorithm>
#include <atomic>
#include <ctime>

namespace platform {
namespace {

class SystemClock : public Clock {
public:
    SYSTEMTIME LocalTime() override {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        tm local{};
        localtime_r(&ts.tv_sec, &local);
        SYSTEMTIME st;
        st.wYear = static_cast<WORD>(local.tm_year + 1900);
        st.wMonth = static_cast<WORD>(local.tm_mon + 1);
        st.wDayOfWeek = static_cast<WORD>(local.tm_wday);
        st.wDay = static_cast<WORD>(local.tm_mday);
        st.wHour = static_cast<WORD>(local.tm_hour);
        st.wMinute = static_cast<WORD>(local.tm_min);
        // A leap second can arrive as 60, which SystemTimeToFileTime would refuse.
        st.wSecond = static_cast<WORD>(local.tm_sec > 59 ? 59 : local.tm_sec);
        st.wMilliseconds = static_cast<WORD>(ts.tv_nsec / 1'000'000);
        return st;
    }
    // Keeping the low 32 bits makes the tick wrap after about 49.7 days.
    DWORD TickCount() override { return static_cast<DWORD>(MonotonicMs()); }
};

SystemClock g_systemClock;
std::atomic<Clock*> g_clock{&g_systemClock};

// Days from 1601-01-01 to the given civil date (proleptic Gregorian).
std::int64_t DaysFrom1601(int y, int m, int d) {
    // days_from_civil relative to 1970-01-01, then shifted.
    y -= m <= 2;
    // Years start in March here, which puts the leap day at the end of a year. An era is 400 years
    // or 146097 days; the 399 makes the division round down for negative years.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year counted from 1 March as 0: for 1 May this is (153 * 2 + 2) / 5 + 1 - 1 = 61,
    // the days of March and April.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01, era is 4 and doe is 135080, so 584388 + 135080 - 719468 = 0.
    const std::int64_t days1970 = era * 146097 + static_cast<std::int64_t>(doe) - 719468;
    return days1970 + 134774;  // 1601-01-01 .. 1970-01-01
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int MonthDays(int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

}  // namespace

Clock& CurrentClock() { return *g_clock.load(); }

std::int64_t MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

// Held at 0 because poll takes a negative time as a wait without limit.
int MsUntil(std::int64_t deadline) { return static_cast<int>(std::max<std::int64_t>(0, deadline - MonotonicMs())); }

// Only the pointer is kept, so an installed clock must outlive its use.
void SetClock(Clock* clock) { g_clock.store(clock ? clock : &g_systemClock); }

std::uint64_t ToU64(const FILETIME& ft) {
    return (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME FromU64(std::uint64_t v) {
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(v);
    ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
    return ft;
}

// Expects a date from 1601 on. 1970-01-01 is day 134774, and 134775 % 7 = 4, a Thursday.
int DayOfWeek(int year, int month, int day) {
    // 1601-01-01 was a Monday.
    return static_cast<int>((DaysFrom1601(year, month, day) + 1) % 7);
}

bool SystemTimeToFileTime(const SYSTEMTIME& st, FILETIME* ft) {
    // The month is checked before MonthDays uses it as an array index. wDayOfWeek is neither
    // checked nor used.
    if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 ||
        st.wDay > MonthDays(st.wYear, st.wMonth) || st.wHour > 23 || st.wMinute > 59 ||
        st.wSecond > 59 || st.wMilliseconds > 999)
        return false;
    const std::uint64_t days = static_cast<std::uint64_t>(DaysFrom1601(st.wYear, st.wMonth, st.wDay));
    const std::uint64_t v = days * kFileTimePerDay + st.wHour * kFileTimePerHour +
                            st.wMinute * kFileTimePerMinute + st.wSecond * kFileTimePerSecond +
                            st.wMilliseconds * kFileTimePerMillisecond;
    *ft = FromU64(v);
    return true;
}

bool FileTimeToSystemTime(const FILETIME& ft, SYSTEMTIME* st) {
    std::uint64_t v = ToU64(ft);
    // A value with the top bit set is refused and *st stays untouched.
    if (v >= 0x8000000000000000ULL) return false;
    std::int64_t days = static_cast<std::int64_t>(v / kFileTimePerDay);
    std::uint64_t rest = v % kFileTimePerDay;
    // civil_from_days, relative to 1970-01-01.
    std::int64_t z = days - 134774 + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Leap days are taken out before dividing, so the last day of a leap cycle stays in its year:
    // day 1460 gives (1460 - 1) / 365 = 3, not 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, so 10 and 11 are January and February and belong to the next
    // calendar year. Day 61 gives (305 + 2) / 153 = 2, which is May.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
    st->wYear = static_cast<WORD>(y);
    st->wMonth = static_cast<WORD>(m);
    st->wDay = static_cast<WORD>(d);
    st->wDayOfWeek = static_cast<WORD>((days + 1) % 7);
    st->wHour = static_cast<WORD>(rest / kFileTimePerHour);
    rest %= kFileTimePerHour;
    st->wMinute = static_cast<WORD>(rest / kFileTimePerMinute);
    rest %= kFileTimePerMinute;
    st->wSecond = static_cast<WORD>(rest / kFileTimePerSecond);
    rest %= kFileTimePerSecond;
    st->wMilliseconds = static_cast<WORD>(rest / kFileTimePerMillisecond);
    return true;
}

ManualClock::ManualClock(const SYSTEMTIME& start) { Set(start); }

// Moves the local time only; the tick keeps its value.
void ManualClock::Set(const SYSTEMTIME& t) {
    FILETIME ft;
    SystemTimeToFileTime(t, &ft);
    now_.store(ToU64(ft));
}

SYSTEMTIME ManualClock::LocalTime() {
    SYSTEMTIME st;
    FileTimeToSystemTime(FromU64(now_.load()), &st);
    return st;
}

DWORD ManualClock::TickCount() { return static_cast<DWORD>(tick_.load()); }

// One millisecond adds 10,000 units to the time and 1 to the tick.
void ManualClock::AdvanceMs(std::uint64_t ms) {
    now_.fetch_add(ms * kFileTimePerMillisecond);
    tick_.fetch_add(ms);
}

}  // namespace platform
