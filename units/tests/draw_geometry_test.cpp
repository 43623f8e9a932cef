// The arithmetic of the drawings: pagination, colours, graph geometry,
// angles, and where values lie on bars and gauges.
#include <gtest/gtest.h>

#include "units/draw_geometry.h"
#include "units/status_snapshot.h"

namespace {

// Page 0 starts with its clip rectangle already set to the page. A later page starts with an empty
// one, because IsBandVisible fills it in when it meets the band that opens the printed page.
DRAWPASS PrintPass(int printPage, int pageHeight) {
    DRAWPASS p;
    p.bDraw = true;
    p.bPrinting = true;
    p.nPrintPage = printPage;
    p.nPageHeight = pageHeight;
    p.rcClip = {0, 0, 0, printPage == 0 ? pageHeight : 0};
    return p;
}

}  // namespace

// A band stays on the current page while its bottom edge does not pass the page end: 60 + 40 = 100
// still fits a page of 100, but 60 + 41 = 101 moves the whole band to page 1.
TEST(PrintBands, ABandThatFitsExactlyStaysAndOnePixelMoreMovesOn) {
    const struct {
        int top, height;
        int page;  // page the band lies on
    } cases[] = {{0, 100, 0}, {60, 40, 0}, {60, 41, 1}, {100, 10, 1}};
    for (const auto& c : cases) {
        DRAWPASS p = PrintPass(0, 100);
        int viewport = -1;
        const bool visible = IsBandVisible(p, c.top, c.height, &viewport);
        EXPECT_EQ(p.nPage, c.page) << c.top << "+" << c.height;
        EXPECT_EQ(visible, c.page == 0) << c.top << "+" << c.height;
        EXPECT_EQ(viewport, -1);
    }
}

TEST(PrintBands, TheFirstBandOfThePrintedPageMovesTheViewport) {
    // Bands have to be offered from top to bottom, since the pass carries the current page and its
    // top from one call to the next.
    DRAWPASS p = PrintPass(1, 100);
    int viewport = -1;
    // Page 0: bands at 0 and 50 are counted but not drawn.
    EXPECT_FALSE(IsBandVisible(p, 0, 50, &viewport));
    EXPECT_FALSE(IsBandVisible(p, 50, 30, &viewport));
    // This one crosses 100: it opens page 1 whole, at its own top.
    EXPECT_TRUE(IsBandVisible(p, 80, 30, &viewport));
    EXPECT_EQ(viewport, 80);
    EXPECT_EQ(p.nPageTop, 80);
    EXPECT_EQ(p.rcClip.top, 80);
    EXPECT_EQ(p.rcClip.bottom, 180);
    viewport = -1;
    // 110 + 70 = 180 ends exactly at the bottom of page 1. That page is already open, so the
    // viewport variable is left alone.
    EXPECT_TRUE(IsBandVisible(p, 110, 70, &viewport));
    EXPECT_EQ(viewport, -1);
    // Page 2 is not printed in this pass.
    EXPECT_FALSE(IsBandVisible(p, 180, 1, &viewport));
    EXPECT_EQ(p.nPage, 2);
    // A band higher than a page opens a page of its own.
    DRAWPASS q = PrintPass(0, 100);
    EXPECT_FALSE(IsBandVisible(q, 10, 250, &viewport));
    EXPECT_EQ(q.nPage, 1);
}

TEST(PrintBands, ScreenAndLayoutPasses) {
    DRAWPASS p;
    p.rcClip = {0, 100, 500, 200};
    // The clip runs from 100 up to but not including 200. A band from 80 to 100 just touches its
    // top and stays hidden, and one more pixel of height shows it.
    const struct {
        int top, height;
        bool visible;
    } cases[] = {{80, 20, false}, {80, 21, true}, {199, 5, true}, {200, 5, false}};
    for (const auto& c : cases) {
        p.bDraw = true;
        EXPECT_EQ(IsBandVisible(p, c.top, c.height, nullptr), c.visible) << c.top;
        p.bDraw = false;
        EXPECT_FALSE(IsBandVisible(p, c.top, c.height, nullptr));
    }
}

TEST(DrawColours, LightenAndErrorColour) {
    // Each channel is doubled and capped at 0xFF: 0x7F gives 0xFE and 0x81 gives 0xFF. Doubling
    // would leave black unchanged, so black becomes magenta instead.
    const struct {
        COLORREF in, out;
    } cases[] = {{0x000000, 0xFF00FF}, {0x808080, 0xFFFFFF}, {0x102030, 0x204060}, {0x7F0081, 0xFE00FF}};
    for (const auto& c : cases) EXPECT_EQ(LightenColor(c.in), c.out) << std::hex << c.in;
    EXPECT_EQ(StatusErrorColour(0x000000, false), 0xFF00FFu);
    // A not-answering unit's grey would turn white: it keeps the grey.
    EXPECT_EQ(StatusErrorColour(0x808080, true), 0x808080u);
}

