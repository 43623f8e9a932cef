// Slot choice, assignment upkeep, the program in force and the level upkeep of
// a G-family unit.
#include <cstring>

#include "platform/clock.h"
#include "platform/system_time.h"
#include "units/g_control_unit.h"

namespace {

// Table entries count slots from 1, so that 0 can mean no program. Arrays over slots are indexed
// with entry - 1, which is valid only after IsSlot has accepted the entry.
constexpr BYTE kFirstSlot = 1;
constexpr BYTE kLastSlot = CGControlUnit::kSlots;

bool IsSlot(BYTE entry) { return entry >= kFirstSlot && entry <= kLastSlot; }

// A flag byte holds the enabled bits in its low half and the running bits in its high half. Level
// 1 uses 0x02 and 0x20, so 0x22 means level 1 is enabled and running.
BYTE EnabledBit(int level) { return static_cast<BYTE>(1u << level); }
BYTE RunningBit(int level) { return static_cast<BYTE>(0x10u << level); }

// Weekday (0 Sunday) of a time, from its date when the date is usable.
int WeekdayOf(const SYSTEMTIME& t) {
    if (t.wYear >= 1601 && t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 && t.wDay <= 31)
        return platform::DayOfWeek(t.wYear, t.wMonth, t.wDay);
    return t.wDayOfWeek % 7;
}

bool ToFileTime(int year, int month, int day, int hour, int minute, int second, std::uint64_t* out) {
    FILETIME ft;
    if (!platform::SystemTimeToFileTime(platform::MakeSystemTime(year, month, day, hour, minute, second), &ft))
        return false;
    *out = platform::ToU64(ft);
    return true;
}

// Local time, because the stored level dates are compared with it without any zone conversion.
bool NowAsFileTime(std::uint64_t* out) {
    FILETIME ft;
    if (!platform::SystemTimeToFileTime(platform::GetLocalTime(), &ft)) return false;
    *out = platform::ToU64(ft);
    return true;
}

// The three cases of a dated level window applied to a flag byte.
void ApplyWindow(BYTE* flags, int level, std::uint64_t now, std::uint64_t start, std::uint64_t end) {
    // At exactly start the level is not running yet; at exactly end it still is. Past the end only
    // the enabled bit goes, so level 0 turns from 0x11 into 0x10. The running bit left behind has
    // no effect, since the readers below test the enabled bit as well.
    if (now <= start)
        *flags &= static_cast<BYTE>(~RunningBit(level));
    else if (now <= end)
        *flags |= RunningBit(level);
    else
        *flags &= static_cast<BYTE>(~EnabledBit(level));
}

}  // namespace

// ---- Slot tables -------------------------------------------------------------------

int GetProgramTypeOfSlot(UINT slot0) {
    // Takes the zero-based slot, not the table entry. The limits must agree with
    // GetSlotRangeOfProgramType, or a program would be stored as one type and evaluated as
    // another.
    if (slot0 < 20) return PROGTYPE_HOURS;
    if (slot0 < 30) return PROGTYPE_PERIODS;
    if (slot0 < 35) return PROGTYPE_BOILER;
    if (slot0 < 40) return PROGTYPE_SWITCH;
    return 4;
}

void GetSlotRangeOfDeviceType(UINT deviceType, UINT* first, UINT* last) {
    switch (deviceType) {
    case DEVTYPE_ROOM:
        *first = 0, *last = 29;
        break;
    case DEVTYPE_BOILER:
        *first = 30, *last = 34;
        break;
    case DEVTYPE_SWITCH:
        *first = 35, *last = 39;
        break;
    default:
        *first = 0, *last = 0;
    }
}

