#include "units/gui/program_drawing.h"

#include <wx/dc.h>
#include <wx/settings.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/clock.h"
#include "res/string_table.h"
#include "units/draw_geometry.h"
#include "units/gui/draw_context.h"
#include "units/program.h"

namespace {

constexpr unsigned kIdsProgram = 58027;
constexpr unsigned kIdsHour = 58031;
constexpr unsigned kIdsTemperature = 58032;
constexpr unsigned kIdsState = 58165;
constexpr unsigned kIdsOn = 58166;
constexpr unsigned kIdsOff = 58167;
constexpr unsigned kIdsValidUntil = 58168;
constexpr COLORREF kGrey = 0x808080;
constexpr COLORREF kStepLine = 0x0000FF;
constexpr int kDayMinutes = 24 * 60;

wxString Label(unsigned id) { return Wx(std::string(res::LoadString(id)) + ":"); }

int SegmentEnd(const BYTE* data, int i) { return data[3 * i + 1] * 60 + data[3 * i + 2]; }

// The first segment that ends at 24:00 (the last one that can be in force),
// 7 when none does.
int LastSegment(const BYTE* data) {
    for (int i = 0; i < kProgramSegments; ++i)
        if (SegmentEnd(data, i) >= kDayMinutes) return i;
    return kProgramSegments - 1;
}

int TextWidth(wxDC& dc, const wxString& text) {
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(text, &w, &h);
    return w;
}

// The table cells of one row: framed boxes with centred texts.
struct TableRow {
    wxDC& dc;
    bool printing;
    int y, lh;
    void Cell(int left, int right, int centre, const wxString& text, const wxFont& font, const wxColour& colour) {
        Draw3dRect(dc, {left, y, right, y + lh}, ShadowColour(), HighlightColour(printing));
        dc.SetFont(font);
        dc.SetTextForeground(colour);
        DrawTextAt(dc, text, centre - TextWidth(dc, text) / 2, y);
    }
};

wxString SegmentValueText(int type, BYTE value) {
    if (type == PROGTYPE_SWITCH) return Wx(std::string(res::LoadString(value == kSwitchOn ? kIdsOn : kIdsOff)));
    return Wx(FormatProgramValue(type, value));
}

// The table of a segment program; returns the graph's right edge.
int SegmentTable(wxDC& dc, int type, const BYTE* data, DRAWCONTEXT& ctx, const wxFont& bold, int now, int& y,
                 int& maxRight) {
    const int cw = ctx.cx, lh = ctx.cy, x = ctx.x;
    const wxString endLabel = Label(kIdsValidUntil);
    const wxString valueLabel = Label(type == PROGTYPE_SWITCH ? kIdsState : kIdsTemperature);
    dc.SetFont(ctx.font);
    const int col0 = x + std::max(TextWidth(dc, endLabel), TextWidth(dc, valueLabel)) + cw;
    const int current = FindSegmentInForce(data, now);
    const int last = LastSegment(data);
    const wxColour text = dc.GetTextForeground();
    const wxColour lightened = ToColour(LightenColor(ToColorref(text)));
    const wxString unit = Wx("°C");

    for (int row = 0; row < 2; ++row) {
        const int ry = y + row * lh;
        if (!IsPrintBandVisible(dc, ctx, ry, lh)) continue;
        dc.SetFont(ctx.font);
        dc.SetTextForeground(text);
        DrawTextAt(dc, row == 0 ? endLabel : valueLabel, x, ry);
        TableRow cells{dc, ctx.bPrinting, ry, lh};
        for (int i = 0; i < kProgramSegments; ++i) {
            const int colx = col0 + i * 7 * cw;
            wxColour colour = i > last ? ToColour(kGrey) : text;
            const wxFont* font = &ctx.font;
            wxString value;
            if (row == 0) {
                char end[16];
                std::snprintf(end, sizeof end, "%d:%02d", data[3 * i + 1], data[3 * i + 2]);
                value = end;
            } else {
                value = SegmentValueText(type, data[3 * i]);
                if (i == current) {
                    font = &bold;
                    colour = lightened;
                }
            }
            cells.Cell(colx - cw + 2, colx + 6 * cw - 2, colx + 5 * cw / 2, value, *font, colour);
        }
        if (row == 1 && type != PROGTYPE_SWITCH) {
            dc.SetFont(ctx.font);
            dc.SetTextForeground(text);
            DrawTextAt(dc, unit, col0 + 7 * 7 * cw + 6 * cw, ry);
        }
        dc.SetTextForeground(text);
    }
    dc.SetFont(ctx.font);
    maxRight = std::max(maxRight, col0 + 7 * 7 * cw + 6 * cw + (type != PROGTYPE_SWITCH ? TextWidth(dc, unit) : 0));
    y += 5 * lh / 2;
    return col0 + 55 * cw;
}

// The two twelve-hour blocks of an hourly program; returns the graph's right
// edge.
int HourTable(wxDC& dc, const BYTE* data, DRAWCONTEXT& ctx, const wxFont& bold, int now, int& y, int& maxRight) {
    const int cw = ctx.cx, lh = ctx.cy, x = ctx.x;
    const wxString hourLabel = Label(kIdsHour), valueLabel = Label(kIdsTemperature);
    dc.SetFont(ctx.font);
    const int col0 = x + std::max(TextWidth(dc, hourLabel), TextWidth(dc, valueLabel)) + cw;
    const int currentHour = now / 60;
    const wxColour text = dc.GetTextForeground();
    const wxColour lightened = ToColour(LightenColor(ToColorref(text)));
    const wxString unit = Wx("°C");

    for (int block = 0; block < 2; ++block) {
        for (int row = 0; row < 2; ++row) {
            const int ry = y + row * lh;
            if (!IsPrintBandVisible(dc, ctx, ry, lh)) continue;
            dc.SetFont(ctx.font);
            dc.SetTextForeground(text);
            DrawTextAt(dc, row == 0 ? hourLabel : valueLabel, x, ry);
            TableRow cells{dc, ctx.bPrinting, ry, lh};
            for (int i = 0; i < 12; ++i) {
                const int hour = block * 12 + i;
                const int colx = col0 + i * 4 * cw;
                const bool isCurrent = hour == currentHour;
                const wxString value =
                    row == 0 ? wxString::Format("%d", hour) : Wx(FormatProgramValue(PROGTYPE_HOURS, data[hour]));
                cells.Cell(colx - cw + 2, colx + 3 * cw - 2, colx + cw, value, isCurrent ? bold : ctx.font,
                           isCurrent ? lightened : text);
            }
            if (row == 1) {
                dc.SetFont(ctx.font);
                dc.SetTextForeground(text);
                DrawTextAt(dc, unit, col0 + 11 * 4 * cw + 3 * cw, ry);
            }
            dc.SetTextForeground(text);
        }
        y += 5 * lh / 2;
    }
    dc.SetFont(ctx.font);
    maxRight = std::max(maxRight, col0 + 11 * 4 * cw + 3 * cw + TextWidth(dc, unit));
    return col0 + 47 * cw;
}

void SegmentGraph(wxDC& dc, int type, const BYTE* data, const DrawRect& plot) {
    const VALUESCALE& s = g_aValueScale[type];
    const int range = std::max(1, s.maximum - s.minimum);
    const int w = plot.Width(), h = plot.Height();
    auto yOf = [&](int v) { return plot.bottom - (std::clamp<int>(v, s.minimum, s.maximum) - s.minimum) * h / range; };
    auto xOf = [&](int minutes) { return plot.left + std::min(minutes, kDayMinutes) * w / kDayMinutes; };

    std::vector<wxPoint> step;
    int previous = 0;
    const int last = LastSegment(data);
    for (int i = 0; i <= last; ++i) {
        const int y = yOf(data[3 * i]);
        const int end = std::max(previous, SegmentEnd(data, i));
        step.emplace_back(xOf(previous), y);
        step.emplace_back(xOf(end), y);
        previous = end;
    }
    std::vector<wxPoint> area{{plot.right, plot.bottom}, {plot.left, plot.bottom}};
    area.insert(area.end(), step.begin(), step.end());
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ToColour(kGraphAreaColour)));
    dc.DrawPolygon(static_cast<int>(area.size()), area.data());

    dc.SetPen(wxPen(ToColour(kGrey), 1));
    for (int i = 0; i <= 24; ++i) {
        const int x = plot.left + i * w / 24;
        dc.DrawLine(x, plot.top, x, plot.bottom);
    }
    const int valueStep = s.scale < 0 ? 5 * -s.scale : 5;
    for (int v = (s.minimum / valueStep + 1) * valueStep; v < s.maximum; v += valueStep) {
        const int y = yOf(v);
        dc.DrawLine(plot.left, y, plot.right, y);
    }
    dc.SetPen(wxPen(ToColour(kStepLine), 2));
    dc.DrawLines(static_cast<int>(step.size()), step.data());
}

