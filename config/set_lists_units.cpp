// Rooms, groups and programs of a unit set over its units: membership,
// counts, deletions and room names, one implementation for both families.
#include <cstdio>
#include <mutex>

#include "config/g_kavrel_set_doc.h"
#include "config/kavrel_set_doc.h"
#include "config/unit_rooms.h"
#include "res/string_table.h"

namespace {

// Carries group and program edits into the units and reads membership and usage back out of them.
// UnitRooms<TUnit> hides the differences between the families. A room's week entry holds a slot
// number counted from 1, the slot holds a program key, and m_awGroupIds holds the room's group
// key, with 0 for none. The deletions take m_csLists first and a unit's lock second, and code that
// needs both must keep that order. The counts, row reading and deletions skip a unit whose lock is
// not had.
enum : UINT {
    IDS_DELETE_GROUP = 58061,
    IDS_DELETE_PROGRAM = 58062,
    IDS_DELETE_CAPTION = 58063,
    IDS_GROUP_PROGRAM_ERROR = 58051,
    IDS_UNIT_SLOTS_FULL = 58047,
    IDS_DEVICE_TYPE_MISMATCH = 58175,
};

constexpr UINT kDeleteQuestion = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;

}  // namespace

template <typename TUnit>
bool CUnitSetDoc<TUnit>::HasDeviceTypes() const {
    return UnitRooms<TUnit>::kDeviceTypes;
}

template <typename TUnit>
int CUnitSetDoc<TUnit>::CountRoomsInGroup(WORD key) {
    using R = UnitRooms<TUnit>;
    // Goes through all kMax entries, not just the rooms present, so a key left on an absent room
    // is counted too.
    int count = 0;
    ForEachUnit([&](TUnit& unit) {
        CUnitLock lock(unit.Mutex());
        if (!lock) return;
        for (int r = 0; r < R::kMax; ++r)
            if (unit.m_awGroupIds[r] == key) ++count;
    });
    return count;
}

template <typename TUnit>
int CUnitSetDoc<TUnit>::CountProgramUse(WORD key) {
    using R = UnitRooms<TUnit>;
    // Counts room days, not rooms: a room that runs the program all week adds 7. The first slot
    // with the key is found, and since week entries count from 1, slot index 4 is matched by entry
    // 5.
    int count = 0;
    ForEachUnit([&](TUnit& unit) {
        CUnitLock lock(unit.Mutex());
        if (!lock) return;
        int slot = 0;
        while (slot < R::kSlots && unit.m_awSlotIds[slot] != key) ++slot;
        if (slot == R::kSlots) return;
        for (int r = 0; r < R::kMax; ++r)
            for (int d = 0; d < 7; ++d)
                if (R::WeekEntry(unit, r, d) == slot + 1) ++count;
    });
    return count;
}

template <typename TUnit>
std::vector<SetRoomRow> CUnitSetDoc<TUnit>::ReadRoomRows() {
    using R = UnitRooms<TUnit>;
    std::vector<SetRoomRow> rows;
    int position = 0;
    ForEachUnit([&](TUnit& unit) {
        // The position is taken before the lock is tried, so a skipped unit still uses up its
        // index and the item data of later rows stays in step with GetUnitByIndex.
        const int at = position++;
        CUnitLock lock(unit.Mutex());
        if (!lock) return;
        for (int r = 0; r < R::Count(unit); ++r)
            rows.push_back({RoomItemData(at, r), R::Name(unit, r), R::Type(unit, r), unit.m_wAddress,
                            unit.m_awGroupIds[r], {}});
    });
    // Group names are filled in after the unit locks are released. Taking m_csLists while holding
    // a unit's lock would reverse the order of the deletions and could deadlock with them.
    std::lock_guard lock(m_csLists);
    for (SetRoomRow& row : rows)
        if (row.groupKey != 0)
            if (const CGroupRecord* group = m_groups.Find(row.groupKey)) row.groupName = group->m_strName;
    return rows;
}

