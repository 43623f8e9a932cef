// The graphic elements of the unit drawings and the program graph, drawn into
// bitmaps and probed where a wrong formula would show.
#include <gtest/gtest.h>

#include <cstring>

#include "units/draw_geometry.h"
#include "units/gui/draw_elements.h"
#include "units/gui/program_drawing.h"
#include "units/gui/tests/drawing_test_support.h"

using namespace drawing_test;

TEST(TemperatureBar, PartsEndAtTheValuesAndStayInsideTheBar) {
    const struct {
        int type;
        int actual, required;
        COLORREF middle;
        int lo, hi;  // x of the ends of the middle part on the inner rectangle 51..319
    } cases[] = {
        {DEVTYPE_ROOM, 200, 210, kPurple, 51 + 150 * 268 / 270, 51 + 160 * 268 / 270},
        {DEVTYPE_ROOM, 260, 210, kRed, 51 + 160 * 268 / 270, 51 + 210 * 268 / 270},
        {DEVTYPE_ROOM, 20, 400, kPurple, 51, 319},  // both clamped
        // Boiler values past the span end at the bar's right end.
        {DEVTYPE_BOILER, 400, 900, kPurple, 51 + 400 * 268 / 800, 319},
        {DEVTYPE_BOILER, 950, 900, kRed, 319, 319},
    };
    for (const auto& c : cases) {
        DrawRect rect{50, 10, 320, 50};
        const wxImage image = Draw(420, 60, [&](wxMemoryDC& dc) {
            DrawTemperatureBar(dc, rect, g_aDeviceRange[c.type], c.actual, c.required, TestFont(), false);
        });
        const int y = 13;  // above the texts, inside the outline (x 51 and 318)
        SCOPED_TRACE(testing::Message() << c.actual << "/" << c.required);
        if (c.lo > 54) {
            EXPECT_EQ(At(image, 53, y), kBlue);
            EXPECT_EQ(At(image, std::min(c.lo - 1, 317), y), kBlue);
        }
        if (c.hi - c.lo > 3) {
            EXPECT_EQ(At(image, std::max(c.lo, 52), y), c.middle);
            EXPECT_EQ(At(image, std::min(c.hi - 1, 317), y), c.middle);
        }
        if (c.hi < 317) {
            EXPECT_EQ(At(image, c.hi + 1, y), kWhite);
        }
        // Nothing of the bar right of its frame.
        for (int x = 321; x < 420; ++x) EXPECT_EQ(At(image, x, y), kWhite) << x;
        EXPECT_GT(rect.right, 320);
    }
}

TEST(TemperatureGauge, SectorsEndAtTheValueAnglesAndStayInTheRing) {
    // H = 200: R = 259, ring 155, centre (269, 269); the sector runs from
    // 145 degrees (minimum) to 35 degrees (maximum).
    const struct {
        int type, actual, required;
        double loAngle, hiAngle;  // directions of the part ends
        COLORREF middle;
    } cases[] = {
        {DEVTYPE_ROOM, 185, 257, 145 - 55, 145 - 84, kPurple},
        {DEVTYPE_ROOM, 257, 185, 145 - 55, 145 - 84, kRed},
        {DEVTYPE_BOILER, 400, 2000, 145 - 55, 35, kPurple},
    };
    const GaugeGeometry g = ComputeGauge({10, 10, 0, 210}, 110, 60);
    ASSERT_EQ(g.nRadius, 259);
    const double r = g.nRadius - 10;  // outside the labels on the middle of the ring
    for (const auto& c : cases) {
        DrawRect rect{10, 10, 0, 210};
        const wxImage image = Draw(560, 300, [&](wxMemoryDC& dc) {
            DrawTemperatureGauge(dc, rect, g_aDeviceRange[c.type], 110, 60, c.actual, c.required, TestFont(), true);
        });
        SCOPED_TRACE(testing::Message() << c.actual << "/" << c.required);
        EXPECT_EQ(rect.right, 10 + 2 * 259);
        EXPECT_EQ(AtAngle(image, g.cx, g.cy, 143, r), kBlue);
        EXPECT_EQ(AtAngle(image, g.cx, g.cy, c.loAngle + 2, r), kBlue);
        EXPECT_EQ(AtAngle(image, g.cx, g.cy, c.loAngle - 2, r), c.middle);
        EXPECT_EQ(AtAngle(image, g.cx, g.cy, c.hiAngle + 2, r), c.middle);
        if (c.hiAngle > 40) {
            EXPECT_EQ(AtAngle(image, g.cx, g.cy, c.hiAngle - 2, r), kWhite);
        }
        // Nothing beyond the sector's end or inside the inner circle.
        EXPECT_EQ(AtAngle(image, g.cx, g.cy, 30, r), kWhite);
        EXPECT_EQ(AtAngle(image, g.cx, g.cy, 25, r), kWhite);
        EXPECT_EQ(AtAngle(image, g.cx, g.cy, 90, 80), kWhite);
        if (c.type == DEVTYPE_ROOM && c.actual < c.required) SaveArtifact(image, "temperature_gauge");
    }
}

