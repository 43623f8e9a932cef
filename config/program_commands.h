// The commands that edit program values of a unit-set document: defining a
// common program (its new values go into every unit slot that carries it)
// and browsing the program slots of one unit. The dialogs are the caller's:
// these functions prepare what a dialog shows and store what it returns.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/win_types.h"
#include "units/program.h"

class CUnitSetDocBase;
class CGKavrelSetDoc;
class CKavrelSetDoc;

// String ids of the slot labels.
enum : UINT {
    IDS_SLOT_COMMON = 58048,
    IDS_SLOT_OWN = 58049,
    IDS_SLOT_UNUSED = 58050,
    IDS_SLOT_FOR = 58218,
    IDS_SLOT_ROOM = 58034,
    IDS_SLOT_BOILER = 58180,
    IDS_SLOT_SWITCH = 58181,
};

// ---- Enabling ------------------------------------------------------------------
// Define: a program is selected and the program list has the focus.
bool CanDefineProgram(const CUnitSetDocBase& doc);
// Browse (and the level commands that share the rule): a room is selected.
bool CanBrowseUnitPrograms(const CUnitSetDocBase& doc);

// ---- Define ----------------------------------------------------------------------
// Shows the program settings dialog on the program's name, its type and a
// copy of its 24 bytes that the dialog changes in place; true on OK.
using ProgramSettingsRunner = std::function<bool(const std::string& name, int type, BYTE* data)>;

// The define command on the selected program. True when values changed.
bool DefineSelectedProgram(CGKavrelSetDoc& doc, const ProgramSettingsRunner& run);
bool DefineSelectedProgram(CKavrelSetDoc& doc, const ProgramSettingsRunner& run);
// Stores new values of the program under key and copies them into every
// unit slot that carries it (a unit whose lock is not had in time keeps its
// slots); false when no byte changed.
bool ApplyProgramDefinition(CGKavrelSetDoc& doc, WORD key, const BYTE* data);
bool ApplyProgramDefinition(CKavrelSetDoc& doc, WORD key, const BYTE* data);

// ---- Browsing the slots of one unit ------------------------------------------------

// The browser's copy of a unit's program slots.
struct UnitProgramSlots {
    std::string unitName;
    UINT slotCount = 0;
    std::vector<std::array<BYTE, kProgramBytes>> values;
    std::vector<int> types;      // editor by program type
    std::vector<int> editable;   // 1: own or free slot
    std::vector<std::string> labels;
    std::vector<WORD> newIds;    // a common program made from the slot, 0 none
};

// Makes a common program of the document from the slot's values as the
// browser holds them; the slot then shows that program. False when none
// was made.
using MakeCommonProgram = std::function<bool(UINT slot0)>;
// Shows the browser over the slots; true on OK.
using UnitProgramBrowser = std::function<bool(UnitProgramSlots& slots, const MakeCommonProgram& makeCommon)>;

// The browse command on the unit of the selected room: the capability check
// (G), the copy under the unit's lock (nothing opens when the lock is not had
// in time), the browser, and on OK the changes stored. True when anything
// changed.
bool BrowseUnitPrograms(CGKavrelSetDoc& doc, const UnitProgramBrowser& browse);
bool BrowseUnitPrograms(CKavrelSetDoc& doc, const UnitProgramBrowser& browse);

// The steps of the browse command, for the tests. Load gives false when the
// unit is missing, fails the capability check or its lock is not had in time.
bool LoadUnitProgramSlots(CGKavrelSetDoc& doc, UnitProgramSlots* slots);
bool LoadUnitProgramSlots(CKavrelSetDoc& doc, UnitProgramSlots* slots);
bool MakeCommonProgramFromSlot(CGKavrelSetDoc& doc, UnitProgramSlots& slots, UINT slot0);
bool MakeCommonProgramFromSlot(CKavrelSetDoc& doc, UnitProgramSlots& slots, UINT slot0);
bool ApplyUnitProgramSlots(CGKavrelSetDoc& doc, const UnitProgramSlots& slots);
bool ApplyUnitProgramSlots(CKavrelSetDoc& doc, const UnitProgramSlots& slots);
