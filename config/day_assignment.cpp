/*
 * Assigns programs to the days of a room or of a group, for both unit families through one set of
 * templates. The public functions pick the family; AssignFamily and UnitRooms supply what differs.
 * An assignment reads the selection kept in the document, copies what it needs under short locks,
 * lets the user confirm or edit, and then locks again to write into the units. Group assignments
 * also update the day programs in the group records. After a change in the units, FinishChange
 * wakes the link and refreshes the views.
 */
#include "config/day_assignment.h"

#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "archive/archive_records.h"
#include "config/archive_sink.h"
#include "config/g_kavrel_set_doc.h"
#include "config/kavrel_set_doc.h"
#include "config/unit_rooms.h"
#include "platform/clock.h"
#include "res/string_table.h"

namespace {

// The ten commands from Monday on must keep consecutive ids in the order of kMaskOfOffset, because
// an id is turned into an index by subtracting the first one.
constexpr UINT kFirstRoomCommand = ID_ROOM_ASSIGN_MONDAY;
constexpr UINT kFirstGroupCommand = ID_GROUP_ASSIGN_MONDAY;
// Bit d stands for day d, with Monday as day 0. Offsets 0 to 6 are single days, 7 the workdays, 8
// the weekend and 9 the whole week; offset 2, for instance, gives 0x04 for Wednesday.
constexpr WORD kMaskOfOffset[10] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, kWorkdaysMask, kWeekendMask,
                                    kWholeWeekMask};

// What the families do differently when programs are assigned.
template <typename TUnit>
struct AssignFamily;

// The older family has no capability check and no device types, so any program fits any room.
template <>
struct AssignFamily<CControlUnit> {
    static constexpr UINT kAllRoomsText = IDS_ASSIGN_ALL_ROOMS;
    static bool UnitCapable(CControlUnit&) { return true; }
    static bool AllCapable(CKavrelSetDoc&) { return true; }
    static bool Allows(BYTE, DWORD) { return true; }
    static BYTE* WeekRow(CControlUnit& u, int room) { return u.m_abWeek[room]; }
    static void MarkWeekRow(CControlUnit& u, int room) { u.MarkBlocks(u.m_abWeek[room], BLOCK_WRITE, 1, FALSE); }
    static const BYTE* SlotValues(CControlUnit& u, int slot0) { return u.m_abPrograms[slot0]; }
    static ProgramChoices UnitChoices(CKavrelSetDoc& doc, CControlUnit& u, BYTE) {
        return BuildOlderUnitChoices(doc, u);
    }
};

// The G family assigns to devices: a unit needs the CAPS_NEED_BOILERS capability, and the type of
// the program must suit the type of the device.
template <>
struct AssignFamily<CGControlUnit> {
    static constexpr UINT kAllRoomsText = IDS_ASSIGN_ALL_POSITIONS;
    static bool UnitCapable(CGControlUnit& u) { return u.CheckCapabilities(CAPS_NEED_BOILERS) != FALSE; }
    static bool AllCapable(CGKavrelSetDoc& doc) { return doc.AllUnitsHaveCapability(CAPS_NEED_BOILERS) != FALSE; }
    static bool Allows(BYTE deviceType, DWORD programType) {
        return IsProgramTypeAllowed(deviceType, static_cast<int>(programType)) != FALSE;
    }
    static BYTE* WeekRow(CGControlUnit& u, int device) { return u.m_aaWeek[device]; }
    static void MarkWeekRow(CGControlUnit& u, int device) { u.MarkBlock(u.m_aaWeek[device], BLOCK_WRITE, TRUE, FALSE); }
    static const BYTE* SlotValues(CGControlUnit& u, int slot0) { return u.m_aaPrograms[slot0]; }
    static ProgramChoices UnitChoices(CGKavrelSetDoc& doc, CGControlUnit& u, BYTE deviceType) {
        ProgramChoices all = BuildGUnitChoices(doc, u);
        ProgramChoices allowed;
        // ChoicesForDeviceType returns indexes into the full list. The entries are moved out of
        // it, so the full list must not be used after this loop.
        for (int i : ChoicesForDeviceType(all, deviceType)) allowed.push_back(std::move(all[static_cast<size_t>(i)]));
        return allowed;
    }
};