TEST(ProgramGraphGeometry, TimeAndValue) {
    // The plot is 5 pixels narrower than the graph, so a width of 1445 leaves 1440 pixels, one a
    // minute, and noon lands on 3 + 720 = 723.
    EXPECT_EQ(TimeToX(1445, 0, 0), 3);
    EXPECT_EQ(TimeToX(1445, 12, 0), 723);
    EXPECT_EQ(TimeToX(1445, 24, 0), 1443);
    EXPECT_EQ(ValueToY(PROGTYPE_HOURS, 32, 32), 3);
    EXPECT_EQ(ValueToY(PROGTYPE_HOURS, 32, 5), 30);
    EXPECT_EQ(ValueToY(PROGTYPE_BOILER, 100, 95), 3);
}

TEST(ProgramGraphGeometry, PointToProgramKeepsTheHourInTheDay) {
    // A width of 245 leaves 240 pixels for the day, 6 minutes each, and minutes are rounded down
    // to a multiple of 5. So x = 50 gives 48 x 6 = 288 minutes, 4:48, reported as 4:45. At x = 245
    // the time would pass midnight and is held at 24:00.
    const struct {
        int type, x, y, w, h;
        BOOL ok;
        UINT hour, minute, value;
    } cases[] = {
        {PROGTYPE_HOURS, 2, 2, 245, 100, TRUE, 0, 0, 32},
        {PROGTYPE_HOURS, 245, 97, 245, 100, TRUE, 24, 0, 5},
        {PROGTYPE_HOURS, 123, 50, 245, 100, TRUE, 12, 5, 19},
        {PROGTYPE_PERIODS, 2, 2, 245, 100, TRUE, 0, 0, 255},
        {PROGTYPE_PERIODS, 2, 97, 245, 100, TRUE, 0, 0, 0},  // in steps of 5
        {PROGTYPE_SWITCH, 50, 40, 245, 100, TRUE, 4, 45, 'Z'},
        {PROGTYPE_SWITCH, 50, 80, 245, 100, TRUE, 4, 45, 'V'},
        // Narrow graphs: before the plot and at its right end.
        {PROGTYPE_HOURS, 0, 2, 8, 100, TRUE, 0, 0, 32},
        {PROGTYPE_HOURS, 8, 2, 8, 100, TRUE, 24, 0, 32},
        {PROGTYPE_HOURS, 2, 2, 8, 100, TRUE, 0, 0, 32},
        {PROGTYPE_HOURS, 246, 2, 245, 100, FALSE, 0, 0, 0},
        {PROGTYPE_HOURS, 3, 3, 5, 100, FALSE, 0, 0, 0},  // no plot area
    };
    for (const auto& c : cases) {
        UINT hour = 99, value = 99, minute = 99;
        const BOOL ok = PointToProgram(c.type, c.x, c.y, c.w, c.h, &hour, &value, &minute);
        EXPECT_EQ(ok, c.ok) << c.x << "," << c.y << " in " << c.w;
        if (!ok || !c.ok) continue;
        EXPECT_EQ(hour, c.hour) << c.x << " in " << c.w;
        EXPECT_EQ(minute, c.minute) << c.x << " in " << c.w;
        EXPECT_EQ(value, c.value) << c.y << " type " << c.type;
    }
}

TEST(DrawAngles, PointOnTheBorderOfARectangle) {
    // Angles run counterclockwise from the right-hand side while y grows downwards, so 90 degrees
    // is the middle of the top. At 60 degrees x is 50 + 50 / tan 60 = 78.9, cut to 78.
    const DrawRect r{0, 0, 100, 100};
    const struct {
        UINT angle;
        DrawPoint at;
    } cases[] = {{0, {100, 50}},  {45, {100, 1}},  {60, {78, 0}},    {90, {50, 0}}, {135, {1, 0}},
                 {145, {0, 15}},  {180, {0, 50}},  {225, {0, 99}},  {270, {50, 100}}, {35, {100, 15}}};
    for (const auto& c : cases) EXPECT_EQ(GetRectPointAtAngle(r, c.angle), c.at) << c.angle;
}

TEST(DrawAngles, LabelPointAndAlignment) {
    EXPECT_EQ(AngledLabelPoint(100, 100, 0, 50), (DrawPoint{150, 100}));
    EXPECT_EQ(AngledLabelPoint(100, 100, 90, 50), (DrawPoint{100, 50}));
    // The offsets 50 cos 145 = -40.96 and 50 sin 145 = 28.68 lose their fractions before they are
    // applied, which gives 100 - 40 and 100 - 28.
    EXPECT_EQ(AngledLabelPoint(100, 100, 145, 50), (DrawPoint{60, 72}));
    const struct {
        UINT angle;
        bool flag;
        LabelAlignment a;
    } cases[] = {
        {145, false, {true, false}}, {145, true, {false, true}}, {300, false, {true, false}},
        {35, false, {true, true}},   {35, true, {false, false}}, {180, true, {false, false}},
        {90, true, {false, true}},   {89, true, {false, false}},
    };
    for (const auto& c : cases) EXPECT_EQ(AngledLabelAlignment(c.angle, c.flag), c.a) << c.angle << c.flag;
}

