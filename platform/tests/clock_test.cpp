/*
 * Checks the calendar conversions against fixed dates, then the clock that the rest of the program
 * reads. Conversions go from SYSTEMTIME to FILETIME and back, so an error in either direction
 * shows up. The replaceable clock is process-wide state, which the test that installs one has to
 * put back.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include "platform/system_time.h"

using namespace platform;

TEST(Clock, FileTimeRoundTripAndKnownValues) {
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(MakeSystemTime(1601, 1, 1), &ft));
    EXPECT_EQ(ToU64(ft), 0u);
    // 1970-01-01 is 116444736000000000 in FILETIME units.
    ASSERT_TRUE(SystemTimeToFileTime(MakeSystemTime(1970, 1, 1), &ft));
    EXPECT_EQ(ToU64(ft), 116444736000000000ULL);

    // A leap day late in the evening, the last day of a year, and the day after 29 February in a
    // century year that is a leap year because 400 divides it.
    for (auto t : {MakeSystemTime(2024, 2, 29, 23, 59, 59), MakeSystemTime(2025, 12, 31, 12, 0, 1),
                   MakeSystemTime(2000, 3, 1)}) {
        ASSERT_TRUE(SystemTimeToFileTime(t, &ft));
        SYSTEMTIME back;
        ASSERT_TRUE(FileTimeToSystemTime(ft, &back));
        EXPECT_EQ(back.wYear, t.wYear);
        EXPECT_EQ(back.wMonth, t.wMonth);
        EXPECT_EQ(back.wDay, t.wDay);
        EXPECT_EQ(back.wHour, t.wHour);
        EXPECT_EQ(back.wMinute, t.wMinute);
        EXPECT_EQ(back.wSecond, t.wSecond);
    }
}

TEST(Clock, RejectsImpossibleDatesAndKnowsWeekdays) {
    FILETIME ft;
    EXPECT_FALSE(SystemTimeToFileTime(MakeSystemTime(2023, 2, 29), &ft));
    EXPECT_FALSE(SystemTimeToFileTime(MakeSystemTime(2023, 13, 1), &ft));
    EXPECT_FALSE(SystemTimeToFileTime(MakeSystemTime(2023, 1, 1, 24), &ft));
    EXPECT_EQ(DayOfWeek(2025, 3, 7), 5);   // Friday
    EXPECT_EQ(DayOfWeek(2026, 12, 20), 0);  // Sunday
    SYSTEMTIME st;
    SystemTimeToFileTime(MakeSystemTime(2026, 12, 20), &ft);
    FileTimeToSystemTime(ft, &st);
    EXPECT_EQ(st.wDayOfWeek, 0);
}

TEST(Clock, ManualClockIsTheSeam) {
    ManualClock manual(MakeSystemTime(2025, 12, 31, 23, 59, 59));
    SetClock(&manual);
    // 23:59:59.000 plus 1500 ms is 00:00:00.500 on the next day, so the carry runs through to the
    // year.
    manual.AdvanceMs(1500);
    SYSTEMTIME now = GetLocalTime();
    EXPECT_EQ(now.wYear, 2026);
    EXPECT_EQ(now.wMonth, 1);
    EXPECT_EQ(now.wDay, 1);
    EXPECT_EQ(now.wSecond, 0);
    EXPECT_EQ(now.wMilliseconds, 500);
    EXPECT_EQ(GetTickCount(), 1500u);
    // The manual clock is a local, so it must be uninstalled before it goes out of scope.
    SetClock(nullptr);
    EXPECT_GE(GetLocalTime().wYear, 2024);
}

TEST(Clock, MonotonicDeadlines) {
    const std::int64_t now = MonotonicMs();
    EXPECT_GE(MonotonicMs(), now);
    // A deadline already past gives 0, not a negative wait.
    EXPECT_EQ(MsUntil(now - 1), 0);
    const int left = MsUntil(now + 60000);
    EXPECT_GT(left, 0);
    EXPECT_LE(left, 60000);
}
