// The status block of a control unit of either family on a wxDC: the whole
// unit (a header and a row per device), one group (the rows of the unit's
// devices in the group), or one device (its values, level states, a gauge
// and the program in force with its table and graph). The same call serves
// the layout, screen and printer pass (DRAWCONTEXT, units/gui/draw_context.h).
#pragma once

class wxDC;
class CControlUnit;
class CGControlUnit;
struct DRAWCONTEXT;
struct UnitStatusSnapshot;

// Draws or measures the block that ctx.nSel selects at (ctx.x, ctx.y) and
// returns its width and height in ctx.cx and ctx.cy; a positive nSel
// becomes the zero-based device index. ctx.pRecord: the group heading the
// block (the first unit of a group drawing), or the document program in
// force for the device. A missing snapshot (the unit's lock timed out) is an
// empty block: cy = 0, cx = -x.
void DrawUnitStatus(wxDC& dc, DRAWCONTEXT& ctx, const UnitStatusSnapshot* unit);

// The same of a unit: its snapshot is taken under its lock (at most 2000 ms)
// and drawn without it.
void DrawStatus(wxDC& dc, DRAWCONTEXT& ctx, CGControlUnit& unit);
void DrawStatus(wxDC& dc, DRAWCONTEXT& ctx, CControlUnit& unit);
