/*
 * Checks that building a SYSTEMTIME keeps each field as given and works out the weekday, comparing
 * all eight fields at once.
 */
#include "platform/system_time.h"

#include <gtest/gtest.h>

#include <array>

using platform::MakeSystemTime;

namespace {
// Year, month, weekday, day, hour, minute, second, milliseconds.
std::array<WORD, 8> Fields(const SYSTEMTIME& t) {
    return {t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}
}  // namespace

TEST(SystemTime, KeepsTheFieldsAndFillsInTheWeekday) {
    EXPECT_EQ(Fields(MakeSystemTime(2025, 3, 7, 14, 5, 9)), (std::array<WORD, 8>{2025, 3, 5, 7, 14, 5, 9, 0}));
    EXPECT_EQ(Fields(MakeSystemTime(2026, 12, 20)), (std::array<WORD, 8>{2026, 12, 0, 20, 0, 0, 0, 0}));
}

TEST(SystemTime, OutOfRangeFieldsStayForTheConversionToRefuse) {
    // Month 13, hour 24 and minute 60 are kept unchanged; with no such date, the weekday is 0.
    EXPECT_EQ(Fields(MakeSystemTime(2026, 13, 16, 24, 60)), (std::array<WORD, 8>{2026, 13, 0, 16, 24, 60, 0, 0}));
}