void HourGraph(wxDC& dc, const BYTE* data, const DrawRect& plot) {
    const VALUESCALE& s = g_aValueScale[PROGTYPE_HOURS];
    const int rows = s.maximum - s.minimum;
    const int w = plot.Width(), h = plot.Height();
    dc.SetPen(*wxTRANSPARENT_PEN);
    for (int hour = 0; hour < 24; ++hour) {
        const int x0 = plot.left + hour * w / 24, x1 = plot.left + (hour + 1) * w / 24;
        for (int r = 0; r < rows && data[hour] > s.minimum + r; ++r) {
            const int y0 = plot.bottom - (r + 1) * h / rows, y1 = plot.bottom - r * h / rows;
            dc.SetBrush(wxBrush(ToColour(g_aGraphColours[std::min(r / 3, kGraphColourCount - 1)])));
            dc.DrawRectangle(x0, y0, x1 - x0, y1 - y0);
        }
    }
}

}  // namespace

void DrawGraphArea(wxDC& dc, int type, const BYTE* data, const DrawRect& rect) {
    if (!data || !IsValidProgramType(type) || rect.Width() <= 4 || rect.Height() <= 4) return;
    const wxPen oldPen = dc.GetPen();
    const wxBrush oldBrush = dc.GetBrush();
    // A sunken edge: the outer line in the shadow and highlight colours, the
    // inner one in the dark shadow and light colours.
    Draw3dRect(dc, rect, ShadowColour(), HighlightColour(false));
    Draw3dRect(dc, {rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1},
               wxSystemSettings::GetColour(wxSYS_COLOUR_3DDKSHADOW), LightColour());
    const DrawRect plot{rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2};
    if (type == PROGTYPE_HOURS)
        HourGraph(dc, data, plot);
    else
        SegmentGraph(dc, type, data, plot);
    dc.SetPen(oldPen);
    dc.SetBrush(oldBrush);
}