// An unknown type yields 0 to 0, which looks like a real slot, so the type must be checked first,
// as ChooseSlot does.
void GetSlotRangeOfProgramType(int programType, UINT* first, UINT* last) {
    switch (programType) {
    case PROGTYPE_HOURS:
        *first = 0, *last = 19;
        break;
    case PROGTYPE_PERIODS:
        *first = 20, *last = 29;
        break;
    case PROGTYPE_BOILER:
        *first = 30, *last = 34;
        break;
    case PROGTYPE_SWITCH:
        *first = 35, *last = 39;
        break;
    default:
        *first = 0, *last = 0;
    }
}

BOOL IsProgramTypeAllowed(UINT deviceType, int programType) {
    switch (deviceType) {
    case DEVTYPE_ROOM:
        return programType == PROGTYPE_HOURS || programType == PROGTYPE_PERIODS;
    case DEVTYPE_BOILER:
        return programType == PROGTYPE_BOILER;
    case DEVTYPE_SWITCH:
        return programType == PROGTYPE_SWITCH;
    case DEVTYPE_ANY:
        return TRUE;
    default:
        return FALSE;
    }
}

// ---- Storing and assigning ----------------------------------------------------------

int CGControlUnit::ChooseSlot(WORD id, int programType) const {
    if (!IsValidProgramType(programType)) return -1;
    UINT first, last;
    GetSlotRangeOfProgramType(programType, &first, &last);
    // The whole range is searched for the id before a free slot is considered. With id 7 in slot 5
    // and slot 2 free the result is 5, so the program is overwritten in place instead of being
    // held twice.
    for (UINT s = first; s <= last; ++s)
        if (m_awSlotIds[s] == id) return static_cast<int>(s);
    for (UINT s = first; s <= last; ++s)
        if (m_awSlotIds[s] == kFreeSlot) return static_cast<int>(s);
    return -1;
}

// The caller holds m_mutex and passes a slot from ChooseSlot. The id is set in any case, but the
// block is queued for the unit only when the bytes differ, so storing the same program again
// causes no transfer.
int CGControlUnit::StoreInSlot(int slot0, WORD id, const BYTE* data24) {
    m_awSlotIds[slot0] = id;
    if (std::memcmp(m_aaPrograms[slot0], data24, kProgramBytes) != 0) {
        std::memcpy(m_aaPrograms[slot0], data24, kProgramBytes);
        MarkBlock(m_aaPrograms[slot0], BLOCK_WRITE, TRUE, FALSE);
    }
    return slot0;
}

// Returns the zero-based slot, or -1 for null data, a failed lock, an unknown type or a full
// range. No table entry is made to refer to the slot here, so UpdateProgramSlots frees it again
// unless something does by then.
int CGControlUnit::StoreProgram(WORD id, int programType, const BYTE* data24) {
    if (!data24) return -1;
    CUnitLock lock(m_mutex);
    if (!lock) return -1;
    const int slot = ChooseSlot(id, programType);
    if (slot < 0) return -1;
    return StoreInSlot(slot, id, data24);
}

BOOL CGControlUnit::AssignProgram(WORD id, int programType, WORD device, WORD dayMask, const BYTE* data24) {
    // Bit 0 of the mask is Monday and bit 6 Sunday, matching the columns SlotInForce reads; 0x60
    // is the weekend. A mask without any of the seven days is refused.
    if (!data24 || (dayMask & 0x7F) == 0) return FALSE;
    CUnitLock lock(m_mutex);
    if (!lock || device >= m_wDeviceCount) return FALSE;
    // The slot is settled before anything is changed, so a full range leaves the week as it was.
    const int slot = ChooseSlot(id, programType);
    if (slot < 0) return FALSE;
    const BYTE number = static_cast<BYTE>(slot + 1);
    bool changed = false;
    for (int d = 0; d < 7; ++d) {
        if (!(dayMask & (1u << d)) || m_aaWeek[device][d] == number) continue;
        m_aaWeek[device][d] = number;
        changed = true;
    }
    if (changed) MarkBlock(m_aaWeek[device], BLOCK_WRITE, TRUE, FALSE);
    StoreInSlot(slot, id, data24);
    return TRUE;
}

