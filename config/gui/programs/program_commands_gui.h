// The program commands of a set window with their dialogs: what the menu
// and toolbar commands ID_PROGRAM_DEFINE and ID_PROGRAM_BROWSE_UNIT run,
// and their enabling, for a document of either family.
#pragma once

class wxWindow;
class CUnitSetDocBase;

// ID_PROGRAM_DEFINE: the selected program in the program settings dialog;
// true when its values changed (and went into the units' slots).
bool RunProgramDefine(wxWindow* parent, CUnitSetDocBase& doc);
bool CanRunProgramDefine(const CUnitSetDocBase& doc);

// ID_PROGRAM_BROWSE_UNIT: the unit program browser on the unit of the
// selected room; true when anything changed.
bool RunUnitProgramBrowser(wxWindow* parent, CUnitSetDocBase& doc);
bool CanRunUnitProgramBrowser(const CUnitSetDocBase& doc);
