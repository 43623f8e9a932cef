/*
 * Builds the lists of programs a level or room can choose from, and supplies the number, date and
 * logging helpers for editing levels. One key convention ties the lists together: a common program
 * has its positive document key, a unit's own slot the negative of its 1-based number.
 * SlotToChoice turns a stored slot into such a key and FindChoice turns the key into a position in
 * the list. After an edit, FinishLevelChange wakes the link, marks the document modified and
 * refreshes the views.
 */
#include "config/level_programs.h"

#include <algorithm>
#include <cstring>

#include "config/g_kavrel_set_doc.h"
#include "config/kavrel_set_doc.h"
#include "config/set_names.h"
#include "foundation/parsing.h"
#include "platform/clock.h"
#include "platform/system_time.h"
#include "res/string_table.h"

namespace {

// Appends the document's common programs in document order; a null accept takes them all. Name and
// data are copied, so a choice does not follow later edits of the program.
void AddCommonPrograms(CUnitSetDocBase& doc, ProgramChoices* out, bool (*accept)(DWORD type)) {
    for (auto& node : doc.m_programs) {
        const CProgram& p = node.record;
        if (accept && !accept(p.m_dwType)) continue;
        PROGRAMCHOICE c;
        c.name = p.m_strName;
        c.key = node.key;
        std::memcpy(c.values, p.m_abData, kProgramBytes);
        c.type = p.m_dwType;
        out->push_back(std::move(c));
    }
}

// Both 0 and 0xFFFF mean that the slot refers to no common program.
bool IsOwnOrFree(WORD id) { return id == 0 || id == 0xFFFF; }

std::string Text(UINT id) { return std::string(res::LoadString(id)); }

// The label of a G unit's own program slot (0-based) with its number:
// "Vlastní (pro místnost): n".
// The common programs, then every slot of the unit that holds an own
// program or is free, named and typed by the family.
template <int Slots, typename Name, typename Type>
ProgramChoices UnitChoices(CUnitSetDocBase& doc, const WORD* slotIds, const BYTE (*programs)[kProgramBytes],
                           Name name, Type type) {
    ProgramChoices list;
    AddCommonPrograms(doc, &list, nullptr);
    for (int s = 0; s < Slots; ++s) {
        // A slot that refers to a common program is left out, as that program is already in the
        // list under its own key.
        if (!IsOwnOrFree(slotIds[s])) continue;
        PROGRAMCHOICE c;
        c.name = name(s);
        // Slot index 0 gets key -1, index 1 gets -2, so own slots cannot collide with the positive
        // keys of common programs.
        c.key = -(s + 1);
        c.type = type(s);
        std::memcpy(c.values, programs[s], kProgramBytes);
        list.push_back(std::move(c));
    }
    return list;
}

}  // namespace

ProgramChoices BuildGUnitChoices(CGKavrelSetDoc& doc, CGControlUnit& unit) {
    // In this family the type of an own program follows from its slot, while the older family
    // below gives all its slots PROGTYPE_HOURS.
    return UnitChoices<CGControlUnit::kSlots>(
        doc, unit.m_awSlotIds, unit.m_aaPrograms, [](int s) { return FormatSlotName(static_cast<UINT>(s), true); },
        [](int s) { return static_cast<DWORD>(GetProgramTypeOfSlot(static_cast<UINT>(s))); });
}

ProgramChoices BuildOlderUnitChoices(CKavrelSetDoc& doc, CControlUnit& unit) {
    return UnitChoices<CControlUnit::kSlots>(
        doc, unit.m_awSlotIds, unit.m_abPrograms,
        [](int s) { return Text(IDS_LEVEL_OWN) + ": " + std::to_string(s + 1); },
        [](int) { return static_cast<DWORD>(PROGTYPE_HOURS); });
}

ProgramChoices BuildGlobalRoomChoices(CGKavrelSetDoc& doc) {
    ProgramChoices list;
    // Only these two types are offered here; the older family's overload applies no filter.
    AddCommonPrograms(doc, &list, [](DWORD type) { return type == PROGTYPE_HOURS || type == PROGTYPE_PERIODS; });
    return list;
}

ProgramChoices BuildGlobalRoomChoices(CKavrelSetDoc& doc) {
    ProgramChoices list;
    AddCommonPrograms(doc, &list, nullptr);
    return list;
}

// The result holds positions in choices, not keys, so it is valid only as long as that list is
// unchanged.
std::vector<int> ChoicesForDeviceType(const ProgramChoices& choices, BYTE deviceType) {
    std::vector<int> out;
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (IsProgramTypeAllowed(deviceType, static_cast<int>(choices[i].type))) out.push_back(static_cast<int>(i));
    return out;
}

