/*
 * Draws the status block of a control unit: the whole unit, one group, or a single device with its
 * gauge and program profile. The DrawStatus overloads take a snapshot first, and the painter reads
 * that snapshot, not the unit. The same code serves the layout pass, which only measures, and the
 * screen and print passes, so text is measured whether or not it is drawn. On entry the context's
 * cx and cy hold the character width and the line height; on return they hold the size of the
 * block, so a caller must set them again before the next pass.
 */
#include "units/gui/unit_status_drawing.h"

#include <wx/dc.h>

#include <algorithm>
#include <optional>

#include "units/draw_geometry.h"
#include "units/gui/draw_context.h"
#include "units/gui/draw_elements.h"
#include "units/gui/program_drawing.h"
#include "units/status_snapshot.h"
#include "units/status_text.h"

namespace {

using namespace status_text;

constexpr COLORREF kGrey = 0x808080;
// Degrees covered by the gauge's sector, centred on the vertical: 110 runs from 145 down to 35
// degrees.
constexpr UINT kGaugeSweep = 110;
// Percentage of the gauge's radius that the ring takes: a radius of 259 gives a ring of 155.
constexpr UINT kGaugeThickness = 60;

wxString T(unsigned id) { return Wx(Text(id)); }

// Paints one block in one Run. It holds references to the DC, the context and the snapshot, which
// must outlive it. m_y ends as the block's bottom and m_maxRight as its right edge, both in
// absolute coordinates, and Run turns them into a size.
class StatusPainter {
public:
    // The metrics and the position are copied here because the context's cx and cy are overwritten
    // later, by the profile call and by Run's result.
    StatusPainter(wxDC& dc, DRAWCONTEXT& ctx, const UnitStatusSnapshot& unit)
        : m_dc(dc),
          m_ctx(ctx),
          m_unit(unit),
          m_lh(ctx.cy),
          m_cw(ctx.cx),
          m_x0(ctx.x),
          m_y0(ctx.y),
          m_y(ctx.y),
          m_bold(BoldFont(ctx.font)) {}

    void Run() {
        const wxFont oldFont = m_dc.GetFont();
        const wxColour oldText = m_dc.GetTextForeground(), oldBack = m_dc.GetTextBackground();
        // Grey applies to the screen only; a unit that does not answer still prints in the normal
        // text colour.
        const bool greyed = m_ctx.bDraw && !m_ctx.bPrinting && m_unit.notAnswering;
        if (m_ctx.bDraw) {
            m_dc.SetTextBackground(FaceColour());
            if (greyed) m_dc.SetTextForeground(ToColour(kGrey));
        }
        // Read back after the grey has been set, so that m_text and the error colour derived from
        // it follow the greyed state. Part returns to m_text after each text it draws.
        m_text = m_dc.GetTextForeground();
        m_error = ToColour(StatusErrorColour(ToColorref(m_text), greyed));
        const bool wasGreyed = m_ctx.bGreyed;
        // The flag travels in the context to the profile drawing and is put back before Run
        // returns.
        m_ctx.bGreyed = greyed;

        // A positive selection is a device number counted from 1, so 3 draws devices[2]. 0 is the
        // whole unit and a negative value is a group.
        if (m_ctx.nSel > 0) {
            m_ctx.nSel -= 1;
            DeviceBlock(m_ctx.nSel);
        } else {
            UnitBlock(m_ctx.nSel);
        }

        m_ctx.bGreyed = wasGreyed;
        m_dc.SetFont(oldFont);
        if (m_ctx.bDraw) {
            m_dc.SetTextForeground(oldText);
            m_dc.SetTextBackground(oldBack);
        }
        m_ctx.cy = m_y - m_y0;
        m_ctx.cx = m_maxRight - m_x0;
    }

private:
    // While printing, this test can also advance the page and move the DC's origin, so it is more
    // than a plain query. Texts that share a line share one answer.
    bool Visible(int y) { return IsPrintBandVisible(m_dc, m_ctx, y, m_lh); }