// Rebuilds the ownership of the slots from the entries that refer to them. It has to follow
// changes to those tables, since with stale ids ChooseSlot would take unused slots for occupied
// and used ones for free.
void CGControlUnit::UpdateProgramSlots() {
    CUnitLock lock(m_mutex);
    if (!lock) return;
    bool used[kSlots] = {};
    const int count = m_wDeviceCount < kMaxDevices ? m_wDeviceCount : kMaxDevices;
    for (int d = 0; d < count; ++d)
        for (BYTE e : m_aaWeek[d])
            if (IsSlot(e)) used[e - 1] = true;
    for (int l = 0; l < kLevels; ++l)
        for (int d = 0; d < kMaxDevices; ++d) {
            if (IsSlot(m_aaOverlaySlots[l][d])) used[m_aaOverlaySlots[l][d] - 1] = true;
            if (IsSlot(m_aaPhoneSlots[l][d])) used[m_aaPhoneSlots[l][d] - 1] = true;
        }
    for (int s = 0; s < kSlots; ++s) {
        if (!used[s]) {
            m_awSlotIds[s] = kFreeSlot;
        } else if (m_awSlotIds[s] == kFreeSlot) {
            // The slot is referred to but has no id. kOwnProgram keeps ChooseSlot from handing it
            // out as free, which would overwrite a program still in use.
            m_awSlotIds[s] = kOwnProgram;
            MarkBlock(m_aaPrograms[s], BLOCK_WRITE, TRUE, FALSE);
        }
    }
}

// Brings the entries into the range each device type allows: a boiler, whose entries run from 31
// to 35, gets 31 in place of 12. Repairs for present devices are queued for the unit; clearing the
// absent ones queues nothing.
void CGControlUnit::ValidateAssignments() {
    CUnitLock lock(m_mutex);
    if (!lock) return;
    for (int d = 0; d < kMaxDevices; ++d) {
        if (d >= m_wDeviceCount) {
            std::memset(m_aaWeek[d], kAbsent, 7);
            m_awGroupIds[d] = 0;
            for (int l = 0; l < kLevels; ++l) {
                m_aaOverlaySlots[l][d] = kAbsent;
                m_aaPhoneSlots[l][d] = kAbsent;
            }
            continue;
        }
        UINT first0, last0;
        GetSlotRangeOfDeviceType(m_anDeviceTypes[d], &first0, &last0);
        const BYTE first = static_cast<BYTE>(first0 + 1);
        const BYTE last = static_cast<BYTE>(last0 + 1);
        bool weekChanged = false;
        for (BYTE& e : m_aaWeek[d]) {
            // 0 is not accepted here, as a week entry has to name a program for each day. In the
            // overlay and telephone tables it is kept, because there it means no program.
            if (e != kAbsent && e >= first && e <= last) continue;
            e = first;
            weekChanged = true;
        }
        if (weekChanged) MarkBlock(m_aaWeek[d], BLOCK_WRITE, TRUE, FALSE);
        for (int l = 0; l < kLevels; ++l) {
            for (BYTE (*rows)[kMaxDevices] : {m_aaOverlaySlots, m_aaPhoneSlots}) {
                BYTE& e = rows[l][d];
                if (e == 0 || (e >= first && e <= last)) continue;
                e = first;
                MarkBlock(rows[l], BLOCK_WRITE, TRUE, FALSE);
            }
        }
    }
}

// Day 0 is Monday, as in the columns of m_aaWeek. The result is the program id, 0 when there is
// none, or the negated entry when the slot has no id: entry 5 gives -5, so the caller can still
// find the slot.
int CGControlUnit::GetDayProgram(WORD device, WORD day) {
    CUnitLock lock(m_mutex);
    if (!lock || device >= m_wDeviceCount || device >= kMaxDevices || day > 6) return 0;
    const BYTE e = m_aaWeek[device][day];
    if (!IsSlot(e)) return 0;
    const WORD id = m_awSlotIds[e - 1];
    return id == kFreeSlot ? -static_cast<int>(e) : id;
}

