// The rooms or devices of a unit as the set documents walk them, one face
// for both families: how many there are, their names, types and group
// keys, the week table and the program slots.
#pragma once

#include <algorithm>
#include <string>

#include "units/control_unit.h"
#include "units/g_control_unit.h"
#include "units/program.h"

// Declared without a body: use with a unit type that has no specialisation fails to compile.
template <typename TUnit>
struct UnitRooms;

// This family has only rooms, so the type is a constant and kDeviceTypes is false. Callers can
// test that at compile time.
template <>
struct UnitRooms<CControlUnit> {
    static constexpr bool kDeviceTypes = false;
    static constexpr int kMax = CControlUnit::kMaxRooms;
    static constexpr int kSlots = CControlUnit::kSlots;
    // Limited to the table size, so a loop up to Count stays inside the arrays even if the unit
    // holds a larger number.
    static int Count(const CControlUnit& u) { return std::min<int>(u.m_wRoomCount, kMax); }
    static std::string& Name(CControlUnit& u, int room) { return u.m_astrRoomNames[room]; }
    static BYTE Type(const CControlUnit&, int) { return DEVTYPE_ROOM; }
    static BYTE WeekEntry(const CControlUnit& u, int room, int day) { return u.m_abWeek[room][day]; }
    // The program's type is not passed on, because this family's AssignProgram has no parameter
    // for it.
    static BOOL Assign(CControlUnit& u, WORD id, const CProgram& program, int room, WORD dayMask) {
        return u.AssignProgram(id, static_cast<WORD>(room), dayMask, program.m_abData);
    }
    static void ReleaseSlots(CControlUnit& u) { u.ReleaseUnusedPrograms(); }
};

// Devices here have their own types, and each index must be below kMax, as the accessors do not
// check it.
template <>
struct UnitRooms<CGControlUnit> {
    static constexpr bool kDeviceTypes = true;
    static constexpr int kMax = CGControlUnit::kMaxDevices;
    static constexpr int kSlots = CGControlUnit::kSlots;
    static int Count(const CGControlUnit& u) { return std::min<int>(u.m_wDeviceCount, kMax); }
    static std::string& Name(CGControlUnit& u, int device) { return u.m_astrDeviceNames[device]; }
    static BYTE Type(const CGControlUnit& u, int device) { return u.m_anDeviceTypes[device]; }
    static BYTE WeekEntry(const CGControlUnit& u, int device, int day) { return u.m_aaWeek[device][day]; }
    // Unlike the older family, the unit is told the program's type along with its data.
    static BOOL Assign(CGControlUnit& u, WORD id, const CProgram& program, int device, WORD dayMask) {
        return u.AssignProgram(id, static_cast<int>(program.m_dwType), static_cast<WORD>(device), dayMask,
                               program.m_abData);
    }
    // Same purpose as in the older family, reached through this family's slot update.
    static void ReleaseSlots(CGControlUnit& u) { u.UpdateProgramSlots(); }
};
