/*
 * Draws the state indicator, colour box, circular labels, temperature bar and gauge, all through a
 * caller's wxDC whose pen, brush, font and text settings are put back afterwards. Bar and gauge
 * share one scheme: both values are clamped to the range, sorted into a lower and a higher one,
 * and the range is filled in three parts, below, between and above them. Each part is filled
 * before the text that lies on it. The indicator pictures live in one static array, filled on
 * first use.
 */
#include "units/gui/draw_elements.h"

#include <wx/dc.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/gui/transparent_bitmap.h"
#include "platform/number_format.h"
#include "units/draw_geometry.h"
#include "units/gui/draw_context.h"

namespace {

struct LedEntry {
    // Resource id of the picture, which is also the key StatePicture searches for.
    unsigned bitmap;
    COLORREF flat;  // on displays of 8 bits or less
};

// The state is the index. COLORREF keeps red in the low byte, so 0x00FFFF is yellow and 0xFF0000
// is blue.
const LedEntry kOlderLeds[] = {{182, 0x008080}, {177, 0x00FFFF}, {176, 0x00FF00}};
const LedEntry kGLeds[] = {{182, 0x808080}, {188, 0xFF0000}, {189, 0xFFFF00}, {182, 0x808080}, {177, 0x00FFFF},
                           {176, 0x00FF00}, {182, 0x808080}, {178, 0x0000FF}, {186, 0xFF00FF}};
constexpr unsigned kStatePictures[] = {176, 177, 178, 182, 186, 188, 189};

// The pictures, shared by every drawing of both families.
CTransparentBitmap* StatePicture(unsigned id) {
    // Static, so the returned pointers stay valid between calls; the array runs parallel to
    // kStatePictures, and an id outside that list gives null.
    static CTransparentBitmap pictures[std::size(kStatePictures)];
    for (std::size_t i = 0; i < std::size(kStatePictures); ++i)
        if (kStatePictures[i] == id) return &pictures[i];
    return nullptr;
}

bool g_bStateBitmapsLoaded = false;

// The range ends and values as the bar and the gauge write them.
wxString DegreeText(int tenths) { return Wx(platform::FormatNumberG(tenths * 0.1) + "°"); }

// Keeps what an element changes on the device context and puts it back.
class DcState {
public:
    // Holds a reference to the device context, which must therefore outlive this object; the
    // destructor does the restoring, also on an early return.
    explicit DcState(wxDC& dc)
        : m_dc(dc),
          m_pen(dc.GetPen()),
          m_brush(dc.GetBrush()),
          m_font(dc.GetFont()),
          m_fore(dc.GetTextForeground()),
          m_back(dc.GetTextBackground()),
          m_mode(dc.GetBackgroundMode()) {}
    ~DcState() {
        m_dc.SetPen(m_pen);
        m_dc.SetBrush(m_brush);
        m_dc.SetFont(m_font);
        m_dc.SetTextForeground(m_fore);
        m_dc.SetTextBackground(m_back);
        m_dc.SetBackgroundMode(m_mode);
    }

private:
    wxDC& m_dc;
    wxPen m_pen;
    wxBrush m_brush;
    wxFont m_font;
    wxColour m_fore, m_back;
    int m_mode;
};

void FillSpan(wxDC& dc, int x0, int x1, const DrawRect& r, COLORREF colour) {
    // Equal ends are normal here: a value at the end of the range leaves its span without width.
    if (x1 <= x0) return;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ToColour(colour)));
    dc.DrawRectangle(x0, r.top, x1 - x0, r.Height());
}

// The ring between the two circles of the gauge from the offset a0 to a1
// (degrees from the start angle towards the end).
std::vector<wxPoint> RingSector(const GaugeGeometry& g, UINT a0, UINT a1) {
    constexpr double kDegree = 3.1415926535 / 180.0;
    const double outer = g.nRadius, inner = g.nRadius - g.nRing;
    std::vector<wxPoint> points;
    auto at = [&](double a, double radius) {
        // Offsets run clockwise while the angle is counter-clockwise from 3 o'clock, hence the
        // subtraction; the minus before the sine turns y upwards. With nStart 180, offset 90 gives
        // angle 90, straight above the centre.
        const double angle = (static_cast<double>(g.nStart) - a) * kDegree;
        points.emplace_back(static_cast<int>(std::lround(g.cx + std::cos(angle) * radius)),
                            static_cast<int>(std::lround(g.cy - std::sin(angle) * radius)));
    };
    // Out along the outer circle in one-degree steps and back along the inner one, giving a closed
    // outline. Offsets 10 to 12 yield outer points 10, 11, 12, then inner points 12, 11, 10. The
    // min and max make both runs hit their end exactly; a0 must not exceed a1.
    for (double a = a0;; a = std::min<double>(a + 1, a1)) {
        at(a, outer);
        if (a >= a1) break;
    }
    for (double a = a1;; a = std::max<double>(a - 1, a0)) {
        at(a, inner);
        if (a <= a0) break;
    }
    return points;
}

