/*
 * Draws a heating or switching program as a table and a graph, with a title line above them in
 * PrintProgram. PrintProgram calls DrawProfileGraph, which runs one of the two table functions and
 * then DrawGraphArea, as the options ask. DRAWCONTEXT carries data both ways: cx and cy enter as
 * character width and line height and leave as the size of the block. Widths and heights are added
 * up even for bands that are not drawn, so a measuring pass and a drawing pass arrive at the same
 * size.
 */
#include "units/gui/program_drawing.h"

#include <wx/dc.h>
#include <wx/settings.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/clock.h"
#include "units/draw_geometry.h"
#include "units/gui/draw_context.h"
#include "units/program.h"
#include "units/program_text.h"

namespace {

constexpr COLORREF kGrey = 0x808080;
constexpr COLORREF kStepLine = 0x0000FF;
constexpr int kDayMinutes = 24 * 60;

wxString Label(unsigned id) { return Wx(program_text::Text(id) + ":"); }

// A segment takes three bytes: value, end hour, end minute. Bytes 6 and 30 at the end give 390
// minutes.
int SegmentEnd(const BYTE* data, int i) { return data[3 * i + 1] * 60 + data[3 * i + 2]; }

// The first segment that ends at 24:00 (the last one that can be in force),
// 7 when none does.
int LastSegment(const BYTE* data) {
    // Later segments can still hold data, but the day is already over for them.
    for (int i = 0; i < kProgramSegments; ++i)
        if (SegmentEnd(data, i) >= kDayMinutes) return i;
    return kProgramSegments - 1;
}

int TextWidth(wxDC& dc, const wxString& text) {
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(text, &w, &h);
    return w;
}

// A table of two rows of framed cells with centred texts, behind a column
// of labels at the context's x.
class ProgramTable {
public:
    ProgramTable(wxDC& dc, DRAWCONTEXT& ctx, const wxString& label0, const wxString& label1)
        : m_dc(dc), m_ctx(ctx), m_labels{label0, label1}, m_text(dc.GetTextForeground()) {
        // The font must be selected before the labels are measured; the wider label decides where
        // the cells begin.
        dc.SetFont(ctx.font);
        col0 = ctx.x + std::max(TextWidth(dc, label0), TextWidth(dc, label1)) + ctx.cx;
        lightened = ToColour(StatusErrorColour(ToColorref(m_text), ctx.bGreyed));
    }

    const wxColour& Text() const { return m_text; }

    // Starts row r (0 or 1) at y with its label; false when the row's band
    // is not drawn in this pass.
    bool Row(int r, int y) {
        // Must come before the cells of a row, since it sets the y they use. The band test can
        // also move the device origin.
        if (!IsPrintBandVisible(m_dc, m_ctx, y, m_ctx.cy)) return false;
        m_y = y;
        Write(m_labels[r], m_ctx.x, m_ctx.font, m_text);
        return true;
    }
    void Cell(int left, int right, int centre, const wxString& text, const wxFont& font, const wxColour& colour) {
        Draw3dRect(m_dc, {left, m_y, right, m_y + m_ctx.cy}, ShadowColour(), HighlightColour(m_ctx.bPrinting));
        // Selected before TextWidth, because a bold text is wider and would otherwise be off
        // centre.
        m_dc.SetFont(font);
        Write(text, centre - TextWidth(m_dc, text) / 2, font, colour);
    }
    // "°C" behind the last cell of a value row (drawn when the row is);
    // returns its right edge.
    int Unit(int x, bool draw) {
        const wxString unit = Wx("°C");
        if (draw) Write(unit, x, m_ctx.font, m_text);
        // The last cell may have left the bold font selected; measuring with the normal one keeps
        // the returned edge equal whether or not the row is drawn.
        m_dc.SetFont(m_ctx.font);
        return x + TextWidth(m_dc, unit);
    }

