#include <gtest/gtest.h>

#include "links/mzrl_link.h"

TEST(MzrlBusWindow, PositionCountsFromTheFullHour) {
    SYSTEMTIME t{};
    t.wHour = 13;
    t.wMinute = 59;
    t.wSecond = 59;
    t.wMilliseconds = 990;
    EXPECT_EQ(MzrlBusPosition(t, 60000), 59990u);
    EXPECT_EQ(MzrlBusPosition(t, 7000), (59u * 60000 + 59990) % 7000);
}

TEST(MzrlBusWindow, WaitsAroundTheUnitsPartOfThePeriod) {
    struct Case {
        DWORD position, wait;
    } cases[] = {
        {0, 10000},      // the units' share begins
        {9999, 1},       // its last millisecond
        {10000, 0},      // the PC window opens
        {59984, 0},      // three waits before sending still fit
        {59985, 10000},  // they reach the period's end
        {59990, 10005},  // 10000 + 59990 + 15 - 60000
    };
    for (const Case& c : cases) EXPECT_EQ(MzrlTalkWait(c.position, 60000, 10000, 5), c.wait) << c.position;
    EXPECT_EQ(MzrlTimeToNextWindow(4000, 60000, 10000), 6000u);
    EXPECT_EQ(MzrlTimeToNextWindow(30000, 60000, 10000), 40000u);
}