void FillSector(wxDC& dc, const GaugeGeometry& g, UINT a0, UINT a1, COLORREF colour) {
    if (a1 <= a0) return;  // both edges coincide: nothing to fill
    const std::vector<wxPoint> points = RingSector(g, a0, a1);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ToColour(colour)));
    dc.DrawPolygon(static_cast<int>(points.size()), points.data());
}

}  // namespace

void LoadStateBitmaps() {
    if (g_bStateBitmapsLoaded) return;
    // Set before loading, so a picture that fails to load is not tried again.
    g_bStateBitmapsLoaded = true;
    for (unsigned id : kStatePictures) StatePicture(id)->LoadFromResource(id);
}

void DrawStateLed(wxDC& dc, const DrawRect& rect, UnitFamily family, int state) {
    DrawStateLed(dc, rect, family, state, dc.GetDepth());
}

void DrawStateLed(wxDC& dc, const DrawRect& rect, UnitFamily family, int state, int depth) {
    const bool older = family == UnitFamily::Older;
    const int count = older ? static_cast<int>(std::size(kOlderLeds)) : static_cast<int>(std::size(kGLeds));
    // The state comes in unchecked and indexes the table: 0 to 2 are valid for the older family, 0
    // to 8 for G. Other values draw nothing.
    if (state < 0 || state >= count) return;
    const LedEntry& led = older ? kOlderLeds[state] : kGLeds[state];
    const int w = rect.Width(), h = rect.Height();
    if (w <= 0 || h <= 0) return;
    const wxPen oldPen = dc.GetPen();
    const wxBrush oldBrush = dc.GetBrush();
    dc.SetPen(wxPen(*wxBLACK, 1));
    if (depth > 8) {
        LoadStateBitmaps();
        // Without a usable picture the indicator is reduced to its black outline.
        if (CTransparentBitmap* picture = StatePicture(led.bitmap); picture && picture->IsOk())
            picture->DrawTransparent(dc, rect.left, rect.top, w, h);
        // The ellipse below must not paint over the picture, so it gets no filling here.
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
    } else {
        dc.SetBrush(wxBrush(ToColour(led.flat)));
    }
    dc.DrawEllipse(rect.left, rect.top, w, h);
    dc.SetPen(oldPen);
    dc.SetBrush(oldBrush);
}

void DrawColorBox(wxDC& dc, const DrawRect& rect, COLORREF colour, bool printing) {
    const wxPen oldPen = dc.GetPen();
    const wxBrush oldBrush = dc.GetBrush();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ToColour(colour)));
    // One pixel short at the right and bottom; the frame drawn next covers those edges.
    dc.DrawRectangle(rect.left, rect.top, rect.Width() - 1, rect.Height() - 1);
    Draw3dRect(dc, rect, ShadowColour(), HighlightColour(printing));
    dc.SetPen(oldPen);
    dc.SetBrush(oldBrush);
}

void DrawAngledLabel(wxDC& dc, int cx, int cy, UINT angle, UINT radius, const wxString& text, bool flag) {
    const DrawPoint p = AngledLabelPoint(cx, cy, angle, radius);
    const LabelAlignment align = AngledLabelAlignment(angle, flag);
    DrawTextAt(dc, text, p.x, p.y, align.bRightEdge, align.bBaseline);
}