    // A text at (x, y), drawn when visible; the block's right edge grows to
    // its end, measured or drawn. Returns that end.
    int Part(const wxString& text, int x, int y, bool visible, const wxFont& font, const wxColour& colour) {
        // The font is set before measuring because the extent depends on it; bold and normal texts
        // alternate within a block.
        m_dc.SetFont(font);
        wxCoord w = 0, h = 0;
        m_dc.GetTextExtent(text, &w, &h);
        if (visible) {
            m_dc.SetTextForeground(colour);
            m_dc.DrawText(text, x, y);
            m_dc.SetTextForeground(m_text);
        }
        m_maxRight = std::max(m_maxRight, x + w);
        return x + w;
    }
    int Line(const wxString& text, int x, int y, const wxFont& font, const wxColour& colour) {
        return Part(text, x, y, Visible(y), font, colour);
    }
    int Line(const wxString& text, int x, int y) { return Line(text, x, y, m_ctx.font, m_text); }

    // ---- One device with its detail block ----------------------------------
    void DeviceBlock(int d) {
        // A number without a device still gives a block one line high.
        if (d < 0 || d >= static_cast<int>(m_unit.devices.size())) {
            Line(T(kUndefinedHead), m_x0, m_y0);
            m_y = m_y0 + m_lh;
            return;
        }
        const DeviceStatus& dev = m_unit.devices[d];
        const bool older = m_unit.family == UnitFamily::Older;
        Line(Wx(dev.name + ":"), m_x0, m_y0, m_bold, m_text);

        const int lx = m_x0 + 2 * m_cw;
        int y = m_y0;
        // Moves down before it draws, so the first line lands under the name and y stays at the
        // top of the last line drawn.
        auto next = [&](const wxString& text, const wxColour& colour) {
            y += m_lh;
            Line(text, lx, y, m_ctx.font, colour);
        };
        auto labelled = [](unsigned id, const std::string& value) { return Wx(Text(id) + ": " + value); };
        // For a switch the actual line repeats the required state, unless the device reports an
        // error.
        if (dev.IsSwitch()) {
            const std::string required = Text(dev.required == kSwitchOn ? kSwitchedOn : kSwitchedOff);
            next(labelled(kActualState, dev.error ? Text(kError) : required), m_text);
            next(labelled(kRequiredState, required), m_text);
        } else {
            if (dev.error)
                next(labelled(kActual, Text(kError)), m_error);
            else
                next(labelled(kActual, Tenths(dev.actual) + "°C"), m_text);
            next(labelled(kRequired, Tenths(dev.required) + "°C"), m_text);
            if (!older) next(labelled(kAverage, Tenths(dev.average) + "°C"), m_text);
        }
        next(labelled(kConsumption, std::to_string(dev.consumption)), m_text);
        next(labelled(kOverlayProgram, LevelState(dev.overlayState)), m_text);
        if (!older) {
            // The weekday counts from Sunday as 0 while the texts start at Monday: 1 gives kMonday
            // + 0, and 0 gives kMonday + 6.
            const std::string exchange = m_unit.exchangeLevel ? Text(kMonday + (m_unit.exchangeWeekday + 6) % 7)
                                                              : LevelState(LEVELSTATE_NONE);
            next(labelled(kExchangeProgram, exchange), m_text);
        }
        const int yL = y;

        // The gauge stands right of the widest line so far, so all lines must be measured before
        // this. With a line height of 20 and the block at 0, an older room has yL = 80 and a gauge
        // from 20 to 100; a G room has yL = 120 and a gauge from 30 to 100.
        DrawRect gauge = older ? DrawRect{m_maxRight + 5 * m_cw, m_y0 + m_lh, 0, yL + m_lh}
                               : DrawRect{m_maxRight + 3 * m_cw, m_y0 + 3 * m_lh / 2, 0, yL - m_lh};
        gauge.right = gauge.left + (older ? yL - m_y0 : yL - m_lh - m_y0);
        // The call also runs in the layout pass, because it replaces gauge.right with the real
        // right edge. A switch has no gauge, but the provisional width set above still counts
        // towards the block.
        if (!dev.IsSwitch()) {
            DrawTemperatureGauge(m_dc, gauge, StatusRange(dev), kGaugeSweep, kGaugeThickness, StatusGaugeValue(dev),
                                 dev.required, m_ctx.font, m_ctx.bDraw);
        }
        m_maxRight = std::max(m_maxRight, gauge.right);

        const StatusSlot& slot = dev.shown;
        // Leaves one empty line under the last text line; without a valid slot the block ends
        // here.
        m_y = yL + 2 * m_lh;
        if (!slot.IsValid()) return;
        std::string heading = Text(kActiveProgram) + ": ";
        if (slot.kind == StatusSlot::TELEPHONE)
            heading = Text(kTelephoneProgram) + " " + std::to_string(slot.level) + ": ";
        else if (slot.kind == StatusSlot::OVERLAY)
            heading = Text(kOverlayProgram) + " " + std::to_string(slot.level) + ": ";
        const int hy = m_y;
        const bool visible = Visible(hy);
        const int right = Part(Wx(heading), m_x0, hy, visible, m_bold, m_text);
        Part(Wx(SlotLabel(slot, m_ctx.pRecord)), right, hy, visible, m_ctx.font, m_text);

        const int savedX = m_ctx.x, savedY = m_ctx.y;
        m_ctx.x = m_x0 + 2 * m_cw;
        m_ctx.y = hy + m_lh + 4;
        // DrawProfileGraph takes the metrics in cx and cy and returns its size in the same fields,
        // so they are refilled first. Only x and y are restored afterwards, since Run overwrites
        // cx and cy.
        m_ctx.cx = m_cw;
        m_ctx.cy = m_lh;
        DrawProfileGraph(m_dc, slot.programType, slot.data, m_ctx, m_bold, m_unit.minuteOfDay);
        m_maxRight = std::max(m_maxRight, m_ctx.x + m_ctx.cx);
        m_y = m_ctx.y + m_ctx.cy;
        m_ctx.x = savedX;
        m_ctx.y = savedY;
    }

