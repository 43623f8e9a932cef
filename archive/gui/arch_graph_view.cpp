/*
 * Lays out and paints one graph of the month's archive series, and scrolls, prints and exports it.
 * LayoutPane turns the document's settings and the pane's size into the plot rectangle, time
 * ticks, scroll position and value axis; Draw and its helpers read these, so a change of size or
 * settings has to pass through LayoutPane first. Scrolling changes m_nScrollPos, counted in ticks,
 * without a new layout, and can be passed to the other graph through the document. Printing reuses
 * the same drawing code by swapping the plot rectangle, fonts and scale for the length of the job.
 */
#include "archive/gui/arch_graph_view.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/print.h>
#include <wx/settings.h>

#include <algorithm>
#include <cstdio>

#include "archive/arch_export.h"
#include "archive/gui/arch_dialogs.h"
#include "archive/gui/arch_document.h"
#include "foundation/frame/app_host.h"
#include "foundation/frame/main_frame.h"
#include "foundation/frame/mdi_client.h"
#include "foundation/gui/export_file.h"
#include "foundation/gui/message_box_timed.h"
#include "foundation/gui/program_font.h"
#include "foundation/settings/settings.h"
#include "platform/number_format.h"
#include "foundation/gui/string_text.h"
#include "res/string_table.h"

namespace {

// Red sits in the low byte and blue in the third, the order in which SeriesColour unpacks them:
// 0x0000FF is pure red, 0xFF0000 pure blue.
constexpr unsigned long kSeriesColors[kSeriesColorCount] = {0x0000FF, 0xFF0000, 0x00FF00, 0xFF00FF,
                                                            0xFFFF00, 0x00FFFF, 0x000080, 0x800000,
                                                            0x008000, 0x800080, 0x808000, 0x008080};

wxString Utf8(const std::string& s) { return wxString::FromUTF8(s); }

// A kind outside the table, such as the -1 of a pane without an index, gets the text 58163. The
// export also builds its default file name from this text.
unsigned KindTitleId(int kind) {
    static constexpr unsigned ids[kArchiveKindCount] = {58101, 58102, 58128, 58184, 58196};
    return kind >= 0 && kind < kArchiveKindCount ? ids[kind] : 58163;
}

wxFont ProgramFont() {
    wxFont font = FontFromLogFont(AppSettingsOrDefaults().logFont);
    return font.IsOk() ? font : *wxNORMAL_FONT;
}

// Doubles the numeric weight and stops at 1000, the highest weight wxFont takes: 400 becomes 800,
// 700 becomes 1000. The font comes by value, so the caller's own stays as it was.
wxFont BoldOf(wxFont font) {
    font.SetNumericWeight(std::min(1000, font.GetNumericWeight() * 2));
    return font;
}

}  // namespace

