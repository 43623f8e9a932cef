// What one pass of a drawing pane hands to the unit and program renderers,
// without the device context and the font: the block position and size,
// the selection, the page fields of printing and the visible band, and the
// display options. The GUI side (units/gui/draw_context.h) adds the font.
//
// Every renderer runs in one of three passes over the same code: a layout
// pass that only measures (bDraw false), a screen pass and a printer pass
// that draws one page. Renderers return their size in cx and cy and leave x
// and y as they found them; the caller stacks blocks downwards.
#pragma once

#include <string>

#include "platform/win_types.h"

using COLORREF = DWORD;  // 0x00BBGGRR

// A rectangle by its edges; right and bottom lie just outside it.
struct DrawRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

struct DrawPoint {
    int x = 0;
    int y = 0;
    bool operator==(const DrawPoint&) const = default;
};

// The display settings the renderers read.
struct DRAWOPTIONS {
    bool bShowProgramTable = true;
    bool bShowProgramGraph = true;
    int nGraphSize = 7;  // graph height in text lines
    bool bShowTemperatureBars = true;
    bool bShowParentProgramState = true;  // level state indicator of each row
    bool bShowControlState = true;        // control colour box of each row
};

// A record whose name a renderer shows: the group heading a group drawing,
// or the document program in force for a room (key = the program's key, the
// id its unit slot carries).
struct StatusRecord {
    WORD key = 0;
    std::string name;
};

struct DRAWPASS {
    int x = 0;   // left edge of the block, in content coordinates
    int y = 0;   // top edge of the block
    int cx = 0;  // in: the indent unit (average character width); out: the block's width
    int cy = 0;  // in: the line height; out: the block's height
    // What of a unit to draw: 0 the whole unit, -k the rooms of group k,
    // n > 0 the room or device n - 1 with its detail block (the unit
    // renderers turn it into the zero-based index).
    int nSel = 0;
    int nPrintPage = 0;   // zero-based page being printed
    int nPage = 0;        // page on which the current band lies
    int nPageTop = 0;     // content y at which page nPage starts
    int nPageHeight = 1;  // usable height of one printed page
    // The visible band of content: the clip box on screen; when printing,
    // the band of the page being printed (the view sets it to (0, page
    // height) for the first page).
    DrawRect rcClip;
    bool bDraw = false;      // false in the layout pass: measure only
    bool bPrinting = false;  // the device context is a printer
    bool bConsumption = false;
    const StatusRecord* pRecord = nullptr;
    DRAWOPTIONS options;
    // Set by a unit renderer while it draws the block of a unit that does
    // not answer in grey: its highlights keep the grey (StatusErrorColour).
    bool bGreyed = false;
};

// Whether the band of content from top with height is drawn in this pass;
// while printing it also advances the page counter. Bands are never split: a
// band that crosses the page end opens the next page whole, and
// *pViewportTop is then set to the content y that must come to the top of
// the printed area (left alone otherwise). Renderers ask in content order.
bool IsBandVisible(DRAWPASS& pass, int top, int height, int* pViewportTop);
