/*
 * Checks the number parsers, the month lengths and the carrying of out-of-range time fields with
 * fixed inputs. The second argument of the parsers limits how many characters are read.
 */
#include "foundation/parsing.h"

#include <gtest/gtest.h>

TEST(Parsing, HexAndDecimal) {
    EXPECT_EQ(ParseHex("  1F", 4), 0x1Fu);
    // Parsing stops at the first character that is not a digit and keeps the value so far.
    EXPECT_EQ(ParseHex("1G", 2), 1u);
    EXPECT_EQ(ParseHex("ab12", 2), 0xABu);
    EXPECT_EQ(ParseHex("    ", 4), 0u);
    EXPECT_EQ(ParseDecimal("--12", 4), 12);
    EXPECT_EQ(ParseDecimal("-+7", 3), -7);
    EXPECT_EQ(ParseDecimal("0215", 4), 215);
    // The leading blank counts towards the limit of 3, which leaves room for 1 and 2.
    EXPECT_EQ(ParseDecimal(" 12345", 3), 12);
    EXPECT_EQ(ParseDecimal("x", 1), 0);
}

TEST(Parsing, DaysInMonth) {
    EXPECT_EQ(DaysInMonth(2, 2000), 29);
    EXPECT_EQ(DaysInMonth(2, 1900), 29);
    EXPECT_EQ(DaysInMonth(2, 2023), 28);
    EXPECT_EQ(DaysInMonth(4, 2023), 30);
    // Month numbers outside 1 to 12 give 31.
    EXPECT_EQ(DaysInMonth(13, 2023), 31);
    EXPECT_EQ(DaysInMonth(0, 2023), 31);
}

TEST(Parsing, NormalizeSystemTime) {
    SYSTEMTIME t;
    t.wYear = 2025;
    t.wMonth = 12;
    t.wDay = 31;
    t.wHour = 23;
    t.wMinute = 59;
    // Second 60 carries through every field up to the year.
    t.wSecond = 60;
    NormalizeSystemTime(&t);
    EXPECT_EQ(t.wYear, 2026);
    EXPECT_EQ(t.wMonth, 1);
    EXPECT_EQ(t.wDay, 1);
    EXPECT_EQ(t.wHour, 0);
    EXPECT_EQ(t.wMinute, 0);
    EXPECT_EQ(t.wSecond, 0);

    SYSTEMTIME m{};
    m.wYear = 2024;
    m.wMonth = 3;
    // Day 0 means the last day of the month before, here 29 February; in January it also steps the
    // year back.
    m.wDay = 0;
    NormalizeSystemTime(&m);
    EXPECT_EQ(m.wMonth, 2);
    EXPECT_EQ(m.wDay, 29);

    SYSTEMTIME j{};
    j.wYear = 2024;
    j.wMonth = 1;
    j.wDay = 0;
    NormalizeSystemTime(&j);
    EXPECT_EQ(j.wYear, 2023);
    EXPECT_EQ(j.wMonth, 12);
    EXPECT_EQ(j.wDay, 31);
}