// ---- Program in force -----------------------------------------------------------------

bool CGControlUnit::LevelSlotFor(int level, const BYTE (*slots)[kMaxDevices], WORD device, BYTE* pSlot) const {
    const BYTE e = slots[level][device];
    // 0 is "no program in this level"; anything outside the slots (an absent
    // device's mark, or a bad value from a unit) counts the same.
    if (!IsSlot(e)) return false;
    *pSlot = e;
    return true;
}

// The highest level wins, but only if it has a program for this device. With flags 0x33 and an
// entry of 0 at level 1, level 0 is in force. *pSlot is written only when a level is found.
int CGControlUnit::FindLevelInForce(BYTE flags, const BYTE (*slots)[kMaxDevices], WORD device, BYTE* pSlot) const {
    for (int l = kLevels - 1; l >= 0; --l) {
        BYTE slot;
        if ((flags & EnabledBit(l)) && (flags & RunningBit(l)) && LevelSlotFor(l, slots, device, &slot)) {
            *pSlot = slot;
            return l;
        }
    }
    return -1;
}

// A running level decides at once wherever it stands, so a running level 0 outranks a level 1 that
// is merely enabled.
LEVELSTATE CGControlUnit::LevelState(BYTE flags, const BYTE (*slots)[kMaxDevices], WORD device) const {
    LEVELSTATE state = LEVELSTATE_NONE;
    for (int l = kLevels - 1; l >= 0; --l) {
        BYTE slot;
        if (!(flags & EnabledBit(l)) || !LevelSlotFor(l, slots, device, &slot)) continue;
        if (flags & RunningBit(l)) return LEVELSTATE_RUNNING;
        state = LEVELSTATE_ENABLED;
    }
    return state;
}

// The order of the tests is the precedence: telephone, overlay, exchange day, plain week. The
// caller holds m_mutex. The level flags are taken as they stand, so t decides only the weekday,
// even when it is not the present.
BYTE CGControlUnit::SlotInForce(WORD device, const SYSTEMTIME& t) const {
    if (device >= m_wDeviceCount || device >= kMaxDevices) return 0;
    BYTE slot = 0;
    if (FindLevelInForce(m_nPhoneFlags, m_aaPhoneSlots, device, &slot) >= 0) return slot;
    if (FindLevelInForce(m_nOverlayFlags, m_aaOverlaySlots, device, &slot) >= 0) return slot;
    int day = WeekdayOf(t);
    for (int l = kLevels - 1; l >= 0; --l) {
        if ((m_nExchangeFlags & EnabledBit(l)) && (m_nExchangeFlags & RunningBit(l))) {
            day = m_aExchange[l].weekday;
            break;
        }
    }
    // Weekdays count from Sunday as 0, the columns from Monday: Sunday gives (0 + 6) % 7 = 6,
    // Monday 0, Saturday 5. The exchange weekday passes through the same step and so must count
    // from Sunday too.
    const BYTE e = m_aaWeek[device][(day + 6) % 7];
    return IsSlot(e) ? e : 0;
}

WORD CGControlUnit::RequiredValueOfSlot(BYTE slot, const SYSTEMTIME& t) const {
    if (!IsSlot(slot)) return 0;
    const BYTE* data = m_aaPrograms[slot - 1];
    const int type = GetProgramTypeOfSlot(slot - 1u);
    if (type == PROGTYPE_HOURS) return static_cast<WORD>(ProgramValueTenths(type, data[t.wHour % 24]));
    // The types other than hours hold three-byte records with the value first, and are searched by
    // minute of the day: 6:30 is 390.
    const int segment = FindSegmentInForce(data, t.wHour * 60 + t.wMinute);
    if (type == PROGTYPE_SWITCH) return segment < 0 ? 0 : data[3 * segment];
    return static_cast<WORD>(ProgramValueTenths(type, segment < 0 ? 0 : data[3 * segment]));
}