template <typename TUnit>
void CUnitSetDoc<TUnit>::DeleteGroup(WORD key) {
    if (m_pHost->MessageBox(IDS_DELETE_GROUP, IDS_DELETE_CAPTION, kDeleteQuestion, kNoTimeout) != IDYES) return;
    // Held to the end, through the view update. The mutex is recursive, so a view that reads the
    // lists on this same thread does not block.
    std::lock_guard lists(m_csLists);
    if (!m_groups.Remove(key)) return;
    for (int position = 0;; ++position) {
        TUnit* unit = GetUnitByIndex(position);
        if (!unit) break;
        CUnitLock lock(unit->Mutex());
        if (!lock) continue;
        for (WORD& group : unit->m_awGroupIds) {
            if (group != key) continue;
            group = 0;
            unit->SetSectionChanged(kAllClients, NETSECT_GROUPS, TRUE, TRUE);
        }
    }
    SetModifiedFlag(true);
    UpdateAllViews(HINT_GROUPS);
    SetClientFlag(kAllClients, DOCSECT_GROUPS, TRUE, TRUE);
}

template <typename TUnit>
void CUnitSetDoc<TUnit>::DeleteProgram(WORD key) {
    using R = UnitRooms<TUnit>;
    if (m_pHost->MessageBox(IDS_DELETE_PROGRAM, IDS_DELETE_CAPTION, kDeleteQuestion, kNoTimeout) != IDYES) return;
    {
        std::lock_guard lists(m_csLists);
        if (!m_programs.Remove(key)) return;
        ForEachUnit([&](TUnit& unit) {
            CUnitLock lock(unit.Mutex());
            if (!lock) return;
            // Clearing the key touches neither the slot's values nor the week entries: a room that
            // used slot 4 still names it, and it now reads as an own program. ReleaseSlots comes
            // after the loop so that it sees the key gone from all slots.
            for (int slot = 0; slot < R::kSlots; ++slot)
                if (unit.m_awSlotIds[slot] == key) unit.m_awSlotIds[slot] = 0;
            R::ReleaseSlots(unit);
        });
    }
    SetModifiedFlag(true);
    UpdateAllViews(HINT_PROGRAMS);
    SetClientFlag(kAllClients, DOCSECT_PROGRAMS, TRUE, TRUE);
}

template <typename TUnit>
void CUnitSetDoc<TUnit>::SetRoomName(const std::string& name) {
    using R = UnitRooms<TUnit>;
    if (m_nSelRoom >= 0 && !name.empty()) {
        // A room selection packs the unit's index in the upper 16 bits and the room in the lower:
        // 0x00020003 is room 3 of the unit at index 2. A negative value means no selection.
        if (TUnit* unit = GetUnitByIndex(m_nSelRoom >> 16)) {
            {
                CUnitLock lock(unit->Mutex());
                const int room = m_nSelRoom & 0xFFFF;
                if (lock && room < R::kMax) R::Name(*unit, room) = name;
            }
            unit->SetSectionChanged(kAllClients, NETSECT_NAMES, TRUE, TRUE);
        }
    }
    SetModifiedFlag(true);
    UpdateAllViews(HINT_ROOMS);
    m_pHost->UpdateOtherDocuments(HINT_ROOMS);
}

