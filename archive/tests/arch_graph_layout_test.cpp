// The axes of a graph pane: time ticks for a window and a width, value
// steps for a range and a height, and the range a pane falls back to.
#include "archive/arch_graph_layout.h"

#include <gtest/gtest.h>

#include "archive/tests/archive_test_files.h"

namespace {

struct TickCase {
    int plotWidth, window, charWidth;
    int tick, labelTicks;
};

class TimeTicksTest : public ::testing::TestWithParam<TickCase> {};

TEST_P(TimeTicksTest, CoarsensUntilTicksStandApart) {
    const TickCase& c = GetParam();
    const TimeTicks t = ComputeTimeTicks(c.plotWidth, c.window, c.charWidth);
    EXPECT_EQ(t.tick, c.tick);
    EXPECT_EQ(t.labelTicks, c.labelTicks);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, TimeTicksTest,
    ::testing::Values(TickCase{1000, 60, 8, 10, 6},        // an hour on a wide pane: 10 minutes, hours major
                      TickCase{300, 1440, 8, 180, 8},      // minutes give way to hours: 60, 120, 180
                      TickCase{100, 1440, 8, 480, 3},      // hours step through the divisors of a day
                      TickCase{400, 10080, 8, 1440, 7},    // a narrow week: daily ticks, weekly major lines
                      TickCase{300, 10080, 8, 2880, 3},    // narrower: two days, weekly labels kept
                      TickCase{200, 44640, 8, 11520, 2},   // a month on a narrow pane: days added
                      TickCase{20, 60, 8, 60, 24}));       // a tick never beyond the window

struct AxisCase {
    int yMin, yMax, height, lineHeight;
    ValueAxis expected;
};

class ValueAxisTest : public ::testing::TestWithParam<AxisCase> {};

TEST_P(ValueAxisTest, StepsKeepLabelsApart) {
    const AxisCase& c = GetParam();
    const ValueAxis a = ComputeValueAxis(c.yMin, c.yMax, c.height, c.lineHeight);
    EXPECT_EQ(a.yMin, c.expected.yMin);
    EXPECT_EQ(a.yMax, c.expected.yMax);
    EXPECT_EQ(a.step, c.expected.step);
    EXPECT_EQ(a.majorStep, c.expected.majorStep);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, ValueAxisTest,
    ::testing::Values(AxisCase{-300, 1000, 400, 16, {-400, 1000, 200, 4000}},
                      AxisCase{195, 220, 300, 16, {190, 220, 5, 10}},
                      AxisCase{0, 1, 300, 16, {0, 1, 1, 5}},           // one sign: never beyond the span
                      AxisCase{20, 20, 300, 16, {19, 21, 1, 5}},       // a flat range is widened
                      AxisCase{0, 10000, 8, 16, {0, 10000, 1, 5}}));  // no room: no stepping

TEST(PaneRangeTest, AutomaticRangeWithoutShownSeriesSpansMinus30To100Degrees) {
    TempProgramFolder folder;
    const std::string path = folder.Data("Dum.0403.kaf");
    WriteFile(path, Bytes({Rec(0, 1, 1, 0, 1, {215})}));
    ArchDisplay display;
    display.autoRange = true;
    CArchDoc doc(nullptr, display);
    ASSERT_TRUE(doc.Open(path));
    int lo = 0, hi = 0;
    PaneValueRange(doc, ARCHKIND_ACTUAL, &lo, &hi);
    EXPECT_EQ(lo, -300);
    EXPECT_EQ(hi, 1000);
    doc.SetSeriesVisible(1, 0, true, 0);
    PaneValueRange(doc, ARCHKIND_ACTUAL, &lo, &hi);
    EXPECT_EQ(lo, 215);
    EXPECT_EQ(hi, 215);
    // Relative consumption keeps its percentage whatever the document holds.
    doc.Display().consumptionMode = 1;
    doc.Display().autoRange = false;
    doc.SetYLimits(ARCHKIND_CONSUMPTION, 0, 5000);
    PaneValueRange(doc, ARCHKIND_CONSUMPTION, &lo, &hi);
    EXPECT_EQ(hi, 100);
}

}  // namespace

TEST(ValueAxisLimits, ARangeOfBothSignsOnAPaneOfOneLineStopsBeforeTheStepsOverflow) {
    // No step keeps two labels apart on one line: the steps grow until the
    // next would overflow, and stop there (the undefined-behaviour build
    // would report an overflow of the major step).
    const ValueAxis a = ComputeValueAxis(-300, 1000, 16, 16);
    EXPECT_GT(a.step, 0);
    EXPECT_GE(a.majorStep, a.step);
    EXPECT_LE(a.yMin, -300);
    EXPECT_GE(a.yMax, 1000);
}
