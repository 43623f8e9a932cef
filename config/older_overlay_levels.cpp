/*
 * Copies the overlay levels of older-family units into a structure the dialogs edit, and stores
 * the edited copy back. The fill functions read under the unit's lock and leave it free while the
 * user edits. The apply functions lock again, compare with what the unit holds, mark the differing
 * blocks for writing and log the changes. Program choices are signed numbers in the dialog and
 * 1-based slot entries in the unit, and are translated both ways.
 */
#include "config/older_overlay_levels.h"

#include <cstring>

#include "archive/archive_records.h"
#include "config/kavrel_set_doc.h"

namespace {

constexpr BYTE kActive = 0xFF;

using OVERLAYTIME = CControlUnit::OVERLAYTIME;

bool SameTime(const OVERLAYTIME& a, const OVERLAYTIME& b) {
    return a.bHour == b.bHour && a.bMinute == b.bMinute && a.bDay == b.bDay && a.bMonth == b.bMonth &&
           a.wYear == b.wYear;
}

// Takes the unit's time as it stands; clamping happens on the way back, in ToOverlayTime.
LevelTime FromOverlayTime(const OVERLAYTIME& t) { return LevelTime{t.bHour, t.bMinute, t.bDay, t.bMonth, t.wYear}; }

// The slot entry a program choice gives: a common program stored into the
// unit (its slot + 1); a program gone or without a free slot keeps `current`.
BYTE ChoiceToSlot(CKavrelSetDoc& doc, CControlUnit& unit, int choice, BYTE current) {
    // Undoes SlotToChoice for own and free slots: choice -3 gives entry 3, and 0 stays 0 for no
    // program.
    if (choice <= 0) return static_cast<BYTE>(-choice);
    // 0xFFFF marks an unused slot and cannot be a program's key; larger values would be cut by the
    // cast to WORD.
    if (choice > 0xFFFE) return current;
    const CProgram* program = doc.m_programs.Find(static_cast<WORD>(choice));
    if (!program) return current;
    // StoreProgram counts slots from 0 and entries count from 1, so slot 4 gives entry 5. A
    // negative result means that the program was not stored.
    const int slot = unit.StoreProgram(static_cast<WORD>(choice), program->m_abData);
    return slot < 0 ? current : static_cast<BYTE>(slot + 1);
}

void MarkRecord(CControlUnit& unit, OVERLAYTIME* t) { unit.MarkBlocks(t, BLOCK_WRITE, sizeof *t, FALSE); }

}  // namespace

// Both apply functions pass their times through here, so a time they store has an hour of at most
// 23 and a minute of at most 59.
CControlUnit::OVERLAYTIME ToOverlayTime(const LevelTime& t) {
    const LevelTime c = ClampLevelClock(t);
    return OVERLAYTIME{c.hour, c.minute, c.day, c.month, c.year};
}

// On failure *out is left untouched. The address is kept with the copy so that
// ApplyOlderOverlayLevels can tell whether the index still names the same unit.
bool FillOlderOverlayLevels(CKavrelSetDoc& doc, int unitIndex, int roomIndex, OlderOverlayLevels* out) {
    CControlUnit* unit = doc.GetUnitByIndex(unitIndex);
    if (!unit) return false;
    CUnitLock lock(unit->Mutex());
    if (!lock) return false;
    out->unitName = unit->m_strName;
    out->unitAddress = unit->m_wAddress;
    out->programs = BuildOlderUnitChoices(doc, *unit);
    // Bounded by the array's size, since the names are copied by this count.
    const int rooms = unit->m_wRoomCount < CControlUnit::kMaxRooms ? unit->m_wRoomCount : CControlUnit::kMaxRooms;
    out->roomNames.assign(unit->m_astrRoomNames, unit->m_astrRoomNames + rooms);
    // A room index of -1 becomes 0, no room; index 4 becomes 5, the form in which the level
    // entries name rooms.
    out->selRoomPlusOne = roomIndex + 1;
    // Read once, so that all inactive levels propose the same period.
    const LevelTime now = LevelTimeNow();
    for (int l = 0; l < kLevelCount; ++l) {
        for (int k = 0; k < kOverlayRows; ++k) {
            out->room[l][k] = unit->m_abOverlayRooms[l][k];
            const BYTE s = unit->m_abOverlaySlots[l][k];
            out->slot[l][k] = s ? SlotToChoice(unit->m_awSlotIds, CControlUnit::kSlots, s) : 0;
        }
        // An inactive level shows a proposed period instead of its stored times. The proposal
        // reaches the unit only if the user switches the level on.
        out->active[l] = unit->m_abOverlayActive[l] ? TRUE : FALSE;
        if (out->active[l]) {
            out->start[l] = FromOverlayTime(unit->m_aOverlayStart[l]);
            out->end[l] = FromOverlayTime(unit->m_aOverlayEnd[l]);
        } else {
            out->start[l] = now;
            out->end[l] = NextDayInMonth(now);
        }
    }
    return true;
}

