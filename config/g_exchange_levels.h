// The exchange and telephone levels of a G-family unit as their dialogs edit
// them: filled from the unit under its lock, written back on OK.
#pragma once

#include <vector>

#include "config/g_overlay_levels.h"
#include "config/level_programs.h"
#include "units/g_control_unit.h"

class CGKavrelSetDoc;

// A date as the exchange dialogs edit it, with the weekday (0 Sunday) whose
// week program the unit runs on it.
struct ExchangeDay {
    BYTE day = 1;
    BYTE month = 1;
    WORD year = 1996;
    BYTE weekday = 0;
    bool operator==(const ExchangeDay&) const = default;
};
// The weekday (0 Sunday) of a date.
int WeekdayOfDate(int year, int month, int day);
// A date before 1996 becomes 1 January 1996, a year after 2251 becomes 2251.
ExchangeDay ClampExchangeDay(ExchangeDay d);
GEXCHANGELEVEL ToGExchange(const ExchangeDay& d);

struct GExchangeLevels {
    std::string unitName;
    WORD unitAddress = 0;
    ExchangeDay day[kLevelCount];
    BOOL active[kLevelCount]{};
};

bool FillGExchangeLevels(CGKavrelSetDoc& doc, int unitIndex, GExchangeLevels* out);
bool ApplyGExchangeLevels(CGKavrelSetDoc& doc, int unitIndex, const GExchangeLevels& levels);

// One exchange level for every chosen unit (dialog 30732).
struct GlobalExchangeLevel {
    std::vector<GlobalUnitChoice> units;
    int level = 1;
    BOOL switchOn = TRUE;
    ExchangeDay day;
};
// Unit names, every unit checked; the date today with its own weekday.
void FillGlobalGExchange(CGKavrelSetDoc& doc, GlobalExchangeLevel* out);
bool ApplyGlobalGExchange(CGKavrelSetDoc& doc, const GlobalExchangeLevel& level);

struct GPhoneLevels : GDeviceLevels {
    BYTE hours[kLevelCount]{1, 1, 1, 1};
};
// The longest telephone level in hours.
inline constexpr int kMaxPhoneHours = 8;

// False when the unit does not exist, has no telephone control (the unit
// posts warning 58194) or its lock cannot be had.
bool FillGPhoneLevels(CGKavrelSetDoc& doc, int unitIndex, GPhoneLevels* out);
bool ApplyGPhoneLevels(CGKavrelSetDoc& doc, int unitIndex, const GPhoneLevels& levels);