wxColour SeriesColour(int index) {
    const unsigned long c = kSeriesColors[index >= 0 && index < kSeriesColorCount ? index : 0];
    return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// ---- Printing ----------------------------------------------------------------

class CArchPrintout : public wxPrintout {
public:
    explicit CArchPrintout(CArchView& view) : wxPrintout(view.GetLabel()), m_view(view) {}

    // Puts the view into print mode by overwriting its scale, print fonts and plot rectangle.
    // OnEndPrinting has to follow, or the pane would go on drawing on screen with the page's
    // geometry.
    void OnBeginPrinting() override {
        m_view.m_doc.Core().printing = true;
        int pageW = 0, pageH = 0;
        GetPageSizePixels(&pageW, &pageH);
        if (pageW <= 0 || pageH <= 0) GetDC()->GetSize(&pageW, &pageH);
        const wxSize client = m_view.GetClientSize();
        // The smaller ratio keeps the pane's proportions, and 0.9 leaves a twentieth of the page
        // free on each side. A client area of 1000 x 500 on a page of 5000 x 7000 gives min(4.5,
        // 12.6) = 4.5.
        const double scale = std::min(0.9 * pageW / std::max(1, client.x), 0.9 * pageH / std::max(1, client.y));
        m_view.m_printScale = scale;
        wxFont font = ProgramFont();
        font.SetPixelSize(wxSize(0, std::max(1, static_cast<int>(font.GetPixelSize().y * scale))));
        m_view.m_printFont = font;
        m_view.m_printTitleFont = BoldOf(font);
        m_saved = m_view.m_rcPlot;
        const wxRect& r = m_saved;
        // Both corners are scaled and then moved in by the margin: at scale 4.5 on a page 5000
        // wide, a left edge of 56 becomes 252 + 250 = 502.
        m_view.m_rcPlot = wxRect(wxPoint(static_cast<int>(r.GetLeft() * scale) + pageW / 20,
                                         static_cast<int>(r.GetTop() * scale) + pageH / 20),
                                 wxPoint(static_cast<int>(r.GetRight() * scale) + pageW / 20,
                                         static_cast<int>(r.GetBottom() * scale) + pageH / 20));
    }
    bool HasPage(int page) override { return page == 1; }
    void GetPageInfo(int* minPage, int* maxPage, int* from, int* to) override {
        *minPage = *maxPage = *from = *to = 1;
    }
    bool OnPrintPage(int) override {
        wxDC* dc = GetDC();
        if (!dc) return false;
        // The drawing code spaces everything by m_nCharWidth and m_nLineHeight, so these must be
        // measured with the print font on the printer's own context before Draw. The ticks and the
        // value axis are not computed again, which gives the page the same grid as the screen.
        m_view.MeasureFont(*dc, m_view.m_printFont);
        m_view.Draw(*dc, true);
        return true;
    }
    void OnEndPrinting() override {
        m_view.m_printFont = wxNullFont;
        m_view.m_printTitleFont = wxNullFont;
        m_view.m_printScale = 1.0;
        m_view.m_rcPlot = m_saved;
        // Measures the screen font again, since OnPrintPage left the printer's character sizes in
        // the shared fields. With an unchanged window and tick the scroll position comes out the
        // same.
        m_view.LayoutPane();
        m_view.m_doc.Core().printing = false;
    }

private:
    CArchView& m_view;
    wxRect m_saved;
};

// ---- The pane ----------------------------------------------------------------

CArchView::CArchView(wxWindow* parent, CArchDocAdapter& doc, int paneIndex)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE),
      m_doc(doc),
      m_nPaneIndex(paneIndex) {
    // wxAutoBufferedPaintDC in OnPaint needs this style; the background is then drawn in Draw and
    // not erased separately beforehand, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetName(paneIndex == 0 ? "graph1" : "graph2");
    Bind(wxEVT_PAINT, &CArchView::OnPaint, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        LayoutPane();
    });
    for (const auto& type : {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP,
                             wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
                             wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
        Bind(type, &CArchView::OnScrollEvent, this);
    // Pane numbers in focusedPane start at 1 for the graphs, because 0 stands for the series list.
    // The repaint is needed as the title's colour depends on this number.
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        e.Skip();
        m_doc.Core().focusSeen = true;
        m_doc.Core().focusedPane = m_nPaneIndex + 1;
        Refresh(false);
    });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        e.Skip();
        Refresh(false);
    });
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
        e.Skip();
        SetFocus();
    });
    Bind(wxEVT_RIGHT_DOWN, &CArchView::OnRightDown, this);
    // The arrow keys move by one tick, the page keys by one label step. Targets may lie outside
    // the month here, since OnScrollBy clamps them.
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
        switch (e.GetKeyCode()) {
        case WXK_LEFT: OnScrollBy(m_nScrollPos - 1); break;
        case WXK_RIGHT: OnScrollBy(m_nScrollPos + 1); break;
        case WXK_PAGEUP: OnScrollBy(m_nScrollPos - m_ticks.labelTicks); break;
        case WXK_PAGEDOWN: OnScrollBy(m_nScrollPos + m_ticks.labelTicks); break;
        case WXK_HOME: OnScrollBy(0); break;
        case WXK_END: OnScrollBy(m_nLatestStart / std::max(1, m_ticks.tick)); break;
        default: e.Skip(); break;
        }
    });
}