    int col0 = 0;
    wxColour lightened;

private:
    void Write(const wxString& text, int x, const wxFont& font, const wxColour& colour) {
        m_dc.SetFont(font);
        m_dc.SetTextForeground(colour);
        DrawTextAt(m_dc, text, x, m_y);
        // The text colour goes back to the one found by the constructor, but the font stays
        // selected.
        m_dc.SetTextForeground(m_text);
    }

    wxDC& m_dc;
    DRAWCONTEXT& m_ctx;
    wxString m_labels[2];
    wxColour m_text;
    int m_y = 0;
};

// The table of a segment program; returns the graph's right edge.
int SegmentTable(wxDC& dc, int type, const BYTE* data, DRAWCONTEXT& ctx, const wxFont& bold, int now, int& y,
                 int& maxRight) {
    const int cw = ctx.cx, lh = ctx.cy;
    const bool switches = type == PROGTYPE_SWITCH;
    ProgramTable table(dc, ctx, Label(program_text::kValidUntil),
                       Label(switches ? program_text::kState : program_text::kTemperature));
    const int current = FindSegmentInForce(data, now);
    const int last = LastSegment(data);
    // Seven columns of 7 characters plus 6: 55 characters from col0, the same edge that is
    // returned for the graph.
    const int unitX = table.col0 + 7 * 7 * cw + 6 * cw;
    int right = unitX;
    for (int row = 0; row < 2; ++row) {
        const bool visible = table.Row(row, y + row * lh);
        for (int i = 0; visible && i < kProgramSegments; ++i) {
            const int colx = table.col0 + i * 7 * cw;
            // Segments behind the one that reaches 24:00 cannot come into force and are greyed.
            wxColour colour = i > last ? ToColour(kGrey) : table.Text();
            const wxFont* font = &ctx.font;
            wxString value;
            if (row == 0) {
                char end[16];
                std::snprintf(end, sizeof end, "%d:%02d", data[3 * i + 1], data[3 * i + 2]);
                value = end;
            } else {
                value = Wx(program_text::ValueText(type, data[3 * i]));
                // The segment in force is marked in the value row alone; its end time keeps the
                // normal font.
                if (i == current) {
                    font = &bold;
                    colour = table.lightened;
                }
            }
            // Cells are 7 characters apart and 4 pixels narrower than that, which leaves a gap;
            // the centre, 2.5 characters from colx, is the exact middle.
            table.Cell(colx - cw + 2, colx + 6 * cw - 2, colx + 5 * cw / 2, value, *font, colour);
        }
        // Runs for a row that is not drawn too, as the width must include the unit. Switching
        // programs have no unit and end at unitX.
        if (row == 1 && !switches) right = table.Unit(unitX, visible);
    }
    maxRight = std::max(maxRight, right);
    // Two rows and half a line of space: a line height of 16 advances by 40.
    y += 5 * lh / 2;
    return table.col0 + 55 * cw;
}

// The two twelve-hour blocks of an hourly program; returns the graph's right
// edge.
int HourTable(wxDC& dc, const BYTE* data, DRAWCONTEXT& ctx, const wxFont& bold, int now, int& y, int& maxRight) {
    const int cw = ctx.cx, lh = ctx.cy;
    ProgramTable table(dc, ctx, Label(program_text::kHour), Label(program_text::kTemperature));
    const int currentHour = now / 60;
    // Twelve columns of 4 characters, the last counted as 3: 47 characters from col0, again the
    // graph's right edge.
    const int unitX = table.col0 + 11 * 4 * cw + 3 * cw;
    int right = unitX;
    for (int block = 0; block < 2; ++block) {
        for (int row = 0; row < 2; ++row) {
            const bool visible = table.Row(row, y + row * lh);
            for (int i = 0; visible && i < 12; ++i) {
                // Column 3 of the second block is hour 15.
                const int hour = block * 12 + i;
                const int colx = table.col0 + i * 4 * cw;
                const bool isCurrent = hour == currentHour;
                const wxString value =
                    row == 0 ? wxString::Format("%d", hour) : Wx(FormatProgramValue(PROGTYPE_HOURS, data[hour]));
                table.Cell(colx - cw + 2, colx + 3 * cw - 2, colx + cw, value, isCurrent ? bold : ctx.font,
                           isCurrent ? table.lightened : table.Text());
            }
            if (row == 1) right = table.Unit(unitX, visible);
        }
        // Inside the block loop, so the second block starts below the first and the caller gets y
        // below both.
        y += 5 * lh / 2;
    }
    maxRight = std::max(maxRight, right);
    return table.col0 + 47 * cw;
}

void SegmentGraph(wxDC& dc, int type, const BYTE* data, const DrawRect& plot) {
    const VALUESCALE& s = g_aValueScale[type];
    // At least 1, because yOf divides by it.
    const int range = std::max(1, s.maximum - s.minimum);
    const int w = plot.Width(), h = plot.Height();
    // The minimum lies on the bottom edge and values outside the scale stick to its ends. With a
    // height of 100, a value halfway up the scale lies 50 above the bottom.
    auto yOf = [&](int v) { return plot.bottom - (std::clamp<int>(v, s.minimum, s.maximum) - s.minimum) * h / range; };
    auto xOf = [&](int minutes) { return plot.left + std::min(minutes, kDayMinutes) * w / kDayMinutes; };

    std::vector<wxPoint> step;
    int previous = 0;
    const int last = LastSegment(data);
    for (int i = 0; i <= last; ++i) {
        const int y = yOf(data[3 * i]);
        // Time must not run backwards: a segment that ends before its predecessor gets no width.
        // Ends of 480 and then 400 leave the second one at 480.
        const int end = std::max(previous, SegmentEnd(data, i));
        step.emplace_back(xOf(previous), y);
        step.emplace_back(xOf(end), y);
        previous = end;
    }
    // Starts with the two bottom corners, right then left, so that the steps, running left to
    // right, continue the outline without crossing it.
    std::vector<wxPoint> area{{plot.right, plot.bottom}, {plot.left, plot.bottom}};
    area.insert(area.end(), step.begin(), step.end());
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ToColour(kGraphAreaColour)));
    dc.DrawPolygon(static_cast<int>(area.size()), area.data());

    dc.SetPen(wxPen(ToColour(kGrey), 1));
    // 25 lines, counting both edges of the day; computed from the whole width, so rounding errors
    // do not add up.
    for (int i = 0; i <= 24; ++i) {
        const int x = plot.left + i * w / 24;
        dc.DrawLine(x, plot.top, x, plot.bottom);
    }
    const int valueStep = s.scale < 0 ? 5 * -s.scale : 5;
    // Starts at the next multiple of the step above the minimum and stops short of the maximum: a
    // scale of 10 to 30 with step 5 gets lines at 15, 20 and 25.
    for (int v = (s.minimum / valueStep + 1) * valueStep; v < s.maximum; v += valueStep) {
        const int y = yOf(v);
        dc.DrawLine(plot.left, y, plot.right, y);
    }
    // Drawn last, to lie on top of the area and the grid.
    dc.SetPen(wxPen(ToColour(kStepLine), 2));
    dc.DrawLines(static_cast<int>(step.size()), step.data());
}

