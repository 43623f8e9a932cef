// The logic of an older-family unit: the program in force for a room (an
// overlay level before the week), the required temperature, the overlay
// states, slot choice and upkeep, and the expiry of overlay levels.
#include <cstdint>
#include <cstring>

#include "platform/clock.h"
#include "units/control_unit.h"
#include "units/unit_lock.h"

namespace {

// A level time as FILETIME units; false when its fields are no valid date.
bool LevelTime(const CControlUnit::OVERLAYTIME& t, std::uint64_t* out) {
    // Seconds and milliseconds stay zero, so a level ending at 22:00 ends at exactly 22:00:00.
    SYSTEMTIME st{};
    st.wYear = t.wYear;
    st.wMonth = t.bMonth;
    st.wDay = t.bDay;
    st.wHour = t.bHour;
    st.wMinute = t.bMinute;
    FILETIME ft;
    if (!platform::SystemTimeToFileTime(st, &ft)) return false;
    *out = platform::ToU64(ft);
    return true;
}

std::uint64_t ToFileTime(const SYSTEMTIME& now) {
    FILETIME ft;
    platform::SystemTimeToFileTime(now, &ft);
    return platform::ToU64(ft);
}

// Local time on purpose: the level times are kept in local time too, so both sides compare without
// a zone conversion.
std::uint64_t NowFileTime() { return ToFileTime(platform::GetLocalTime()); }

// Position of the level entry that takes the room: 0 when the level takes
// all rooms, the matching entry otherwise; -1 when the room is not in it.
int EntryForRoom(const BYTE (&rooms)[CControlUnit::kLevelEntries], WORD room) {
    // The level stores rooms counted from 1, while the room passed in counts from 0. A 0 in the
    // first entry means all rooms, and the slot beside it then serves them all.
    if (rooms[0] == 0) return 0;
    // Room 4 matches an entry of 5. A 0 in a later entry matches no room, because room + 1 is at
    // least 1.
    for (int k = 0; k < CControlUnit::kLevelEntries; ++k)
        if (rooms[k] == room + 1) return k;
    return -1;
}

// An invalid start or end never lies around now.
bool InWindow(const CControlUnit::OVERLAYTIME& start, const CControlUnit::OVERLAYTIME& end, std::uint64_t now) {
    std::uint64_t s, e;
    // Both ends count as inside.
    return LevelTime(start, &s) && LevelTime(end, &e) && s <= now && now <= e;
}

}  // namespace

// Searches from the highest level down, so the first active level that takes the room and lies
// around now hides those below it. The slot is returned as stored and may be invalid; *pLevel, not
// the slot, tells whether a level applies.
WORD CControlUnit::OverlaySlotLocked(WORD room, const SYSTEMTIME& local, WORD* pLevel) const {
    const std::uint64_t now = ToFileTime(local);
    for (int l = kLevels - 1; l >= 0; --l) {
        if (!m_abOverlayActive[l]) continue;
        const int k = EntryForRoom(m_abOverlayRooms[l], room);
        if (k < 0 || !InWindow(m_aOverlayStart[l], m_aOverlayEnd[l], now)) continue;
        *pLevel = static_cast<WORD>(l + 1);
        return m_abOverlaySlots[l][k];
    }
    *pLevel = 0;
    return 0;
}

// The slot (1-30) in force for an existing room now; 0 when the entry that
// applies names no valid slot.
WORD CControlUnit::ActiveSlotLocked(WORD room, const SYSTEMTIME& now) const {
    WORD level = 0;
    WORD slot = OverlaySlotLocked(room, now, &level);
    // wDayOfWeek counts from Sunday = 0 but the week rows start on Monday: Monday 1 becomes 0 and
    // Sunday 0 becomes 6. The test is on the level, so a level in force with an unusable slot does
    // not fall back to the week.
    if (!level) slot = m_abWeek[room][(now.wDayOfWeek + 6) % 7];
    return IsValidSlot(slot) ? slot : 0;
}

// Returns the level number 1-4, or 0 for none. *pSlot is set to kNone before the lock is tried, so
// it is defined on each failure path, and it also stays kNone when the level in force names no
// valid slot.
WORD CControlUnit::GetOverlayProgram(WORD room, WORD* pSlot) {
    if (pSlot) *pSlot = kNone;
    CUnitLock lock(m_lock);
    if (!lock || room >= m_wRoomCount || room >= kMaxRooms) return 0;
    WORD level = 0;
    const WORD slot = OverlaySlotLocked(room, platform::GetLocalTime(), &level);
    if (level && pSlot && IsValidSlot(slot)) *pSlot = slot;
    return level;
}