// Derives the document class from the unit class, so the templates below need just one type
// argument. It cannot be deduced from the document, which is why the calls name the unit type.
template <typename TUnit>
using DocOf = std::conditional_t<UnitRooms<TUnit>::kDeviceTypes, CGKavrelSetDoc, CKavrelSetDoc>;

// The device type that a group of any devices takes from a program.
BYTE DeviceTypeOfProgram(DWORD programType) {
    // Any type other than boiler or switch counts as a room program.
    if (programType == PROGTYPE_BOILER) return DEVTYPE_BOILER;
    if (programType == PROGTYPE_SWITCH) return DEVTYPE_SWITCH;
    return DEVTYPE_ROOM;
}

// Returns a copy, so the caller can go on using the program after the lists are unlocked, even if
// the record is changed or removed meanwhile. Keys outside 1 to 0xFFFE give nothing; this also
// covers the negative slot numbers that the week dialog uses for days without a program key.
std::optional<CProgram> CopyProgram(CUnitSetDocBase& doc, int key) {
    if (key < 1 || key > 0xFFFE) return std::nullopt;
    std::lock_guard lock(doc.m_csLists);
    const CProgram* p = doc.m_programs.Find(static_cast<WORD>(key));
    return p ? std::optional<CProgram>(*p) : std::nullopt;
}

// The room index counts from 0, but the event carries it from 1: room 0 is logged as 1.
void LogAssignment(CUnitSetDocBase& doc, WORD address, int room) {
    if (doc.m_bLogEvents)
        CurrentArchiveSink().LogEvent(doc.m_strName.c_str(), address, EVENT_ASSIGNMENT_CHANGE,
                                      static_cast<WORD>(room + 1));
}

// The units found full while the locks were held: shown once the locks are
// released, so that the link never waits behind an open message box.
struct FullUnits {
    // AssignToMembers adds a name for each room it could not serve, so a unit can be listed more
    // than once.
    std::vector<std::string> names;
    void Show(CUnitSetDocBase& doc) {
        for (const std::string& name : names)
            doc.Host().MessageBox(IDS_ASSIGN_UNIT_FULL, IDS_DOC_ERROR, MB_OK | MB_ICONEXCLAMATION, kNoTimeout,
                                  res::FormatString(IDS_ASSIGN_UNIT_FULL, name.c_str()));
    }
};

bool Ask(CUnitSetDocBase& doc, UINT textId, const std::string& program, const std::string& target) {
    return doc.Host().MessageBox(textId, IDS_ASSIGN_CAPTION, MB_YESNO | MB_ICONQUESTION, kNoTimeout,
                                 res::FormatString(textId, program.c_str(), target.c_str())) == IDYES;
}

void RefuseTypes(CUnitSetDocBase& doc, UINT textId, const std::string& program, const std::string& target) {
    doc.Host().MessageBox(textId, IDS_ASSIGN_CAPTION, MB_OK | MB_ICONQUESTION, kNoTimeout,
                          res::FormatString(textId, program.c_str(), target.c_str()));
}

// A room of a group gets no program of its own: it may leave the group.
// False when the user keeps it in the group.
template <typename TUnit>
bool LeaveGroupFirst(CUnitSetDoc<TUnit>& doc, TUnit& unit, int room, bool waitUnlimited) {
    // No is the default button, so a hasty Enter leaves the room in its group.
    if (doc.Host().MessageBox(IDS_ASSIGN_LEAVE_GROUP, IDS_DOC_WARNING, MB_YESNO | MB_DEFBUTTON2, kNoTimeout) != IDYES)
        return false;
    {
        // The optional lets one block choose between the two ways of locking; the lock is released
        // at the closing brace.
        std::optional<CUnitLock> lock;
        if (waitUnlimited)
            lock.emplace(unit.Mutex(), CUnitLock::Unlimited{});
        else
            lock.emplace(unit.Mutex());
        if (*lock) unit.m_awGroupIds[room] = 0;
    }
    // Views and clients are told after the block above has released the unit.
    doc.UpdateAllViews(HINT_GROUPCOUNTS);
    unit.SetSectionChanged(kAllClients, NETSECT_GROUPS, TRUE, TRUE);
    return true;
}