void HourGraph(wxDC& dc, const BYTE* data, const DrawRect& plot) {
    const VALUESCALE& s = g_aValueScale[PROGTYPE_HOURS];
    const int rows = s.maximum - s.minimum;
    const int w = plot.Width(), h = plot.Height();
    dc.SetPen(*wxTRANSPARENT_PEN);
    for (int hour = 0; hour < 24; ++hour) {
        // Each column ends where the next begins, with no gap from rounding: for a width of 100,
        // hour 5 covers 20 to 25.
        const int x0 = plot.left + hour * w / 24, x1 = plot.left + (hour + 1) * w / 24;
        // One block for each unit above the minimum, so a value at the minimum leaves the column
        // empty. Testing r against rows first also keeps the divisions below from running with
        // zero rows.
        for (int r = 0; r < rows && data[hour] > s.minimum + r; ++r) {
            const int y0 = plot.bottom - (r + 1) * h / rows, y1 = plot.bottom - r * h / rows;
            // The colour changes after three blocks; when the colours run out, the last one serves
            // for the rest.
            dc.SetBrush(wxBrush(ToColour(g_aGraphColours[std::min(r / 3, kGraphColourCount - 1)])));
            dc.DrawRectangle(x0, y0, x1 - x0, y1 - y0);
        }
    }
}

}  // namespace

