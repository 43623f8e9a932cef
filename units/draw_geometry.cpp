/*
 * Converts times, values and angles into pixel positions and colours, and decides which bands of a
 * drawing are visible. TimeToX and ValueToY place a point on the program graph, and PointToProgram
 * goes back from a pixel to hour, minute and value. Bar and gauge positions clamp the value to its
 * range first; the angle from GaugeValueAngle is then counted clockwise from the nStart that
 * ComputeGauge gives. The only state changed is the caller's DRAWPASS, whose page fields advance
 * while printing, so bands must be passed from top to bottom.
 */
#include "units/draw_geometry.h"

#include <algorithm>
#include <cmath>

// COLORREF holds blue in the high byte and red in the low one, so 0xCC6600 is a blue and 0x0033CC
// a red.
const COLORREF g_aGraphColours[kGraphColourCount] = {0xCC6600, 0xCC0033, 0xCC0070, 0xCC0099, 0xC000C0,
                                                      0x9900CC, 0x6600CC, 0x3300CC, 0x0033CC};

namespace {

constexpr double kDegree = 3.1415926535 * (1.0 / 180.0);

double Tan(int degrees) { return std::tan(degrees * kDegree); }

}  // namespace

bool IsBandVisible(DRAWPASS& p, int top, int height, int* pViewportTop) {
    if (!p.bDraw) return false;
    // On screen a partial overlap is enough; a band that merely touches the clip edge is not
    // drawn.
    if (!p.bPrinting) return p.rcClip.top < top + height && p.rcClip.bottom > top;
    // A band that would cross the page end opens the next page at its own top, so it is not split.
    // With page top 0 and height 1000, a band at 950 of height 100 starts a page at 950. Clip and
    // viewport move only when that page is the one being printed.
    if (top + height > p.nPageTop + p.nPageHeight) {
        ++p.nPage;
        p.nPageTop = top;
        if (p.nPage == p.nPrintPage) {
            if (pViewportTop) *pViewportTop = top;
            p.rcClip.top = p.nPageTop;
            p.rcClip.bottom = p.nPageTop + p.nPageHeight;
            return true;
        }
    }
    return p.rcClip.top <= top && p.rcClip.bottom >= top + height;
}

COLORREF LightenColor(COLORREF colour) {
    COLORREF out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const unsigned c = (colour >> shift) & 0xFF;
        // 0x0033CC becomes 0x0066FF: 0x33 doubles, 0xCC saturates.
        out |= static_cast<COLORREF>(c < 128 ? 2 * c : 255) << shift;
    }
    return out == 0 ? 0xFF00FF : out;
}

COLORREF StatusErrorColour(COLORREF textColour, bool unitGreyed) {
    return unitGreyed ? textColour : LightenColor(textColour);
}

// The day's 1440 minutes spread over w - 5 pixels from x = 3. At w = 293, 6:00 gives 360 * 288 /
// 1440 + 3 = 75.
int TimeToX(int w, int hour, int minute) { return (hour * 60 + minute) * (w - 5) / 1440 + 3; }

int ValueToY(int type, int h, int value) {
    if (!IsValidProgramType(type)) return 3;
    const VALUESCALE& s = g_aValueScale[type];
    // The maximum lies at y = 3 and the minimum at h - 2, since y grows downward.
    return (s.maximum - value) * (h - 5) / (s.maximum - s.minimum) + 3;
}

BOOL PointToProgram(int type, int x, int y, int w, int h, UINT* pHour, UINT* pValue, UINT* pMinute) {
    if (x < 0 || x > w || y < 0 || y > h) return FALSE;
    // Without a plot area there is no time or value to find (and the
    // divisions below would be by zero or negative).
    if (w <= 5 || h <= 5 || !IsValidProgramType(type)) return FALSE;
    const VALUESCALE& s = g_aValueScale[type];
    const int hour = std::clamp((x - 2) * 24 / (w - 5), 0, 24);
    *pHour = static_cast<UINT>(hour);
    if (pMinute) {
        // A day has 288 steps of five minutes. At w = 293, x = 80 is step 78, or 390 minutes,
        // giving hour 6 and minute 30. Left of x = 2 and at hour 24 the minute is forced to 0.
        const int minute = ((x - 2) * 288 / (w - 5)) * 5 % 60;
        *pMinute = minute < 0 || hour >= 24 || x < 2 ? 0u : static_cast<UINT>(minute);
    }
    const int step = s.scale < -1 ? 5 : 1;
    // Dividing by the step before scaling makes the drop from the maximum a whole number of steps.
    // A span of 100 with step 5, h = 105 and y = 52 gives 20 * 50 / 100 = 10 steps, so 50 below
    // the maximum.
    int value = s.maximum - ((s.maximum - s.minimum) / step * (y - 2) / (h - 5)) * step;
    if (type == PROGTYPE_SWITCH)
        value = 2 * value < kSwitchOff + kSwitchOn ? kSwitchOff : kSwitchOn;
    else
        value = std::clamp<int>(value, s.minimum, s.maximum);
    *pValue = static_cast<UINT>(value);
    return TRUE;
}