LEVELSTATE CControlUnit::GetOverlayState(WORD room) {
    CUnitLock lock(m_lock);
    if (!lock || room >= m_wRoomCount || room >= kMaxRooms) return LEVELSTATE_NONE;
    const std::uint64_t now = NowFileTime();
    bool enabled = false;
    // One level around now decides at once; a level that takes the room but lies outside its
    // window is only remembered, since a lower one may still be running.
    for (int l = kLevels - 1; l >= 0; --l) {
        if (!m_abOverlayActive[l] || EntryForRoom(m_abOverlayRooms[l], room) < 0) continue;
        if (InWindow(m_aOverlayStart[l], m_aOverlayEnd[l], now)) return LEVELSTATE_RUNNING;
        enabled = true;
    }
    return enabled ? LEVELSTATE_ENABLED : LEVELSTATE_NONE;
}

WORD CControlUnit::GetActiveProgram(WORD room, BOOL bReturnId) {
    CUnitLock lock(m_lock);
    if (!lock || room >= m_wRoomCount || room >= kMaxRooms) return kNone;
    const WORD slot = ActiveSlotLocked(room, platform::GetLocalTime());
    if (!slot) return kNone;
    // A slot in force may have no owner; its id is then kFreeSlot, which has the same value as
    // kNone. Ask for the slot number to tell the two apart.
    return bReturnId ? m_awSlotIds[slot - 1] : slot;
}

BYTE CControlUnit::GetRequiredTemperature(WORD room) {
    CUnitLock lock(m_lock);
    if (!lock || room >= m_wRoomCount || room >= kMaxRooms) return 0;
    // One clock reading serves both the weekday and the hour, so a call around midnight cannot
    // pair one day's slot with another day's hour.
    const SYSTEMTIME now = platform::GetLocalTime();
    const WORD slot = ActiveSlotLocked(room, now);
    if (!slot) return 0;
    return m_abPrograms[slot - 1][now.wHour % kHours];
}

// Looks at the week alone and ignores overlay levels. The day indexes the row directly, so 0 is
// Monday.
int CControlUnit::GetDayProgram(WORD room, WORD day) {
    CUnitLock lock(m_lock);
    if (!lock || room >= m_wRoomCount || room >= kMaxRooms || day >= kDays) return 0;
    const BYTE slot = m_abWeek[room][day];
    if (!IsValidSlot(slot)) return 0;
    const WORD id = m_awSlotIds[slot - 1];
    // A valid slot without an owner is reported as its negative number, for example -7 for slot 7.
    return id == kFreeSlot ? -static_cast<int>(slot) : id;
}

// Returns an index from 0, or -1 when all slots belong to other ids. The full search for the id
// comes first: if the id sits at index 9 and index 2 is free, 9 is returned, so a program does not
// get a second slot. The caller holds the lock.
int CControlUnit::ChooseSlot(WORD id) const {
    for (int s = 0; s < kSlots; ++s)
        if (m_awSlotIds[s] == id) return s;
    for (int s = 0; s < kSlots; ++s)
        if (m_awSlotIds[s] == kFreeSlot) return s;
    return -1;
}

void CControlUnit::StoreIntoSlot(int slot0, WORD id, const BYTE* data24) {
    // Must be taken before the id is overwritten below.
    const bool idChanged = m_awSlotIds[slot0] != id;
    m_awSlotIds[slot0] = id;
    // Equal values cause no write to the unit.
    if (std::memcmp(m_abPrograms[slot0], data24, kHours) != 0) {
        std::memcpy(m_abPrograms[slot0], data24, kHours);
        MarkBlocks(m_abPrograms[slot0], BLOCK_WRITE, 1, FALSE);
    } else if (idChanged) {
        // The slot ids travel in the programs section: the peers must learn
        // of the new owner even when the values stayed.
        SetSectionChanged(kAllClients, NETSECT_PROGRAMS, TRUE, TRUE);
    }
}

// The result is the index from 0, one less than the slot number used in the week and the levels;
// -1 means nothing was stored.
int CControlUnit::StoreProgram(WORD id, const BYTE* data24) {
    if (!data24) return -1;
    CUnitLock lock(m_lock);
    if (!lock) return -1;
    const int slot0 = ChooseSlot(id);
    if (slot0 < 0) return -1;
    StoreIntoSlot(slot0, id, data24);
    return slot0;
}