int FindChoice(const ProgramChoices& choices, int key) {
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (choices[i].key == key) return static_cast<int>(i);
    // This -1 is a position meaning "not found"; it is not the key -1 of the first own slot.
    return -1;
}


int SlotToChoice(const WORD* slotIds, int slotCount, BYTE slot) {
    // Slots count from 1 here, and one out of range gives 0, which is no own slot's key.
    if (slot < 1 || slot > slotCount) return 0;
    const WORD id = slotIds[slot - 1];
    if (id >= 1 && id <= 0xFFFE) return id;
    // For slot 3 with id 0 the result is -3, the key UnitChoices gives index 2; with id 7 it would
    // be 7, the common program's key.
    return -static_cast<int>(slot);
}

int WrapLevelNumber(long typed) {
    // Numbers wrap round: 0, one below the first level, gives the last one, and one above the last
    // gives 1. A negative number also gives 1.
    if (typed == 0) return kLevelCount;
    if (typed > kLevelCount || typed < 0) return 1;
    return static_cast<int>(typed);
}

LevelTime ClampLevelClock(LevelTime t) {
    // BYTE is unsigned, so only the upper bounds need a check.
    t.hour = std::min<BYTE>(t.hour, 23);
    t.minute = std::min<BYTE>(t.minute, 59);
    return t;
}

void ClampGDate(BYTE* day, BYTE* month, WORD* year) {
    // A year that is too early moves the whole date to 1 January 1996; one that is too late
    // becomes 2251 and keeps its day and month.
    if (*year < 1996) {
        *year = 1996;
        *month = 1;
        *day = 1;
    } else if (*year > 1996 + 255) {
        *year = 1996 + 255;
    }
}

LevelTime ClampGLevelDate(LevelTime t) {
    ClampGDate(&t.day, &t.month, &t.year);
    return t;
}

LevelTime LevelTimeNow() {
    const SYSTEMTIME now = platform::GetLocalTime();
    LevelTime t;
    t.hour = static_cast<BYTE>(now.wHour);
    // Rounded down to whole tens of minutes by integer division: 47 becomes 40.
    t.minute = static_cast<BYTE>(now.wMinute / 10 * 10);
    t.day = static_cast<BYTE>(now.wDay);
    t.month = static_cast<BYTE>(now.wMonth);
    t.year = now.wYear;
    return t;
}

LevelTime NextDayInMonth(LevelTime t) {
    // Stops at the last day of the month instead of passing into the next one; OneDayLater does
    // carry over.
    if (t.day < DaysInMonth(t.month, t.year)) ++t.day;
    return t;
}

LevelTime OneDayLater(LevelTime t) {
    SYSTEMTIME st = platform::MakeSystemTime(t.year, t.month, t.day, t.hour, t.minute);
    FILETIME ft{};
    if (!platform::SystemTimeToFileTime(st, &ft)) return t;
    // Adding a day to the 64-bit file time leaves month ends and leap years to the conversion
    // back: 31 December 2023 becomes 1 January 2024. If either conversion fails, the date is
    // returned unchanged.
    std::uint64_t v = (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime) + platform::kFileTimePerDay;
    ft.dwLowDateTime = static_cast<DWORD>(v);
    ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
    if (!platform::FileTimeToSystemTime(ft, &st)) return t;
    return LevelTime{t.hour, t.minute, static_cast<BYTE>(st.wDay), static_cast<BYTE>(st.wMonth), st.wYear};
}

std::string LevelPriorityWord(int levelIndex) {
    // Relies on the priority words having consecutive string ids; the clamp keeps an index out of
    // range from reaching an unrelated string.
    return Text(IDS_LEVEL_PRIORITY_FIRST + static_cast<UINT>(std::clamp(levelIndex, 0, kLevelCount - 1)));
}

void LogLevelEvent(CUnitSetDocBase& doc, WORD unitAddress, WORD code, int levelIndex) {
    // Levels are indexed from 0 in the code but logged from 1, and nothing is logged while the
    // document's event logging is off.
    if (doc.m_bLogEvents)
        CurrentArchiveSink().LogEvent(doc.m_strName.c_str(), unitAddress, code, static_cast<WORD>(levelIndex + 1));
}

void FinishLevelChange(CUnitSetDocBase& doc, bool changed) {
    // An edit that changed nothing must not mark the document as modified or wake the link.
    if (!changed) return;
    doc.WakeLink();
    doc.SetModifiedFlag(true);
    doc.UpdateAllViews(HINT_PROGRAMUSAGE);
}