// The callers run this after their own locks are released, and only when something has changed.
void FinishChange(CUnitSetDocBase& doc) {
    doc.WakeLink();
    doc.SetModifiedFlag(true);
    doc.UpdateAllViews(HINT_PROGRAMUSAGE);
}

// Works in three steps: copy the room's state under the unit lock, talk to the user with that lock
// released, then lock again and write. Any early return before the last step leaves the week of
// the room as it was.
template <typename TUnit>
bool RoomAssign(DocOf<TUnit>& doc, UINT id, const AssignDaysRunner& days) {
    using R = UnitRooms<TUnit>;
    using F = AssignFamily<TUnit>;
    if (!IsRoomAssignCommand(id) || doc.m_nSelProgram < 1 || doc.m_nSelRoom < 0) return false;
    // The selection packs the unit index into the high word and the room into the low word:
    // 0x00020003 is room 3 of the unit at index 2. A negative value means no room and was turned
    // away above, before the shift.
    TUnit* unit = doc.GetUnitByIndex(doc.m_nSelRoom >> 16);
    const int room = doc.m_nSelRoom & 0xFFFF;
    const std::optional<CProgram> program = CopyProgram(doc, doc.m_nSelProgram);
    if (!unit || room >= R::kMax || !program) return false;
    const WORD key = static_cast<WORD>(doc.m_nSelProgram);
    if (!F::UnitCapable(*unit)) return false;

    std::string roomName, unitName;
    BYTE type = 0;
    WORD group = 0, address = 0, running = 0;
    {
        CUnitLock lock(unit->Mutex());
        if (!lock) return false;
        roomName = R::Name(*unit, room);
        unitName = unit->m_strName;
        type = R::Type(*unit, room);
        group = unit->m_awGroupIds[room];
        address = unit->m_wAddress;
        // Collects the days on which the room already runs this program, for the day dialog to
        // show. Week entries are slot numbers from 1, while m_awSlotIds counts from 0: entry 3 on
        // Wednesday with the key in m_awSlotIds[2] sets bit 0x04.
        for (int d = 0; d < 7; ++d) {
            const int slot = R::WeekEntry(*unit, room, d);
            if (slot >= 1 && slot <= R::kSlots && unit->m_awSlotIds[slot - 1] == key)
                running = static_cast<WORD>(running | (1u << d));
        }
    }
    if (!F::Allows(type, program->m_dwType)) {
        RefuseTypes(doc, IDS_ASSIGN_ROOM_TYPES, program->m_strName, roomName);
        return false;
    }
    // Mask 0 marks the command that lets the user pick the days. The fixed commands ask for a
    // plain confirmation instead.
    WORD mask = DayMaskOfCommand(id);
    if (mask != 0) {
        if (!Ask(doc, IDS_ASSIGN_ROOM_QUESTION, program->m_strName, roomName)) return false;
    } else {
        // Without a runner, or with no day picked, the mask stays 0 and the assignment ends. The
        // AND drops bits that are no weekday.
        mask = days ? static_cast<WORD>(days(program->m_strName, running) & kWholeWeekMask) : 0;
        if (mask == 0) return false;
    }
    // Asked last, so that a cancelled question or day choice above does not take the room out of
    // its group.
    if (group != 0 && !LeaveGroupFirst(doc, *unit, room, false)) return false;

    bool assigned = false;
    {
        CUnitLock lock(unit->Mutex());
        if (!lock) return false;
        // The mask covers all chosen days in one call. ReleaseSlots follows under the same lock,
        // whether or not the assignment succeeded.
        assigned = R::Assign(*unit, key, *program, room, mask) != FALSE;
        R::ReleaseSlots(*unit);
    }
    if (!assigned) {
        FullUnits{{unitName}}.Show(doc);
        return false;
    }
    LogAssignment(doc, address, room);
    FinishChange(doc);
    return true;
}

