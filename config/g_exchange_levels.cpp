/*
 * Carries exchange dates and telephone levels between a unit and the plain structures that a
 * dialog edits. The Fill functions copy out under the unit's lock. The Apply functions look the
 * unit up again with the address remembered at fill time, switch the levels, store the
 * differences, mark blocks for writing and log events. They gather one changed flag and pass it to
 * FinishLevelChange after the unit's lock scope has ended. The global pair does the same for one
 * exchange level across the checked units.
 */
#include "config/g_exchange_levels.h"

#include <algorithm>
#include <cstring>

#include "archive/archive_records.h"
#include "config/g_kavrel_set_doc.h"
#include "platform/clock.h"

namespace {

// Levels count from 0 here, so level 2 gives 0x04.
constexpr BYTE EnabledBit(int level) { return static_cast<BYTE>(1u << level); }

ExchangeDay Today() {
    const SYSTEMTIME now = platform::GetLocalTime();
    return ExchangeDay{static_cast<BYTE>(now.wDay), static_cast<BYTE>(now.wMonth), now.wYear,
                       static_cast<BYTE>(WeekdayOfDate(now.wYear, now.wMonth, now.wDay))};
}

// Compares raw bytes, so any padding added to the record could make equal dates look different.
bool SameRecord(const GEXCHANGELEVEL& a, const GEXCHANGELEVEL& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

int WeekdayOfDate(int year, int month, int day) {
    // Sakamoto's method, 0 Sunday.
    static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // The month indexes the table below, so one outside 1-12 must leave first; its result 0 looks
    // the same as a Sunday.
    if (month < 1 || month > 12) return 0;
    // January and February count to the year before, which puts the leap day at the end. For 1
    // January 1996 the year becomes 1995: 1995 + 498 - 19 + 4 + 0 + 1 = 2479, and 2479 % 7 = 1, a
    // Monday.
    if (month < 3) year -= 1;
    return (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
}

ExchangeDay ClampExchangeDay(ExchangeDay d) {
    // The weekday is not passed on, so a date that gets clamped keeps the weekday it came with.
    ClampGDate(&d.day, &d.month, &d.year);
    return d;
}

GEXCHANGELEVEL ToGExchange(const ExchangeDay& d) {
    // Clamping must come before the year is packed: 1996-2251 becomes 0-255 and just fits the
    // byte, so 2024 is stored as 28.
    const ExchangeDay c = ClampExchangeDay(d);
    return GEXCHANGELEVEL{c.day, c.month, static_cast<BYTE>(c.year - 1996), static_cast<BYTE>(c.weekday % 7)};
}

bool FillGExchangeLevels(CGKavrelSetDoc& doc, int unitIndex, GExchangeLevels* out) {
    CGControlUnit* unit = doc.GetUnitByIndex(unitIndex);
    if (!unit) return false;
    CUnitLock lock(unit->Mutex());
    if (!lock) return false;
    out->unitName = unit->m_strName;
    out->unitAddress = unit->m_wAddress;
    for (int l = 0; l < kLevelCount; ++l) {
        if (unit->m_nExchangeFlags & EnabledBit(l)) {
            const GEXCHANGELEVEL& x = unit->m_aExchange[l];
            out->active[l] = TRUE;
            out->day[l] = ExchangeDay{x.day, x.month, static_cast<WORD>(x.year + 1996), x.weekday};
        } else {
            // A disabled level offers today's date; the date stored in the unit is not shown.
            out->active[l] = FALSE;
            out->day[l] = Today();
        }
    }
    return true;
}

bool ApplyGExchangeLevels(CGKavrelSetDoc& doc, int unitIndex, const GExchangeLevels& levels) {
    CGControlUnit* unit = FindFilledGUnit(doc, unitIndex, levels.unitAddress);
    if (!unit) return false;
    bool changed = false;
    {
        CUnitLock lock(unit->Mutex());
        if (!lock) return false;
        // The flags are rebuilt from zero below, so the former state of the levels survives only
        // in this copy. Bits that the loop does not set again are lost.
        const BYTE oldFlags = unit->m_nExchangeFlags;
        unit->m_nExchangeFlags = 0;
        for (int l = 0; l < kLevelCount; ++l) {
            const bool on = levels.active[l] != FALSE;
            if (SwitchGLevel(doc, *unit, &unit->m_nExchangeFlags, l, (oldFlags & EnabledBit(l)) != 0, on,
                             EVENT_EXCHANGE_ON, EVENT_EXCHANGE_OFF))
                changed = true;
            // A level that is off keeps its stored date; the edited one is dropped.
            if (!on) continue;
            unit->m_nExchangeFlags |= EnabledBit(l);
            const GEXCHANGELEVEL record = ToGExchange(levels.day[l]);
            // Must be compared before the assignment below makes the two records equal.
            if (!SameRecord(record, unit->m_aExchange[l]))
                unit->MarkBlock(&unit->m_aExchange[l], BLOCK_WRITE, TRUE, FALSE);
            unit->m_aExchange[l] = record;
            // Every OK with the level enabled counts as a change of it.
            changed = true;
            LogLevelEvent(doc, unit->m_wAddress, EVENT_EXCHANGE_CHANGE, l);
        }
        unit->UpdateProgramSlots();
    }
    FinishLevelChange(doc, changed);
    return changed;
}

void FillGlobalGExchange(CGKavrelSetDoc& doc, GlobalExchangeLevel* out) {
    out->day = Today();
    out->units = ReadGlobalUnits(doc, [](CGControlUnit&) {});
}

bool ApplyGlobalGExchange(CGKavrelSetDoc& doc, const GlobalExchangeLevel& level) {
    // The dialog counts levels from 1, the arrays and flag bits from 0.
    const int l = WrapLevelNumber(level.level) - 1;
    const GEXCHANGELEVEL record = ToGExchange(level.day);
    const bool on = level.switchOn != FALSE;
    bool changed = false;
    ForEachCheckedUnit(doc, level.units, [&](CGControlUnit& unit) {
        if (SwitchGLevel(doc, unit, &unit.m_nExchangeFlags, l, (unit.m_nExchangeFlags & EnabledBit(l)) != 0, on,
                         EVENT_EXCHANGE_ON, EVENT_EXCHANGE_OFF))
            changed = true;
        // Unlike the single-unit dialog, this touches one bit and leaves the other levels alone:
        // with flags 0x05 and l = 1, on gives 0x07 and off gives 0x05.
        if (on)
            unit.m_nExchangeFlags |= EnabledBit(l);
        else
            unit.m_nExchangeFlags &= static_cast<BYTE>(~EnabledBit(l));
        if (on) {
            unit.m_aExchange[l] = record;
            // Marked without a comparison, so the date is written even to units that already hold
            // it.
            unit.MarkBlock(&unit.m_aExchange[l], BLOCK_WRITE, TRUE, FALSE);
            changed = true;
            LogLevelEvent(doc, unit.m_wAddress, EVENT_EXCHANGE_CHANGE, l);
        }
        unit.UpdateProgramSlots();
    });
    FinishLevelChange(doc, changed);
    return changed;
}

bool FillGPhoneLevels(CGKavrelSetDoc& doc, int unitIndex, GPhoneLevels* out) {
    CGControlUnit* unit = doc.GetUnitByIndex(unitIndex);
    if (!unit || !unit->CheckCapabilities(CAPS_NEED_TELEPHONE)) return false;
    CUnitLock lock(unit->Mutex());
    if (!lock) return false;
    FillGDeviceRows(doc, *unit, unit->m_aaPhoneSlots, out);
    for (int l = 0; l < kLevelCount; ++l) {
        out->hours[l] = unit->m_anPhoneHours[l];
        out->active[l] = (unit->m_nPhoneFlags & EnabledBit(l)) ? TRUE : FALSE;
    }
    return true;
}

bool ApplyGPhoneLevels(CGKavrelSetDoc& doc, int unitIndex, const GPhoneLevels& levels) {
    CGControlUnit* unit = FindFilledGUnit(doc, unitIndex, levels.unitAddress);
    if (!unit) return false;
    bool changed = false;
    {
        CUnitLock lock(unit->Mutex());
        if (!lock) return false;
        const BYTE oldFlags = unit->m_nPhoneFlags;
        // Bits 4-7 are the running state, set again by the unit or the worker.
        unit->m_nPhoneFlags = 0;
        // The dialog's rows and the unit's device count can differ by the time of OK; the smallest
        // limit keeps the row access inside both.
        const int count = std::min<int>({levels.deviceCount, unit->m_wDeviceCount, CGControlUnit::kMaxDevices});
        for (int l = 0; l < kLevelCount; ++l) {
            const bool on = levels.active[l] != FALSE;
            if (SwitchGLevel(doc, *unit, &unit->m_nPhoneFlags, l, (oldFlags & EnabledBit(l)) != 0, on, EVENT_PHONE_ON,
                             EVENT_PHONE_OFF)) {
                changed = true;
                // The level runs from the moment it is switched on; an OK
                // that leaves it on does not restart it.
                FILETIME start{};
                if (on) platform::SystemTimeToFileTime(platform::GetLocalTime(), &start);
                // Runs for both directions of the switch: on stores the current time, off stores a
                // zero time.
                unit->m_aPhoneStart[l] = start;
            }
            if (on) unit->m_nPhoneFlags |= EnabledBit(l);
            // Slots and hours are stored for disabled levels too, unlike the exchange dates.
            const bool rowChanged = StoreGDeviceRow(doc, *unit, unit->m_aaPhoneSlots[l], levels.slot[l], count);
            // Limited at the top only: 12 hours become 8, while 0 stays 0.
            const BYTE hours = static_cast<BYTE>(levels.hours[l] > kMaxPhoneHours ? kMaxPhoneHours : levels.hours[l]);
            const bool hoursChanged = hours != unit->m_anPhoneHours[l];
            if (hoursChanged) unit->m_anPhoneHours[l] = hours;
            // An enabled level sends its hours on each OK, even unchanged; that alone does not set
            // the changed flag or log an event.
            if (hoursChanged || on) unit->MarkBlock(&unit->m_anPhoneHours[l], BLOCK_WRITE, TRUE, FALSE);
            if (rowChanged) unit->MarkBlock(unit->m_aaPhoneSlots[l], BLOCK_WRITE, TRUE, FALSE);
            if (rowChanged || hoursChanged) {
                LogLevelEvent(doc, unit->m_wAddress, EVENT_PHONE_CHANGE, l);
                changed = true;
            }
        }
        unit->UpdateProgramSlots();
    }
    FinishLevelChange(doc, changed);
    return changed;
}