// A scroll hint from the other graph sets the position directly and not through ScrollToPosition,
// which would send the hint back again. The position is clamped to this pane's own range, and a
// hint without one is ignored. Other hints lead to a full layout.
void CArchView::OnArchUpdate(DWORD hint, const CPosition* position) {
    if (hint == HINT_SCROLLPOS) {
        if (!position) return;
        m_nScrollPos = std::clamp<int>(position->x, 0, m_nLatestStart / std::max(1, m_ticks.tick));
        UpdateScrollBar();
        Refresh(false);
        return;
    }
    LayoutPane();
}

CPosition CArchView::GetScrollPosition() const { return {m_nScrollPos, 0}; }

// Sets the two measures that both layout and drawing rely on, and leaves the font selected in the
// context. The lower bound of 1 keeps later sizes and steps from collapsing to zero.
void CArchView::MeasureFont(wxDC& dc, const wxFont& font) {
    dc.SetFont(font);
    wxCoord w = 0, h = 0, descent = 0, leading = 0;
    dc.GetTextExtent("X", &w, &h, &descent, &leading);
    m_nCharWidth = std::max(1, dc.GetCharWidth());
    m_nLineHeight = std::max(1, static_cast<int>(h + leading));
}

void CArchView::LayoutPane() {
    const CArchDoc& doc = m_doc.Core();
    const ArchDisplay& display = doc.Display();
    // Must be taken before m_ticks and m_nPrevWindow are replaced below, because the old position
    // only has a meaning in old ticks. Position 10 at tick 60 in a window of 1440 has its middle
    // at 600 + 720 = 1320 minutes; a new window of 480 then starts at 1320 - 240 = 1080.
    const int middle = m_nScrollPos * m_ticks.tick + m_nPrevWindow / 2;

    m_nPaneKind = m_nPaneIndex >= 0 ? display.paneKind[m_nPaneIndex & 1] : -1;
    m_font = ProgramFont();
    m_titleFont = BoldOf(m_font);
    {
        wxClientDC dc(this);
        MeasureFont(dc, m_font);
    }
    const wxSize client = GetClientSize();
    // Leaves seven characters at the left for the value labels, two lines above for the title and
    // unit, and two and a half lines below for the two rows of time labels.
    m_rcPlot = wxRect(wxPoint(7 * m_nCharWidth, 2 * m_nLineHeight),
                      wxPoint(client.x - 2 * m_nCharWidth, client.y - m_nLineHeight * 5 / 2));
    const int window = std::max(1, display.timeWindow);
    // The last minute at which a full window still fits into the month: 30 days and a window of
    // 480 give 43200 - 480 = 42720. A window longer than the month gives 0 and so nothing to
    // scroll.
    m_nLatestStart = std::max(0, doc.DaysOfMonth() * 1440 - window);
    m_ticks = ComputeTimeTicks(m_rcPlot.GetWidth(), window, m_nCharWidth);

    int center = middle;
    // The first layout has no earlier middle to keep. It centres on the present minute when the
    // archive is of the current month, for instance 14 * 1440 + 630 = 20790 on the 15th at 10:30,
    // and otherwise begins at the start of the month. GetMonth counts from 0, hence the + 1.
    if (m_bNotLaidOut) {
        const wxDateTime now = wxDateTime::Now();
        center = now.GetYear() == doc.Year() && now.GetMonth() + 1 == doc.Month()
                     ? (now.GetDay() - 1) * 1440 + now.GetHour() * 60 + now.GetMinute()
                     : 0;
        m_bNotLaidOut = false;
    }
    int start = center - window / 2;
    if (start < 0 || m_nLatestStart == 0) start = 0;
    // Division rounds down to a whole tick, so the shown window begins on a tick: a start of 1085
    // at tick 60 becomes position 18, which is minute 1080.
    m_nScrollPos = std::min(start, m_nLatestStart) / m_ticks.tick;
    m_nPrevWindow = window;
    UpdateScrollBar();

    int yMin = 0, yMax = 0;
    // The value axis comes last, as it needs the plot height and line height found above.
    PaneValueRange(doc, m_nPaneKind, &yMin, &yMax);
    m_axis = ComputeValueAxis(yMin, yMax, m_rcPlot.GetHeight(), m_nLineHeight);
    Refresh(false);
}