// Each side covers 90 degrees and the offset scales with that side's half length, so 45 degrees
// meets the top right corner even when the rectangle is not square. Adding 270 makes the tangent
// measure from the vertical for the top and bottom sides.
DrawPoint GetRectPointAtAngle(const DrawRect& r, UINT angle) {
    const int hw = (r.right - r.left) / 2;
    const int hh = (r.bottom - r.top) / 2;
    const int a = static_cast<int>(angle % 360);
    auto offset = [](double v) { return static_cast<int>(v); };  // truncated toward zero
    if (a <= 45 || a > 315) return {r.right, r.top + hh - offset(Tan(a) * hh)};
    if (a <= 135) return {r.left + hw - offset(Tan(a + 270) * hw), r.top};
    if (a <= 225) return {r.left, r.top + hh + offset(Tan(a) * hh)};
    return {r.left + hw + offset(Tan(a + 270) * hw), r.bottom};
}

DrawPoint AngledLabelPoint(int cx, int cy, UINT angle, UINT radius) {
    const double rad = static_cast<int>(angle) * kDegree;
    return {cx + static_cast<int>(std::cos(rad) * radius), cy - static_cast<int>(std::sin(rad) * radius)};
}

// In each quadrant the two flag values pick opposite corners of the text; neighbouring quadrants
// use the other diagonal.
LabelAlignment AngledLabelAlignment(UINT angle, bool flag) {
    const UINT a = angle % 360;
    const bool risingQuadrant = (a >= 90 && a < 180) || a >= 270;
    if (risingQuadrant) return flag ? LabelAlignment{false, true} : LabelAlignment{true, false};
    return flag ? LabelAlignment{false, false} : LabelAlignment{true, true};
}

int ClampToRange(int value, const DEVICERANGE& range) { return std::clamp<int>(value, range.minimum, range.maximum); }

int BarValueX(int left, int right, int value, const DEVICERANGE& range) {
    if (range.span <= 0) return left;
    const int x = left + (ClampToRange(value, range) - range.minimum) * (right - left) / range.span;
    // The span may be smaller than maximum - minimum, so even a clamped value can pass the right
    // end.
    return std::min(x, right);
}

UINT GaugeValueAngle(int value, UINT sweep, const DEVICERANGE& range) {
    if (range.span <= 0) return 0;
    // Clamping first keeps the difference from going negative before the unsigned cast. 200 above
    // the minimum with span 800 and sweep 240 gives 60.
    const UINT a = static_cast<UINT>(ClampToRange(value, range) - range.minimum) * sweep / static_cast<UINT>(range.span);
    return std::min(a, sweep);
}

GaugeGeometry ComputeGauge(const DrawRect& rect, UINT sweep, UINT thickness) {
    GaugeGeometry g;
    const double height = rect.bottom - rect.top;
    const int a = static_cast<int>(sweep);
    const int p = static_cast<int>(thickness);
    // Up to a half circle the inner ends of the ring are lowest, above the centre; beyond it the
    // outer ends are, below the centre. The radius makes that lowest point fill the height: sweep
    // 240 and height 150 give 150 / 1.5 = 100.
    if (a <= 180)
        g.nRadius = static_cast<int>(height / (1.0 - std::sin(((180 - a) / 2) * kDegree) * (100 - p) * 0.01));
    else
        g.nRadius = static_cast<int>(height / (1.0 + std::sin(((a - 180) / 2) * kDegree)));
    const int r = g.nRadius;
    g.outer = {rect.left, rect.top, rect.left + 2 * r, rect.top + 2 * r};
    g.cx = rect.left + r;
    g.cy = rect.top + r;
    g.nRing = r * p / 100;
    g.inner = {g.outer.left + g.nRing, g.outer.top + g.nRing, g.outer.right - g.nRing, g.outer.bottom - g.nRing};
    g.nLabelRadius = (200 - p) * r / 200;
    // 450 is 12 o'clock plus a full turn, which keeps the unsigned subtraction for the end from
    // wrapping. Sweep 240 gives start 210 and end 330.
    g.nStart = (450 + sweep / 2) % 360;
    g.nEnd = (450 + sweep / 2 - sweep) % 360;
    return g;
}
