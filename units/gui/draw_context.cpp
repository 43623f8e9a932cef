/*
 * Turns the settings into drawing options and supplies the fonts, system colours and small wxDC
 * operations the renderers build on. Draw3dRect puts the pen back; DrawTextAt works with the font
 * and text colour already selected, so callers set those first.
 */
#include "units/gui/draw_context.h"

#include <wx/dc.h>
#include <wx/settings.h>

#include <algorithm>
#include <climits>

#include "foundation/settings/settings.h"

DRAWOPTIONS DrawOptionsFrom(const Settings& s) {
    DRAWOPTIONS o;
    o.bShowProgramTable = s.bShowProgramTable != 0;
    o.bShowProgramGraph = s.bShowProgramGraph != 0;
    o.nGraphSize = s.nGraphSize;
    o.bShowTemperatureBars = s.bShowTemperatureBars != 0;
    o.bShowParentProgramState = s.bShowParentProgramState != 0;
    o.bShowControlState = s.bShowControlState != 0;
    return o;
}

bool IsPrintBandVisible(wxDC& dc, DRAWCONTEXT& ctx, int top, int height) {
    // INT_MIN means "not set": the device origin moves only when IsBandVisible has written a top
    // here.
    int viewportTop = INT_MIN;
    const bool visible = IsBandVisible(ctx, top, height, &viewportTop);
    // The viewport origin is in device units, whatever scale the pane set.
    if (viewportTop != INT_MIN) dc.SetDeviceOrigin(0, -dc.LogicalToDeviceYRel(viewportTop));
    return visible;
}

wxFont BoldFont(const wxFont& font) {
    wxFont bold = font;
    // The cap is the top of the wx weight scale: 400 becomes 800, 700 stops at 1000.
    bold.SetNumericWeight(std::min(1000, font.GetNumericWeight() * 2));
    return bold;
}

wxFont SmallFont(const wxFont& font) {
    wxFont small = font;
    small.SetFractionalPointSize(font.GetFractionalPointSize() * 8.0 / 10.0);
    return small;
}

wxColour FaceColour() { return wxSystemSettings::GetColour(wxSYS_COLOUR_3DFACE); }
wxColour ShadowColour() { return wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW); }
wxColour HighlightColour(bool printing) {
    return printing ? ShadowColour() : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
}
wxColour LightColour() { return wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT); }

void Draw3dRect(wxDC& dc, const DrawRect& r, const wxColour& topLeft, const wxColour& bottomRight) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    const wxPen old = dc.GetPen();
    dc.SetPen(wxPen(topLeft, 1));
    // DrawLine leaves out its end point, so the top right and bottom left corner pixels go to the
    // second colour.
    dc.DrawLine(r.left, r.top, r.right - 1, r.top);
    dc.DrawLine(r.left, r.top, r.left, r.bottom - 1);
    dc.SetPen(wxPen(bottomRight, 1));
    dc.DrawLine(r.right - 1, r.top, r.right - 1, r.bottom);
    dc.DrawLine(r.left, r.bottom - 1, r.right, r.bottom - 1);
    dc.SetPen(old);
}

int DrawTextAt(wxDC& dc, const wxString& text, int x, int y, bool rightEdge, bool baseline) {
    wxCoord w = 0, h = 0, descent = 0;
    dc.GetTextExtent(text, &w, &h, &descent);
    // DrawText wants the top left corner. For y 100, height 16 and descent 4, baseline text starts
    // at 88.
    dc.DrawText(text, rightEdge ? x - w : x, baseline ? y - (h - descent) : y);
    return w;
}