BOOL CControlUnit::AssignProgram(WORD id, WORD room, WORD dayMask, const BYTE* data24) {
    // Bits 0-6 stand for Monday to Sunday, so 0x1F is Monday to Friday; a mask without any of them
    // is refused.
    if (!data24 || !(dayMask & 0x7F)) return FALSE;
    CUnitLock lock(m_lock);
    if (!lock || room >= m_wRoomCount || room >= kMaxRooms) return FALSE;
    const int slot0 = ChooseSlot(id);
    // Leaving here, before the week is touched, keeps the old assignment whole when no slot is
    // free.
    if (slot0 < 0) return FALSE;
    const BYTE slot = static_cast<BYTE>(slot0 + 1);
    bool changed = false;
    for (int d = 0; d < kDays; ++d) {
        if (!(dayMask & (1u << d)) || m_abWeek[room][d] == slot) continue;
        m_abWeek[room][d] = slot;
        changed = true;
    }
    // The row is marked only if a day really moved to another slot, so repeating an assignment
    // queues no week write.
    if (changed) MarkBlocks(m_abWeek[room], BLOCK_WRITE, 1, FALSE);
    StoreIntoSlot(slot0, id, data24);
    return TRUE;
}

void CControlUnit::ReleaseUnusedPrograms() {
    CUnitLock lock(m_lock);
    if (!lock) return;
    // Indexed by slot number 1-30; element 0 is unused.
    bool used[kSlots + 1] = {};
    auto use = [&](unsigned slot) {
        if (IsValidSlot(slot)) used[slot] = true;
    };
    for (int r = 0; r < m_wRoomCount && r < kMaxRooms; ++r)
        for (int d = 0; d < kDays; ++d) use(m_abWeek[r][d]);
    // Inactive levels count as well, so switching a level off does not give up its slots.
    for (int l = 0; l < kLevels; ++l) {
        use(m_abOverlaySlots[l][0]);
        // When the first entry takes all rooms, EntryForRoom never reaches the others, so their
        // slots do not count as used.
        if (m_abOverlayRooms[l][0] == 0) continue;
        for (int k = 1; k < kLevelEntries; ++k)
            if (m_abOverlayRooms[l][k] != 0) use(m_abOverlaySlots[l][k]);
    }
    for (int s = 0; s < kSlots; ++s) {
        if (!used[s + 1]) {
            // Only the id is given up; the hourly values stay and nothing is marked for writing.
            m_awSlotIds[s] = kFreeSlot;
        } else if (m_awSlotIds[s] == kFreeSlot) {
            // A slot in use must not look free, or ChooseSlot would hand it to another program. Id
            // 0 takes it out of the free ones.
            m_awSlotIds[s] = 0;
            MarkBlocks(m_abPrograms[s], BLOCK_WRITE, 1, FALSE);
        }
    }
}

void CControlUnit::NormalizeAssignments() {
    CUnitLock lock(m_lock);
    if (!lock) return;
    for (int r = 0; r < kMaxRooms; ++r) {
        if (r < m_wRoomCount) {
            bool changed = false;
            for (BYTE& slot : m_abWeek[r]) {
                if (slot != kAbsentDay) continue;
                // The last slot, 30, stands in for the absent mark once the room exists.
                slot = kSlots;
                changed = true;
            }
            if (changed) MarkBlocks(m_abWeek[r], BLOCK_WRITE, 1, FALSE);
        } else {
            // Rooms past the count get the absent mark and lose their group, with no block marked
            // for writing.
            std::memset(m_abWeek[r], kAbsentDay, kDays);
            m_awGroupIds[r] = 0;
        }
    }
}

BOOL CControlUnit::ExpireOverlays() {
    CUnitLock lock(m_lock);
    if (!lock) return FALSE;
    const std::uint64_t now = NowFileTime();
    BOOL expired = FALSE;
    for (int l = kLevels - 1; l >= 0; --l) {
        std::uint64_t end;
        // The end itself still belongs to the level, as in InWindow. A level whose end is no valid
        // date is skipped and stays active.
        if (!m_abOverlayActive[l] || !LevelTime(m_aOverlayEnd[l], &end) || now <= end) continue;
        m_abOverlayActive[l] = 0;
        SetSectionChanged(kAllClients, NETSECT_OVERLAY, TRUE, TRUE);
        expired = TRUE;
    }
    return expired;
}
