// The level commands of a unit-set window: each fills its dialog from the
// document under the unit's lock, runs it without a lock and on OK writes
// back what changed. Each returns true when the dialog ended with OK.
#pragma once

class wxWindow;
class CUnitSetDocBase;
class CGKavrelSetDoc;

// The overlay levels of the unit at unitIndex, opened for the room at
// roomIndex: dialog 141 in an older-family set, 30729 in a G-family set.
bool RunOverlayLevels(wxWindow* parent, CUnitSetDocBase& doc, int unitIndex, int roomIndex);
// One overlay level for all rooms of the chosen units (dialog 159).
bool RunGlobalOverlayLevels(wxWindow* parent, CUnitSetDocBase& doc);
// The exchange levels of a G-family unit (dialog 162).
bool RunExchangeLevels(wxWindow* parent, CGKavrelSetDoc& doc, int unitIndex);
// One exchange level in all chosen units (dialog 30732).
bool RunGlobalExchangeLevels(wxWindow* parent, CGKavrelSetDoc& doc);
// The telephone levels of a G-family unit (dialog 30730); nothing opens for
// a unit without telephone control.
bool RunTelephoneLevels(wxWindow* parent, CGKavrelSetDoc& doc, int unitIndex);
