/*
 * Checks that numbers are formatted with a decimal comma while the C library's own output keeps
 * the point.
 */
#include "platform/number_format.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace platform;

TEST(NumberFormat, DecimalComma) {
    EXPECT_EQ(FormatNumberG(21.5), "21,5");
    EXPECT_EQ(FormatNumberG(20), "20");
    // -3.25 is exact in binary, so this is a true tie and rounds to the even digit, 2.
    EXPECT_EQ(FormatNumber("%.1f", -3.25), "-3,2");
    EXPECT_EQ(FormatNumber("%5.2f", 1.0), " 1,00");
}

TEST(NumberFormat, UserDecimalSeparatorFallsBackToPoint) {
    setenv("LC_ALL", "no_such_locale", 1);
    EXPECT_EQ(UserDecimalSeparator(), '.');
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(UserDecimalSeparator(), '.');
    unsetenv("LC_ALL");
}

#include <clocale>

#include "platform/locale_setup.h"

TEST(NumberFormat, ProcessLocaleKeepsNumbersInCForm) {
    platform::SetUpProcessLocale();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%g", 21.5);
    EXPECT_STREQ(buf, "21.5");
    EXPECT_EQ(platform::FormatNumberG(21.5), "21,5");
    // The locale belongs to the whole process, so it is reset for later tests.
    std::setlocale(LC_ALL, "C");
}
