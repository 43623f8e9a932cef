#include "units/program_text.h"

#include "platform/cp1250.h"
#include "res/string_table.h"
#include "units/program.h"

namespace {

constexpr unsigned kIdsHour = 58031;
constexpr unsigned kIdsTemperature = 58032;
constexpr unsigned kIdsTime = 58164;
constexpr unsigned kIdsState = 58165;
constexpr unsigned kIdsOn = 58166;
constexpr unsigned kIdsOff = 58167;

std::string Text(unsigned id) { return std::string(res::LoadString(id)); }

}  // namespace

std::string ExportProgramText(const CProgram& p) {
    std::string out = p.m_strName + "\r\n\r\n";
    const int type = static_cast<int>(p.m_dwType);
    if (type == PROGTYPE_HOURS) {
        out += Text(kIdsHour);
        for (int h = 0; h < kProgramBytes; ++h) out += "\t" + std::to_string(h);
        out += "\r\n" + Text(kIdsTemperature);
        for (int h = 0; h < kProgramBytes; ++h) out += "\t" + FormatProgramValue(type, p.m_abData[h]);
        out += "\r\n";
    } else if (IsValidProgramType(type)) {
        out += Text(kIdsTime);
        for (int i = 0; i < kProgramSegments; ++i)
            out += "\t" + std::to_string(p.m_abData[3 * i + 1]) + ":" + std::to_string(p.m_abData[3 * i + 2]);
        out += "\r\n" + Text(type == PROGTYPE_SWITCH ? kIdsState : kIdsTemperature);
        for (int i = 0; i < kProgramSegments; ++i) {
            const BYTE v = p.m_abData[3 * i];
            out += "\t" + (type == PROGTYPE_SWITCH ? Text(v == kSwitchOn ? kIdsOn : kIdsOff) : FormatProgramValue(type, v));
        }
        out += "\r\n";
    }
    return platform::Utf8ToCp1250(out);
}
