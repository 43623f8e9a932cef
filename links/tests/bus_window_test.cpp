#include "links/bus_window.h"

#include <gtest/gtest.h>

TEST(BusWindow, PositionCountsFromTheFullHour) {
    const SYSTEMTIME t{.wHour = 13, .wMinute = 59, .wSecond = 59, .wMilliseconds = 990};
    EXPECT_EQ(BusPosition(t, 60000), 59990u);
    EXPECT_EQ(BusPosition(t, 7000), (59u * 60000 + 59990) % 7000);
}

TEST(BusWindow, WaitsAroundTheUnitsPartOfThePeriod) {
    // The MZRL link keeps three waits before sending (3 x 5 ms) before the
    // period's end, the '@' link four (4 x 5 ms).
    struct Case {
        DWORD period, unitBand, margin, position, wait;
    } cases[] = {
        {60000, 10000, 15, 0, 10000},      // the units' share begins
        {60000, 10000, 15, 9999, 1},       // its last millisecond
        {60000, 10000, 15, 10000, 0},      // the PC window opens
        {60000, 10000, 15, 59984, 0},      // three waits before sending still fit
        {60000, 10000, 15, 59985, 10000},  // they reach the period's end
        {60000, 10000, 15, 59990, 10005},  // 10000 + 59990 + 15 - 60000
        {300000, 76000, 20, 75999, 1},
        {300000, 76000, 20, 76000, 0},
        {300000, 76000, 20, 299979, 0},      // four waits still fit
        {300000, 76000, 20, 299980, 76000},  // the last 20 ms of the slot
    };
    for (const Case& c : cases)
        EXPECT_EQ(BusTalkWait(c.position, c.period, c.unitBand, c.margin), c.wait) << c.period << " " << c.position;
    EXPECT_EQ(BusTimeToNextWindow(4000, 60000, 10000), 6000u);
    EXPECT_EQ(BusTimeToNextWindow(30000, 60000, 10000), 40000u);
}