TEST(StateLed, PictureOrFlatCircleAndColourBox) {
    const wxImage image = Draw(120, 40, [](wxMemoryDC& dc) {
        DrawStateLed(dc, {0, 0, 32, 32}, UnitFamily::G, 5);            // overlay running: green ball
        DrawStateLed(dc, {40, 0, 72, 32}, UnitFamily::Older, 0, 8);    // older off, 8 bits: olive
        DrawStateLed(dc, {80, 0, 112, 32}, UnitFamily::G, 0, 8);       // G off, 8 bits: grey
    });
    SaveArtifact(image, "state_leds");
    const COLORREF ball = At(image, 16, 16);
    EXPECT_GT((ball >> 8) & 0xFF, 100u);  // green
    EXPECT_LT(ball & 0xFF, 100u);
    EXPECT_EQ(At(image, 2, 2), kWhite);  // the transparent corner
    EXPECT_EQ(At(image, 56, 16), 0x008080u);
    EXPECT_EQ(At(image, 96, 16), 0x808080u);

    const wxImage box = Draw(20, 20, [](wxMemoryDC& dc) { DrawColorBox(dc, {2, 2, 16, 16}, kMagenta, false); });
    EXPECT_EQ(At(box, 8, 8), kMagenta);
    EXPECT_EQ(At(box, 17, 17), kWhite);
}

TEST(GraphArea, HourlyBarsCountOneCellPerDegreeAboveTheMinimum) {
    BYTE data[24];
    std::memset(data, 5, sizeof data);
    data[14] = 20;
    data[3] = 32;
    // Plot 240 x 108: hour columns 10 wide, 27 one-degree rows 4 high.
    const DrawRect rect{0, 0, 244, 112};
    const wxImage image = Draw(250, 120, [&](wxMemoryDC& dc) { DrawGraphArea(dc, PROGTYPE_HOURS, data, rect); });
    auto cell = [&](int hour, int row) { return At(image, 2 + hour * 10 + 5, 110 - row * 4 - 2); };
    for (int row = 0; row < 27; ++row) {
        EXPECT_EQ(cell(14, row), row < 15 ? g_aGraphColours[row / 3] : kWhite) << row;
        EXPECT_EQ(cell(3, row), g_aGraphColours[row / 3]) << row;
        EXPECT_EQ(cell(13, row), kWhite) << row;
    }
}

TEST(GraphArea, SegmentAreaFollowsTheSteps) {
    // 5.0 deg C until 12:00, then 30.5 until 24:00; the rest never applies.
    const BYTE data[24] = {0, 12, 0, 255, 24, 0, 100, 24, 0};
    const DrawRect rect{0, 0, 244, 104};  // plot 240 x 100
    const wxImage image = Draw(250, 110, [&](wxMemoryDC& dc) { DrawGraphArea(dc, PROGTYPE_PERIODS, data, rect); });
    SaveArtifact(image, "graph_area_periods");
    EXPECT_EQ(At(image, 2 + 60 + 5, 40), kWhite);            // morning: above the low step
    EXPECT_EQ(At(image, 2 + 180 + 5, 40), kGraphAreaColour);  // afternoon: under the high step
    EXPECT_EQ(At(image, 2 + 180 + 5, 6), kGraphAreaColour);
}