    // ---- The whole unit or one group ---------------------------------------
    void UnitBlock(int sel) {
        const bool consumption = m_ctx.bConsumption;
        int count = 0;
        for (const DeviceStatus& d : m_unit.devices) count += IsInStatusSelection(d, sel);
        const int blockHeight = (m_lh + 2) * count + m_lh;
        // Skips the rows when the whole block lies outside the visible band, but still reports its
        // height so that what follows keeps its place. The width becomes 0. A header and four rows
        // give lh + 4 * (lh + 2).
        if (m_ctx.bDraw && !IsPrintBandVisible(m_dc, m_ctx, m_y0, blockHeight)) {
            m_y = m_y0 + blockHeight;
            m_maxRight = m_x0;
            return;
        }

        int headerRight = 0;
        std::optional<std::string> header;
        if (sel == 0)
            header = m_unit.name + ":";
        else if (m_ctx.pRecord)
            header = Text(kGroup) + " - " + m_ctx.pRecord->name + ":";
        int y = m_y0;
        if (header) {
            const bool visible = Visible(y);
            headerRight = Part(Wx(*header), m_x0, y, visible, m_bold, m_text);
            if (m_ctx.options.bShowTemperatureBars && !consumption)
                headerRight = Part(T(kBarsLegend), headerRight + m_cw, y, visible, m_ctx.font, m_text);
            y += m_lh;
        }

        const int rx = m_x0 + 2 * m_cw;
        // The picture and the box scale with the line: a height of 16 gives gap 1 and side 11, a
        // height of 40 gives gap 2 and side 30.
        const int gap = std::max(1, m_lh / 20);
        const int side = m_lh - 5 * gap;
        int rowsRight = 0;
        const int firstRow = y;
        for (const DeviceStatus& d : m_unit.devices) {
            if (!IsInStatusSelection(d, sel)) continue;
            const bool visible = Visible(y);
            int offset = 0;
            if (!consumption) {
                const int top = y + 3 * gap;
                if (m_ctx.options.bShowParentProgramState) {
                    if (visible)
                        DrawStateLed(m_dc, {rx, top, rx + side, top + side}, m_unit.family,
                                     StateLedIndex(m_unit.family, d, m_unit.exchangeState));
                    // The offset grows even for a row that is not visible, so the measured text
                    // ends agree between passes.
                    offset += side + m_cw;
                }
                if (m_ctx.options.bShowControlState) {
                    if (visible)
                        DrawColorBox(m_dc, {rx + offset, top, rx + offset + side, top + side}, ControlBoxColour(d),
                                     m_ctx.bPrinting);
                    offset += side + m_cw;
                }
            }
            const int saved = m_maxRight;
            const int end = Part(Wx(RowText(d, consumption)), rx + offset, y + 1, visible, m_ctx.font,
                                 d.error ? m_error : m_text);
            m_maxRight = saved;
            // The widest row text sets the common left edge of the bars or numbers, which is why
            // those need a second loop over the same devices.
            rowsRight = std::max(rowsRight, end);
            y += m_lh + 2;
        }
        m_y = y;

        if (consumption || m_ctx.options.bShowTemperatureBars) {
            // With a character width of 8, numbers start 8 pixels after the widest text and bars
            // 40 pixels after it.
            const int cx2 = consumption ? rowsRight + std::max(m_cw, 5) : rowsRight + std::max(5 * m_cw, 25);
            y = firstRow;
            for (const DeviceStatus& d : m_unit.devices) {
                if (!IsInStatusSelection(d, sel)) continue;
                const bool visible = Visible(y);
                int rowRight = 0;
                if (consumption) {
                    const wxString value = d.error ? T(kError) : wxString::Format("%lu", static_cast<unsigned long>(d.consumption));
                    if (visible) {
                        m_dc.SetFont(m_ctx.font);
                        m_dc.SetTextForeground(d.error ? m_error : m_text);
                        // The value is right-aligned at a fixed column nine characters wide, so
                        // the numbers of all rows end at the same x.
                        DrawTextAt(m_dc, value, cx2 + 9 * m_cw, y + 1, true);
                        m_dc.SetTextForeground(m_text);
                    }
                    rowRight = cx2 + 9 * m_cw;
                } else if (!d.IsSwitch()) {
                    DrawRect bar{cx2, y + gap, cx2 + 24 * m_cw, y + m_lh + 2 - gap};
                    if (visible)
                        DrawTemperatureBar(m_dc, bar, StatusRange(d), StatusGaugeValue(d), d.required, m_ctx.font,
                                           m_ctx.bPrinting);
                    rowRight = bar.right + 3 * m_cw;
                }
                // A switch row outside the consumption view has no bar and leaves rowRight at 0,
                // yet y still advances to keep the bars beside their texts.
                rowsRight = std::max(rowsRight, rowRight);
                y += m_lh + 2;
            }
        }
        m_maxRight = std::max(rowsRight, headerRight);
    }