// Returns a level index from 0 to 3. With room index 4 selected the search is for 5; if levels 1
// and 3 name it, the downward scan returns index 2, which is level 3.
int ChooseStartingLevel(const OlderOverlayLevels& levels, int* pPresetRoom) {
    *pPresetRoom = 0;
    for (int l = kLevelCount - 1; l >= 0; --l)
        for (int k = 0; k < kOverlayRows; ++k)
            if (levels.room[l][k] == levels.selRoomPlusOne) return l;
    for (int l = 0; l < kLevelCount; ++l)
        if (!levels.active[l]) {
            *pPresetRoom = levels.selRoomPlusOne;
            return l;
        }
    return 0;
}

// Returns true only when something changed. False therefore covers an unchanged dialog as well as
// a missing unit, a different address at that index or a lock not had.
bool ApplyOlderOverlayLevels(CKavrelSetDoc& doc, int unitIndex, const OlderOverlayLevels& levels) {
    CControlUnit* unit = doc.GetUnitByIndex(unitIndex);
    if (!unit || unit->m_wAddress != levels.unitAddress) return false;
    bool changed = false;
    {
        CUnitLock lock(unit->Mutex());
        if (!lock) return false;
        for (int l = 0; l < kLevelCount; ++l) {
            // Bit 0 alone counts: a stored 1 is on, and is not rewritten as 0xFF when the level
            // stays on.
            const bool wasOn = (unit->m_abOverlayActive[l] & 1) != 0;
            const bool on = levels.active[l] != FALSE;
            const bool switchedOn = !wasOn && on;
            if (wasOn != on) {
                unit->m_abOverlayActive[l] = on ? kActive : 0;
                unit->MarkBlocks(&unit->m_abOverlayActive[l], BLOCK_WRITE, 1, FALSE);
                LogLevelEvent(doc, unit->m_wAddress, on ? EVENT_OVERLAY_ON : EVENT_OVERLAY_OFF, l);
                changed = true;
            }
            bool roomsChanged = false, slotsChanged = false;
            for (int k = 0; k < kOverlayRows; ++k) {
                const BYTE room = static_cast<BYTE>(levels.room[l][k]);
                if (unit->m_abOverlayRooms[l][k] != room) {
                    unit->m_abOverlayRooms[l][k] = room;
                    roomsChanged = true;
                }
                // A reference into the unit, so the assignment below stores directly. The old
                // entry is also the fallback when the chosen program cannot be stored.
                BYTE& entry = unit->m_abOverlaySlots[l][k];
                const BYTE slot = ChoiceToSlot(doc, *unit, levels.slot[l][k], entry);
                if (slot != entry) {
                    entry = slot;
                    slotsChanged = true;
                }
            }
            bool timesWritten = false;
            // A level that is off keeps its stored times, whatever the dialog shows.
            if (on) {
                const OVERLAYTIME start = ToOverlayTime(levels.start[l]);
                const OVERLAYTIME end = ToOverlayTime(levels.end[l]);
                // A level just switched on gets its times written even if they are equal.
                // Otherwise a difference is needed, which clamping alone can make: a stored hour
                // of 25 comes back as 23 and is written.
                if (switchedOn || !SameTime(start, unit->m_aOverlayStart[l])) {
                    unit->m_aOverlayStart[l] = start;
                    MarkRecord(*unit, &unit->m_aOverlayStart[l]);
                    timesWritten = true;
                }
                if (switchedOn || !SameTime(end, unit->m_aOverlayEnd[l])) {
                    unit->m_aOverlayEnd[l] = end;
                    MarkRecord(*unit, &unit->m_aOverlayEnd[l]);
                    timesWritten = true;
                }
            }
            // The row is marked once after the loop, however many of its entries changed.
            if (roomsChanged) unit->MarkBlocks(unit->m_abOverlayRooms[l], BLOCK_WRITE, kOverlayRows, FALSE);
            if (slotsChanged) unit->MarkBlocks(unit->m_abOverlaySlots[l], BLOCK_WRITE, kOverlayRows, FALSE);
            // Switching a level on logs two events, on and change, because its times are written
            // too.
            if (roomsChanged || slotsChanged || timesWritten) {
                LogLevelEvent(doc, unit->m_wAddress, EVENT_OVERLAY_CHANGE, l);
                changed = true;
            }
        }
        // Waits until the entries of all levels are in place; before that, a program just stored
        // may have no entry naming it and would look unused.
        unit->ReleaseUnusedPrograms();
    }
    // Runs after the block above has released the unit's lock.
    FinishLevelChange(doc, changed);
    return changed;
}

