/*
 * Copies what a control unit displays into a UnitStatusSnapshot, then answers questions about
 * colour, range, picture and selection from that copy alone. Both TakeStatusSnapshot overloads
 * take the unit's lock, read the clock once, let StartSnapshot set the common fields and fill one
 * DeviceStatus per device or room. FillSlot copies the program bytes too, so a finished snapshot
 * needs neither the unit nor its lock.
 */
#include "units/status_snapshot.h"

#include <algorithm>
#include <cstring>

#include "platform/clock.h"
#include "units/control_unit.h"
#include "units/g_control_unit.h"

namespace {

// Monday-first index of a weekday counted from Sunday.
int MondayFirst(int weekday) { return (weekday % 7 + 6) % 7; }

// The slot fields of a slot number, when it lies in 1..count.
template <typename Ids, typename Programs>
void FillSlot(StatusSlot* out, WORD slot, WORD count, const Ids& ids, const Programs& programs, int type) {
    // Slots count from 1, so 0 and the 0xFFFF of "no slot" both end here. Only slot is reset,
    // which makes IsValid() false; kind and level stay as the caller set them.
    if (slot < 1 || slot > count) {
        out->slot = 0;
        return;
    }
    out->slot = slot;
    out->slotId = ids[slot - 1];
    out->programType = type;
    std::memcpy(out->data, programs[slot - 1], kProgramBytes);
}

// What a snapshot of either family starts with; the caller holds the lock.
template <typename Unit>
UnitStatusSnapshot StartSnapshot(UnitFamily family, const Unit& unit, const SYSTEMTIME& now) {
    UnitStatusSnapshot s;
    s.family = family;
    s.name = unit.m_strName;
    s.notAnswering = (unit.m_wCommandMask & UNITSTATE_NOTANSWERING) != 0;
    s.minuteOfDay = now.wHour * 60 + now.wMinute;
    return s;
}

}  // namespace

std::optional<UnitStatusSnapshot> TakeStatusSnapshot(CGControlUnit& unit, unsigned timeoutMs) {
    // The lock is held until the function returns, so every read below belongs to one state of the
    // unit.
    CUnitLock lock(unit.Mutex(), timeoutMs);
    if (!lock) return std::nullopt;
    // This single reading gives minuteOfDay, the required values and today's week column, so these
    // cannot fall on different days around midnight.
    const SYSTEMTIME now = platform::GetLocalTime();
    UnitStatusSnapshot s = StartSnapshot(UnitFamily::G, unit, now);
    s.exchangeState = static_cast<BYTE>(unit.GetExchangeState());
    WORD exchangeDay = 0;
    s.exchangeLevel = unit.GetExchangeDay(&exchangeDay);
    // Without an exchange level this is 0, which also means Sunday, so test exchangeLevel before
    // using it.
    s.exchangeWeekday = s.exchangeLevel ? exchangeDay % 7 : 0;

    const int count = std::min<int>(unit.m_wDeviceCount, CGControlUnit::kMaxDevices);
    s.devices.resize(count);
    for (int i = 0; i < count; ++i) {
        DeviceStatus& d = s.devices[i];
        const WORD dev = static_cast<WORD>(i);
        d.name = unit.m_astrDeviceNames[i];
        d.type = unit.m_anDeviceTypes[i] < kDeviceTypeCount ? unit.m_anDeviceTypes[i] : DEVTYPE_ROOM;
        d.groupId = unit.m_awGroupIds[i];
        // Compared as the raw word, before the signed cast. In error, actual still holds the
        // converted marker, so readers must test error first.
        d.error = unit.m_awActualValues[i] == kNoValidValue;
        // The cast restores temperatures below zero: 0xFFF6 becomes -10, that is -1.0 degree.
        d.actual = static_cast<SHORT>(unit.m_awActualValues[i]);
        d.average = static_cast<SHORT>(unit.m_awAverageValues[i]);
        d.consumption = unit.m_awConsumption[i];
        const WORD required = unit.GetRequiredValue(dev, &now);
        // IsSwitch() reads d.type, so the type must be set before this line. A switch value is a
        // character code and needs no sign.
        d.required = d.IsSwitch() ? required : static_cast<SHORT>(required);
        d.overlayState = static_cast<BYTE>(unit.GetOverlayState(dev));
        d.telephoneState = static_cast<BYTE>(unit.GetTelephoneState(dev));
        WORD overlaySlot = 0, phoneSlot = 0;
        d.overlayLevel = unit.GetOverlayProgram(dev, &overlaySlot);
        d.telephoneLevel = unit.GetTelephoneProgram(dev, &phoneSlot);

        auto fill = [&](StatusSlot* out, StatusSlot::Kind kind, WORD level, WORD slot) {
            out->kind = kind;
            out->level = level;
            // The type lookup counts from 0; the range test keeps slot 0 from wrapping round to a
            // huge index. The substitute type 0 is not stored, because FillSlot refuses the same
            // slots.
            const int type = slot >= 1 && slot <= CGControlUnit::kSlots ? GetProgramTypeOfSlot(slot - 1u) : 0;
            FillSlot(out, slot, CGControlUnit::kSlots, unit.m_awSlotIds, unit.m_aaPrograms, type);
        };
        const WORD todaySlot = unit.m_aaWeek[i][MondayFirst(now.wDayOfWeek)];
        // The detail block takes the telephone level first, then the overlay, then the week.
        if (d.telephoneLevel) {
            fill(&d.shown, StatusSlot::TELEPHONE, d.telephoneLevel, phoneSlot);
        } else if (d.overlayLevel) {
            fill(&d.shown, StatusSlot::OVERLAY, d.overlayLevel, overlaySlot);
        } else {
            // A running exchange level borrows another weekday's program: on a Wednesday with
            // exchange weekday 0 (Sunday), column 6 is read instead of 2.
            const int day = s.exchangeLevel ? s.exchangeWeekday : now.wDayOfWeek;
            fill(&d.shown, StatusSlot::WEEK, 0, unit.m_aaWeek[i][MondayFirst(day)]);
        }
        // The export passes over telephone and exchange levels, so exported can name another slot
        // than shown.
        if (d.overlayLevel)
            fill(&d.exported, StatusSlot::OVERLAY, d.overlayLevel, overlaySlot);
        else
            fill(&d.exported, StatusSlot::WEEK, 0, todaySlot);
    }
    return s;
}

