// The program names that the lists print and export for a room or a group,
// one implementation for both families.
#include <cstdio>
#include <mutex>

#include "config/g_kavrel_set_doc.h"
#include "config/kavrel_set_doc.h"
#include "config/program_commands.h"
#include "config/unit_rooms.h"
#include "res/string_table.h"

namespace {

enum : UINT { IDS_OWN_PROGRAM = 58049 };

std::string WithNumber(std::string text, int number) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, ": %d", number);
    return text + buffer;
}

// The label of a unit's own program in slot index slot (0-based).
std::string OwnSlotLabel(bool deviceTypes, int slot) {
    if (deviceTypes) return FormatSlotName(static_cast<UINT>(slot), true);
    return WithNumber(std::string(res::LoadString(IDS_OWN_PROGRAM)), slot + 1);
}

}  // namespace

template <typename TUnit>
BOOL CUnitSetDoc<TUnit>::GetRoomWeekProgramNames(int sel, std::array<std::string, 7>& names) {
    using R = UnitRooms<TUnit>;
    // Cleared before the checks, so a FALSE return leaves seven empty names rather than those of
    // an earlier call.
    names.fill({});
    if (sel < 0) return FALSE;
    // The unit index sits in the bits from 16 up and the room in the low five, so 0x20003 is room
    // 3 of unit 2.
    TUnit* unit = GetUnitByIndex(sel >> 16);
    if (!unit) return FALSE;
    const int room = sel & 0x1F;
    WORD ids[7];
    bool valid[7];
    int slots[7];
    {
        // Slots and ids are copied under the unit's lock, which is released before the list lock
        // is taken, so the two are not held together here.
        CUnitLock lock(unit->Mutex());
        if (!lock || room >= R::kMax) return FALSE;
        for (int d = 0; d < 7; ++d) {
            slots[d] = R::WeekEntry(*unit, room, d);
            // Week entries are 1-based: entry 3 reads m_awSlotIds[2]. An entry outside 1 to kSlots
            // must not be used as an index.
            valid[d] = slots[d] >= 1 && slots[d] <= R::kSlots;
            ids[d] = valid[d] ? unit->m_awSlotIds[slots[d] - 1] : 0;
        }
    }
    std::lock_guard lists(m_csLists);
    for (int d = 0; d < 7; ++d) {
        // A week entry that names no slot has no program to show.
        if (!valid[d]) continue;
        // Ids 0 and 0xFFFF are not looked up: the slot holds the unit's own program, labelled by
        // slot.
        if (ids[d] == 0 || ids[d] == 0xFFFF) {
            names[d] = R::kDeviceTypes ? OwnSlotLabel(true, slots[d] - 1)
                                       : WithNumber(std::string(res::LoadString(IDS_OWN_PROGRAM)), slots[d]);
        } else if (const CProgram* program = m_programs.Find(ids[d])) {
            names[d] = program->m_strName;
        } else {
            names[d] = WithNumber("???", ids[d]);
        }
    }
    return TRUE;
}

template <typename TUnit>
BOOL CUnitSetDoc<TUnit>::GetGroupWeekProgramNames(WORD key, std::array<std::string, 7>& names) {
    using R = UnitRooms<TUnit>;
    names.fill({});
    if (key == 0) return FALSE;
    bool found = false;
    WORD ids[7];
    bool valid[7];
    {
        ForEachUnit([&](TUnit& unit) {
            if (found) return;
            CUnitLock lock(unit.Mutex());
            if (!lock) return;
            // The first room found with the key supplies the week for the whole group; later rooms
            // are not compared.
            for (int r = 0; r < R::Count(unit) && !found; ++r) {
                if (unit.m_awGroupIds[r] != key) continue;
                found = true;
                for (int d = 0; d < 7; ++d) {
                    const int slot = R::WeekEntry(unit, r, d);
                    valid[d] = slot >= 1 && slot <= R::kSlots;
                    ids[d] = valid[d] ? unit.m_awSlotIds[slot - 1] : 0;
                }
            }
        });
    }
    if (!found) return FALSE;
    std::lock_guard lists(m_csLists);
    for (int d = 0; d < 7; ++d) {
        if (!valid[d]) continue;
        const CProgram* program = (ids[d] == 0 || ids[d] == 0xFFFF) ? nullptr : m_programs.Find(ids[d]);
        names[d] = program ? program->m_strName : "???";
    }
    return TRUE;
}

// The template bodies live in this source file, so both unit families are instantiated here for
// other files to link against.
template BOOL CUnitSetDoc<CControlUnit>::GetRoomWeekProgramNames(int, std::array<std::string, 7>&);
template BOOL CUnitSetDoc<CGControlUnit>::GetRoomWeekProgramNames(int, std::array<std::string, 7>&);
template BOOL CUnitSetDoc<CControlUnit>::GetGroupWeekProgramNames(WORD, std::array<std::string, 7>&);
template BOOL CUnitSetDoc<CGControlUnit>::GetGroupWeekProgramNames(WORD, std::array<std::string, 7>&);