// Whether a room or device takes part in a group's assignment.
template <typename TUnit>
bool TakesPart(TUnit& unit, int room, WORD group, DWORD programType) {
    // A real group takes its members by group number alone. Group 0 means all rooms: these are
    // picked by device type, whether or not they belong to a group.
    if (group != 0) return unit.m_awGroupIds[room] == group;
    return AssignFamily<TUnit>::Allows(UnitRooms<TUnit>::Type(unit, room), programType);
}

// Assigns the program on the mask days to every room that takes part, unit
// by unit under its lock; a unit whose lock is not had in time is left out.
// A room whose unit is full leaves its group.
template <typename TUnit>
bool AssignToMembers(DocOf<TUnit>& doc, WORD group, WORD key, const CProgram& program, WORD mask, FullUnits* full) {
    using R = UnitRooms<TUnit>;
    bool changed = false;
    // The lock on the unit list is taken before the lock of a unit; FindDayProgram uses the same
    // order. Code that takes both must keep to it, or two threads could block each other.
    std::lock_guard units(doc.m_csUnits);
    doc.ForEachUnit([&](TUnit& unit) {
        CUnitLock lock(unit.Mutex());
        if (!lock) return;
        for (int r = 0; r < R::Count(unit); ++r) {
            if (!TakesPart(unit, r, group, program.m_dwType)) continue;
            if (R::Assign(unit, key, program, r, mask)) {
                // True as soon as one room has taken the program, even if others were refused.
                changed = true;
                LogAssignment(doc, unit.m_wAddress, r);
                continue;
            }
            full->names.push_back(unit.m_strName);
            unit.m_awGroupIds[r] = 0;
            unit.SetSectionChanged(kAllClients, NETSECT_GROUPS, TRUE, TRUE);
        }
        // Called once after all rooms of the unit have been handled, still under its lock.
        R::ReleaseSlots(unit);
    });
    return changed;
}

