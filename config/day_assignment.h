// Which program a room, device or group runs on which weekday: the day
// commands for one room or a group, the week assignment of a room or a
// group, and the lookups of a group's program for a weekday. One
// implementation for both families; the G family adds its device types and
// capability checks. The dialogs are the caller's: these functions prepare
// what a dialog shows and store what it returns.
#pragma once

#include <functional>
#include <string>

#include "config/level_programs.h"
#include "platform/win_types.h"
#include "units/program.h"

class CUnitSetDocBase;
class CGKavrelSetDoc;
class CKavrelSetDoc;

// Command ids of the day and week assignment.
enum : UINT {
    ID_ROOM_ASSIGN_MONDAY = 32786,
    ID_ROOM_ASSIGN_TUESDAY = 32787,
    ID_ROOM_ASSIGN_WEDNESDAY = 32788,
    ID_ROOM_ASSIGN_THURSDAY = 32789,
    ID_ROOM_ASSIGN_FRIDAY = 32790,
    ID_ROOM_ASSIGN_SATURDAY = 32791,
    ID_ROOM_ASSIGN_SUNDAY = 32792,
    ID_ROOM_ASSIGN_WORKDAYS = 32793,
    ID_ROOM_ASSIGN_WEEKEND = 32794,
    ID_ROOM_ASSIGN_WEEK = 32795,
    ID_GROUP_ASSIGN_MONDAY = 32796,
    ID_GROUP_ASSIGN_TUESDAY = 32797,
    ID_GROUP_ASSIGN_WEDNESDAY = 32798,
    ID_GROUP_ASSIGN_THURSDAY = 32799,
    ID_GROUP_ASSIGN_FRIDAY = 32800,
    ID_GROUP_ASSIGN_SATURDAY = 32801,
    ID_GROUP_ASSIGN_SUNDAY = 32802,
    ID_GROUP_ASSIGN_WORKDAYS = 32803,
    ID_GROUP_ASSIGN_WEEKEND = 32804,
    ID_GROUP_ASSIGN_WEEK = 32805,
    ID_PROGRAM_WEEK_ASSIGNMENT = 32811,
    ID_ROOM_ASSIGN_DAYS = 32862,
    ID_GROUP_ASSIGN_DAYS = 32863,
};

// String ids of the assignment questions and messages.
enum : UINT {
    IDS_ASSIGN_LEAVE_GROUP = 58052,
    IDS_ASSIGN_ROOM_QUESTION = 58058,
    IDS_ASSIGN_GROUP_QUESTION = 58059,
    IDS_ASSIGN_CAPTION = 58060,
    IDS_ASSIGN_ALL_ROOMS = 58064,
    IDS_ASSIGN_UNIT_FULL = 58047,
    IDS_ASSIGN_DAYS_TEXT = 58151,
    IDS_ASSIGN_ROOM_TYPES = 58173,
    IDS_ASSIGN_GROUP_TYPES = 58174,
    IDS_ASSIGN_ALL_POSITIONS = 58217,
};

// Day masks: bit 0 Monday up to bit 6 Sunday.
inline constexpr WORD kWorkdaysMask = 0x1F;
inline constexpr WORD kWeekendMask = 0x60;
inline constexpr WORD kWholeWeekMask = 0x7F;

bool IsRoomAssignCommand(UINT id);
bool IsGroupAssignCommand(UINT id);
// The day mask of a room or group day command; 0 for the commands that ask
// for the days (and for any other id).
WORD DayMaskOfCommand(UINT id);

// Enabling of the commands.
bool CanAssignToRoom(const CUnitSetDocBase& doc);
bool CanAssignToGroup(const CUnitSetDocBase& doc);
bool CanAssignWeek(const CUnitSetDocBase& doc);

// Shows the days dialog for the program: the days of alreadyMask are checked
// and cannot be changed. Gives the newly chosen days, 0 when none were
// chosen or the dialog was closed.
using AssignDaysRunner = std::function<WORD(const std::string& program, WORD alreadyMask)>;

// The day command on the selected room (ids 32786-32795, 32862). True when
// the program was assigned.
bool AssignRoomDays(CGKavrelSetDoc& doc, UINT id, const AssignDaysRunner& days);
bool AssignRoomDays(CKavrelSetDoc& doc, UINT id, const AssignDaysRunner& days);
// The day command on the selected group, 0 for every room or position (ids
// 32796-32805, 32863). True when a room changed.
bool AssignGroupDays(CGKavrelSetDoc& doc, UINT id, const AssignDaysRunner& days);
bool AssignGroupDays(CKavrelSetDoc& doc, UINT id, const AssignDaysRunner& days);

// What the week dialog shows and gives back: the name of the room or group,
// the choices and per weekday the chosen key (0: the day has no program and
// keeps it unless one is chosen).
struct WeekAssignment {
    std::string name;
    ProgramChoices choices;
    int dayKey[7]{};
};
// Shows the week dialog; true on OK.
using WeekAssignRunner = std::function<bool(WeekAssignment& week)>;
// Asks for the device type of a G group of any devices; false on Cancel.
using GroupTypeRunner = std::function<bool(BYTE* deviceType)>;

// The week assignment of the selected room (room list) or group above 0
// (group list). True when anything changed.
bool AssignWeek(CGKavrelSetDoc& doc, const WeekAssignRunner& run, const GroupTypeRunner& askType);
bool AssignWeek(CKavrelSetDoc& doc, const WeekAssignRunner& run);

// The group's program key for a weekday (Monday 0); kNoProgram for a day 7
// or above or a group that does not exist. values24 receives the program's
// values when it exists. The caller is on the user-interface thread.
WORD GetGroupDayProgram(CUnitSetDocBase& doc, WORD group, WORD day, BYTE* values24);
// The program record of the group's key for the weekday, a negative day
// meaning today; nullptr when there is none.
const CProgram* GetGroupDayProgramRecord(CUnitSetDocBase& doc, WORD group, int day);
// The program that the group's members actually run on a weekday: the slot
// id of the first member (in unit order) whose week entry names a slot; 0 an
// own program, kNoProgram when no member names a used slot.
WORD FindGroupDayProgram(CGKavrelSetDoc& doc, WORD group, int day, BYTE* values24);
WORD FindGroupDayProgram(CKavrelSetDoc& doc, WORD group, int day, BYTE* values24);