TEST(TemperatureScale, ValuesAreClampedToTheBarAndTheSector) {
    const DEVICERANGE& room = g_aDeviceRange[DEVTYPE_ROOM];
    const DEVICERANGE& boiler = g_aDeviceRange[DEVTYPE_BOILER];
    // The room scale spans 50 to 320, so on this 270-pixel bar a step of 1 is one pixel: 185 gives
    // 10 + 135 = 145, halfway, and half of the sector is 55.
    const struct {
        const DEVICERANGE* range;
        int value;
        int x;     // on a bar from 10 to 280
        UINT a;    // on a 110-degree sector
    } cases[] = {
        {&room, 50, 10, 0},     {&room, 320, 280, 110}, {&room, 185, 145, 55},
        {&room, 20, 10, 0},     {&room, 400, 280, 110},
        {&boiler, 400, 145, 55}, {&boiler, 800, 280, 110},
        // Past the boiler's span but within its range: the right end.
        {&boiler, 900, 280, 110}, {&boiler, 950, 280, 110}, {&boiler, 2000, 280, 110},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BarValueX(10, 280, c.value, *c.range), c.x) << c.value;
        EXPECT_EQ(GaugeValueAngle(c.value, 110, *c.range), c.a) << c.value;
    }
}

TEST(TemperatureScale, GaugeGeometry) {
    // The sector is centred on 90 degrees, hence 90 + 55 = 145 and 90 - 55 = 35. The right edge
    // goes in as 0 and comes back computed from the radius.
    const GaugeGeometry g = ComputeGauge({10, 20, 0, 120}, 110, 60);
    // H = 100, R = 100 / (1 - sin 35 deg x 0.4).
    EXPECT_EQ(g.nRadius, 129);
    EXPECT_EQ(g.outer.right, 10 + 258);
    EXPECT_EQ(g.nRing, 77);
    EXPECT_EQ(g.nLabelRadius, 90);
    EXPECT_EQ(g.nStart, 145u);
    EXPECT_EQ(g.nEnd, 35u);
    // The inner circle's ends at the sector's edges lie on the bottom.
    const double innerR = g.nRadius - g.nRing;
    // 0.5736 is the sine of 35 degrees. The inner radius is 129 - 77 = 52, so its ends lie about
    // 29.8 above the centre; the tolerance absorbs the whole-pixel radii.
    EXPECT_NEAR(g.cy - innerR * 0.5736, 120, 1.5);
}

TEST(StatusRows, ControlBoxAndStateLed) {
    DeviceStatus room;
    room.actual = 205;
    room.required = 210;
    // COLORREF keeps red in its lowest byte, so 0x0000FF is red and 0xFF0000 is blue.
    EXPECT_EQ(ControlBoxColour(room), 0x0000FFu);  // below required: red
    room.actual = 215;
    EXPECT_EQ(ControlBoxColour(room), 0xFF0000u);
    room.error = true;
    EXPECT_EQ(ControlBoxColour(room), 0xFF00FFu);
    DeviceStatus sw;
    sw.type = DEVTYPE_SWITCH;
    sw.required = 'Z';
    EXPECT_EQ(ControlBoxColour(sw), 0x0000FFu);
    sw.required = 'V';
    EXPECT_EQ(ControlBoxColour(sw), 0xFF0000u);

    // For a G unit a running level (2) outranks an enabled one (1), and between equals the
    // telephone comes first. So 1, 2, 0 gives 5 for the running overlay, and 0, 1, 2 gives 2 for
    // the running exchange. Older units ignore the exchange and take the larger of the other two.
    const struct {
        BYTE phone, overlay, exchange;
        int g, older;
    } cases[] = {
        {0, 0, 0, 6, 0}, {2, 2, 0, 8, 2}, {1, 2, 0, 5, 2}, {0, 1, 2, 2, 1}, {1, 1, 1, 7, 1}, {0, 0, 1, 1, 0},
    };
    for (const auto& c : cases) {
        DeviceStatus d;
        d.telephoneState = c.phone;
        d.overlayState = c.overlay;
        EXPECT_EQ(StateLedIndex(UnitFamily::G, d, c.exchange), c.g) << int(c.phone) << int(c.overlay) << int(c.exchange);
        EXPECT_EQ(StateLedIndex(UnitFamily::Older, d, c.exchange), c.older);
    }
}