// Assigns the selected program to the members of the selected group, or to all suitable rooms when
// group 0 is selected. The units are written first and the group records after them, in a separate
// step under the lock of the lists.
template <typename TUnit>
bool GroupAssign(DocOf<TUnit>& doc, UINT id, const AssignDaysRunner& days) {
    using F = AssignFamily<TUnit>;
    // Known at compile time: true for the family whose rooms are devices with a type.
    constexpr bool kG = UnitRooms<TUnit>::kDeviceTypes;
    if (!IsGroupAssignCommand(id) || doc.m_nSelProgram < 1 || doc.m_nSelGroup < 0) return false;
    const std::optional<CProgram> program = CopyProgram(doc, doc.m_nSelProgram);
    if (!program) return false;
    const WORD key = static_cast<WORD>(doc.m_nSelProgram);
    const WORD group = static_cast<WORD>(doc.m_nSelGroup);
    if (!F::AllCapable(doc)) return false;

    std::string groupName;
    bool found = false;
    {
        std::lock_guard lists(doc.m_csLists);
        // Group 0 has no record to look up; it takes its display name from the all-rooms text
        // below.
        if (const CGroupRecord* g = group ? doc.m_groups.Find(group) : nullptr) {
            found = true;
            groupName = g->m_strName;
            if (!F::Allows(g->m_nDeviceType, program->m_dwType)) {
                RefuseTypes(doc, IDS_ASSIGN_GROUP_TYPES, program->m_strName, groupName);
                return false;
            }
        }
    }
    if (kG && group != 0 && !found) return false;
    if (!found) groupName = std::string(res::LoadString(F::kAllRoomsText));

    WORD mask = DayMaskOfCommand(id);
    if (mask != 0) {
        if (!Ask(doc, IDS_ASSIGN_GROUP_QUESTION, program->m_strName, groupName)) return false;
    } else {
        // The running days come from the group record here, not from the units: a day counts when
        // the record names this key.
        WORD running = 0;
        for (WORD d = 0; d < 7; ++d)
            if (GetGroupDayProgram(doc, group, d, nullptr) == key) running = static_cast<WORD>(running | (1u << d));
        mask = days ? static_cast<WORD>(days(program->m_strName, running) & kWholeWeekMask) : 0;
        if (mask == 0) return false;
    }

    FullUnits full;
    const bool changed = AssignToMembers<TUnit>(doc, group, key, *program, mask, &full);
    full.Show(doc);

    // The group records keep the day programs for display and for rooms
    // that join later.
    std::vector<WORD> withMembers;
    // An assignment to all rooms also updates the records of the groups that have rooms; empty
    // groups keep their day programs. The count follows the assignment, because a full unit can
    // make rooms leave their group.
    if (group == 0)
        for (auto& node : doc.m_groups)
            if (doc.CountRoomsInGroup(node.key) > 0) withMembers.push_back(node.key);
    bool daysChanged = false, typesChanged = false;
    {
        std::lock_guard lists(doc.m_csLists);
        // Must run with the lists locked. The flags tell whether the record really changed:
        // assigning the same program to the same days again leaves daysChanged false.
        auto update = [&](CGroupRecord& g) {
            for (int d = 0; d < 7; ++d) {
                if (!(mask & (1u << d)) || g.m_awDayPrograms[d] == key) continue;
                g.m_awDayPrograms[d] = key;
                daysChanged = true;
            }
            // A group open to any device settles on one type with its first program, and from then
            // on refuses programs of other types.
            if (kG && g.m_nDeviceType == DEVTYPE_ANY) {
                g.m_nDeviceType = DeviceTypeOfProgram(program->m_dwType);
                typesChanged = true;
            }
        };
        if (group != 0) {
            if (CGroupRecord* g = doc.m_groups.Find(group)) update(*g);
        } else {
            // The keys are looked up again because a group may have gone since they were
            // collected. Groups of an unsuitable type are passed over, just as their devices were.
            for (WORD k : withMembers)
                if (CGroupRecord* g = doc.m_groups.Find(k); g && F::Allows(g->m_nDeviceType, program->m_dwType))
                    update(*g);
        }
    }
    if (typesChanged) doc.UpdateAllViews(HINT_GROUPTYPES);
    if (changed) FinishChange(doc);
    // New day programs of a group are part of the set even when no room
    // changed: they are saved and reach the clients.
    if (changed || daysChanged || typesChanged) {
        doc.SetModifiedFlag(true);
        doc.SetClientFlag(kAllClients, DOCSECT_GROUPS, TRUE, TRUE);
    }
    return changed;
}

