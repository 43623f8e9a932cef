// Status blocks of both unit families and the print forms of programs,
// drawn as a drawing pane's passes draw them.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>

#include "testsupport/fake_unit_host.h"
#include "testsupport/test_clock.h"
#include "units/control_unit.h"
#include "units/draw_geometry.h"
#include "units/g_control_unit.h"
#include "units/gui/program_drawing.h"
#include "units/gui/tests/drawing_test_support.h"
#include "units/gui/unit_status_drawing.h"
#include "units/program.h"
#include "units/status_snapshot.h"

using namespace drawing_test;
using platform::MakeSystemTime;

namespace {

// A drawn block with the pass's units: its position, indent unit and line
// height, and the size the renderer returned.
struct Drawn {
    wxImage image;
    int x = 0, y = 0, cw = 0, lh = 0, width = 0, height = 0;
};

class UnitDrawing : public ::testing::Test {
protected:
    testsupport::FakeUnitHost host;
    // Friday 14:30.
    testsupport::TestClock clock{MakeSystemTime(2025, 3, 7, 14, 30, 0)};

    // A layout pass, then a screen pass on a bitmap of the measured size.
    template <typename Unit>
    Drawn DrawBlock(Unit& unit, int sel, const StatusRecord* record = nullptr, bool consumption = false) {
        Drawn d;
        auto pass = [&](wxMemoryDC& dc, int w, int h, bool draw) {
            DRAWCONTEXT ctx = ScreenContext(dc, w, h, draw);
            ctx.nSel = sel;
            ctx.pRecord = record;
            ctx.bConsumption = consumption;
            d.x = ctx.x;
            d.y = ctx.y;
            d.cw = ctx.cx;
            d.lh = ctx.cy;
            DrawStatus(dc, ctx, unit);
            EXPECT_EQ(ctx.x, d.x);
            EXPECT_EQ(ctx.y, d.y);
            d.width = ctx.cx;
            d.height = ctx.cy;
        };
        Draw(10, 10, [&](wxMemoryDC& dc) { pass(dc, 0, 0, false); });
        const int w = d.x + d.width + 10, h = d.y + d.height + 2 * d.lh;
        const int measuredHeight = d.height;
        d.image = Draw(w, h, [&](wxMemoryDC& dc) { pass(dc, w, h, true); });
        EXPECT_EQ(d.height, measuredHeight);
        return d;
    }
};

struct RowGeometry {
    int rx, gap, side, cw, lh, firstRow;
    int Top(int row) const { return firstRow + row * (lh + 2); }
    // Centres of the level picture and of the control box.
    wxPoint Led(int row) const { return {rx + side / 2, Top(row) + 3 * gap + side / 2}; }
    wxPoint Box(int row) const { return {rx + side + cw + side / 2, Top(row) + 3 * gap + side / 2}; }
    // A line inside the row's bar below its texts (digits have no descent).
    int BarLine(int row) const { return Top(row) + lh - gap - 1; }
};

RowGeometry Rows(const Drawn& d, bool header) {
    const int gap = std::max(1, d.lh / 20);
    return {d.x + 2 * d.cw, gap, d.lh - 5 * gap, d.cw, d.lh, d.y + (header ? d.lh : 0)};
}

// The first pixel of the colour on the row's bar line right of x, -1 none.
int FindRight(const wxImage& image, int x, int y, COLORREF colour) {
    for (; x < image.GetWidth(); ++x)
        if (At(image, x, y) == colour) return x;
    return -1;
}

}  // namespace