bool FillGlobalOlderOverlay(CKavrelSetDoc& doc, GlobalOverlayLevel* out) {
    out->programs = BuildGlobalRoomChoices(doc);
    out->start = LevelTimeNow();
    // Derived from the start, not from a second look at the clock, so the two are exactly 24 hours
    // apart.
    out->end = OneDayLater(out->start);
    // An active first level of the first unit proposes switching it off; a
    // set without units proposes on.
    out->units = ReadGlobalUnits(doc, [&](CControlUnit& first) {
        out->switchOn = first.m_abOverlayActive[0] == kActive ? FALSE : TRUE;
    });
    out->chosenKey = doc.m_nSelProgram;
    return true;
}

bool ApplyGlobalOlderOverlay(CKavrelSetDoc& doc, const GlobalOverlayLevel& level) {
    // Levels are typed from 1 and stored from 0: a typed 2 gives index 1, 0 wraps to level 4 and
    // index 3, and 5 wraps to level 1 and index 0.
    const int l = WrapLevelNumber(level.level) - 1;
    const OVERLAYTIME start = ToOverlayTime(level.start);
    const OVERLAYTIME end = ToOverlayTime(level.end);
    const bool on = level.switchOn != FALSE;
    const BYTE desired = on ? kActive : 0;
    // Null for a choice that is not a common key or a program no longer in the list; the units
    // then keep the program entry they have.
    const CProgram* program = level.chosenKey > 0 && level.chosenKey <= 0xFFFE
                                  ? doc.m_programs.Find(static_cast<WORD>(level.chosenKey))
                                  : nullptr;
    // Collected over all units, so that the link and the views are told once at the end.
    bool changed = false;
    ForEachCheckedUnit(doc, level.units, [&](CControlUnit& unit) {
        if (unit.m_abOverlayActive[l] != desired) {
            unit.m_abOverlayActive[l] = desired;
            unit.MarkBlocks(&unit.m_abOverlayActive[l], BLOCK_WRITE, 1, FALSE);
            LogLevelEvent(doc, unit.m_wAddress, on ? EVENT_OVERLAY_ON : EVENT_OVERLAY_OFF, l);
            changed = true;
        }
        bool roomsChanged = false, slotsChanged = false, timesChanged = false;
        // The first entry names all rooms; the others stay as they are.
        if (unit.m_abOverlayRooms[l][0] != 0) {
            unit.m_abOverlayRooms[l][0] = 0;
            roomsChanged = true;
        }
        if (program) {
            const int slot = unit.StoreProgram(static_cast<WORD>(level.chosenKey), program->m_abData);
            // A negative slot leaves the entry alone, so a unit that cannot take the program still
            // gets the other changes.
            if (slot >= 0 && unit.m_abOverlaySlots[l][0] != slot + 1) {
                unit.m_abOverlaySlots[l][0] = static_cast<BYTE>(slot + 1);
                slotsChanged = true;
            }
        }
        // Switching off leaves the stored times, while the room and program entries above are set
        // in either case.
        if (on) {
            if (!SameTime(start, unit.m_aOverlayStart[l])) {
                unit.m_aOverlayStart[l] = start;
                MarkRecord(unit, &unit.m_aOverlayStart[l]);
                timesChanged = true;
            }
            if (!SameTime(end, unit.m_aOverlayEnd[l])) {
                unit.m_aOverlayEnd[l] = end;
                MarkRecord(unit, &unit.m_aOverlayEnd[l]);
                timesChanged = true;
            }
        }
        if (roomsChanged) unit.MarkBlocks(unit.m_abOverlayRooms[l], BLOCK_WRITE, kOverlayRows, FALSE);
        if (slotsChanged) unit.MarkBlocks(unit.m_abOverlaySlots[l], BLOCK_WRITE, kOverlayRows, FALSE);
        if (roomsChanged || slotsChanged || timesChanged) {
            LogLevelEvent(doc, unit.m_wAddress, EVENT_OVERLAY_CHANGE, l);
            changed = true;
        }
        // Still under this unit's lock, and after its entry names the slot just filled.
        unit.ReleaseUnusedPrograms();
    });
    FinishLevelChange(doc, changed);
    return changed;
}
