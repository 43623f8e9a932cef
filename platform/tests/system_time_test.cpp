#include "platform/system_time.h"

#include <gtest/gtest.h>

using platform::MakeSystemTime;

TEST(SystemTime, KeepsTheFieldsAndFillsInTheWeekday) {
    const SYSTEMTIME t = MakeSystemTime(2025, 3, 7, 14, 5, 9);
    EXPECT_EQ(t.wYear, 2025);
    EXPECT_EQ(t.wMonth, 3);
    EXPECT_EQ(t.wDay, 7);
    EXPECT_EQ(t.wHour, 14);
    EXPECT_EQ(t.wMinute, 5);
    EXPECT_EQ(t.wSecond, 9);
    EXPECT_EQ(t.wMilliseconds, 0);
    EXPECT_EQ(t.wDayOfWeek, 5);  // Friday
    EXPECT_EQ(MakeSystemTime(2026, 12, 20).wHour, 0);
    EXPECT_EQ(MakeSystemTime(2026, 12, 20).wDayOfWeek, 0);  // Sunday
}

TEST(SystemTime, OutOfRangeFieldsStayForTheConversionToRefuse) {
    const SYSTEMTIME t = MakeSystemTime(2026, 13, 16, 24, 60);
    EXPECT_EQ(t.wMonth, 13);
    EXPECT_EQ(t.wHour, 24);
    EXPECT_EQ(t.wMinute, 60);
    EXPECT_EQ(t.wDayOfWeek, 0);
}