TEST_F(UnitDrawing, GUnitRowsShowControlBoxesAndBarsAtTheirValues) {
    CGControlUnit unit;
    unit.m_wDeviceCount = 4;
    unit.m_awActualValues[0] = 200;            // as required (20 deg C): red box
    unit.m_awActualValues[1] = 230;            // above: blue box
    unit.m_awActualValues[2] = kNoValidValue;  // error: magenta box
    unit.m_anDeviceTypes[3] = DEVTYPE_SWITCH;
    for (BYTE& d : unit.m_aaWeek[3]) d = 36;  // a switch slot, on all day
    const Drawn d = DrawBlock(unit, 0);
    const wxImage& image = d.image;
    SaveArtifact(image, "g_unit");
    const RowGeometry rows = Rows(d, true);
    EXPECT_EQ(d.height, d.lh + 4 * (d.lh + 2));  // header and four rows
    EXPECT_EQ(At(image, rows.Box(0).x, rows.Box(0).y), kRed);
    EXPECT_EQ(At(image, rows.Box(1).x, rows.Box(1).y), kBlue);
    EXPECT_EQ(At(image, rows.Box(2).x, rows.Box(2).y), kMagenta);
    EXPECT_EQ(At(image, rows.Box(3).x, rows.Box(3).y), kRed);  // switch on

    // Row 0, actual equal to required: blue up to 20.0, then white.
    const int y = rows.BarLine(0);
    const int left = FindRight(image, rows.Box(0).x + rows.side, y, kBlue) - 1;  // the outline column
    ASSERT_GT(left, 0);
    const int inner = 24 * rows.cw - 2;
    auto xOf = [&](int tenths) { return left + (tenths - 50) * inner / 270; };
    EXPECT_EQ(At(image, xOf(200) - 1, y), kBlue);
    EXPECT_EQ(At(image, xOf(200) + 1, y), kWhite);
    // Row 1: 23.0 actual above 20.0 required: red from 20.0 to 23.0.
    const int y1 = rows.BarLine(1);
    ASSERT_EQ(FindRight(image, rows.Box(1).x + rows.side, y1, kBlue) - 1, left);
    EXPECT_EQ(At(image, xOf(200) + 1, y1), kRed);
    EXPECT_EQ(At(image, xOf(230) - 1, y1), kRed);
    EXPECT_EQ(At(image, xOf(230) + 1, y1), kWhite);
    // The switch row has no bar.
    EXPECT_EQ(FindRight(image, left, rows.BarLine(3), kBlue), -1);
}

TEST_F(UnitDrawing, LevelPictureShowsTheStrongestLevelKind) {
    CGControlUnit unit;
    unit.m_wDeviceCount = 3;
    // Device 0: telephone and overlay level running; device 1: an overlay
    // level set up but not running; device 2: nothing.
    unit.m_aaPhoneSlots[0][0] = 2;
    unit.m_nPhoneFlags = 0x11;
    unit.m_aaOverlaySlots[1][0] = 3;
    unit.m_aaOverlaySlots[2][1] = 3;
    unit.m_nOverlayFlags = 0x22 | 0x04;
    const Drawn d = DrawBlock(unit, 0);
    SaveArtifact(d.image, "g_levels");
    const RowGeometry rows = Rows(d, true);
    auto led = [&](int row) { return At(d.image, rows.Led(row).x, rows.Led(row).y); };
    auto channels = [](COLORREF c) { return std::array<int, 3>{int(c & 0xFF), int((c >> 8) & 0xFF), int(c >> 16)}; };
    const auto phone = channels(led(0)), setUp = channels(led(1)), off = channels(led(2));
    EXPECT_TRUE(phone[0] > 150 && phone[1] < 100 && phone[2] > 150) << std::hex << led(0);  // magenta
    EXPECT_TRUE(setUp[0] > 120 && setUp[1] > 110 && setUp[2] < 60) << std::hex << led(1);  // yellow
    EXPECT_TRUE(std::abs(off[0] - off[1]) < 10 && std::abs(off[1] - off[2]) < 10) << std::hex << led(2);  // grey
}

