// The arithmetic of the unit and program drawings, apart from any device
// context: colours, the program graph's geometry, points on circles and
// rectangles, and where a value lies on a temperature bar or gauge.
#pragma once

#include "platform/win_types.h"
#include "units/draw_pass.h"
#include "units/program.h"

// Each channel below 128 doubled, the others 255; black (which would stay
// black) becomes magenta.
COLORREF LightenColor(COLORREF colour);

// The colour of an error text ("Chyba") or of the value in force in a
// status block. A unit that does not answer draws its whole block in grey
// already; lightening that grey would give white on the light face colour,
// so these texts keep the grey.
COLORREF StatusErrorColour(COLORREF textColour, bool unitGreyed);

// The nine colours of the hourly bar graph, cold to warm, and the area
// colour of segment graphs.
inline constexpr int kGraphColourCount = 9;
extern const COLORREF g_aGraphColours[kGraphColourCount];
inline constexpr COLORREF kGraphAreaColour = 0xC0FFFF;

// ---- Program graph in a w x h client area with a 3-pixel margin -----------
int TimeToX(int w, int hour, int minute);
// With the type's raw minimum and maximum.
int ValueToY(int type, int h, int value);
// The time and value at a point of the graph. FALSE outside 0..w, 0..h, and
// for an area too small to hold a plot (w or h of 5 or less). The hour is
// kept to 0..24, so x = 2 gives 0:00 and x = w gives 24:00 at any width;
// minute is asked only when pMinute is given. Switch values snap to the
// nearer of 'V' and 'Z', the others are clamped to the type's range.
BOOL PointToProgram(int type, int x, int y, int w, int h, UINT* pHour, UINT* pValue, UINT* pMinute);

// ---- Circles and rectangles -------------------------------------------------
// Angles are whole degrees counter-clockwise from 3 o'clock, y growing down.
// The point where a ray from the rectangle's centre meets its border.
DrawPoint GetRectPointAtAngle(const DrawRect& rect, UINT angle);
// The point at the angle on a circle of the radius around (cx, cy).
DrawPoint AngledLabelPoint(int cx, int cy, UINT angle, UINT radius);
// Which corner of a text lies on that point: its left or right edge, its top
// or its baseline, chosen by the angle and the caller's flag.
struct LabelAlignment {
    bool bRightEdge;
    bool bBaseline;
    bool operator==(const LabelAlignment&) const = default;
};
LabelAlignment AngledLabelAlignment(UINT angle, bool flag);

// ---- Temperature bar and gauge ---------------------------------------------
// The values are tenths of a degree.
int ClampToRange(int value, const DEVICERANGE& range);
// The x of a value on the bar's inner rectangle [left, right): values are
// clamped to the range, and values past minimum + span (boilers above
// 80.0 °C) stay at the right end.
int BarValueX(int left, int right, int value, const DEVICERANGE& range);
// The angle of a value from the gauge's start (0 at the minimum, sweep at
// the end of the sector), clamped like the bar.
UINT GaugeValueAngle(int value, UINT sweep, const DEVICERANGE& range);

// The geometry of a gauge drawn in rect: a ring sector of sweep degrees
// centred on 12 o'clock, the ring thickness percent of the outer radius,
// whose lowest point lies on the rectangle's bottom.
struct GaugeGeometry {
    int nRadius = 0;       // outer radius R
    int nRing = 0;         // ring width d
    int nLabelRadius = 0;  // the middle of the ring
    DrawRect outer;        // bounding square of the outer circle
    DrawRect inner;        // bounding square of the inner circle
    int cx = 0, cy = 0;    // centre
    UINT nStart = 0;       // angle of the minimum (left end)
    UINT nEnd = 0;         // angle of the maximum (right end)
};
GaugeGeometry ComputeGauge(const DrawRect& rect, UINT sweep, UINT thickness);