void DrawGraphArea(wxDC& dc, int type, const BYTE* data, const DrawRect& rect) {
    // The type must be checked before it indexes the scale table, and the edge takes 2 pixels on
    // each side, so a size of 4 leaves nothing to plot.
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
    // Copied first, since cx and cy are overwritten with the result; the tables still read them
    // from the context meanwhile.
    const int x = ctx.x, y0 = ctx.y, cw = ctx.cx, lh = ctx.cy;
    if (!data || !IsValidProgramType(type)) {
        // Nothing to show counts as a block without size, so the caller's layout does not move.
        ctx.cx = ctx.cy = 0;
        return;
    }
    const wxFont oldFont = dc.GetFont();
    const wxColour oldText = dc.GetTextForeground();
    int y = y0;
    int maxRight = x;
    // Used when the table is switched off; otherwise the table's right edge replaces it, so graph
    // and table line up.
    int graphRight = x + 60 * cw;
    if (ctx.options.bShowProgramTable) {
        graphRight = type == PROGTYPE_HOURS ? HourTable(dc, data, ctx, bold, nowMinutes, y, maxRight)
                                            : SegmentTable(dc, type, data, ctx, bold, nowMinutes, y, maxRight);
    }
    if (ctx.options.bShowProgramGraph) {
        const int height = ctx.options.nGraphSize * lh;
        if (IsPrintBandVisible(dc, ctx, y, height)) DrawGraphArea(dc, type, data, {x, y, graphRight, y + height});
        // Outside the visibility test: a graph on another page still takes up its height.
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

    const wxString title = Wx(program_text::Text(program_text::kProgram) + ": ");
    const wxString name = Wx(program.m_strName);
    const bool visible = IsPrintBandVisible(dc, ctx, y, lh);
    // Title and name are measured each in its own font, also when the line is not drawn, because
    // the name's position and the total width depend on it.
    dc.SetFont(bold);
    const int titleWidth = TextWidth(dc, title);
    if (visible) DrawTextAt(dc, title, x, y);
    dc.SetFont(ctx.font);
    if (visible) DrawTextAt(dc, name, x + titleWidth, y);
    const int titleRight = x + titleWidth + TextWidth(dc, name);

    // Indents the profile by two characters. cx and cy still hold character width and line height,
    // as DrawProfileGraph expects.
    ctx.x = x + 2 * cw;
    ctx.y = y + lh + 4;
    DrawProfileGraph(dc, static_cast<int>(program.m_dwType), program.m_abData, ctx, bold, nowMinutes);
    // Must be taken before x and y are put back, as cx and cy are relative to the indented
    // position.
    const int profileRight = ctx.x + ctx.cx, profileBottom = ctx.y + ctx.cy;
    ctx.x = x;
    ctx.y = y;
    // The size is counted from the original corner, so it includes the indent and the title line.
    ctx.cx = std::max(titleRight, profileRight) - x;
    ctx.cy = profileBottom - y;
    dc.SetFont(oldFont);
    dc.SetTextForeground(oldText);
    dc.SetTextBackground(oldBack);
}

int CurrentMinuteOfDay() {
    const SYSTEMTIME now = platform::GetLocalTime();
    // Ranges from 0 to 1439; 14:05 gives 845.
    return now.wHour * 60 + now.wMinute;
}
