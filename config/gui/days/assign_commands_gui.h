// The day and week assignment commands of a set window with their dialogs,
// for a document of either family.
#pragma once

#include "platform/win_types.h"

class wxWindow;
class CUnitSetDocBase;

// The room day commands (32786-32795, 32862) and the group day commands
// (32796-32805, 32863); true when anything was assigned.
bool RunDayAssignment(wxWindow* parent, CUnitSetDocBase& doc, UINT id);
bool CanRunDayAssignment(const CUnitSetDocBase& doc, UINT id);
// ID_PROGRAM_WEEK_ASSIGNMENT (32811); true when anything changed.
bool RunWeekAssignment(wxWindow* parent, CUnitSetDocBase& doc);
bool CanRunWeekAssignment(const CUnitSetDocBase& doc);
