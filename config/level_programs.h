// What the level dialogs of both families share: the program choice list
// they offer, the device choices they keep per level, the level-number wrap,
// the clamping of the times they save and the logging of level events.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/win_types.h"
#include "config/unit_set_doc.h"
#include "units/program.h"

class CUnitSetDocBase;
class CGKavrelSetDoc;
class CKavrelSetDoc;
class CGControlUnit;
class CControlUnit;

inline constexpr int kLevelCount = 4;

// String ids of the level dialogs.
enum : UINT {
    IDS_LEVEL_OWN = 58049,
    IDS_LEVEL_PRIORITY_FIRST = 58054,  // 58054 + level index
    IDS_LEVEL_ALL_ROOMS = 58064,
    IDS_LEVEL_NO_ROOM = 58065,
};

// One entry of the program choice list. The key is a common program's key
// (positive), or minus the 1-based number of a unit slot that holds an own
// program or is free. It is kept in an int: a program key of 0x8000 or more
// must stay positive.
struct PROGRAMCHOICE {
    std::string name;
    int key = 0;
    BYTE values[kProgramBytes]{};
    DWORD type = PROGTYPE_HOURS;
};
using ProgramChoices = std::vector<PROGRAMCHOICE>;

// Every common program in key order, then the unit's own or free slots (the
// caller holds the unit's lock).
ProgramChoices BuildGUnitChoices(CGKavrelSetDoc& doc, CGControlUnit& unit);
ProgramChoices BuildOlderUnitChoices(CKavrelSetDoc& doc, CControlUnit& unit);
// The common programs a global overlay level can give to every room: the G
// family's room programs (hourly and periods), every program of the older
// family.
ProgramChoices BuildGlobalRoomChoices(CGKavrelSetDoc& doc);
ProgramChoices BuildGlobalRoomChoices(CKavrelSetDoc& doc);

// Indexes of the entries a device of the type may run (G family).
std::vector<int> ChoicesForDeviceType(const ProgramChoices& choices, BYTE deviceType);
// Index of the entry with the key, -1 when none.
int FindChoice(const ProgramChoices& choices, int key);

// The device choice of a unit slot number s (1-based, 0 none): the slot's
// common key, else -s.
int SlotToChoice(const WORD* slotIds, int slotCount, BYTE slot);

// A level number typed by the user: 0 shows level 4, above 4 level 1.
int WrapLevelNumber(long typed);

// A level time as the dialogs edit it, with the full year.
struct LevelTime {
    BYTE hour = 0;
    BYTE minute = 0;
    BYTE day = 1;
    BYTE month = 1;
    WORD year = 1996;
    bool operator==(const LevelTime&) const = default;
};
// Hours above 23 become 23, minutes above 59 become 59; the older family
// keeps the year as given.
LevelTime ClampLevelClock(LevelTime t);
// The G family stores the year as year - 1996 in a byte: a date before 1996
// becomes 1 January 1996, a year after 2251 becomes 2251.
void ClampGDate(BYTE* day, BYTE* month, WORD* year);
LevelTime ClampGLevelDate(LevelTime t);
// The current local time with the minute rounded down to a multiple of 10.
LevelTime LevelTimeNow();
// The same time a day later, unless it is the month's last day.
LevelTime NextDayInMonth(LevelTime t);
// The same time 24 hours later.
LevelTime OneDayLater(LevelTime t);

// The priority word of a level index 0-3.
std::string LevelPriorityWord(int levelIndex);

// Logs a level event of the unit when the set logs events.
void LogLevelEvent(CUnitSetDocBase& doc, WORD unitAddress, WORD code, int levelIndex);
// After a level command changed anything: the link woken, the set modified,
// the views told that program usage changed.
void FinishLevelChange(CUnitSetDocBase& doc, bool changed);

// A unit chosen in a global level dialog.
struct GlobalUnitChoice {
    std::string name;
    bool checked = true;
};

// The names of every unit of the set, all checked, under the unit list's
// lock; first(unit) runs for the first unit while its lock is held.
template <typename TUnit, typename F>
std::vector<GlobalUnitChoice> ReadGlobalUnits(CUnitSetDoc<TUnit>& doc, F&& first) {
    std::vector<GlobalUnitChoice> units;
    std::lock_guard lock(doc.m_csUnits);
    doc.ForEachUnit([&](TUnit& unit) {
        CUnitLock unitLock(unit.Mutex());
        units.push_back({unitLock ? unit.m_strName : std::string(), true});
        if (units.size() == 1 && unitLock) first(unit);
    });
    return units;
}

// Runs f for every unit checked in the dialog, each under its own lock
// (a unit whose lock is not had in time is left out), all under the unit
// list's lock.
template <typename TUnit, typename F>
void ForEachCheckedUnit(CUnitSetDoc<TUnit>& doc, const std::vector<GlobalUnitChoice>& units, F&& f) {
    std::lock_guard lock(doc.m_csUnits);
    std::size_t i = 0;
    doc.ForEachUnit([&](TUnit& unit) {
        const bool checked = i < units.size() && units[i].checked;
        ++i;
        if (!checked) return;
        CUnitLock unitLock(unit.Mutex());
        if (unitLock) f(unit);
    });
}
