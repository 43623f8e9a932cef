// Status blocks of both unit families and the print forms of programs,
// drawn as a drawing pane's passes draw them.
#include <gtest/gtest.h>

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

class UnitDrawing : public ::testing::Test {
protected:
    testsupport::FakeUnitHost host;
    // Friday 14:30.
    testsupport::TestClock clock{MakeSystemTime(2025, 3, 7, 14, 30, 0)};

    // A layout pass, then a screen pass on a bitmap of the measured size.
    template <typename Unit>
    wxImage DrawBlock(Unit& unit, int sel, DRAWCONTEXT* out, const StatusRecord* record = nullptr,
                      bool consumption = false) {
        int w = 0, h = 0;
        Draw(10, 10, [&](wxMemoryDC& dc) {
            DRAWCONTEXT ctx = ScreenContext(dc, 0, 0, false);
            ctx.nSel = sel;
            ctx.pRecord = record;
            ctx.bConsumption = consumption;
            const int lh = ctx.cy;
            DrawStatus(dc, ctx, unit);
            w = ctx.x + ctx.cx + 10;
            h = ctx.y + ctx.cy + 2 * lh;
        });
        EXPECT_GT(w, 100);
        EXPECT_GT(h, 20);
        return Draw(w, h, [&](wxMemoryDC& dc) {
            *out = ScreenContext(dc, w, h);
            out->nSel = sel;
            out->pRecord = record;
            out->bConsumption = consumption;
            const int cw = out->cx, lh = out->cy;
            DrawStatus(dc, *out, unit);
            // Keep the pass's units for the probes.
            out->x = cw;
            out->y = lh / 2;
            out->nPage = out->cx;  // block width
            out->cx = cw;
            out->nPageTop = out->cy;  // block height
            out->cy = lh;
        });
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

RowGeometry Rows(const DRAWCONTEXT& ctx, bool header) {
    const int gap = std::max(1, ctx.cy / 20);
    return {ctx.x + 2 * ctx.cx, gap, ctx.cy - 5 * gap, ctx.cx, ctx.cy, ctx.y + (header ? ctx.cy : 0)};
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
    unit.m_awActualValues[0] = 200;           // below 20 deg C required: red box
    unit.m_awActualValues[1] = 230;           // above: blue box
    unit.m_awActualValues[2] = kNoValidValue;  // error: magenta box
    unit.m_anDeviceTypes[3] = DEVTYPE_SWITCH;
    for (BYTE& d : unit.m_aaWeek[3]) d = 36;  // a switch slot, on all day
    DRAWCONTEXT ctx;
    const wxImage image = DrawBlock(unit, 0, &ctx);
    SaveArtifact(image, "g_unit");
    const RowGeometry rows = Rows(ctx, true);
    EXPECT_EQ(ctx.nPageTop, rows.lh + 4 * (rows.lh + 2));  // header and four rows
    EXPECT_EQ(At(image, rows.Box(0).x, rows.Box(0).y), kRed);
    EXPECT_EQ(At(image, rows.Box(1).x, rows.Box(1).y), kBlue);
    EXPECT_EQ(At(image, rows.Box(2).x, rows.Box(2).y), kMagenta);
    EXPECT_EQ(At(image, rows.Box(3).x, rows.Box(3).y), kRed);  // switch on

    // Row 0: blue from the bar's start to 20.0, purple nowhere (required
    // 20.0 equals... the actual is 20.0 too), white after.
    const int y = rows.BarLine(0);
    const int start = FindRight(image, rows.Box(0).x + rows.side, y, kBlue) - 1;  // after the outline
    ASSERT_GT(start, 0);
    const int inner = 24 * rows.cw - 2;
    const int expectedEnd = start + (200 - 50) * inner / 270;
    EXPECT_EQ(At(image, expectedEnd - 1, y), kBlue);
    EXPECT_EQ(At(image, expectedEnd + 1, y), kWhite);
    // Row 1: 23.0 actual above 20.0 required: the red middle part ends at 23.0.
    const int y1 = rows.BarLine(1);
    const int start1 = FindRight(image, rows.Box(1).x + rows.side, y1, kBlue) - 1;
    ASSERT_EQ(start1, start);
    EXPECT_EQ(At(image, start + (200 - 50) * inner / 270 + 1, y1), kRed);
    EXPECT_EQ(At(image, start + (230 - 50) * inner / 270 - 1, y1), kRed);
    EXPECT_EQ(At(image, start + (230 - 50) * inner / 270 + 1, y1), kWhite);
    // The switch row has no bar.
    EXPECT_EQ(FindRight(image, start, rows.BarLine(3), kBlue), -1);
}

TEST_F(UnitDrawing, GroupHeaderOnlyWithTheGroupRecord) {
    CGControlUnit unit;
    unit.m_wDeviceCount = 5;
    unit.m_awGroupIds[1] = 3;
    unit.m_awGroupIds[4] = 3;
    unit.m_awActualValues[4] = 250;
    const StatusRecord group{3, "Patro"};
    DRAWCONTEXT first, later;
    const wxImage headed = DrawBlock(unit, -3, &first, &group);
    const wxImage plain = DrawBlock(unit, -3, &later);
    SaveArtifact(headed, "g_group");
    EXPECT_EQ(first.nPageTop, first.cy + 2 * (first.cy + 2));
    EXPECT_EQ(later.nPageTop, 2 * (later.cy + 2));
    const RowGeometry rows = Rows(later, false);
    EXPECT_EQ(At(plain, rows.Box(0).x, rows.Box(0).y), kRed);
    EXPECT_EQ(At(plain, rows.Box(1).x, rows.Box(1).y), kBlue);
    const RowGeometry headedRows = Rows(first, true);
    EXPECT_EQ(At(headed, headedRows.Box(1).x, headedRows.Box(1).y), kBlue);
}

TEST_F(UnitDrawing, GDeviceDetailBlockWithGaugeAndProgram) {
    CGControlUnit unit;
    unit.m_awActualValues[2] = 215;
    DRAWCONTEXT ctx;
    const StatusRecord program{9, "Den"};
    const wxImage image = DrawBlock(unit, 3, &ctx, &program);
    SaveArtifact(image, "g_device");
    // The gauge: blue and purple ring parts right of the lines.
    int blue = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) blue += At(image, x, y) == kBlue;
    EXPECT_GT(blue, 500);
    // Eight lines, the heading and the hourly table and graph below.
    EXPECT_GT(ctx.nPageTop, 8 * ctx.cy + 5 * ctx.cy + 7 * ctx.cy);

    DRAWCONTEXT undefined;
    const wxImage none = DrawBlock(unit, 29, &undefined);
    EXPECT_EQ(undefined.nPageTop, undefined.cy);
}

TEST_F(UnitDrawing, OlderUnitErrorRowIsMagentaAndItsBarStartsAtTheMinimum) {
    CControlUnit unit;
    unit.m_wRoomCount = 3;
    unit.m_awActual[0] = 0;  // error
    unit.m_awActual[1] = 205;
    unit.m_awActual[2] = 250;
    unit.m_wCommandMask = UNITSTATE_NOTANSWERING;
    DRAWCONTEXT ctx;
    const wxImage image = DrawBlock(unit, 0, &ctx);
    SaveArtifact(image, "older_unit");
    const RowGeometry rows = Rows(ctx, true);
    EXPECT_EQ(At(image, rows.Box(0).x, rows.Box(0).y), kMagenta);
    EXPECT_EQ(At(image, rows.Box(1).x, rows.Box(1).y), kBlue);  // 20.5 above the required 20
    EXPECT_EQ(At(image, rows.Box(2).x, rows.Box(2).y), kBlue);
    // Error row: the actual is shown at 5 deg, so the bar is purple from its
    // start up to the required 20 deg.
    const int y = rows.BarLine(0);
    const int start = FindRight(image, rows.Box(0).x + rows.side, y, kPurple) - 1;
    ASSERT_GT(start, 0);
    EXPECT_EQ(At(image, start + 1, y), kPurple);  // no blue part: the minimum
    const int inner = 24 * rows.cw - 2;
    EXPECT_EQ(At(image, start + 150 * inner / 270 - 1, y), kPurple);
    EXPECT_EQ(At(image, start + 150 * inner / 270 + 1, y), kWhite);

    // The not-answering unit's error text is grey, not the white a
    // lightened grey would give: its darkest pixel is a mid grey.
    int darkest = 255;
    for (int x = rows.rx + 2 * (rows.side + rows.cw); x < start - 30; ++x)
        for (int yy = rows.Top(0); yy < rows.Top(0) + rows.lh; ++yy) darkest = std::min<int>(darkest, At(image, x, yy) & 0xFF);
    EXPECT_GE(darkest, 100);
    EXPECT_LE(darkest, 160);

    DRAWCONTEXT detail;
    const wxImage room = DrawBlock(unit, 2, &detail);
    SaveArtifact(room, "older_room");
    EXPECT_GT(detail.nPageTop, 6 * detail.cy);
    // The hour in force (14:30) stays readable in the grey block: the cell
    // of hour 14 (second block, third column) has grey text.
    const int cw = detail.cx, lh = detail.cy;
    int labelWidth = 0;
    Draw(10, 10, [&](wxMemoryDC& dc) {
        for (const char* label : {"Hodina:", "Teplota:"})
            labelWidth = std::max(labelWidth, dc.GetTextExtent(wxString::FromUTF8(label)).GetWidth());
    });
    const int profileTop = detail.y + 7 * lh + 4;  // four lines, an empty one, the heading
    const int column = detail.x + 2 * cw + labelWidth + cw + 2 * 4 * cw;
    int cellDarkest = 255;
    for (int yy = profileTop + 5 * lh / 2 + 1; yy < profileTop + 5 * lh / 2 + lh - 1; ++yy)
        for (int xx = column - cw + 3; xx < column + 3 * cw - 3; ++xx)
            cellDarkest = std::min<int>(cellDarkest, At(room, xx, yy) & 0xFF);
    EXPECT_LE(cellDarkest, 160);
}

TEST_F(UnitDrawing, ConsumptionModeDrawsAColumnOfNumbers) {
    CControlUnit unit;
    unit.m_wRoomCount = 2;
    unit.m_adwConsumption[0] = 123456;
    DRAWCONTEXT ctx;
    const wxImage image = DrawBlock(unit, 0, &ctx, nullptr, true);
    SaveArtifact(image, "older_consumption");
    const RowGeometry rows = Rows(ctx, true);
    // No indicators: the row starts with the name's text.
    EXPECT_EQ(At(image, rows.Box(0).x, rows.Box(0).y) == kRed, false);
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