void CArchView::UpdateScrollBar() {
    // With a latest start of 42720, a tick of 30 and 4 ticks per label, the range is 1424 and the
    // bar gets 1428, so that its thumb can reach position 1424 and no further.
    const int range = m_nLatestStart / std::max(1, m_ticks.tick);
    // The thumb is one label step wide; wx counts it into the range.
    SetScrollbar(wxHORIZONTAL, m_nScrollPos, m_ticks.labelTicks, range + m_ticks.labelTicks);
}

void CArchView::OnScrollEvent(wxScrollWinEvent& event) {
    if (event.GetOrientation() != wxHORIZONTAL) return;
    const wxEventType t = event.GetEventType();
    int pos = m_nScrollPos;
    if (t == wxEVT_SCROLLWIN_LINEUP) pos -= 1;
    else if (t == wxEVT_SCROLLWIN_LINEDOWN) pos += 1;
    else if (t == wxEVT_SCROLLWIN_PAGEUP) pos -= m_ticks.labelTicks;
    else if (t == wxEVT_SCROLLWIN_PAGEDOWN) pos += m_ticks.labelTicks;
    else if (t == wxEVT_SCROLLWIN_THUMBTRACK) pos = event.GetPosition();
    else if (t == wxEVT_SCROLLWIN_TOP) pos = 0;
    else if (t == wxEVT_SCROLLWIN_BOTTOM) pos = m_nLatestStart / std::max(1, m_ticks.tick);
    else return;  // the thumb's release moves nothing
    OnScrollBy(pos);
}

// Takes an absolute position in ticks, not a distance. Update paints at once, so the graph keeps
// up with a dragged thumb or a held key instead of waiting for the queued repaint.
void CArchView::OnScrollBy(int newPos) {
    newPos = std::clamp(newPos, 0, m_nLatestStart / std::max(1, m_ticks.tick));
    if (newPos == m_nScrollPos) return;
    ScrollToPosition(newPos, 0);
    Update();
}

// Does not clamp x, so the caller has to pass a position within the range, as OnScrollBy does.
// Returning on an unchanged position avoids a needless repaint and hint.
void CArchView::ScrollToPosition(LONG x, LONG y) {
    (void)y;
    if (x == m_nScrollPos) return;
    m_nScrollPos = static_cast<int>(x);
    UpdateScrollBar();
    Refresh(false);
    // The position lives on the stack for the length of this call. The sender is passed so that
    // the hint goes to the other graph alone.
    if (m_doc.Core().Display().syncScroll) {
        const CPosition position{x, 0};
        m_doc.SyncGraphViews(this, &position);
    }
}

void CArchView::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    Draw(dc, false);
}

void CArchView::DrawPane(wxDC& dc) { Draw(dc, false); }

void CArchView::DrawBackground(wxDC& dc, const wxRect& box) {
    const Settings& s = AppSettingsOrDefaults();
    dc.SetPen(*wxTRANSPARENT_PEN);
    if (s.nBackgroundMode == 0) {
        dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
        dc.DrawRectangle(box);
        return;
    }
    const CMainFrame* main = CMainFrame::Get();
    const wxBitmap* picture =
        main && main->GetClientWindow() ? &main->GetClientWindow()->GetBackgroundBitmap() : nullptr;
    // The shift below depends on the plot width and ticks, so the picture waits for the first
    // layout. When any condition fails, the plain grey at the end is used.
    if (s.nBackgroundMode == 2 && s.bArchiveBackground && !m_bNotLaidOut && picture && picture->IsOk()) {
        // The picture moves with the data.
        const int window = std::max(1, m_doc.Core().Display().timeWindow);
        // The number of pixels by which the data has moved from the start of the month. With a
        // plot 960 wide, a window of 480 and a start at minute 1080 it is 2160; a picture 800 wide
        // is then tiled from x = -(2160 % 800) = -560, which leaves no gap at the left edge.
        const long long shift =
            static_cast<long long>(m_rcPlot.GetWidth()) * m_ticks.tick * m_nScrollPos / window;
        const int w = picture->GetWidth(), h = picture->GetHeight();
        int x0 = -static_cast<int>(shift % w);
        for (int y = 0; y < box.GetBottom() + 1; y += h)
            for (int x = x0; x < box.GetRight() + 1; x += w) dc.DrawBitmap(*picture, x, y);
        return;
    }
    dc.SetBrush(wxBrush(wxColour(0xC0, 0xC0, 0xC0)));
    dc.DrawRectangle(box);
}