// Puts the selected room into the group, or with key 0 takes it out of its group. For each weekday
// the room gets the group's common program. If a day fails, the room ends with group 0, but days
// already assigned keep their new program.
template <typename TUnit>
void CUnitSetDoc<TUnit>::AddRoomToGroup(WORD key) {
    using R = UnitRooms<TUnit>;
    if (m_nSelRoom < 0) return;
    TUnit* unit = GetUnitByIndex(m_nSelRoom >> 16);
    if (!unit) return;
    const int room = m_nSelRoom & 0x1F;
    if (room >= R::kMax) return;
    CGroupRecord* group = key ? m_groups.Find(key) : nullptr;
    // Must be read before the room's own key is stored below, or the first member would count
    // itself and the group would no longer look empty.
    const bool empty = CountRoomsInGroup(key) == 0;
    bool failed = false;

    // Past this test, group can be null only in a family without device types. That is why the
    // kDeviceTypes conditions below may use it unchecked.
    if (key != 0 && (group || !R::kDeviceTypes)) {
        BYTE roomType = 0;
        std::string roomName, unitName;
        {
            CUnitLock lock(unit->Mutex());
            roomType = R::Type(*unit, room);
            roomName = R::Name(*unit, room);
            unitName = unit->m_strName;
        }
        // DEVTYPE_ANY accepts any room. A mismatch returns here, before a slot or the room's group
        // key has changed.
        if (R::kDeviceTypes && group->m_nDeviceType != DEVTYPE_ANY && group->m_nDeviceType != roomType) {
            m_pHost->MessageBox(IDS_DEVICE_TYPE_MISMATCH, IDS_DOC_ERROR, MB_OK | MB_ICONQUESTION, kNoTimeout,
                                res::FormatString(IDS_DEVICE_TYPE_MISMATCH, roomName.c_str(),
                                                  group->m_strName.c_str()));
            return;
        }
        bool errorShown = false;
        // The message appears once however many days fail, and the loop goes on to the remaining
        // days.
        auto error = [&] {
            if (!errorShown)
                m_pHost->MessageBox(IDS_GROUP_PROGRAM_ERROR, IDS_DOC_ERROR, MB_ICONHAND, kNoTimeout);
            errorShown = true;
            failed = true;
        };
        for (int day = 0; day < 7; ++day) {
            // kNoProgram means the group's day is not settled yet, which differs from 0, a day
            // without a common program.
            WORD program = group ? group->m_awDayPrograms[day] : kNoProgram;
            if (program == kNoProgram) {
                if (!group || !empty) {
                    error();
                    continue;
                }
                // The first member brings the programs it runs.
                WORD id = kNoProgram;
                {
                    CUnitLock lock(unit->Mutex());
                    // Without the lock the entry is taken as 0, which names no slot and so ends as
                    // an error for this day.
                    const int slot = lock ? R::WeekEntry(*unit, room, day) : 0;
                    if (slot >= 1 && slot <= R::kSlots) id = unit->m_awSlotIds[slot - 1];
                }
                if (id == kNoProgram) {
                    error();
                    continue;
                }
                program = id;
                // Entry 3 reads m_awSlotIds[2]; if that holds key 12 and program 12 exists, the
                // group's day becomes 12. A 0 is not written to the group, and the room simply
                // keeps its own program that day.
                if (program != 0 && m_programs.Find(program)) group->m_awDayPrograms[day] = program;
            }
            if (program == 0) continue;
            const CProgram* record = m_programs.Find(program);
            if (!record) {
                error();
                continue;
            }
            // The last argument is a day mask with one bit per call: day 2 gives 4. A false result
            // is reported as full slots, and this message can appear for several days.
            if (!R::Assign(*unit, program, *record, room, static_cast<WORD>(1u << day))) {
                m_pHost->MessageBox(IDS_UNIT_SLOTS_FULL, IDS_DOC_ERROR, MB_OK | MB_ICONEXCLAMATION, kNoTimeout,
                                    res::FormatString(IDS_UNIT_SLOTS_FULL, unitName.c_str()));
                failed = true;
            }
        }
        // Waits until the whole week is settled: in mid-loop a slot the room is leaving may still
        // be named by a later day.
        R::ReleaseSlots(*unit);
        // A group open to any type takes the type of the room just handled, and the mismatch test
        // above then holds for later rooms.
        if (R::kDeviceTypes && group->m_nDeviceType == DEVTYPE_ANY) {
            group->m_nDeviceType = roomType;
            UpdateAllViews(HINT_GROUPTYPES);
            SetClientFlag(kAllClients, DOCSECT_GROUPS, TRUE, TRUE);
        }
    }
    {
        CUnitLock lock(unit->Mutex());
        if (lock) unit->m_awGroupIds[room] = failed ? 0 : key;
    }
    unit->SetSectionChanged(kAllClients, NETSECT_GROUPS, TRUE, TRUE);
    WakeLink();
    SetModifiedFlag(true);
    UpdateAllViews(HINT_GROUPCOUNTS);
}

// The member templates are defined in this .cpp, so they must be instantiated here for both unit
// types. A new member used from elsewhere needs its own line, or linking fails.
#define INSTANTIATE_SET_LISTS(TUnit)                                          \
    template bool CUnitSetDoc<TUnit>::HasDeviceTypes() const;                 \
    template int CUnitSetDoc<TUnit>::CountRoomsInGroup(WORD);                 \
    template int CUnitSetDoc<TUnit>::CountProgramUse(WORD);                   \
    template std::vector<SetRoomRow> CUnitSetDoc<TUnit>::ReadRoomRows();      \
    template void CUnitSetDoc<TUnit>::DeleteGroup(WORD);                      \
    template void CUnitSetDoc<TUnit>::DeleteProgram(WORD);                    \
    template void CUnitSetDoc<TUnit>::SetRoomName(const std::string&);        \
    template void CUnitSetDoc<TUnit>::AddRoomToGroup(WORD);

INSTANTIATE_SET_LISTS(CControlUnit)
INSTANTIATE_SET_LISTS(CGControlUnit)