    std::string RowText(const DeviceStatus& d, bool consumption) const {
        std::string text;
        // In the consumption view the error word is left out here, because the number column shows
        // it.
        if (d.error)
            text = d.name + ": " + (consumption ? "" : Text(kError));
        else if (consumption)
            text = d.name + ":";
        else if (d.IsSwitch())
            text = d.name + ": " + SwitchShort(d.required);
        else
            text = d.name + ": " + Tenths(d.actual) + "/" + Tenths(d.required) + "°C";
        if (!consumption) {
            // Only the first level that is set is named, in the order telephone, overlay,
            // exchange: telephone level 2 with overlay level 3 gives just " TP2".
            if (d.telephoneLevel)
                text += " TP" + std::to_string(d.telephoneLevel);
            else if (d.overlayLevel)
                text += " PP" + std::to_string(d.overlayLevel);
            else if (m_unit.exchangeLevel)
                text += " VP" + std::to_string(m_unit.exchangeLevel);
        }
        return text;
    }

    wxDC& m_dc;
    DRAWCONTEXT& m_ctx;
    const UnitStatusSnapshot& m_unit;
    const int m_lh, m_cw, m_x0, m_y0;
    int m_y;
    int m_maxRight = 0;
    wxFont m_bold;
    wxColour m_text, m_error;
};

template <typename Unit>
void DrawUnit(wxDC& dc, DRAWCONTEXT& ctx, Unit& unit) {
    // The snapshot lives in this frame for the whole drawing, as the painter only refers to it. An
    // empty result is passed on as null.
    const std::optional<UnitStatusSnapshot> snapshot = TakeStatusSnapshot(unit);
    DrawUnitStatus(dc, ctx, snapshot ? &*snapshot : nullptr);
}

}  // namespace

void DrawUnitStatus(wxDC& dc, DRAWCONTEXT& ctx, const UnitStatusSnapshot* unit) {
    // The empty block has its right edge at absolute 0, hence the negative width: x = 7 gives cx =
    // -7.
    if (!unit) {
        ctx.cy = 0;
        ctx.cx = -ctx.x;
        return;
    }
    StatusPainter(dc, ctx, *unit).Run();
}

void DrawStatus(wxDC& dc, DRAWCONTEXT& ctx, CGControlUnit& unit) { DrawUnit(dc, ctx, unit); }
void DrawStatus(wxDC& dc, DRAWCONTEXT& ctx, CControlUnit& unit) { DrawUnit(dc, ctx, unit); }