TEST_F(UnitDrawing, GroupHeaderOnlyWithTheGroupRecord) {
    CGControlUnit unit;
    unit.m_wDeviceCount = 5;
    unit.m_awGroupIds[1] = 3;
    unit.m_awGroupIds[4] = 3;
    unit.m_awActualValues[4] = 250;
    const StatusRecord group{3, "Patro"};
    const Drawn first = DrawBlock(unit, -3, &group);
    const Drawn later = DrawBlock(unit, -3);
    SaveArtifact(first.image, "g_group");
    EXPECT_EQ(first.height, first.lh + 2 * (first.lh + 2));
    EXPECT_EQ(later.height, 2 * (later.lh + 2));
    const RowGeometry rows = Rows(later, false);
    EXPECT_EQ(At(later.image, rows.Box(0).x, rows.Box(0).y), kRed);
    EXPECT_EQ(At(later.image, rows.Box(1).x, rows.Box(1).y), kBlue);
    const RowGeometry headedRows = Rows(first, true);
    EXPECT_EQ(At(first.image, headedRows.Box(1).x, headedRows.Box(1).y), kBlue);
}

TEST_F(UnitDrawing, GDeviceDetailBlocks) {
    CGControlUnit unit;
    unit.m_awActualValues[2] = 215;
    unit.m_anDeviceTypes[5] = DEVTYPE_SWITCH;
    for (BYTE& d : unit.m_aaWeek[5]) d = 36;
    auto blueCount = [](const wxImage& image) {
        int blue = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x) blue += At(image, x, y) == kBlue;
        return blue;
    };
    const StatusRecord program{9, "Den"};
    const Drawn room = DrawBlock(unit, 3, &program);
    SaveArtifact(room.image, "g_device");
    EXPECT_GT(blueCount(room.image), 500);  // the gauge's part up to 20.0 deg
    // Header, six lines, an empty line, the heading, the hourly table (two
    // blocks of 2.5 lines) and the graph of 7 lines.
    EXPECT_EQ(room.height, 9 * room.lh + 4 + 2 * (5 * room.lh / 2) + 7 * room.lh);

    const Drawn sw = DrawBlock(unit, 6);
    SaveArtifact(sw.image, "g_switch");
    EXPECT_EQ(blueCount(sw.image), 0);  // no gauge

    const Drawn none = DrawBlock(unit, 29);
    EXPECT_EQ(none.height, none.lh);
}

TEST_F(UnitDrawing, OlderUnitErrorRowIsMagentaAndItsBarStartsAtTheMinimum) {
    CControlUnit unit;
    unit.m_wRoomCount = 3;
    unit.m_awActual[0] = 0;  // error
    unit.m_awActual[1] = 205;
    unit.m_awActual[2] = 250;
    unit.m_wCommandMask = UNITSTATE_NOTANSWERING;
    const Drawn d = DrawBlock(unit, 0);
    const wxImage& image = d.image;
    SaveArtifact(image, "older_unit");
    const RowGeometry rows = Rows(d, true);
    EXPECT_EQ(At(image, rows.Box(0).x, rows.Box(0).y), kMagenta);
    EXPECT_EQ(At(image, rows.Box(1).x, rows.Box(1).y), kBlue);  // 20.5 above the required 20
    EXPECT_EQ(At(image, rows.Box(2).x, rows.Box(2).y), kBlue);
    // Error row: the actual is shown at 5 deg, so the bar is purple from its
    // start up to the required 20 deg.
    const int y = rows.BarLine(0);
    const int left = FindRight(image, rows.Box(0).x + rows.side, y, kPurple) - 1;
    ASSERT_GT(left, 0);
    const int inner = 24 * rows.cw - 2;
    EXPECT_EQ(At(image, left + 150 * inner / 270 - 1, y), kPurple);
    EXPECT_EQ(At(image, left + 150 * inner / 270 + 1, y), kWhite);

    // The not-answering unit's error text is grey, not the white a
    // lightened grey would give: its darkest pixel is a mid grey.
    int darkest = 255;
    for (int x = rows.rx + 2 * (rows.side + rows.cw); x < left - 30; ++x)
        for (int yy = rows.Top(0); yy < rows.Top(0) + rows.lh; ++yy)
            darkest = std::min<int>(darkest, At(image, x, yy) & 0xFF);
    EXPECT_GE(darkest, 100);
    EXPECT_LE(darkest, 160);

    const Drawn room = DrawBlock(unit, 2);
    SaveArtifact(room.image, "older_room");
    // Header, four lines, an empty line, the heading, table and graph.
    EXPECT_EQ(room.height, 7 * room.lh + 4 + 2 * (5 * room.lh / 2) + 7 * room.lh);
    // The hour in force (14:30) stays readable in the grey block: the cell
    // of hour 14 (second block, third column) has grey text.
    const int cw = room.cw, lh = room.lh;
    int labelWidth = 0;
    Draw(10, 10, [&](wxMemoryDC& dc) {
        for (const char* label : {"Hodina:", "Teplota:"})
            labelWidth = std::max(labelWidth, dc.GetTextExtent(wxString::FromUTF8(label)).GetWidth());
    });
    const int profileTop = room.y + 7 * lh + 4;
    const int column = room.x + 2 * cw + labelWidth + cw + 2 * 4 * cw;
    int cellDarkest = 255;
    for (int yy = profileTop + 5 * lh / 2 + 1; yy < profileTop + 5 * lh / 2 + lh - 1; ++yy)
        for (int xx = column - cw + 3; xx < column + 3 * cw - 3; ++xx)
            cellDarkest = std::min<int>(cellDarkest, At(room.image, xx, yy) & 0xFF);
    EXPECT_LE(cellDarkest, 160);
}