// 0xFFFF reports a failure, as distinct from 0 for a device with no slot in force. When the id is
// asked for, the latter gives kFreeSlot.
WORD CGControlUnit::GetActiveProgram(WORD device, BOOL bReturnId) {
    CUnitLock lock(m_mutex);
    if (!lock || device >= m_wDeviceCount || device >= kMaxDevices) return 0xFFFF;
    const BYTE slot = SlotInForce(device, platform::GetLocalTime());
    if (!bReturnId) return slot;
    return slot ? m_awSlotIds[slot - 1] : kFreeSlot;
}

WORD CGControlUnit::GetRequiredValue(WORD device, const SYSTEMTIME* t) {
    CUnitLock lock(m_mutex);
    if (!lock || device >= m_wDeviceCount || device >= kMaxDevices) return 0;
    // The time is read once, so that the slot and the value taken from it belong to the same
    // moment even around midnight.
    const SYSTEMTIME when = t ? *t : platform::GetLocalTime();
    return RequiredValueOfSlot(SlotInForce(device, when), when);
}

// Levels are returned from 1 so that 0 can mean none. *pSlot is set before the lock, so each early
// return leaves it at 0xFFFF.
WORD CGControlUnit::GetTelephoneProgram(WORD device, WORD* pSlot) {
    *pSlot = 0xFFFF;
    CUnitLock lock(m_mutex);
    if (!lock || device >= m_wDeviceCount || device >= kMaxDevices) return 0;
    BYTE slot;
    const int level = FindLevelInForce(m_nPhoneFlags, m_aaPhoneSlots, device, &slot);
    if (level < 0) return 0;
    *pSlot = slot;
    return static_cast<WORD>(level + 1);
}

// Looks at the overlay levels alone: one is reported even while a telephone level takes precedence
// in SlotInForce.
WORD CGControlUnit::GetOverlayProgram(WORD device, WORD* pSlot) {
    *pSlot = 0xFFFF;
    CUnitLock lock(m_mutex);
    if (!lock || device >= m_wDeviceCount || device >= kMaxDevices) return 0;
    BYTE slot;
    const int level = FindLevelInForce(m_nOverlayFlags, m_aaOverlaySlots, device, &slot);
    if (level < 0) return 0;
    *pSlot = slot;
    return static_cast<WORD>(level + 1);
}

WORD CGControlUnit::GetExchangeDay(WORD* pDay) {
    *pDay = 0xFFFF;
    CUnitLock lock(m_mutex);
    if (!lock) return 0;
    for (int l = kLevels - 1; l >= 0; --l) {
        if ((m_nExchangeFlags & EnabledBit(l)) && (m_nExchangeFlags & RunningBit(l))) {
            *pDay = m_aExchange[l].weekday;
            return static_cast<WORD>(l + 1);
        }
    }
    return 0;
}

LEVELSTATE CGControlUnit::GetOverlayState(WORD device) {
    CUnitLock lock(m_mutex);
    if (!lock || device >= m_wDeviceCount || device >= kMaxDevices) return LEVELSTATE_NONE;
    return LevelState(m_nOverlayFlags, m_aaOverlaySlots, device);
}

LEVELSTATE CGControlUnit::GetTelephoneState(WORD device) {
    CUnitLock lock(m_mutex);
    if (!lock || device >= m_wDeviceCount || device >= kMaxDevices) return LEVELSTATE_NONE;
    return LevelState(m_nPhoneFlags, m_aaPhoneSlots, device);
}

LEVELSTATE CGControlUnit::GetExchangeState() {
    CUnitLock lock(m_mutex);
    if (!lock) return LEVELSTATE_NONE;
    LEVELSTATE state = LEVELSTATE_NONE;
    for (int l = 0; l < kLevels; ++l) {
        if (!(m_nExchangeFlags & EnabledBit(l))) continue;
        if (m_nExchangeFlags & RunningBit(l)) return LEVELSTATE_RUNNING;
        state = LEVELSTATE_ENABLED;
    }
    return state;
}