void CArchView::Draw(wxDC& dc, bool printing) {
    const wxSize client = printing ? wxSize() : GetClientSize();
    if (!printing) DrawBackground(dc, wxRect(client));
    // A plot lower than one text line or narrower than six characters has no room for axes, so the
    // pane shows just its background.
    if (m_nPaneIndex < 0 || m_rcPlot.GetHeight() < m_nLineHeight || m_rcPlot.GetWidth() < 6 * m_nCharWidth) return;
    const CArchDoc& doc = m_doc.Core();
    const ArchDisplay& display = doc.Display();
    const int penWidth = printing ? std::max(1, static_cast<int>(m_printScale)) : 1;
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(*wxBLACK);

    // Title.
    const int window = std::max(1, display.timeWindow);
    const int start = GetWindowStart();
    // The title names the smallest period that holds the window's length: month, week, day or
    // hour. Weeks are counted from the first of the month, not by the calendar. Start minute 21000
    // gives week 21000 / 10080 + 1 = 3, day 21000 / 1440 + 1 = 15 and, for a window of an hour or
    // less, hour 840 / 60 = 14.
    wxString period;
    if (window > 10080)
        period = Utf8(res::FormatString(58103, doc.Month(), doc.Year()));
    else if (window > 1440)
        period = Utf8(res::FormatString(58104, start / 10080 + 1, doc.Month(), doc.Year()));
    else if (window > 60)
        period = Utf8(res::FormatString(58105, start / 1440 + 1, doc.Month(), doc.Year()));
    else
        period = Utf8(res::FormatString(58106, start / 1440 + 1, doc.Month(), doc.Year(), (start % 1440) / 60));
    const wxString title = LoadText(KindTitleId(m_nPaneKind)) + ": " + period;
    dc.SetFont(printing ? m_printTitleFont : m_titleFont);
    dc.SetTextForeground(doc.focusedPane == m_nPaneIndex + 1 ? *wxBLACK : wxColour(0x80, 0x80, 0x80));
    const wxSize titleSize = dc.GetTextExtent(title);
    dc.DrawText(title, m_rcPlot.GetLeft() + m_rcPlot.GetWidth() / 2 - titleSize.x / 2,
                m_rcPlot.GetTop() - m_nLineHeight * 3 / 2 - titleSize.y / 2);
    dc.SetTextForeground(*wxBLACK);
    dc.SetFont(printing ? m_printFont : m_font);

    // The value axis has to come before the time axis, which takes its line width from the pen
    // that this call leaves in the context.
    DrawValueAxis(dc, printing);
    DrawTimeAxis(dc);
    DrawSeries(dc, penWidth);
}