TEST_F(UnitDrawing, ConsumptionNumbersEndAtOneColumnInsideTheBlock) {
    CControlUnit unit;
    unit.m_wRoomCount = 2;
    unit.m_adwConsumption[0] = 123456;
    const Drawn d = DrawBlock(unit, 0, nullptr, true);
    SaveArtifact(d.image, "older_consumption");
    const RowGeometry rows = Rows(d, true);
    // The right edge of each row's ink: the numbers, right-aligned.
    auto inkRight = [&](int row) {
        int right = -1;
        for (int yy = rows.Top(row); yy < rows.Top(row) + rows.lh; ++yy)
            for (int x = 0; x < d.image.GetWidth(); ++x)
                if ((At(d.image, x, yy) & 0xFF) < 128) right = std::max(right, x);
        return right;
    };
    const int right0 = inkRight(0), right1 = inkRight(1);
    EXPECT_NEAR(right0, right1, 2);
    EXPECT_LE(right0, d.x + d.width);
    EXPECT_GT(right0, d.x + d.width - d.cw);
}

TEST_F(UnitDrawing, ALockThatTimedOutGivesAnEmptyBlock) {
    Draw(10, 10, [](wxMemoryDC& dc) {
        DRAWCONTEXT ctx = ScreenContext(dc, 10, 10);
        ctx.x = 7;
        DrawUnitStatus(dc, ctx, nullptr);
        EXPECT_EQ(ctx.cx, -7);
        EXPECT_EQ(ctx.cy, 0);
    });
}

TEST_F(UnitDrawing, PrintingPageTwoMovesTheViewportToItsFirstRow) {
    CGControlUnit unit;
    Draw(400, 400, [&](wxMemoryDC& dc) {
        DRAWCONTEXT ctx = ScreenContext(dc, 400, 400);
        const int lh = ctx.cy;
        ctx.bPrinting = true;
        ctx.nPrintPage = 1;
        ctx.nPageHeight = 10 * (lh + 2);
        ctx.rcClip = {0, 0, 0, 0};
        const int y0 = ctx.y;
        DrawStatus(dc, ctx, unit);
        // The block does not fit the first page whole: it opens page 1 at
        // its own top, and its rows follow until the next page.
        EXPECT_EQ(dc.GetDeviceOrigin().y, -y0);
        EXPECT_GE(ctx.nPage, 1);
    });
}