void DrawTemperatureBar(wxDC& dc, DrawRect& rect, const DEVICERANGE& range, int actual, int required,
                        const wxFont& font, bool printing) {
    int cwBar = 0;
    {
        // This block ends before rect.right changes, so the device context is restored first;
        // cwBar is declared outside because it is needed after it.
        DcState state(dc);
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.SetFont(SmallFont(font));
        cwBar = dc.GetCharWidth();
        const int th = dc.GetCharHeight();

        // Centres the text, rounding an odd remainder up: height 20 and text height 13 give 4.
        int vOff = (rect.Height() - th + 1) / 2;
        DrawTextAt(dc, DegreeText(range.minimum), rect.left - 1, rect.top + vOff, true);
        DrawTextAt(dc, DegreeText(range.maximum), rect.right + 1, rect.top + vOff);
        dc.SetTextForeground(*wxBLACK);

        const DrawRect in{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
        vOff = (in.Height() - th + 1) / 2;
        const int ty = in.top + vOff;
        // A value outside the range is shown as the nearer end, in its text as well as its
        // position.
        const int a = ClampToRange(actual, range), r = ClampToRange(required, range);
        const int lo = std::min(a, r), hi = std::max(a, r);
        // Purple when the actual value is at or below the required one, red when it is above.
        const COLORREF middle = a <= r ? 0x800080 : 0x0000FF;
        const int loX = BarValueX(in.left, in.right, lo, range);
        const int hiX = BarValueX(in.left, in.right, hi, range);
        const wxString t1 = DegreeText(lo), t2 = DegreeText(hi);
        // Widths are estimated from the average character width, not measured; they only decide
        // whether a text fits.
        const int w1 = static_cast<int>(t1.length()) * cwBar, w2 = static_cast<int>(t2.length()) * cwBar;

        FillSpan(dc, in.left, loX, in, 0xFF0000);
        dc.SetTextForeground(*wxWHITE);
        bool pending = true;
        // The lower value prefers the first span, ending at its boundary. If it does not fit, it
        // stays pending for the middle span.
        if (loX - in.left > w1) {
            DrawTextAt(dc, t1, loX, ty, true);
            pending = false;
        }
        FillSpan(dc, loX, hiX, in, middle);
        // The higher value prefers the last span, which is filled further down, so here the lower
        // value may have the middle to itself. Otherwise both compete for the middle and the
        // higher one wins: with both texts 24 wide, a middle of 40 takes just the higher value,
        // and both need more than 48.
        if (in.right - hiX > w2) {
            if (pending && hiX - loX > w1) DrawTextAt(dc, t1, loX, ty);
        } else if (hiX - loX > w2) {
            DrawTextAt(dc, t2, hiX, ty, true);
            if (pending && hiX - loX > w1 + w2) DrawTextAt(dc, t1, loX, ty);
        }
        // Filled before its text, which is black because this span is white.
        FillSpan(dc, hiX, in.right, in, 0xFFFFFF);
        if (in.right - hiX > w2) {
            dc.SetTextForeground(*wxBLACK);
            DrawTextAt(dc, t2, hiX, ty);
        }

        dc.SetPen(wxPen(LightColour(), 1));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(in.left, in.top, in.Width(), in.Height());
        Draw3dRect(dc, rect, ShadowColour(), HighlightColour(printing));
    }
    // Reserves room for the maximum written to the right of the bar, measured in the small font;
    // the caller's rectangle is changed.
    rect.right += 3 * cwBar;
}

void DrawTemperatureGauge(wxDC& dc, DrawRect& rect, const DEVICERANGE& range, UINT sweep, UINT thickness,
                          int actual, int required, const wxFont& font, bool draw) {
    const GaugeGeometry g = ComputeGauge(rect, sweep, thickness);
    // Set before the draw test, so a measuring call reports the same right edge as a drawing one.
    rect.right = g.outer.right;
    if (!draw) return;

    DcState state(dc);
    dc.SetFont(SmallFont(font));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const UINT a = sweep;
    const UINT lr = static_cast<UINT>(g.nLabelRadius);
    DrawAngledLabel(dc, g.cx, g.cy, g.nStart, lr, DegreeText(range.minimum), a >= 180);
    DrawAngledLabel(dc, g.cx, g.cy, g.nEnd, lr, DegreeText(range.maximum), a < 180);
    dc.SetTextForeground(*wxBLACK);

    const int av = ClampToRange(actual, range), rv = ClampToRange(required, range);
    const int lo = std::min(av, rv), hi = std::max(av, rv);
    const COLORREF middle = av <= rv ? 0x800080 : 0x0000FF;
    // Offsets in degrees from the start of the sweep. The unsigned differences below need aLo <=
    // aHi <= a, or they would wrap to huge values.
    const UINT aLo = GaugeValueAngle(lo, a, range), aHi = GaugeValueAngle(hi, a, range);
    const wxString t1 = DegreeText(lo), t2 = DegreeText(hi);
    // Turns a clockwise offset into an angle on the circle. Adding 360 first keeps the unsigned
    // result from wrapping: start 30 and offset 90 give 300.
    auto direction = [&](UINT offset) { return (g.nStart + 360 - offset % 360) % 360; };
    // A label needs more than this much arc, whatever its text: 30 degrees for a sweep of 240.
    const UINT eighth = a / 8;
    dc.SetTextForeground(*wxWHITE);

    FillSector(dc, g, 0, aLo, 0xFF0000);
    bool pending = true;
    if (aLo > eighth) {
        DrawAngledLabel(dc, g.cx, g.cy, direction(aLo), lr, t1, false);
        pending = false;
    }
    FillSector(dc, g, aLo, aHi, middle);
    // Same choice as in the bar: the higher value goes into the last sector if that is large
    // enough, otherwise into the middle, where both labels together need more than two eighths.
    if (a - aHi > eighth) {
        if (pending && aHi - aLo > eighth) DrawAngledLabel(dc, g.cx, g.cy, direction(aLo), lr, t1, true);
    } else if (aHi - aLo > eighth) {
        DrawAngledLabel(dc, g.cx, g.cy, direction(aHi), lr, t2, false);
        if (pending && aHi - aLo > 2 * eighth) DrawAngledLabel(dc, g.cx, g.cy, direction(aLo), lr, t1, true);
    }
    FillSector(dc, g, aHi, a, 0xFFFFFF);
    if (a - aHi > eighth) {
        dc.SetTextForeground(*wxBLACK);
        DrawAngledLabel(dc, g.cx, g.cy, direction(aHi), lr, t2, true);
    }

    // The outline comes last, so that the sector fillings do not cover it.
    const std::vector<wxPoint> outline = RingSector(g, 0, a);
    dc.SetPen(wxPen(*wxBLACK, 1));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawPolygon(static_cast<int>(outline.size()), outline.data());
}
