// A program drawn as a table of its values and as a graph over the 24 hours
// of the day: the print form of a document program, the profile that the
// unit detail blocks show, and the bare graph that the program editors draw
// in their own windows.
#pragma once

#include <wx/font.h>

#include "platform/win_types.h"
#include "units/draw_pass.h"

class wxDC;
class CProgram;
struct DRAWCONTEXT;

// The graph alone, filling rect: a sunken frame, and inside it the area
// under the step line of a segment program (types 1-3) with its grid, or
// the bar graph of an hourly program (type 0). data: 24 program bytes.
void DrawGraphArea(wxDC& dc, int type, const BYTE* data, const DrawRect& rect);

// The table (when ctx.options.bShowProgramTable) and the graph (when
// bShowProgramGraph) of 24 program bytes at (ctx.x, ctx.y); the value in
// force at nowMinutes (minute of the day) is drawn bold and lightened. The
// size drawn is returned in ctx.cx, ctx.cy. Null data draws nothing.
void DrawProfileGraph(wxDC& dc, int type, const BYTE* data, DRAWCONTEXT& ctx, const wxFont& bold, int nowMinutes);

// The print form of a program: "Program: " and its name, then its profile;
// its size in ctx.cx, ctx.cy. The program is the caller's copy.
void PrintProgram(wxDC& dc, DRAWCONTEXT& ctx, const CProgram& program, int nowMinutes);

// The minute of the day of the local time now, for the calls above.
int CurrentMinuteOfDay();