std::optional<UnitStatusSnapshot> TakeStatusSnapshot(CControlUnit& unit, unsigned timeoutMs) {
    CUnitLock lock(unit.Mutex(), timeoutMs);
    if (!lock) return std::nullopt;
    const SYSTEMTIME now = platform::GetLocalTime();
    UnitStatusSnapshot s = StartSnapshot(UnitFamily::Older, unit, now);

    const int count = std::min<int>(unit.m_wRoomCount, CControlUnit::kMaxRooms);
    s.devices.resize(count);
    for (int i = 0; i < count; ++i) {
        DeviceStatus& d = s.devices[i];
        const WORD room = static_cast<WORD>(i);
        d.name = unit.m_astrRoomNames[i];
        d.type = DEVTYPE_ROOM;
        d.groupId = unit.m_awGroupIds[i];
        d.actual = static_cast<SHORT>(unit.m_awActual[i]);
        // In this family a stored 0 is the error mark, where the G family uses kNoValidValue.
        d.error = d.actual == 0;
        d.consumption = unit.m_adwConsumption[i];
        // The unit gives whole degrees here: 28 becomes 280 tenths.
        d.required = unit.GetRequiredTemperature(room) * 10;
        d.overlayState = static_cast<BYTE>(unit.GetOverlayState(room));
        WORD overlaySlot = 0;
        d.overlayLevel = unit.GetOverlayProgram(room, &overlaySlot);

        StatusSlot slot;
        slot.kind = d.overlayLevel ? StatusSlot::OVERLAY : StatusSlot::WEEK;
        slot.level = d.overlayLevel;
        // An overlay in force with a slot out of range yields 0xFFFF. The result is then an
        // overlay without a slot, not a fall back to the week.
        const WORD number = d.overlayLevel ? overlaySlot : unit.m_abWeek[i][MondayFirst(now.wDayOfWeek)];
        FillSlot(&slot, number, CControlUnit::kSlots, unit.m_awSlotIds, unit.m_abPrograms, PROGTYPE_HOURS);
        d.shown = slot;
        d.exported = slot;
    }
    return s;
}

const DEVICERANGE& StatusRange(const DeviceStatus& device) {
    return g_aDeviceRange[device.type < kDeviceTypeCount ? device.type : DEVTYPE_ROOM];
}

int StatusGaugeValue(const DeviceStatus& device) { return device.error ? StatusRange(device).minimum : device.actual; }

COLORREF ControlBoxColour(const DeviceStatus& d) {
    // COLORREF keeps red in the lowest byte and blue in the third, the reverse of the usual RGB
    // notation.
    constexpr COLORREF kMagenta = 0xFF00FF, kRed = 0x0000FF, kBlue = 0xFF0000;
    if (d.error) return kMagenta;
    if (d.IsSwitch()) return d.required == kSwitchOn ? kRed : kBlue;
    return d.actual > d.required ? kBlue : kRed;
}

// Only a strictly greater state replaces the choice, so on a tie telephone wins over overlay and
// overlay over exchange. With telephone 1, overlay 2 and exchange 2 the index goes from 7 to 5 and
// stays there. The final limit keeps a state above 2 within the table's last entry, 8.
int StateLedIndex(UnitFamily family, const DeviceStatus& d, BYTE exchangeState) {
    if (family == UnitFamily::Older) return std::min<int>(d.overlayState, 2);
    int best = d.telephoneState;
    int index = 6 + best;
    if (d.overlayState > best) {
        best = d.overlayState;
        index = 3 + best;
    }
    if (exchangeState > best) index = exchangeState;
    return std::min(index, 8);
}

// A positive sel matches no device, since -sel is then negative and groupId is unsigned; callers
// handle single devices themselves.
bool IsInStatusSelection(const DeviceStatus& device, int sel) { return sel == 0 || device.groupId == -sel; }