// Shows the whole week of one room in a dialog and writes the seven days back. No unit lock is
// held while the dialog is open.
template <typename TUnit>
bool WeekAssignRoom(DocOf<TUnit>& doc, const WeekAssignRunner& run) {
    using R = UnitRooms<TUnit>;
    using F = AssignFamily<TUnit>;
    TUnit* unit = doc.GetUnitByIndex(doc.m_nSelRoom >> 16);
    const int room = doc.m_nSelRoom & 0xFFFF;
    if (!unit || room >= R::kMax || !F::UnitCapable(*unit)) return false;
    WORD group = 0;
    {
        CUnitLock lock(unit->Mutex());
        if (!lock) return false;
        group = unit->m_awGroupIds[room];
    }
    if (group != 0 && !LeaveGroupFirst(doc, *unit, room, true)) return false;

    WeekAssignment week;
    {
        CUnitLock lock(unit->Mutex());
        if (!lock) return false;
        week.choices = F::UnitChoices(doc, *unit, R::Type(*unit, room));
        if (week.choices.empty()) return false;
        week.name = R::Name(*unit, room);
        for (int d = 0; d < 7; ++d) {
            const int slot = R::WeekEntry(*unit, room, d);
            if (slot < 1 || slot > R::kSlots) continue;
            const WORD slotId = unit->m_awSlotIds[slot - 1];
            // A day holds the program key if the slot has one, otherwise the negative slot number:
            // entry 4 with slot id 0 becomes -4. So the day can be written back to the same slot
            // later without a program in the list.
            week.dayKey[d] = (slotId >= 1 && slotId <= 0xFFFE) ? slotId : -slot;
        }
    }
    if (!run || !run(week)) return false;

    std::vector<std::optional<CProgram>> programs(7);
    // Copied before the unit is locked, so the lock of the lists is not taken inside the unit lock
    // here. Days with a negative key or key 0 stay empty.
    for (int d = 0; d < 7; ++d) programs[d] = CopyProgram(doc, week.dayKey[d]);
    bool changed = false;
    FullUnits full;
    {
        CUnitLock lock(unit->Mutex());
        if (!lock) return false;
        for (int d = 0; d < 7; ++d) {
            const int key = week.dayKey[d];
            if (key >= 1) {
                // The program may have been deleted while the dialog was open; such a day keeps
                // its old entry.
                if (!programs[d]) continue;
                if (R::Assign(*unit, static_cast<WORD>(key), *programs[d], room, static_cast<WORD>(1u << d)))
                    changed = true;
                else if (full.names.empty())
                    full.names.push_back(unit->m_strName);
            } else if (key < 0 && -key <= R::kSlots) {
                // A day left without a program (key 0) keeps its week entry.
                F::WeekRow(*unit, room)[d] = static_cast<BYTE>(-key);
                // This branch writes the week entry directly, so it has to mark the row for
                // writing itself.
                F::MarkWeekRow(*unit, room);
                changed = true;
            }
        }
        R::ReleaseSlots(*unit);
        // One event covers the whole week, however many days changed.
        if (changed) LogAssignment(doc, unit->m_wAddress, room);
    }
    full.Show(doc);
    if (changed) FinishChange(doc);
    return changed;
}

// The group counterpart of WeekAssignRoom: it edits the seven day programs of the record and
// carries them into the units of the members.
template <typename TUnit>
bool WeekAssignGroup(DocOf<TUnit>& doc, const WeekAssignRunner& run, const GroupTypeRunner& askType) {
    using R = UnitRooms<TUnit>;
    using F = AssignFamily<TUnit>;
    constexpr bool kG = R::kDeviceTypes;
    const WORD group = static_cast<WORD>(doc.m_nSelGroup);
    if (!F::AllCapable(doc)) return false;
    WeekAssignment week;
    BYTE type = DEVTYPE_ANY;
    {
        std::lock_guard lists(doc.m_csLists);
        const CGroupRecord* g = doc.m_groups.Find(group);
        if (!g) return false;
        week.name = g->m_strName;
        type = g->m_nDeviceType;
    }
    // A group without a fixed type must get one first, since the type decides which programs are
    // offered. The chosen type is stored at once and stays even if the week dialog is then
    // cancelled.
    if (kG && type == DEVTYPE_ANY) {
        if (!askType || !askType(&type)) return false;
        {
            std::lock_guard lists(doc.m_csLists);
            // Looked up again, because the lock was released while the user was choosing and the
            // earlier pointer may no longer be valid.
            CGroupRecord* g = doc.m_groups.Find(group);
            if (!g) return false;
            g->m_nDeviceType = type;
        }
        doc.UpdateAllViews(HINT_GROUPTYPES);
        doc.SetClientFlag(kAllClients, DOCSECT_GROUPS, TRUE, TRUE);
    }
    {
        std::lock_guard lists(doc.m_csLists);
        for (auto& node : doc.m_programs) {
            const CProgram& p = node.record;
            if (kG && !F::Allows(type, p.m_dwType)) continue;
            PROGRAMCHOICE c;
            c.name = p.m_strName;
            c.key = node.key;
            std::memcpy(c.values, p.m_abData, kProgramBytes);
            c.type = p.m_dwType;
            week.choices.push_back(std::move(c));
        }
    }
    // Also guarantees that front() below has an element to return.
    if (kG && week.choices.empty()) return false;
    for (WORD d = 0; d < 7; ++d) {
        const WORD key = GetGroupDayProgram(doc, group, d, nullptr);
        // In the G family a day without a program starts with the first choice offered; in the
        // older family it stays kNoProgram.
        week.dayKey[d] = key != kNoProgram ? key : (kG ? week.choices.front().key : kNoProgram);
    }
    if (!run || !run(week)) return false;

    bool changed = false;
    FullUnits full;
    // The days can have different programs, so each is assigned in its own pass with a mask of one
    // bit, such as 0x04 for day 2. Days whose key finds no program are skipped.
    for (int d = 0; d < 7; ++d) {
        const std::optional<CProgram> program = CopyProgram(doc, week.dayKey[d]);
        if (program && AssignToMembers<TUnit>(doc, group, static_cast<WORD>(week.dayKey[d]), *program,
                                              static_cast<WORD>(1u << d), &full))
            changed = true;
    }
    full.Show(doc);
    bool daysChanged = false;
    {
        std::lock_guard lists(doc.m_csLists);
        if (CGroupRecord* g = doc.m_groups.Find(group))
            for (int d = 0; d < 7; ++d) {
                // The record takes the keys of all seven days, including days on which no room
                // accepted the program.
                const WORD key = static_cast<WORD>(week.dayKey[d]);
                if (g->m_awDayPrograms[d] != key) daysChanged = true;
                g->m_awDayPrograms[d] = key;
            }
    }
    if (changed || daysChanged) {
        doc.SetClientFlag(kAllClients, DOCSECT_GROUPS, TRUE, TRUE);
        FinishChange(doc);
    }
    // Counts a change in the record alone as success, so a group without rooms can be planned
    // ahead.
    return changed || daysChanged;
}