void CArchView::DrawValueAxis(wxDC& dc, bool printing) {
    const CArchDoc& doc = m_doc.Core();
    const int mode = doc.Display().consumptionMode;
    const int left = m_rcPlot.GetLeft(), top = m_rcPlot.GetTop(), bottom = m_rcPlot.GetBottom() + 1;
    const int right = m_rcPlot.GetRight() + 1;
    const int cw = m_nCharWidth, lh = m_nLineHeight;
    const int axisWidth = printing ? std::max(1, static_cast<int>(m_printScale)) : 1;
    const wxPen axisPen(*wxBLACK, axisWidth);
    const wxPen minorPen(printing ? wxColour(0xC0, 0xC0, 0xC0) : wxColour(0x80, 0x80, 0x80), 1, wxPENSTYLE_DOT);
    const wxPen majorPen(*wxBLACK, 1, wxPENSTYLE_DOT);
    dc.SetPen(axisPen);
    dc.DrawLine(left, top - lh, left, bottom);

    const long long range = std::max(1, m_axis.yMax - m_axis.yMin);
    // Rounded down to whole pixels so that the grid lines are evenly spaced: a height of 407, a
    // step of 10 and a range of 200 give 20 pixels per step. DrawSeries repeats this rounding to
    // keep the curves on the grid.
    const long long pixelsPerStep = static_cast<long long>(m_rcPlot.GetHeight()) * m_axis.step / range;
    int k = 0;
    for (long long v = m_axis.yMin; v <= m_axis.yMax; v += m_axis.step, ++k) {
        const int y = bottom - static_cast<int>(k * pixelsPerStep);
        // The lowest value gets no grid line because the time axis runs there. Major lines are
        // chosen by the value itself and not by the count k, so they fall on multiples of
        // majorStep even when yMin is not one.
        if (v != m_axis.yMin) {
            dc.SetPen(v % m_axis.majorStep == 0 ? majorPen : minorPen);
            dc.DrawLine(left + cw, y, right, y);
        }
        // The regulation state has two texts, one for zero and one for any other value.
        // Consumption is written as it is or with a percent sign. The remaining kinds hold tenths
        // of a degree: 225 is labelled 22.5 and 220 becomes 22°.
        wxString label;
        if (m_nPaneKind == ARCHKIND_REGULATION)
            label = LoadText(v ? 58166 : 58167);
        else if (m_nPaneKind == ARCHKIND_CONSUMPTION)
            label = wxString::Format(mode == 0 ? "%lld" : "%lld%%", v);
        else if (v % 10 != 0)
            label = Utf8(platform::FormatNumber("%.1f", v / 10.0));
        else
            label = wxString::Format("%lld", v / 10) + wxString::FromUTF8("°");
        const wxSize size = dc.GetTextExtent(label);
        dc.DrawText(label, left - cw - size.x, y - lh / 2);
        dc.SetPen(axisPen);
        dc.DrawLine(left - cw + 1, y, left + cw - 2, y);
    }
    wxString unit;
    if (m_nPaneKind == ARCHKIND_CONSUMPTION)
        unit = mode == 0 ? "[j]" : "[%]";
    else if (m_nPaneKind != ARCHKIND_REGULATION)
        unit = wxString::FromUTF8("[°C]");
    if (!unit.empty()) dc.DrawText(unit, left - cw - dc.GetTextExtent(unit).x, top - 2 * lh);
}

