// The overlay levels of a G-family unit as its level dialogs edit them: the
// copy filled from the unit under its lock, and the changes written back on
// OK, for one unit or, in one level, for every chosen unit of the set.
#pragma once

#include <string>
#include <vector>

#include "config/level_programs.h"
#include "units/g_control_unit.h"

class CGKavrelSetDoc;

// The device rows shared by the overlay and the telephone dialog: per level
// and device the program choice (key, minus an own or free slot, 0 not in
// the level).
struct GDeviceLevels {
    std::string unitName;
    WORD unitAddress = 0;
    ProgramChoices programs;
    int deviceCount = 0;
    std::string deviceNames[CGControlUnit::kMaxDevices];
    BYTE deviceTypes[CGControlUnit::kMaxDevices]{};
    int slot[kLevelCount][CGControlUnit::kMaxDevices]{};
    BOOL active[kLevelCount]{};
};

struct GOverlayLevels : GDeviceLevels {
    LevelTime start[kLevelCount];
    LevelTime end[kLevelCount];
};

// Fills the common part from the unit (the caller holds its lock).
void FillGDeviceRows(CGKavrelSetDoc& doc, CGControlUnit& unit, const BYTE (*slots)[CGControlUnit::kMaxDevices],
                     GDeviceLevels* out);
// The slot number a device choice gives: a common program stored into the
// unit (its slot + 1), a program gone or without a slot keeps `current`,
// 0 or below gives -choice. The caller holds the unit's lock.
BYTE ChoiceToGSlot(CGKavrelSetDoc& doc, CGControlUnit& unit, int choice, BYTE current);
// A level switched on or off: its flags byte marked (writing alone when it
// went off, writing and reading back when it came on) and the switch logged
// with onCode or offCode. False, with nothing done, when wasOn equals on.
bool SwitchGLevel(CGKavrelSetDoc& doc, CGControlUnit& unit, BYTE* flags, int level, bool wasOn, bool on,
                  WORD onCode, WORD offCode);
// The slot numbers of count devices of one level row from their choices;
// true when any changed.
bool StoreGDeviceRow(CGKavrelSetDoc& doc, CGControlUnit& unit, BYTE* row, const int* choices, int count);
// The unit at the position, when it is still the one a dialog was filled
// from (the list may change while the dialog is open).
CGControlUnit* FindFilledGUnit(CGKavrelSetDoc& doc, int unitIndex, WORD address);

// False when the unit does not exist, lacks boiler support for its boilers
// (the unit posts the warning) or its lock cannot be had.
bool FillGOverlayLevels(CGKavrelSetDoc& doc, int unitIndex, GOverlayLevels* out);
// Writes back what differs; true when anything changed (nothing is stored
// when the unit is gone or its lock cannot be had).
bool ApplyGOverlayLevels(CGKavrelSetDoc& doc, int unitIndex, const GOverlayLevels& levels);

// One overlay level for every chosen unit (dialog 159, both families).
struct GlobalOverlayLevel {
    std::vector<GlobalUnitChoice> units;
    ProgramChoices programs;
    int level = 1;  // 1-4
    BOOL switchOn = TRUE;
    int chosenKey = 1;
    LevelTime start;
    LevelTime end;
};

// False when the choice list cannot be made.
bool FillGlobalGOverlay(CGKavrelSetDoc& doc, GlobalOverlayLevel* out);
bool ApplyGlobalGOverlay(CGKavrelSetDoc& doc, const GlobalOverlayLevel& level);

// G-family level records from the dialogs' times (year - 1996) and back.
GLEVELTIME ToGLevelTime(const LevelTime& t);
LevelTime FromGLevelTime(const GLEVELTIME& t);