TEST_F(UnitDrawing, ProgramPrintFormsOfEachType) {
    const BYTE sw[24] = {'Z', 6, 5, 'V', 24, 0, 'Z', 24, 0, 'V', 24, 0, 'V', 24, 0, 'V', 24, 0, 'V', 24, 0, 'V', 24, 0};
    const BYTE periods[24] = {155, 24, 0, 30, 24, 0, 0, 24, 0, 0, 24, 0, 0, 24, 0, 0, 24, 0, 0, 24, 0, 0, 24, 0};
    const BYTE boiler[24] = {40, 8, 0, 70, 16, 0, 55, 24, 0};
    BYTE hours[24];
    for (int h = 0; h < 24; ++h) hours[h] = static_cast<BYTE>(10 + h);
    const struct {
        int type;
        const BYTE* data;
        const char* name;
    } cases[] = {{PROGTYPE_HOURS, hours, "program_hours"},
                 {PROGTYPE_PERIODS, periods, "program_periods"},
                 {PROGTYPE_BOILER, boiler, "program_boiler"},
                 {PROGTYPE_SWITCH, sw, "program_switch"}};
    for (const auto& c : cases) {
        CProgram program;
        program.m_strName = "Týden";
        program.SetType(c.type, c.data);
        int w = 0, h = 0, cw = 0, lh = 0, labelWidth = 0;
        Draw(10, 10, [&](wxMemoryDC& dc) {
            DRAWCONTEXT ctx = ScreenContext(dc, 0, 0, false);
            cw = ctx.cx;
            lh = ctx.cy;
            PrintProgram(dc, ctx, program, 14 * 60 + 30);
            w = ctx.x + ctx.cx + 10;
            h = ctx.y + ctx.cy + 10;
            for (const char* label : {"Hodina:", "Teplota:"})
                labelWidth = std::max(labelWidth, dc.GetTextExtent(wxString::FromUTF8(label)).GetWidth());
        });
        const wxImage image = Draw(w, h, [&](wxMemoryDC& dc) {
            DRAWCONTEXT ctx = ScreenContext(dc, w, h);
            PrintProgram(dc, ctx, program, 14 * 60 + 30);
        });
        SaveArtifact(image, c.name);
        SCOPED_TRACE(c.name);

        // Lightened black is magenta: it marks the value in force.
        auto magentaIn = [&](int x0, int x1, int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const COLORREF p = At(image, x, y);
                    if ((p & 0xFF) > 150 && ((p >> 8) & 0xFF) < 90 && (p >> 16) > 150) return true;
                }
            return false;
        };
        const int top = lh / 2 + lh + 4;  // the profile's top
        const int x = cw + 2 * cw;        // the profile's left
        if (c.type == PROGTYPE_HOURS) {
            // Hour 14: the second block's third column, hour and value row.
            const int col0 = x + labelWidth + cw;
            auto column = [&](int i) { return col0 + i * 4 * cw; };
            const int block2 = top + 5 * lh / 2;
            EXPECT_TRUE(magentaIn(column(2) - cw + 2, column(2) + 3 * cw - 2, block2 + lh, block2 + 2 * lh));
            EXPECT_TRUE(magentaIn(column(2) - cw + 2, column(2) + 3 * cw - 2, block2, block2 + lh));
            EXPECT_FALSE(magentaIn(column(3) - cw + 2, column(3) + 3 * cw - 2, block2, block2 + 2 * lh));
            EXPECT_FALSE(magentaIn(column(1) - cw + 2, column(1) + 3 * cw - 2, block2, block2 + 2 * lh));
            EXPECT_FALSE(magentaIn(x, w, top, top + 2 * lh));  // the first block has no current hour
        } else {
            EXPECT_TRUE(magentaIn(x, w, top + lh, top + 2 * lh));
            EXPECT_FALSE(magentaIn(x, w, top, top + lh));
        }
    }
}
