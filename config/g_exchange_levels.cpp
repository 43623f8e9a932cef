#include "config/g_exchange_levels.h"

#include <cstring>
#include <mutex>

#include "archive/archive_records.h"
#include "config/g_kavrel_set_doc.h"
#include "platform/clock.h"

namespace {

constexpr BYTE EnabledBit(int level) { return static_cast<BYTE>(1u << level); }

CGControlUnit* SameUnit(CGKavrelSetDoc& doc, int unitIndex, WORD address) {
    CGControlUnit* unit = doc.GetUnitByIndex(unitIndex);
    return unit && unit->m_wAddress == address ? unit : nullptr;
}

ExchangeDay Today() {
    const SYSTEMTIME now = platform::GetLocalTime();
    return ExchangeDay{static_cast<BYTE>(now.wDay), static_cast<BYTE>(now.wMonth), now.wYear,
                       static_cast<BYTE>(WeekdayOfDate(now.wYear, now.wMonth, now.wDay))};
}

bool SameRecord(const GEXCHANGELEVEL& a, const GEXCHANGELEVEL& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

int WeekdayOfDate(int year, int month, int day) {
    // Sakamoto's method, 0 Sunday.
    static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 1 || month > 12) return 0;
    if (month < 3) year -= 1;
    return (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
}

ExchangeDay ClampExchangeDay(ExchangeDay d) {
    if (d.year < 1996) {
        d.year = 1996;
        d.month = 1;
        d.day = 1;
    } else if (d.year > 1996 + 255) {
        d.year = 1996 + 255;
    }
    return d;
}

GEXCHANGELEVEL ToGExchange(const ExchangeDay& d) {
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
            out->active[l] = FALSE;
            out->day[l] = Today();
        }
    }
    return true;
}

bool ApplyGExchangeLevels(CGKavrelSetDoc& doc, int unitIndex, const GExchangeLevels& levels) {
    CGControlUnit* unit = SameUnit(doc, unitIndex, levels.unitAddress);
    if (!unit) return false;
    bool changed = false;
    {
        CUnitLock lock(unit->Mutex());
        if (!lock) return false;
        const BYTE oldFlags = unit->m_nExchangeFlags;
        unit->m_nExchangeFlags = 0;
        for (int l = 0; l < kLevelCount; ++l) {
            const bool wasOn = (oldFlags & EnabledBit(l)) != 0;
            const bool on = levels.active[l] != FALSE;
            if (wasOn != on) {
                MarkGLevelFlags(*unit, &unit->m_nExchangeFlags, on);
                LogLevelEvent(doc, unit->m_wAddress, on ? EVENT_EXCHANGE_ON : EVENT_EXCHANGE_OFF, l);
                changed = true;
            }
            if (!on) continue;
            unit->m_nExchangeFlags |= EnabledBit(l);
            const GEXCHANGELEVEL record = ToGExchange(levels.day[l]);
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
    std::lock_guard lock(doc.m_csUnits);
    doc.ForEachUnit([&](CGControlUnit& unit) {
        CUnitLock unitLock(unit.Mutex());
        out->units.push_back({unitLock ? unit.m_strName : std::string(), true});
    });
}

bool ApplyGlobalGExchange(CGKavrelSetDoc& doc, const GlobalExchangeLevel& level) {
    const int l = WrapLevelNumber(level.level) - 1;
    const GEXCHANGELEVEL record = ToGExchange(level.day);
    const bool on = level.switchOn != FALSE;
    bool changed = false;
    {
        std::lock_guard lock(doc.m_csUnits);
        std::size_t i = 0;
        doc.ForEachUnit([&](CGControlUnit& unit) {
            const bool checked = i < level.units.size() && level.units[i].checked;
            ++i;
            if (!checked) return;
            CUnitLock unitLock(unit.Mutex());
            if (!unitLock) return;
            const bool wasOn = (unit.m_nExchangeFlags & EnabledBit(l)) != 0;
            if (wasOn != on) {
                MarkGLevelFlags(unit, &unit.m_nExchangeFlags, on);
                LogLevelEvent(doc, unit.m_wAddress, on ? EVENT_EXCHANGE_ON : EVENT_EXCHANGE_OFF, l);
                changed = true;
            }
            if (on)
                unit.m_nExchangeFlags |= EnabledBit(l);
            else
                unit.m_nExchangeFlags &= static_cast<BYTE>(~EnabledBit(l));
            if (on) {
                unit.m_aExchange[l] = record;
                unit.MarkBlock(&unit.m_aExchange[l], BLOCK_WRITE, TRUE, FALSE);
                changed = true;
                LogLevelEvent(doc, unit.m_wAddress, EVENT_EXCHANGE_CHANGE, l);
            }
            unit.UpdateProgramSlots();
        });
    }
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
    CGControlUnit* unit = SameUnit(doc, unitIndex, levels.unitAddress);
    if (!unit) return false;
    bool changed = false;
    {
        CUnitLock lock(unit->Mutex());
        if (!lock) return false;
        const BYTE oldFlags = unit->m_nPhoneFlags;
        // Bits 4-7 are the running state, set again by the unit or the worker.
        unit->m_nPhoneFlags = 0;
        const int count = levels.deviceCount < CGControlUnit::kMaxDevices ? levels.deviceCount
                                                                          : CGControlUnit::kMaxDevices;
        for (int l = 0; l < kLevelCount; ++l) {
            const bool wasOn = (oldFlags & EnabledBit(l)) != 0;
            const bool on = levels.active[l] != FALSE;
            if (wasOn != on) {
                MarkGLevelFlags(*unit, &unit->m_nPhoneFlags, on);
                LogLevelEvent(doc, unit->m_wAddress, on ? EVENT_PHONE_ON : EVENT_PHONE_OFF, l);
                changed = true;
                // The level runs from the moment it is switched on; an OK
                // that leaves it on does not restart it.
                FILETIME start{};
                if (on) platform::SystemTimeToFileTime(platform::GetLocalTime(), &start);
                unit->m_aPhoneStart[l] = start;
            }
            if (on) unit->m_nPhoneFlags |= EnabledBit(l);
            bool rowChanged = false;
            for (int d = 0; d < count && d < unit->m_wDeviceCount; ++d) {
                BYTE& entry = unit->m_aaPhoneSlots[l][d];
                const BYTE slot = ChoiceToGSlot(doc, *unit, levels.slot[l][d], entry);
                if (slot != entry) {
                    entry = slot;
                    rowChanged = true;
                }
            }
            const BYTE hours = static_cast<BYTE>(levels.hours[l] > kMaxPhoneHours ? kMaxPhoneHours : levels.hours[l]);
            const bool hoursChanged = hours != unit->m_anPhoneHours[l];
            if (hoursChanged) unit->m_anPhoneHours[l] = hours;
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