// ---- Level upkeep ---------------------------------------------------------------------
// Only while the unit does not answer: otherwise the unit runs its levels
// itself and the flag bytes are read back from it.

BOOL CGControlUnit::UpdateOverlayState() {
    CUnitLock lock(m_mutex);
    if (!lock || !(m_wCommandMask & UNITSTATE_NOTANSWERING)) return FALSE;
    std::uint64_t now;
    if (!NowAsFileTime(&now)) return FALSE;
    const BYTE before = m_nOverlayFlags;
    for (int l = kLevels - 1; l >= 0; --l) {
        if (!(m_nOverlayFlags & EnabledBit(l))) continue;
        const GLEVELTIME& s = m_aOverlayStart[l];
        const GLEVELTIME& e = m_aOverlayEnd[l];
        std::uint64_t start, end;
        // Years are stored as an offset from 1996, so 9 stands for 2005.
        if (!ToFileTime(s.year + 1996, s.month, s.day, s.hour, s.minute, 0, &start) ||
            !ToFileTime(e.year + 1996, e.month, e.day, e.hour, e.minute, 0, &end))
            continue;  // an impossible date leaves the level as it is
        ApplyWindow(&m_nOverlayFlags, l, now, start, end);
    }
    if (m_nOverlayFlags == before) return FALSE;
    MarkSectionForAll(NETSECT_OVERLAY);
    return TRUE;
}

BOOL CGControlUnit::UpdateExchangeState() {
    CUnitLock lock(m_mutex);
    if (!lock || !(m_wCommandMask & UNITSTATE_NOTANSWERING)) return FALSE;
    std::uint64_t now;
    if (!NowAsFileTime(&now)) return FALSE;
    const BYTE before = m_nExchangeFlags;
    for (int l = kLevels - 1; l >= 0; --l) {
        if (!(m_nExchangeFlags & EnabledBit(l))) continue;
        const GEXCHANGELEVEL& x = m_aExchange[l];
        std::uint64_t start, end;
        // An exchange level covers one calendar day, so both ends come from the same date.
        if (!ToFileTime(x.year + 1996, x.month, x.day, 0, 0, 0, &start) ||
            !ToFileTime(x.year + 1996, x.month, x.day, 23, 59, 59, &end))
            continue;
        ApplyWindow(&m_nExchangeFlags, l, now, start, end);
    }
    if (m_nExchangeFlags == before) return FALSE;
    MarkSectionForAll(NETSECT_EXCHANGE);
    return TRUE;
}

// A telephone level has no waiting stage: it runs from its start stamp for a number of hours, so
// it is either marked running or ended.
BOOL CGControlUnit::UpdateTelephoneState() {
    CUnitLock lock(m_mutex);
    if (!lock || !(m_wCommandMask & UNITSTATE_NOTANSWERING)) return FALSE;
    std::uint64_t now;
    if (!NowAsFileTime(&now)) return FALSE;
    const BYTE before = m_nPhoneFlags;
    for (int l = kLevels - 1; l >= 0; --l) {
        if (!(m_nPhoneFlags & EnabledBit(l))) continue;
        const std::uint64_t start = platform::ToU64(m_aPhoneStart[l]);
        // A zero stamp gives no start to count from; adding the hours to it would end the level at
        // once, so the level is left alone.
        if (start == 0) continue;
        const std::uint64_t end = start + m_anPhoneHours[l] * platform::kFileTimePerHour;
        if (now > end) {
            m_nPhoneFlags &= static_cast<BYTE>(~EnabledBit(l));
            // Without this, a level enabled again before it has a new start would be measured from
            // the old one and end immediately.
            m_aPhoneStart[l] = FILETIME{};
        } else {
            m_nPhoneFlags |= RunningBit(l);
        }
    }
    if (m_nPhoneFlags == before) return FALSE;
    MarkSectionForAll(NETSECT_PHONE);
    return TRUE;
}