template <typename TUnit>
bool WeekAssign(DocOf<TUnit>& doc, const WeekAssignRunner& run, const GroupTypeRunner& askType) {
    // List mode 0 works on the selected room and mode 1 on the selected group. Group 0 is
    // excluded, as the week dialog needs a real group record.
    if (doc.m_nListMode == 0 && doc.m_nSelRoom >= 0) return WeekAssignRoom<TUnit>(doc, run);
    if (doc.m_nListMode == 1 && doc.m_nSelGroup > 0) return WeekAssignGroup<TUnit>(doc, run, askType);
    return false;
}

// Finds what the group runs on a day from the units themselves: the first member with a valid week
// entry decides, and differing members after it are not noticed.
template <typename TUnit>
WORD FindDayProgram(DocOf<TUnit>& doc, WORD group, int day, BYTE* values24) {
    using R = UnitRooms<TUnit>;
    using F = AssignFamily<TUnit>;
    if (day < 0 || day >= 7) return kNoProgram;
    WORD result = kNoProgram;
    std::lock_guard units(doc.m_csUnits);
    doc.ForEachUnit([&](TUnit& unit) {
        // Leaving the callback does not end ForEachUnit, so the remaining units are passed over
        // here once a result is found.
        if (result != kNoProgram) return;
        CUnitLock lock(unit.Mutex());
        if (!lock) return;
        for (int r = 0; r < R::Count(unit); ++r) {
            if (unit.m_awGroupIds[r] != group) continue;
            const int slot = R::WeekEntry(unit, r, day);
            if (slot < 1 || slot > R::kSlots) continue;
            result = unit.m_awSlotIds[slot - 1];
            // The values come from the unit's own slot, not from the program list, so they can
            // differ from the stored program of that key. The buffer must hold kProgramBytes
            // bytes.
            if (values24) std::memcpy(values24, F::SlotValues(unit, slot - 1), kProgramBytes);
            return;
        }
    });
    return result;
}

}  // namespace

bool IsRoomAssignCommand(UINT id) {
    return (id >= kFirstRoomCommand && id < kFirstRoomCommand + 10) || id == ID_ROOM_ASSIGN_DAYS;
}

bool IsGroupAssignCommand(UINT id) {
    return (id >= kFirstGroupCommand && id < kFirstGroupCommand + 10) || id == ID_GROUP_ASSIGN_DAYS;
}

