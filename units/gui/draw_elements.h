// The small graphic elements of the unit drawings: the level state indicator,
// the framed colour box, a text on a circle, and the horizontal temperature
// bar and round temperature gauge. Values are tenths of a degree; the bar
// and the gauge take the range of the device they show (StatusRange).
#pragma once

#include <wx/font.h>
#include <wx/string.h>

#include "units/draw_pass.h"
#include "units/program.h"
#include "units/status_snapshot.h"

class wxDC;

// Loads the state pictures of both families, once; later calls do nothing.
// The first indicator drawn calls it, on the user-interface thread: the unit
// objects themselves have no display.
void LoadStateBitmaps();

// The level state indicator of the family's table (older: 0-2 overlay
// level off, set up, running; G: 0-2 exchange, 3-5 overlay, 6-8 telephone
// level) in the rectangle: the shaded picture on displays of more than 8 bits
// per pixel, a flat circle of the state's colour on others; always outlined
// in black. The depth is the device context's unless given.
void DrawStateLed(wxDC& dc, const DrawRect& rect, UnitFamily family, int state);
void DrawStateLed(wxDC& dc, const DrawRect& rect, UnitFamily family, int state, int depth);

// A box filled with the colour (without its right and bottom edge), framed
// in the shadow and highlight colours.
void DrawColorBox(wxDC& dc, const DrawRect& rect, COLORREF colour, bool printing);

// A text placed at the angle on a circle around (cx, cy); which corner of
// the text lies there follows from the angle and the flag
// (AngledLabelAlignment).
void DrawAngledLabel(wxDC& dc, int cx, int cy, UINT angle, UINT radius, const wxString& text, bool flag);

// Where the actual and the required value lie in the range, as a bar with
// the range's ends written beside it. On return rect.right has moved right
// by three average character widths of the bar's font.
void DrawTemperatureBar(wxDC& dc, DrawRect& rect, const DEVICERANGE& range, int actual, int required,
                        const wxFont& font, bool printing);

// The same as a ring sector of sweep degrees centred on 12 o'clock, its ring
// thickness percent of the outer radius. On return rect.right is the gauge's
// right edge; with draw false it only sizes itself.
void DrawTemperatureGauge(wxDC& dc, DrawRect& rect, const DEVICERANGE& range, UINT sweep, UINT thickness,
                          int actual, int required, const wxFont& font, bool draw);
