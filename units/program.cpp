/*
 * Gives the raw bytes of a CProgram their meaning through one table row per program type, used to
 * show, convert and parse values. An hourly program holds one value per hour in its 24 bytes; the
 * other types hold eight triples of value, end hour and end minute. Because the type decides the
 * layout, m_dwType and m_abData have to change together, as they do in SetType for a valid type
 * and in Serialize on loading.
 */
#include "units/program.h"

#include <cstdio>
#include <cstring>

#include "foundation/archive.h"
#include "platform/number_format.h"
#include "res/string_table.h"
#include "units/unit_host.h"

// Indexed by program type, so the row order is fixed. The shown value is offset + raw * scale, or
// offset + raw / |scale| for a negative scale: raw 155 in the second row is 5 + 155 / 10 = 20.5,
// and its raw range 0-255 shows as 5.0 to 30.5.
const VALUESCALE g_aValueScale[kProgramTypeCount] = {
    {0, 1, 0, 5, 32, DEVTYPE_ROOM},
    {5, -10, 1, 0, 255, DEVTYPE_ROOM},
    {0, 1, 0, 0, 95, DEVTYPE_BOILER},
    {0, 1, 0, kSwitchOff, kSwitchOn, DEVTYPE_SWITCH},
};

const DEVICERANGE g_aDeviceRange[kDeviceTypeCount] = {
    {50, 320, 270},
    {0, 950, 800},
    {kSwitchOff, kSwitchOn, 1},
};

namespace {
constexpr unsigned kIdsProgramName = 58027;

// The clamp runs on the int before the cast to a byte: a default of 40 becomes 32, one of 0
// becomes 5.
BYTE DefaultHourValue() {
    int v = units::GetDefaultProgramTemp();
    if (v < g_aValueScale[PROGTYPE_HOURS].minimum) v = g_aValueScale[PROGTYPE_HOURS].minimum;
    if (v > g_aValueScale[PROGTYPE_HOURS].maximum) v = g_aValueScale[PROGTYPE_HOURS].maximum;
    return static_cast<BYTE>(v);
}
}  // namespace

SHORT DeviceRangeMinimum(int deviceType) {
    return deviceType >= 0 && deviceType < kDeviceTypeCount ? g_aDeviceRange[deviceType].minimum : 0;
}

CProgram::CProgram() : m_strName(res::LoadString(kIdsProgramName)) {
    std::memset(m_abData, DefaultHourValue(), sizeof m_abData);
}

void CProgram::SetType(int type, const BYTE* data) {
    m_dwType = static_cast<DWORD>(type);
    if (!IsValidProgramType(type)) return;
    if (data) {
        std::memcpy(m_abData, data, sizeof m_abData);
    } else if (type == PROGTYPE_HOURS) {
        std::memset(m_abData, DefaultHourValue(), sizeof m_abData);
    } else {
        // Every segment gets the lowest value and the end 24:00, so the first one covers the whole
        // day and the others are out of use.
        for (int i = 0; i < kProgramSegments; ++i) {
            m_abData[3 * i] = g_aValueScale[type].minimum;
            m_abData[3 * i + 1] = 24;
            m_abData[3 * i + 2] = 0;
        }
    }
}

void CProgram::Serialize(CArchive& ar, WORD version) {
    if (ar.IsStoring()) {
        ar << m_strName;
        if (version >= 0x200) ar << m_dwType;
        ar.Write(m_abData, sizeof m_abData);
        ar << m_wFlags;
    } else {
        // Loading goes through locals, so a refused type throws before any member has changed. The
        // reads must keep the order of the writes above.
        std::string name;
        DWORD type = PROGTYPE_HOURS;
        BYTE data[kProgramBytes];
        WORD flags = 0;
        ar >> name;
        if (version >= 0x200) ar >> type;
        // The type picks the value scale and the unit's slot range, so an
        // unknown one would index past those tables later.
        if (type >= static_cast<DWORD>(kProgramTypeCount))
            throw CArchiveException(CArchiveException::badSchema);
        ar.ReadExact(data, sizeof data);
        ar >> flags;
        m_strName = std::move(name);
        m_dwType = type;
        std::memcpy(m_abData, data, sizeof data);
        m_wFlags = flags;
    }
}