// Returns 0 for the two commands that ask for days and for any unrelated id, so callers check the
// command first. The third room command, for example, has offset 2 and gives 0x04.
WORD DayMaskOfCommand(UINT id) {
    if (id >= kFirstRoomCommand && id < kFirstRoomCommand + 10) return kMaskOfOffset[id - kFirstRoomCommand];
    if (id >= kFirstGroupCommand && id < kFirstGroupCommand + 10) return kMaskOfOffset[id - kFirstGroupCommand];
    return 0;
}

bool CanAssignToRoom(const CUnitSetDocBase& doc) { return doc.m_nSelProgram > 0 && doc.m_nSelRoom >= 0; }
// Group 0, all rooms, is a valid target here, unlike in CanAssignWeek.
bool CanAssignToGroup(const CUnitSetDocBase& doc) { return doc.m_nSelProgram > 0 && doc.m_nSelGroup >= 0; }
bool CanAssignWeek(const CUnitSetDocBase& doc) {
    // The same conditions as in WeekAssign; change both together, or the command would be offered
    // without effect.
    return (doc.m_nListMode == 0 && doc.m_nSelRoom >= 0) || (doc.m_nListMode == 1 && doc.m_nSelGroup > 0);
}

bool AssignRoomDays(CGKavrelSetDoc& doc, UINT id, const AssignDaysRunner& days) {
    return RoomAssign<CGControlUnit>(doc, id, days);
}
bool AssignRoomDays(CKavrelSetDoc& doc, UINT id, const AssignDaysRunner& days) {
    return RoomAssign<CControlUnit>(doc, id, days);
}
bool AssignGroupDays(CGKavrelSetDoc& doc, UINT id, const AssignDaysRunner& days) {
    return GroupAssign<CGControlUnit>(doc, id, days);
}
bool AssignGroupDays(CKavrelSetDoc& doc, UINT id, const AssignDaysRunner& days) {
    return GroupAssign<CControlUnit>(doc, id, days);
}
bool AssignWeek(CGKavrelSetDoc& doc, const WeekAssignRunner& run, const GroupTypeRunner& askType) {
    return WeekAssign<CGControlUnit>(doc, run, askType);
}
// The type question is left empty because the older family has no device types and never asks it.
bool AssignWeek(CKavrelSetDoc& doc, const WeekAssignRunner& run) { return WeekAssign<CControlUnit>(doc, run, {}); }

// Reads the plan in the group record, whereas FindGroupDayProgram reads what the units hold. If
// the key has no program in the list, values24 is left untouched although the key is returned.
WORD GetGroupDayProgram(CUnitSetDocBase& doc, WORD group, WORD day, BYTE* values24) {
    if (day >= 7) return kNoProgram;
    const CGroupRecord* g = doc.m_groups.Find(group);
    if (!g) return kNoProgram;
    const WORD key = g->m_awDayPrograms[day];
    if (values24)
        if (const CProgram* p = doc.m_programs.Find(key)) std::memcpy(values24, p->m_abData, kProgramBytes);
    return key;
}

const CProgram* GetGroupDayProgramRecord(CUnitSetDocBase& doc, WORD group, int day) {
    // A negative day means today. The system counts from Sunday as 0, the records from Monday:
    // Sunday gives (0 + 6) % 7 = 6 and Monday (1 + 6) % 7 = 0.
    if (day < 0) day = (platform::GetLocalTime().wDayOfWeek + 6) % 7;
    const WORD key = GetGroupDayProgram(doc, group, static_cast<WORD>(day), nullptr);
    // The result points into the document's own list and must not be kept beyond the life of that
    // record.
    return key == kNoProgram ? nullptr : doc.m_programs.Find(key);
}

WORD FindGroupDayProgram(CGKavrelSetDoc& doc, WORD group, int day, BYTE* values24) {
    return FindDayProgram<CGControlUnit>(doc, group, day, values24);
}
WORD FindGroupDayProgram(CKavrelSetDoc& doc, WORD group, int day, BYTE* values24) {
    return FindDayProgram<CControlUnit>(doc, group, day, values24);
}
