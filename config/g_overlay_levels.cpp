/*
 * Copies the overlay levels of a unit into plain structures for a dialog and writes the edited
 * copy back. For a single unit, filling and applying each take the unit's lock for themselves, and
 * the unit is found again by position and address in between. Applying compares the edited values
 * with what the unit holds now, marks the blocks the link has to write, logs the events and leaves
 * the closing step to FinishLevelChange. The global pair does the same for one level over a list
 * of chosen units. The row and switch helpers take no lock of their own.
 */
#include "config/g_overlay_levels.h"

#include <cstring>

#include "archive/archive_records.h"
#include "config/g_kavrel_set_doc.h"

namespace {

// Levels count from 0 here: level 0 is bit 0x01 and level 2 is bit 0x04. The running bits share
// the same flags byte.
constexpr BYTE EnabledBit(int level) { return static_cast<BYTE>(1u << level); }

// The stored count is capped at kMaxDevices because it bounds loops over arrays of that size.
int DeviceCount(const CGControlUnit& unit) {
    return unit.m_wDeviceCount < CGControlUnit::kMaxDevices ? unit.m_wDeviceCount : CGControlUnit::kMaxDevices;
}

// The comparison is bytewise, so any padding added to GLEVELTIME would take part in it.
bool SameTime(const GLEVELTIME& a, const GLEVELTIME& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// Both clamps come before the subtraction because the year has to fit one byte: 2024 is stored as
// 28, and a year outside 1996 to 2251 would wrap.
GLEVELTIME ToGLevelTime(const LevelTime& t) {
    const LevelTime c = ClampGLevelDate(ClampLevelClock(t));
    return GLEVELTIME{c.hour, c.minute, c.day, c.month, static_cast<BYTE>(c.year - 1996)};
}

// Nothing is clamped on the way back, so the dialog shows what the unit holds: a year byte of 28
// becomes 2024.
LevelTime FromGLevelTime(const GLEVELTIME& t) {
    return LevelTime{t.hour, t.minute, t.day, t.month, static_cast<WORD>(t.year + 1996)};
}

void FillGDeviceRows(CGKavrelSetDoc& doc, CGControlUnit& unit, const BYTE (*slots)[CGControlUnit::kMaxDevices],
                     GDeviceLevels* out) {
    out->unitName = unit.m_strName;
    out->unitAddress = unit.m_wAddress;
    out->programs = BuildGUnitChoices(doc, unit);
    out->deviceCount = DeviceCount(unit);
    for (int d = 0; d < CGControlUnit::kMaxDevices; ++d) {
        out->deviceNames[d] = unit.m_astrDeviceNames[d];
        out->deviceTypes[d] = unit.m_anDeviceTypes[d];
    }
    // Only the first deviceCount entries of a row are filled; the rest keep what the structure
    // held before, 0 in a fresh one.
    for (int l = 0; l < kLevelCount; ++l)
        for (int d = 0; d < out->deviceCount; ++d)
            out->slot[l][d] = SlotToChoice(unit.m_awSlotIds, CGControlUnit::kSlots, slots[l][d]);
}

BYTE ChoiceToGSlot(CGKavrelSetDoc& doc, CGControlUnit& unit, int choice, BYTE current) {
    // Own and free slots are offered as negative numbers, so a choice of -3 gives slot number 3,
    // and 0 takes the device out of the level.
    if (choice <= 0) return static_cast<BYTE>(-choice);
    // The key is narrowed to a WORD below; without this bound 0x10001 would wrap to 1 and find
    // another program.
    if (choice > 0xFFFE) return current;
    const CProgram* program = doc.m_programs.Find(static_cast<WORD>(choice));
    if (!program) return current;
    const int slot = unit.StoreProgram(static_cast<WORD>(choice), static_cast<int>(program->m_dwType),
                                       program->m_abData);
    // StoreProgram counts slots from 0, while a level row counts them from 1 to keep 0 for "not in
    // the level".
    return slot < 0 ? current : static_cast<BYTE>(slot + 1);
}

CGControlUnit* FindFilledGUnit(CGKavrelSetDoc& doc, int unitIndex, WORD address) {
    CGControlUnit* unit = doc.GetUnitByIndex(unitIndex);
    return unit && unit->m_wAddress == address ? unit : nullptr;
}

// No bit is set or cleared here: the callers update the flags byte themselves after the call.
bool SwitchGLevel(CGKavrelSetDoc& doc, CGControlUnit& unit, BYTE* flags, int level, bool wasOn, bool on,
                  WORD onCode, WORD offCode) {
    if (wasOn == on) return false;
    unit.MarkBlock(flags, on ? BLOCK_WRITE | BLOCK_READ : BLOCK_WRITE, TRUE, FALSE);
    LogLevelEvent(doc, unit.m_wAddress, on ? onCode : offCode, level);
    return true;
}

bool StoreGDeviceRow(CGKavrelSetDoc& doc, CGControlUnit& unit, BYTE* row, const int* choices, int count) {
    bool changed = false;
    for (int d = 0; d < count; ++d) {
        // A choice that cannot be stored comes back as the present slot number and so does not
        // count as a change.
        const BYTE slot = ChoiceToGSlot(doc, unit, choices[d], row[d]);
        if (slot != row[d]) {
            row[d] = slot;
            changed = true;
        }
    }
    return changed;
}

bool FillGOverlayLevels(CGKavrelSetDoc& doc, int unitIndex, GOverlayLevels* out) {
    CGControlUnit* unit = doc.GetUnitByIndex(unitIndex);
    if (!unit || !unit->CheckCapabilities(CAPS_NEED_BOILERS)) return false;
    CUnitLock lock(unit->Mutex());
    if (!lock) return false;
    FillGDeviceRows(doc, *unit, unit->m_aaOverlaySlots, out);
    // The clock is read once, so all levels that are off are offered the same start.
    const LevelTime now = LevelTimeNow();
    for (int l = 0; l < kLevelCount; ++l) {
        if (unit->m_nOverlayFlags & EnabledBit(l)) {
            out->active[l] = TRUE;
            out->start[l] = FromGLevelTime(unit->m_aOverlayStart[l]);
            out->end[l] = FromGLevelTime(unit->m_aOverlayEnd[l]);
        } else {
            out->active[l] = FALSE;
            out->start[l] = now;
            out->end[l] = NextDayInMonth(now);
        }
    }
    return true;
}

bool ApplyGOverlayLevels(CGKavrelSetDoc& doc, int unitIndex, const GOverlayLevels& levels) {
    CGControlUnit* unit = FindFilledGUnit(doc, unitIndex, levels.unitAddress);
    if (!unit) return false;
    bool changed = false;
    {
        CUnitLock lock(unit->Mutex());
        if (!lock) return false;
        // Kept aside because the byte is cleared before the loop compares each level with its old
        // state. With 0x05 stored and the first two levels active in the dialog, the second is
        // logged as on, the third as off, and the byte becomes 0x03.
        const BYTE oldFlags = unit->m_nOverlayFlags;
        // Rebuilt from the enabled bits alone: the running bits come back
        // from the unit, or from the worker while the unit does not answer.
        unit->m_nOverlayFlags = 0;
        const int count = DeviceCount(*unit);
        for (int l = 0; l < kLevelCount; ++l) {
            const bool on = levels.active[l] != FALSE;
            if (SwitchGLevel(doc, *unit, &unit->m_nOverlayFlags, l, (oldFlags & EnabledBit(l)) != 0, on,
                             EVENT_OVERLAY_ON, EVENT_OVERLAY_OFF))
                changed = true;
            if (on) unit->m_nOverlayFlags |= EnabledBit(l);
            // A level that is off still takes its device choices. Its times stay as the unit has
            // them, because the dialog was filled with suggested times and not the stored ones.
            const bool rowChanged = StoreGDeviceRow(doc, *unit, unit->m_aaOverlaySlots[l], levels.slot[l], count);
            bool timesChanged = false;
            if (on) {
                const GLEVELTIME start = ToGLevelTime(levels.start[l]);
                const GLEVELTIME end = ToGLevelTime(levels.end[l]);
                if (!SameTime(start, unit->m_aOverlayStart[l]) || !SameTime(end, unit->m_aOverlayEnd[l])) {
                    unit->m_aOverlayStart[l] = start;
                    unit->m_aOverlayEnd[l] = end;
                    timesChanged = true;
                }
                // The times of an active level are marked for writing on every apply; only a real
                // difference leads to an event and a true result.
                unit->MarkBlock(&unit->m_aOverlayStart[l], BLOCK_WRITE, TRUE, FALSE);
                unit->MarkBlock(&unit->m_aOverlayEnd[l], BLOCK_WRITE, TRUE, FALSE);
            }
            if (rowChanged) unit->MarkBlock(unit->m_aaOverlaySlots[l], BLOCK_WRITE, TRUE, FALSE);
            if (rowChanged || timesChanged) {
                LogLevelEvent(doc, unit->m_wAddress, EVENT_OVERLAY_CHANGE, l);
                changed = true;
            }
        }
        unit->UpdateProgramSlots();
    }
    // The inner block has ended, so the unit's lock is released before this call.
    FinishLevelChange(doc, changed);
    return changed;
}

bool FillGlobalGOverlay(CGKavrelSetDoc& doc, GlobalOverlayLevel* out) {
    out->programs = BuildGlobalRoomChoices(doc);
    out->start = LevelTimeNow();
    out->end = OneDayLater(out->start);
    // The switch follows the first unit's level 1; a set without units keeps
    // it on.
    out->units = ReadGlobalUnits(doc, [&](CGControlUnit& first) {
        out->switchOn = (first.m_nOverlayFlags & EnabledBit(0)) ? TRUE : FALSE;
    });
    out->chosenKey = doc.m_nSelProgram;
    return true;
}

bool ApplyGlobalGOverlay(CGKavrelSetDoc& doc, const GlobalOverlayLevel& level) {
    // The dialog counts levels from 1, the arrays and bits from 0: a wrapped number of 3 gives l =
    // 2 and bit 0x04.
    const int l = WrapLevelNumber(level.level) - 1;
    const GLEVELTIME start = ToGLevelTime(level.start);
    const GLEVELTIME end = ToGLevelTime(level.end);
    const bool on = level.switchOn != FALSE;
    // A key out of range or not found leaves this null, and every device then gets 0. This differs
    // from ChoiceToGSlot, which keeps the current slot in that case.
    const CProgram* program = level.chosenKey > 0 && level.chosenKey <= 0xFFFE
                                  ? doc.m_programs.Find(static_cast<WORD>(level.chosenKey))
                                  : nullptr;
    bool changed = false;
    ForEachCheckedUnit(doc, level.units, [&](CGControlUnit& unit) {
        // The old bit has to be read before the assignment below replaces it. Unlike the
        // single-unit apply, the other bits of the byte stay as they are.
        if (SwitchGLevel(doc, unit, &unit.m_nOverlayFlags, l, (unit.m_nOverlayFlags & EnabledBit(l)) != 0, on,
                         EVENT_OVERLAY_ON, EVENT_OVERLAY_OFF))
            changed = true;
        if (on)
            unit.m_nOverlayFlags |= EnabledBit(l);
        else
            unit.m_nOverlayFlags &= static_cast<BYTE>(~EnabledBit(l));
        BYTE s = 0;
        // The program is stored once per unit, since each has its own slot table and may give a
        // different number. A unit without a slot for it gets 0, which takes its rooms out of the
        // level.
        if (program) {
            const int slot = unit.StoreProgram(static_cast<WORD>(level.chosenKey),
                                               static_cast<int>(program->m_dwType), program->m_abData);
            s = slot < 0 ? 0 : static_cast<BYTE>(slot + 1);
        }
        bool rowChanged = false;
        // The loop covers all kMaxDevices entries, not just the devices the unit reports.
        for (int d = 0; d < CGControlUnit::kMaxDevices; ++d) {
            // Only rooms enter the level: boilers and switches leave it.
            const BYTE wanted = unit.m_anDeviceTypes[d] == DEVTYPE_ROOM ? s : 0;
            if (unit.m_aaOverlaySlots[l][d] != wanted) {
                unit.m_aaOverlaySlots[l][d] = wanted;
                rowChanged = true;
            }
        }
        bool timesChanged = false;
        if (on) {
            if (!SameTime(start, unit.m_aOverlayStart[l]) || !SameTime(end, unit.m_aOverlayEnd[l])) {
                unit.m_aOverlayStart[l] = start;
                unit.m_aOverlayEnd[l] = end;
                timesChanged = true;
            }
            unit.MarkBlock(&unit.m_aOverlayStart[l], BLOCK_WRITE, TRUE, FALSE);
            unit.MarkBlock(&unit.m_aOverlayEnd[l], BLOCK_WRITE, TRUE, FALSE);
        }
        if (rowChanged) unit.MarkBlock(unit.m_aaOverlaySlots[l], BLOCK_WRITE, TRUE, FALSE);
        if (rowChanged || timesChanged) {
            LogLevelEvent(doc, unit.m_wAddress, EVENT_OVERLAY_CHANGE, l);
            changed = true;
        }
        unit.UpdateProgramSlots();
    });
    // Called once for the whole set, with changed true as soon as one unit differed.
    FinishLevelChange(doc, changed);
    return changed;
}
