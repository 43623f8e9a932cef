// CProgram: a named daily profile of required values, in one of four types
// (hourly room program, room periods, boiler periods, switch periods), and
// the value scales that turn its raw bytes into shown values and back.
#pragma once

#include <string>

#include "platform/win_types.h"
#include "units/unit_common.h"

class CArchive;

// How raw program bytes of one program type are shown.
struct VALUESCALE {
    SHORT offset;
    SHORT scale;  // negative: the raw value is divided by |scale|
    WORD decimals;
    BYTE minimum;  // raw range
    BYTE maximum;
    WORD deviceType;
};
extern const VALUESCALE g_aValueScale[kProgramTypeCount];

// Value range of one G-family device type, in tenths of a degree (switches:
// the letters 'V' and 'Z').
struct DEVICERANGE {
    SHORT minimum;
    SHORT maximum;
    SHORT span;
};
extern const DEVICERANGE g_aDeviceRange[kDeviceTypeCount];

// The value of every hour of a new hourly program is the default program
// temperature that the unit host gives (units/unit_host.h), clamped to the
// hourly range.

inline constexpr WORD PROGRAM_BASIC = 0x0001;
inline constexpr int kProgramBytes = 24;
inline constexpr int kProgramSegments = 8;
inline constexpr BYTE kSwitchOff = 'V';
inline constexpr BYTE kSwitchOn = 'Z';

inline bool IsValidProgramType(long type) { return type >= 0 && type < kProgramTypeCount; }

// The minimum raw value of a device type's range, nullptr-safe form of
// g_aDeviceRange (0 for a type outside the table).
SHORT DeviceRangeMinimum(int deviceType);

class CProgram {
public:
    CProgram();
    CProgram(const CProgram&) = default;
    CProgram& operator=(const CProgram&) = default;

    // Changes the type; with data nullptr the profile is filled with the
    // type's default. A type outside 0-3 changes only the type field.
    void SetType(int type, const BYTE* data);

    // The program record of set files and network sections. The type is
    // stored from version 0x200; older records load as type 0. A stored type
    // outside 0-3 is refused with CArchiveException(badSchema).
    void Serialize(CArchive& ar, WORD version);

    bool IsBasic() const { return (m_wFlags & PROGRAM_BASIC) != 0; }

    std::string m_strName;
    DWORD m_dwType = PROGTYPE_HOURS;
    WORD m_wFlags = 0;
    BYTE m_abData[kProgramBytes]{};
};

// Index of the segment in force at minute-of-day minutes (0-1440) of a
// segment program: the first whose end is not before it; -1 when none.
int FindSegmentInForce(const BYTE* data, int minutes);

// Shown value of a raw byte of a program type (0.0 for a type outside 0-3).
double ProgramDisplayValue(int type, BYTE raw);
// The shown value as the interface prints it ("%.*f", decimal comma).
std::string FormatProgramValue(int type, BYTE raw);
// The value in tenths of a degree as evaluation and archives use it; switch
// values stay raw; 0 for a type outside 0-3.
int ProgramValueTenths(int type, BYTE raw);

// Parses a typed program value into a raw value (not range-checked: the
// editors clamp it). The first form uses the user locale's separator.
int ParseProgramValue(const char* text, int type);
int ParseProgramValue(const char* text, int type, char separator);