void CArchView::DrawTimeAxis(wxDC& dc) {
    const CArchDoc& doc = m_doc.Core();
    const int window = std::max(1, doc.Display().timeWindow);
    const int left = m_rcPlot.GetLeft(), top = m_rcPlot.GetTop(), bottom = m_rcPlot.GetBottom() + 1;
    const int right = m_rcPlot.GetRight() + 1;
    const int cw = m_nCharWidth, lh = m_nLineHeight;
    const int tick = m_ticks.tick;
    const wxPen axisPen(*wxBLACK, dc.GetPen().GetWidth());
    const wxPen minorPen(wxColour(0x80, 0x80, 0x80), 1, wxPENSTYLE_DOT);
    const wxPen majorPen(*wxBLACK, 1, wxPENSTYLE_DOT);
    dc.SetPen(axisPen);
    dc.DrawLine(left, bottom, right, bottom);
    // Whole pixels per tick again, so the last tick can fall short of the right edge: 729 pixels,
    // a tick of 60 and a window of 480 give 91, and the eighth tick stands at 728.
    const int pixelsPerTick = static_cast<int>(static_cast<long long>(m_rcPlot.GetWidth()) * tick / window);
    const int start = GetWindowStart();
    const int endOfMonth = doc.DaysOfMonth() * 1440;
    // Counts both ends of the window, so a window of 480 with a tick of 60 draws nine ticks.
    for (int i = 0; i * tick <= window; ++i) {
        const int x = left + i * pixelsPerTick;
        const int t = start + i * tick;
        dc.SetPen(axisPen);
        dc.DrawLine(x, bottom + cw - 1, x, bottom - cw + 2);
        if (i != 0) {
            // Judged by the time within the month and not by i, so a major line stays at its hour
            // while the graph scrolls.
            dc.SetPen(t % (m_ticks.labelTicks * tick) == 0 ? majorPen : minorPen);
            dc.DrawLine(x, bottom - cw, x, top);
        }
        // Ticks of whole hours are labelled with the hour, finer ones with the minute. At a tick
        // of 15, minute 615 shows 15, while minute 600 shows 0 with 10h in the second row.
        const wxString first = tick % 60 == 0 ? wxString::Format("%dh", (t / 60) % 24) : wxString::Format("%d", t % 60);
        dc.DrawText(first, x - dc.GetTextExtent(first).x / 2, bottom + cw);
        wxString second;
        // Midnight carries the date of the day that begins. At the end of the month that is the
        // first of the next one, and month % 12 + 1 turns December into 1.
        if (t % 1440 == 0)
            second = t >= endOfMonth ? wxString::Format("1.%d.", doc.Month() % 12 + 1)
                                     : wxString::Format("%d.%d.", t / 1440 + 1, doc.Month());
        else if (t % 60 == 0 && tick < 60)
            second = wxString::Format("%dh", (t / 60) % 24);
        if (!second.empty()) dc.DrawText(second, x - dc.GetTextExtent(second).x / 2, bottom + cw + lh);
    }
}

void CArchView::DrawSeries(wxDC& dc, int penWidth) {
    const CArchDoc& doc = m_doc.Core();
    const ArchDisplay& display = doc.Display();
    const int window = std::max(1, display.timeWindow);
    const int w = display.thickLines ? 2 * penWidth : penWidth;
    const int pixelsPerTick = static_cast<int>(static_cast<long long>(m_rcPlot.GetWidth()) * m_ticks.tick / window);
    const int marker = 5 * pixelsPerTick / window >= 5 * w ? 3 * w : 0;
    // The scale is derived from the rounded pixels per tick and not from the plot width, so that a
    // value recorded at a tick's time is drawn exactly on that tick's line.
    GraphMapping mapping;
    mapping.windowStart = GetWindowStart();
    mapping.left = m_rcPlot.GetLeft();
    mapping.right = m_rcPlot.GetRight() + 1;
    mapping.pixelsPerMinute = static_cast<double>(pixelsPerTick) / m_ticks.tick;
    const int bottom = m_rcPlot.GetBottom() + 1;
    const long long range = std::max(1, m_axis.yMax - m_axis.yMin);
    // The rounded pixels per step divided by the step, as in DrawValueAxis: 20 pixels for a step
    // of 10 make 2 pixels per value. An unrounded scale would let the curves drift away from the
    // grid towards the top.
    const double pixelsPerValue =
        static_cast<double>(static_cast<long long>(m_rcPlot.GetHeight()) * m_axis.step / range) / m_axis.step;
    auto y = [&](int v) { return bottom - static_cast<int>((v - m_axis.yMin) * pixelsPerValue); };

    for (const auto& [address, item] : doc.Items()) {
        if (!item.visibleMask) continue;
        // The bound on ARCHIVE_VALUE_COUNT holds even if an item states more channels. Bit c of
        // visibleMask decides whether channel c is drawn.
        for (int c = 0; c < item.channelCount && c < ARCHIVE_VALUE_COUNT; ++c) {
            if (!(item.visibleMask >> c & 1)) continue;
            const wxColour colour = SeriesColour(item.colors[c]);
            dc.SetPen(wxPen(colour, w));
            dc.SetBrush(wxBrush(colour));
            const auto& pieces = m_cache.Columns(doc, m_nPaneKind, display.consumptionMode, address, c, mapping);
            const ColumnPiece* previous = nullptr;
            // Each piece stands for one pixel column. A line joins the last value of the previous
            // column to the first of this one unless the piece is not connected, which leaves a
            // gap in the curve; a vertical line then spans the column's lowest and highest value.
            for (const ColumnPiece& p : pieces) {
                if (p.connected && previous) dc.DrawLine(previous->x, y(previous->last), p.x, y(p.first));
                if (p.low != p.high) dc.DrawLine(p.x, y(p.low), p.x, y(p.high));
                if (p.marker && marker > 0) {
                    dc.DrawCircle(p.x, y(p.markerLow), marker);
                    if (p.markerHigh != p.markerLow) dc.DrawCircle(p.x, y(p.markerHigh), marker);
                }
                previous = &p;
            }
        }
    }
}