void DrawProfileGraph(wxDC& dc, int type, const BYTE* data, DRAWCONTEXT& ctx, const wxFont& bold, int nowMinutes) {
    const int x = ctx.x, y0 = ctx.y, cw = ctx.cx, lh = ctx.cy;
    if (!data || !IsValidProgramType(type)) {
        ctx.cx = ctx.cy = 0;
        return;
    }
    const wxFont oldFont = dc.GetFont();
    const wxColour oldText = dc.GetTextForeground();
    int y = y0;
    int maxRight = x;
    int graphRight = x + 60 * cw;
    if (ctx.options.bShowProgramTable) {
        graphRight = type == PROGTYPE_HOURS ? HourTable(dc, data, ctx, bold, nowMinutes, y, maxRight)
                                            : SegmentTable(dc, type, data, ctx, bold, nowMinutes, y, maxRight);
    }
    if (ctx.options.bShowProgramGraph) {
        const int height = ctx.options.nGraphSize * lh;
        if (IsPrintBandVisible(dc, ctx, y, height)) DrawGraphArea(dc, type, data, {x, y, graphRight, y + height});
        y += height;
        maxRight = std::max(maxRight, graphRight);
    }
    dc.SetFont(oldFont);
    dc.SetTextForeground(oldText);
    ctx.cx = maxRight - x;
    ctx.cy = y - y0;
}

void PrintProgram(wxDC& dc, DRAWCONTEXT& ctx, const CProgram& program, int nowMinutes) {
    const int x = ctx.x, y = ctx.y, cw = ctx.cx, lh = ctx.cy;
    const wxFont bold = BoldFont(ctx.font);
    const wxFont oldFont = dc.GetFont();
    const wxColour oldText = dc.GetTextForeground(), oldBack = dc.GetTextBackground();
    if (ctx.bDraw) dc.SetTextBackground(FaceColour());

    const wxString title = Wx(std::string(res::LoadString(kIdsProgram)) + ": ");
    const wxString name = Wx(program.m_strName);
    const bool visible = IsPrintBandVisible(dc, ctx, y, lh);
    dc.SetFont(bold);
    const int titleWidth = TextWidth(dc, title);
    if (visible) DrawTextAt(dc, title, x, y);
    dc.SetFont(ctx.font);
    if (visible) DrawTextAt(dc, name, x + titleWidth, y);
    const int titleRight = x + titleWidth + TextWidth(dc, name);

    ctx.x = x + 2 * cw;
    ctx.y = y + lh + 4;
    DrawProfileGraph(dc, static_cast<int>(program.m_dwType), program.m_abData, ctx, bold, nowMinutes);
    const int profileRight = ctx.x + ctx.cx, profileBottom = ctx.y + ctx.cy;
    ctx.x = x;
    ctx.y = y;
    ctx.cx = std::max(titleRight, profileRight) - x;
    ctx.cy = profileBottom - y;
    dc.SetFont(oldFont);
    dc.SetTextForeground(oldText);
    dc.SetTextBackground(oldBack);
}

int CurrentMinuteOfDay() {
    const SYSTEMTIME now = platform::GetLocalTime();
    return now.wHour * 60 + now.wMinute;
}