int FindSegmentInForce(const BYTE* data, int minutes) {
    for (int i = 0; i < kProgramSegments; ++i) {
        // A segment is still in force at its end minute: with ends at 6:00 and 22:00, minute 360
        // gives segment 0 and 361 gives segment 1. The first hit wins, so the ends have to ascend.
        const int end = data[3 * i + 1] * 60 + data[3 * i + 2];
        if (end >= minutes) return i;
    }
    return -1;
}

double ProgramDisplayValue(int type, BYTE raw) {
    if (!IsValidProgramType(type)) return 0.0;
    const VALUESCALE& s = g_aValueScale[type];
    if (s.scale >= 0) return s.offset + static_cast<double>(raw) * s.scale;
    return s.offset + static_cast<double>(raw) / -s.scale;
}

std::string FormatProgramValue(int type, BYTE raw) {
    if (!IsValidProgramType(type)) return {};
    char conversion[16];
    // Builds the format from the table row, for example "%.1f" for type 1.
    std::snprintf(conversion, sizeof conversion, "%%.%uf", static_cast<unsigned>(g_aValueScale[type].decimals));
    return platform::FormatNumber(conversion, ProgramDisplayValue(type, raw));
}

int ProgramValueTenths(int type, BYTE raw) {
    if (!IsValidProgramType(type)) return 0;
    // Switch bytes are letters, so multiplying them by ten would destroy the state.
    if (type == PROGTYPE_SWITCH) return raw;
    const VALUESCALE& s = g_aValueScale[type];
    if (s.scale >= 0) return (raw * s.scale + s.offset) * 10;
    // The scale is negative here, so subtracting the quotient adds it: raw 155 gives 50 - 1550 /
    // -10 = 205.
    return s.offset * 10 - (raw * 10) / s.scale;
}

int ParseProgramValue(const char* text, int type) {
    return ParseProgramValue(text, type, platform::UserDecimalSeparator());
}

int ParseProgramValue(const char* text, int type, char separator) {
    if (!IsValidProgramType(type) || !text) return 0;
    const VALUESCALE& s = g_aValueScale[type];
    // Digit runs are capped so that a long run cannot overflow; the caps lie
    // far outside every value range, and dropping fraction digits beyond six
    // does not change the truncated result.
    constexpr long kIntegerCap = 1000000;
    constexpr int kFractionDigits = 6;

    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p && *p <= ' ') ++p;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    long integer = 0;
    while (*p >= '0' && *p <= '9') {
        // Digits past the cap are still skipped, so that p reaches a separator behind them.
        if (integer < kIntegerCap) integer = integer * 10 + (*p - '0');
        ++p;
    }
    long fraction = 0;
    long fractionScale = 1;
    // Only a scale with fractional steps reads a fraction; otherwise parsing stops at the
    // separator, and "21,7" gives 21 in an hourly program.
    if (s.scale < -1 && *p == static_cast<unsigned char>(separator)) {
        ++p;
        int digits = 0;
        while (*p >= '0' && *p <= '9') {
            if (digits < kFractionDigits) {
                fraction = fraction * 10 + (*p - '0');
                fractionScale *= 10;
                ++digits;
            }
            ++p;
        }
    }
    // The sign belongs to the typed value, so it is applied before the
    // offset is taken off: "-3" for a scale with offset 5 is far below the
    // range, not a small positive value.
    const long sign = negative ? -1 : 1;
    const long value = sign * integer;
    if (s.scale > 0) return static_cast<int>((value - s.offset) / s.scale);
    const long factor = s.scale < 0 ? -s.scale : 0;
    // Multiplying before dividing keeps the fraction in integer arithmetic: "20,5" in type 1 gives
    // (20 - 5) * 10 + 5 * 10 / 10 = 155.
    return static_cast<int>((value - s.offset) * factor + sign * ((fraction * factor) / fractionScale));
}