void CArchView::OnRightDown(wxMouseEvent& event) {
    SetFocus();
    if (CanSetGraphRange()) OnSettingsGraphRange();
    event.Skip();
}

void CArchView::OnSettingsGraphRange() {
    if (!CanSetGraphRange()) return;
    CArchDoc& doc = m_doc.Core();
    const GraphRangeLimits limits = GraphRangeLimitsOf(m_nPaneKind, doc.Display().consumptionMode);
    int fixedMin = 0, fixedMax = 0;
    const bool wasAuto = doc.Display().autoRange;
    // The fixed range is asked for with autoRange switched off, and the flag is put back before
    // the dialog opens, so cancelling leaves the mode unchanged.
    doc.Display().autoRange = false;
    PaneFixedRange(doc, m_nPaneKind, &fixedMin, &fixedMax);
    doc.Display().autoRange = wasAuto;
    CGraphRangeDlg dlg(this);
    dlg.m_nMin = static_cast<short>(fixedMin);
    dlg.m_nMax = static_cast<short>(fixedMax);
    dlg.m_nLower = static_cast<short>(limits.lower);
    dlg.m_nUpper = static_cast<short>(limits.upper);
    dlg.m_nScale = static_cast<short>(limits.scale);
    if (dlg.ShowModal() != wxID_OK) return;
    // The limits are stored for the kind, not for the pane. Automatic range is then switched off,
    // and the new layout derives the axis again.
    doc.SetYLimits(m_nPaneKind, dlg.m_nMin, dlg.m_nMax);
    doc.Display().autoRange = false;
    LayoutPane();
}

void CArchView::OnFileExport(const std::string* path) {
    if (m_nPaneIndex < 0) return;
    std::string file = path ? *path : std::string(res::LoadString(KindTitleId(m_nPaneKind))) + ".txt";
    // With a path the file is opened directly; otherwise the picker starts from the suggested name
    // and may change it. Without a writer the export ends before its options are asked for.
    auto writer = path ? OpenExportFileAt(this, file) : OpenExportFile(this, &file);
    if (!writer) return;
    CArchExportDlg dlg(this);
    dlg.Run();
    // Set after the options dialog has closed, so that the busy cursor covers just the building
    // and writing of the text.
    wxBusyCursor wait;
    ArchExportRequest request;
    request.kind = m_nPaneKind;
    request.windowStart = GetWindowStart();
    request.window = m_doc.Core().Display().timeWindow;
    request.step = dlg.m_nStep;
    request.allPoints = dlg.m_bAllPoints != FALSE;
    const std::string text = ArchiveExportText(m_doc.Core(), request);
    // A full disk is reported, not taken for a written file.
    if (!writer->Write(text.data(), text.size()) || !writer->Commit())
        MessageBoxTimed(this, 58153, 58023, MB_OK | MB_ICONERROR, kNoTimeout);
}

// The caller owns the printout. It keeps a reference to this pane, which must therefore outlive
// it.
wxPrintout* CArchView::CreatePrintout() { return new CArchPrintout(*this); }
