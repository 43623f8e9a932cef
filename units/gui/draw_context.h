// The drawing context of the unit and program renderers, and the small
// helpers they share on a wxDC.
//
// How a drawing pane uses the renderers (units/gui/unit_status_drawing.h,
// units/gui/program_drawing.h):
//   - it runs three passes over the same code: a layout pass (bDraw false)
//     that only measures, a screen pass into an off-screen bitmap (rcClip =
//     the clip box) and a printer pass for one page (bPrinting, nPrintPage,
//     nPageHeight; rcClip = (0, page height) for the first page);
//   - it fills one DRAWCONTEXT per pass: x = the average character width
//     cw, y = half the line height lh, font = the pane's font, options from
//     the settings (DrawOptionsFrom), bConsumption from the document;
//   - before each block it sets cx = cw and cy = lh (and nSel, pRecord);
//     the renderer returns the block's width and height in cx and cy, and
//     the pane adds cy to y.
// Renderers read only a snapshot of what they draw (TakeStatusSnapshot,
// units/status_snapshot.h), so no unit lock is held while drawing.
#pragma once

#include <wx/colour.h>
#include <wx/font.h>

#include <string>

#include "units/draw_pass.h"

class wxDC;
struct Settings;

struct DRAWCONTEXT : DRAWPASS {
    wxFont font;  // the font of the pass: screen or printer font
};

DRAWOPTIONS DrawOptionsFrom(const Settings& settings);

// The band test of units/draw_pass.h on the pane's device context: the first
// band of the printed page moves the viewport so that it lands at the top of
// the page area.
bool IsPrintBandVisible(wxDC& dc, DRAWCONTEXT& ctx, int top, int height);

// The font with its weight doubled (at most 1000), and at 8/10 of its size.
wxFont BoldFont(const wxFont& font);
wxFont SmallFont(const wxFont& font);

inline wxColour ToColour(COLORREF c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
inline COLORREF ToColorref(const wxColour& c) {
    return static_cast<COLORREF>(c.Red()) | static_cast<COLORREF>(c.Green()) << 8 | static_cast<COLORREF>(c.Blue()) << 16;
}

// Texts of the string table and of the model are UTF-8.
inline wxString Wx(const std::string& utf8) { return wxString::FromUTF8(utf8.c_str()); }

// The system colours of 3-D frames; on a printer the highlight edges are
// drawn in the shadow colour too.
wxColour FaceColour();
wxColour ShadowColour();
wxColour HighlightColour(bool printing);
wxColour LightColour();

// A frame of one-pixel lines along the inside of rect: top and left in one
// colour, bottom and right in the other.
void Draw3dRect(wxDC& dc, const DrawRect& rect, const wxColour& topLeft, const wxColour& bottomRight);

// Text whose given corner lies at (x, y): its left or right edge, its top or
// its baseline. Returns the text's width.
int DrawTextAt(wxDC& dc, const wxString& text, int x, int y, bool rightEdge = false, bool baseline = false);
