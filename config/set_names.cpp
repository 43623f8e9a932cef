// The names of a set's rooms and units as the commands, panes and list
// printing read them: the room-name lookup, the unit rename, the program
// names of a room's or a group's week, and the group days resolved after
// loading a file. One implementation for both families.
#include <cstdio>
#include <mutex>

#include "config/g_kavrel_set_doc.h"
#include "config/kavrel_set_doc.h"
#include "config/set_names.h"
#include "config/unit_rooms.h"
#include "res/string_table.h"

namespace {

// Turns room selections, slot numbers and group keys into names for display. A room's week entry
// leads to a slot, the slot to a program key, and the key to a name in m_programs; a slot without
// a common program gets an own-program label or a placeholder. For a group, the units are searched
// for a member room whose week stands for the group. The week lookups copy what they need under
// the unit's lock, release it and only then lock the lists. ResolveGroupPrograms instead holds the
// lists while it visits units.
enum : UINT {
    IDS_OWN_PROGRAM = 58049,
    IDS_OWN_PROGRAM_FOR = 58218,
    IDS_ROOM_WORD = 58034,
    IDS_BOILER_WORD = 58180,
    IDS_SWITCH_WORD = 58181,
};

constexpr int kDays = 7;

// The slot number of a week entry is valid from 1 to the family's slots.
template <typename TUnit>
bool IsSlotNumber(int s) {
    return s >= 1 && s <= UnitRooms<TUnit>::kSlots;
}

// The format must take exactly one int. snprintf cuts longer text to fit the buffer instead of
// overrunning it.
std::string Formatted(const char* format, int value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

template <typename TUnit>
std::string OwnProgramLabel(int slotNumber);

template <>
std::string OwnProgramLabel<CControlUnit>(int slotNumber) {
    return std::string(res::LoadString(IDS_OWN_PROGRAM)) + Formatted(": %d", slotNumber);
}

template <>
std::string OwnProgramLabel<CGControlUnit>(int slotNumber) {
    // FormatSlotName counts from 0 and adds the 1 back for display: slot number 31 goes in as 30,
    // gets the boiler word and ends in ": 31".
    return FormatSlotName(static_cast<UINT>(slotNumber - 1), true);
}

// Walks the present rooms of the units in list order until accept(unit,
// room) takes a member of the group; false when none did.
template <typename TUnit, typename F>
bool FindGroupMember(CUnitSetDoc<TUnit>& doc, WORD key, F&& accept) {
    using R = UnitRooms<TUnit>;
    bool found = false;
    doc.ForEachUnit([&](TUnit& unit) {
        // The walk is not stopped from inside the callback, so once a member is found the
        // remaining units just return at once.
        if (found) return;
        // accept runs with this lock held, so it should copy what it needs and must not take
        // m_csLists unless the caller already holds it.
        CUnitLock lock(unit.Mutex());
        if (!lock) return;
        for (int r = 0; r < R::Count(unit) && !found; ++r)
            if (unit.m_awGroupIds[r] == key) found = accept(unit, r);
    });
    return found;
}

}  // namespace

// A type other than boiler or switch, DEVTYPE_ANY included, gets the room word.
std::string DeviceTypeWord(int deviceType) {
    const UINT word = deviceType == DEVTYPE_BOILER ? IDS_BOILER_WORD
                      : deviceType == DEVTYPE_SWITCH ? IDS_SWITCH_WORD
                                                     : IDS_ROOM_WORD;
    return std::string(res::LoadString(word));
}

std::string FormatSlotName(UINT slot, bool withNumber) {
    // Slots 0 to 29 belong to rooms, 30 to 34 to boilers and those from 35 on to switches.
    std::string device = DeviceTypeWord(slot < 30 ? DEVTYPE_ROOM : slot < 35 ? DEVTYPE_BOILER : DEVTYPE_SWITCH);
    // The device word with a lower-case initial: the first character's code
    // raised by 32, which for the Czech words of the table is one ASCII
    // capital.
    if (!device.empty() && device[0] >= 'A' && device[0] <= 'Z') device[0] = static_cast<char>(device[0] + 32);
    std::string out = std::string(res::LoadString(IDS_OWN_PROGRAM)) + " (" +
                      std::string(res::LoadString(IDS_OWN_PROGRAM_FOR)) + device + ")";
    if (withNumber) out += Formatted(": %d", static_cast<int>(slot) + 1);
    return out;
}

template <typename TUnit>
std::string CUnitSetDoc<TUnit>::GetRoomName(int sel) {
    // Read without the unit's lock, as the list's rename starts from it.
    if (sel < 0) return {};
    TUnit* unit = GetUnitByIndex(sel >> 16);
    const int room = sel & 0xFF;
    if (!unit || room >= UnitRooms<TUnit>::kMax) return {};
    return UnitRooms<TUnit>::Name(*unit, room);
}

// On false, *name is left as it was.
template <typename TUnit>
bool CUnitSetDoc<TUnit>::GetSelectedUnitName(std::string* name) {
    if (m_nSelRoom < 0) return false;
    TUnit* unit = GetUnitByIndex(m_nSelRoom >> 16);
    if (!unit) return false;
    *name = unit->m_strName;
    return true;
}

template <typename TUnit>
void CUnitSetDoc<TUnit>::SetSelectedUnitName(const std::string& name) {
    if (m_nSelRoom < 0) return;
    TUnit* unit = GetUnitByIndex(m_nSelRoom >> 16);
    if (!unit) return;
    {
        CUnitLock lock(unit->Mutex());
        if (lock) unit->m_strName = name;
    }
    unit->SetSectionChanged(kAllClients, NETSECT_NAMES, TRUE, TRUE);
    SetModifiedFlag(true);
    UpdateAllViews(HINT_ROOMS);
    m_pHost->UpdateOtherDocuments(HINT_ROOMS);
}

// A member whose entry for the day names no slot is passed over and the next one is tried. The
// result can be 0, when the slot found holds no common program; kNoProgram means that no member
// settled the day.
template <typename TUnit>
WORD CUnitSetDoc<TUnit>::FindGroupDayProgram(WORD key, int day) {
    WORD id = kNoProgram;
    FindGroupMember(*this, key, [&](TUnit& unit, int r) {
        const int s = UnitRooms<TUnit>::WeekEntry(unit, r, day);
        if (!IsSlotNumber<TUnit>(s)) return false;
        id = unit.m_awSlotIds[s - 1];
        return true;
    });
    return id;
}

template <typename TUnit>
void CUnitSetDoc<TUnit>::ResolveGroupPrograms() {
    bool changed = false;
    {
        std::lock_guard lists(m_csLists);
        for (auto& node : m_groups)
            for (int d = 0; d < kDays; ++d) {
                WORD& day = node.record.m_awDayPrograms[d];
                // Days already settled are kept, so a second run looks only for those still open.
                // A 0 found in a unit settles the day as well.
                if (day != kNoProgram) continue;
                day = FindGroupDayProgram(node.key, d);
                if (day != kNoProgram) changed = true;
            }
    }
    // Clients are told of the new days, but the document is not marked modified.
    if (changed) SetClientFlag(kAllClients, DOCSECT_GROUPS, TRUE, TRUE);
}

// The names are cleared first, so a FALSE result leaves seven empty strings. After TRUE, an empty
// string marks a day whose entry names no slot.
template <typename TUnit>
BOOL CUnitSetDoc<TUnit>::GetRoomWeekProgramNames(int sel, std::string names[7]) {
    using R = UnitRooms<TUnit>;
    for (int d = 0; d < kDays; ++d) names[d].clear();
    if (sel < 0) return FALSE;
    TUnit* unit = GetUnitByIndex(sel >> 16);
    if (!unit) return FALSE;
    const int room = sel & 0x1F;
    if (room >= R::kMax) return FALSE;
    WORD ids[kDays];
    int slots[kDays];
    {
        CUnitLock lock(unit->Mutex());
        if (!lock) return FALSE;
        for (int d = 0; d < kDays; ++d) {
            slots[d] = R::WeekEntry(*unit, room, d);
            // The 0 for an invalid entry is a filler; the loop below tests the slot number again
            // before it looks at the key.
            ids[d] = IsSlotNumber<TUnit>(slots[d]) ? unit->m_awSlotIds[slots[d] - 1] : 0;
        }
    }
    std::lock_guard lists(m_csLists);
    for (int d = 0; d < kDays; ++d) {
        // A week entry that names no slot has no program to show.
        if (!IsSlotNumber<TUnit>(slots[d])) continue;
        if (ids[d] == 0 || ids[d] == 0xFFFF) {
            names[d] = OwnProgramLabel<TUnit>(slots[d]);
        } else if (const CProgram* program = m_programs.Find(ids[d])) {
            names[d] = program->m_strName;
        } else {
            names[d] = Formatted("???: %d", ids[d]);
        }
    }
    return TRUE;
}

// All seven days come from the first member found, even where its entry for a day is invalid.
// FindGroupDayProgram, in contrast, may take different days from different rooms.
template <typename TUnit>
BOOL CUnitSetDoc<TUnit>::GetGroupWeekProgramNames(WORD key, std::string names[7]) {
    using R = UnitRooms<TUnit>;
    for (int d = 0; d < kDays; ++d) names[d].clear();
    if (key == 0) return FALSE;
    WORD ids[kDays];
    bool valid[kDays] = {};
    const bool found = FindGroupMember(*this, key, [&](TUnit& unit, int r) {
        for (int d = 0; d < kDays; ++d) {
            const int s = R::WeekEntry(unit, r, d);
            // ids[d] is set only for valid days and is otherwise uninitialised, so valid[d] must
            // be tested before it is read.
            valid[d] = IsSlotNumber<TUnit>(s);
            if (valid[d]) ids[d] = unit.m_awSlotIds[s - 1];
        }
        return true;
    });
    if (!found) return FALSE;
    std::lock_guard lists(m_csLists);
    for (int d = 0; d < kDays; ++d) {
        if (!valid[d]) continue;
        const CProgram* program = ids[d] != 0 && ids[d] != 0xFFFF ? m_programs.Find(ids[d]) : nullptr;
        names[d] = program ? program->m_strName : "???";
    }
    return TRUE;
}

// Both families are instantiated here because the definitions are not visible to other source
// files.
#define INSTANTIATE_SET_NAMES(TUnit)                                                       \
    template std::string CUnitSetDoc<TUnit>::GetRoomName(int);                             \
    template bool CUnitSetDoc<TUnit>::GetSelectedUnitName(std::string*);                   \
    template void CUnitSetDoc<TUnit>::SetSelectedUnitName(const std::string&);             \
    template WORD CUnitSetDoc<TUnit>::FindGroupDayProgram(WORD, int);                      \
    template void CUnitSetDoc<TUnit>::ResolveGroupPrograms();                              \
    template BOOL CUnitSetDoc<TUnit>::GetRoomWeekProgramNames(int, std::string[7]);        \
    template BOOL CUnitSetDoc<TUnit>::GetGroupWeekProgramNames(WORD, std::string[7]);

INSTANTIATE_SET_NAMES(CControlUnit)
INSTANTIATE_SET_NAMES(CGControlUnit)
